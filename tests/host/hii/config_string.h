// Configuration strings: the <ConfigHdr> (GUID=, NAME=, PATH=) and the OFFSET/WIDTH/VALUE block elements.
//
// Numbers are hexadecimal, most significant digit first, and we write them in lower case. A GUID and a device
// path are their bytes in memory order, two digits each; a name is its UCS-2 characters, four digits each. A
// VALUE is the block's bytes taken as a little-endian number, so the byte at OFFSET comes last.
//
// Positions reported on failure ("progress") are the index of the '&' that opens the failing name/value pair,
// or 0 when the fault is in the first pair.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/uefi/base.h"

namespace host::hii {

// A decoded <ConfigHdr>.
struct ConfigHeader {
  efi::Guid guid{};
  std::u16string name;
  std::vector<uint8_t> path;
  size_t end = 0;  // index just past the PATH value
};

// Parses the header that starts at `at` ("GUID=..."). On failure, `*fault` is the progress position.
bool ParseConfigHeader(std::u16string_view text, size_t at, ConfigHeader* header, size_t* fault);
std::u16string FormatConfigHeader(const efi::Guid& guid, std::u16string_view name,
                                  std::span<const uint8_t> path);

// The <ConfigRequest>s of a <MultiConfigRequest> (or responses of a <MultiConfigResp>): each runs from its
// "GUID=" to the "&GUID=" of the next one. Empty when the text does not start with "GUID=".
struct ConfigSpan {
  size_t begin, end;
};
std::vector<ConfigSpan> SplitConfigs(std::u16string_view text);

// BlockToConfig: the request's header and OFFSET/WIDTH elements copied, each followed by its VALUE.
efi::Status BlockToConfig(std::u16string_view request, std::span<const uint8_t> block, std::u16string* config,
                          size_t* progress);

// ConfigToBlock: applies every OFFSET/WIDTH/VALUE element, or none when one is malformed or does not fit.
// `*size` is the block's size in; on success the largest index written, on EFI_BUFFER_TOO_SMALL the size
// needed. A block of size 0 may be null (a size query).
efi::Status ConfigToBlock(std::u16string_view response, uint8_t* block, uint64_t* size, size_t* progress);

// GetAltConfig: the <ConfigResp> of the section of `configuration` that matches each given filter. A null
// `alt_id` asks for the current values, else for the section "&ALTCFG=<alt_id>".
efi::Status GetAltConfig(std::u16string_view configuration, const efi::Guid* guid, const char16_t* name,
                         std::span<const uint8_t> path, bool match_path, const char16_t* alt_id,
                         std::u16string* result);

// Helpers shared with the routing.
std::u16string HexBytes(std::span<const uint8_t> bytes);
bool StartsWith(std::u16string_view text, size_t at, std::u16string_view prefix);

}  // namespace host::hii
