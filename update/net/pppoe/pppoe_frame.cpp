#include "update/net/pppoe/pppoe_frame.h"

#include <cstring>

#include "platform/byte_reader.h"

namespace update::net::pppoe {
namespace {
// The one-byte form of a compressed protocol field has its low bit set.
constexpr uint8_t kCompressedProtocolBit = 0x01;
constexpr size_t kPayloadLengthOffset = 18;
}  // namespace

bool ParseFrame(std::span<const uint8_t> frame, FrameView* out) {
  platform::ByteReader r(frame);
  std::span<const uint8_t> destination = r.Bytes(6), source = r.Bytes(6);
  out->ether_type = r.Be16();
  out->version_type = r.U8();
  out->code = Code(r.U8());
  out->session_id = r.Be16();
  uint16_t length = r.Be16();
  if (!r.ok() || out->version_type != kVersionType) return false;
  out->payload = r.Bytes(length);
  if (!r.ok()) return false;
  memcpy(out->destination.data(), destination.data(), 6);
  memcpy(out->source.data(), source.data(), 6);
  return true;
}

FrameBuilder::FrameBuilder(const MacAddress& destination, const MacAddress& source, uint16_t ether_type,
                           Code code, uint16_t session_id) {
  memcpy(bytes_, destination.data(), 6);
  memcpy(bytes_ + 6, source.data(), 6);
  bytes_[12] = uint8_t(ether_type >> 8), bytes_[13] = uint8_t(ether_type);
  bytes_[14] = kVersionType;
  bytes_[15] = uint8_t(code);
  bytes_[16] = uint8_t(session_id >> 8), bytes_[17] = uint8_t(session_id);
  bytes_[18] = bytes_[19] = 0;
}

bool FrameBuilder::AddTag(uint16_t type, std::span<const uint8_t> value) {
  if (payload_size() + kTagHeaderBytes + value.size() > kMaxTagAreaBytes) return false;
  uint8_t header[kTagHeaderBytes] = {uint8_t(type >> 8), uint8_t(type), uint8_t(value.size() >> 8),
                                     uint8_t(value.size())};
  return Append(header) && Append(value);
}

bool FrameBuilder::Append(std::span<const uint8_t> bytes) {
  if (bytes.size() > sizeof bytes_ - size_) return false;
  if (!bytes.empty()) memcpy(bytes_ + size_, bytes.data(), bytes.size());
  size_ += bytes.size();
  return true;
}

bool FrameBuilder::AppendBe16(uint16_t v) {
  uint8_t b[2] = {uint8_t(v >> 8), uint8_t(v)};
  return Append(b);
}

std::span<const uint8_t> FrameBuilder::Finish() {
  size_t length = payload_size();
  bytes_[kPayloadLengthOffset] = uint8_t(length >> 8), bytes_[kPayloadLengthOffset + 1] = uint8_t(length);
  return {bytes_, size_};
}

bool TagReader::Next(Tag* out) {
  if (malformed_ || rest_.empty()) return false;
  platform::ByteReader r(rest_);
  out->type = r.Be16();
  uint16_t length = r.Be16();
  out->value = r.Bytes(length);
  if (!r.ok() || (out->type == tag::kEndOfList && length != 0)) {
    malformed_ = true;
    return false;
  }
  rest_ = r.Rest();
  if (out->type == tag::kEndOfList) {
    rest_ = {};
    return false;
  }
  return true;
}

bool TagsAreValid(std::span<const uint8_t> payload) {
  TagReader tags(payload);
  Tag t;
  while (tags.Next(&t)) {
  }
  return !tags.malformed();
}

bool ReadPppProtocol(std::span<const uint8_t> payload, PppPacket* out) {
  *out = {};
  platform::ByteReader r(payload);
  uint8_t first = r.U8();
  if (!r.ok()) return false;
  out->protocol = (first & kCompressedProtocolBit) ? first : uint16_t(first << 8 | r.U8());
  out->after_protocol = r.Rest();
  return r.ok();
}

bool ParsePppPacket(std::span<const uint8_t> payload, PppPacket* out) {
  if (!ReadPppProtocol(payload, out)) return false;
  platform::ByteReader r(out->after_protocol);
  out->code = r.U8();
  out->identifier = r.U8();
  out->length = r.Be16();
  if (!r.ok() || out->length < kPppHeaderBytes) return false;
  out->data = r.Bytes(out->length - kPppHeaderBytes);
  if (!r.ok()) return false;
  out->packet = out->after_protocol.first(out->length);
  return true;
}

bool OptionReader::Next(Option* out) {
  if (malformed_ || rest_.empty()) return false;
  platform::ByteReader r(rest_);
  out->type = r.U8();
  uint8_t length = r.U8();
  if (!r.ok() || length < kOptionHeaderBytes || !r.Fits(kOptionHeaderBytes, length - kOptionHeaderBytes)) {
    malformed_ = true;
    return false;
  }
  out->value = r.Bytes(length - kOptionHeaderBytes);
  out->whole = rest_.first(length);
  rest_ = rest_.subspan(length);
  return true;
}

bool OptionsAreValid(std::span<const uint8_t> data) {
  OptionReader options(data);
  Option o;
  while (options.Next(&o)) {
  }
  return !options.malformed();
}

}  // namespace update::net::pppoe
