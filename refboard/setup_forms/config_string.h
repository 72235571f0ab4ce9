// Configuration strings of the board's stores: the <ConfigHdr> that names a store (GUID=..&NAME=..&PATH=..)
// and the tests that tell whether a request from the browser or the routing service is meant for us.
// Requests come from outside: every scan is bounded and nothing is trusted to be terminated in time.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/uefi/base.h"

namespace board_forms {

// The longest configuration string we look into; longer ones are not ours.
inline constexpr size_t kMaxConfigChars = 0x10000;

// A fixed buffer for the strings we build ourselves; Append fails (and stays failed) when it is full.
class ConfigText {
 public:
  static constexpr size_t kCapacity = 512;
  bool Append(const char16_t* text);
  bool AppendHexBytes(std::span<const uint8_t> bytes);  // two lower-case digits per byte, in memory order
  bool AppendHexNumber(uint64_t value);                 // lower-case digits, no leading zeros
  bool AppendName(const char16_t* name);                // four digits per character
  const char16_t* text() const { return text_; }
  size_t length() const { return length_; }
  bool ok() const { return ok_; }

 private:
  bool Put(char16_t c);
  char16_t text_[kCapacity] = {};
  size_t length_ = 0;
  bool ok_ = true;
};

// GUID=<guid>&NAME=<name>&PATH=<device path bytes>
bool AppendConfigHeader(ConfigText& out, const efi::Guid& guid, const char16_t* name,
                        std::span<const uint8_t> device_path);

// Characters of `text` before its terminator, or kMaxConfigChars + 1 when there is none in reach.
size_t BoundedLength(const char16_t* text);

// True when the string begins with the header of this store (GUID and NAME; PATH is not compared, as the
// routing service already chose our handle by it). Case of the hex digits does not matter.
bool ConfigHeaderMatches(const char16_t* config, const efi::Guid& guid, const char16_t* name);

// True when the request names blocks of its own (an "&OFFSET=" element), false for a bare header.
bool HasBlockElements(const char16_t* config);

}  // namespace board_forms
