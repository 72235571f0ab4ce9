// PPPoE frames as bytes: the Ethernet and PPPoE headers, discovery tags, and the PPP packet and option
// views of a session frame. Every reader is bounded by the bytes received and by the lengths it checks.
#pragma once
#include <array>
#include <cstdint>
#include <span>

namespace update::net::pppoe {

using MacAddress = std::array<uint8_t, 6>;
inline constexpr MacAddress kBroadcastMac = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

inline constexpr uint16_t kEtherTypeDiscovery = 0x8863;
inline constexpr uint16_t kEtherTypeSession = 0x8864;
inline constexpr uint8_t kVersionType = 0x11;

enum class Code : uint8_t {
  kSession = 0x00,
  kPado = 0x07,
  kPadi = 0x09,
  kPadr = 0x19,
  kPads = 0x65,
  kPadt = 0xA7
};

namespace tag {
inline constexpr uint16_t kEndOfList = 0x0000;
inline constexpr uint16_t kServiceName = 0x0101;
inline constexpr uint16_t kAcName = 0x0102;
inline constexpr uint16_t kHostUniq = 0x0103;
inline constexpr uint16_t kAcCookie = 0x0104;
inline constexpr uint16_t kServiceNameError = 0x0201;
inline constexpr uint16_t kAcSystemError = 0x0202;
inline constexpr uint16_t kGenericError = 0x0203;
}  // namespace tag

inline constexpr size_t kEthernetHeaderBytes = 14;
inline constexpr size_t kFrameHeaderBytes = 20;  // Ethernet + PPPoE
inline constexpr size_t kTagHeaderBytes = 4;
// The PPPoE payload of a 1500-byte Ethernet frame, and the tag area of a frame we build.
inline constexpr uint16_t kPppoeMtu = 1492;
inline constexpr size_t kMaxTagAreaBytes = 1484;
inline constexpr size_t kMaxFrameBytes = kFrameHeaderBytes + kPppoeMtu;

struct FrameView {
  MacAddress destination, source;
  uint16_t ether_type;
  uint8_t version_type;
  Code code;
  uint16_t session_id;
  std::span<const uint8_t> payload;  // exactly the payload length
};

// PPPOE_Check_Header: false when the frame is shorter than its headers, is not version/type 0x11, or its
// payload length runs past the bytes received.
bool ParseFrame(std::span<const uint8_t> frame, FrameView* out);

// Builds one frame in place; appends past the room are refused and leave the frame unchanged.
class FrameBuilder {
 public:
  FrameBuilder(const MacAddress& destination, const MacAddress& source, uint16_t ether_type, Code code,
               uint16_t session_id);
  // PPPOE_Add_Tag: false (nothing added) when the tag area would pass kMaxTagAreaBytes.
  bool AddTag(uint16_t type, std::span<const uint8_t> value);
  bool Append(std::span<const uint8_t> bytes);
  bool AppendU8(uint8_t v) { return Append({&v, 1}); }
  bool AppendBe16(uint16_t v);
  size_t payload_size() const { return size_ - kFrameHeaderBytes; }
  // The whole frame, with the payload length filled in.
  std::span<const uint8_t> Finish();

 private:
  uint8_t bytes_[kMaxFrameBytes];
  size_t size_ = kFrameHeaderBytes;
};

struct Tag {
  uint16_t type;
  std::span<const uint8_t> value;
};

// Walks the tags of a discovery payload. Next() is false at the end (nothing left, or the end-of-list tag)
// and when the area is malformed: a partial header, a tag running past the payload, or an end-of-list tag
// with a value.
class TagReader {
 public:
  explicit TagReader(std::span<const uint8_t> payload) : rest_(payload) {}
  bool Next(Tag* out);
  bool malformed() const { return malformed_; }

 private:
  std::span<const uint8_t> rest_;
  bool malformed_ = false;
};
// True when the whole tag area is well formed.
bool TagsAreValid(std::span<const uint8_t> payload);

// A PPP packet of a session payload: the protocol field (one byte when compressed), then code, identifier,
// length and data. `packet` is code to the end of the packet's own length; bytes after it are padding.
struct PppPacket {
  uint16_t protocol;
  uint8_t code, identifier;
  uint16_t length;
  std::span<const uint8_t> data;
  std::span<const uint8_t> packet;
  std::span<const uint8_t> after_protocol;  // everything after the protocol field, for a Protocol-Reject
};
inline constexpr size_t kPppHeaderBytes = 4;

// Reads the protocol field; true when it is there.
bool ReadPppProtocol(std::span<const uint8_t> payload, PppPacket* out);
// Also reads the packet header: false when the length is below 4 or runs past the payload.
bool ParsePppPacket(std::span<const uint8_t> payload, PppPacket* out);

struct Option {
  uint8_t type;
  std::span<const uint8_t> value;
  std::span<const uint8_t> whole;  // type, length and value
};
inline constexpr size_t kOptionHeaderBytes = 2;

// The one option walk of LCP and IPCP: Next() is false at the end and for an option shorter than its header
// or running past the data, which leaves malformed() true.
class OptionReader {
 public:
  explicit OptionReader(std::span<const uint8_t> data) : rest_(data) {}
  bool Next(Option* out);
  bool malformed() const { return malformed_; }

 private:
  std::span<const uint8_t> rest_;
  bool malformed_ = false;
};
bool OptionsAreValid(std::span<const uint8_t> data);

}  // namespace update::net::pppoe
