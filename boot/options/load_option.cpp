#include "boot/options/load_option.h"

#include "engine/core/hex.h"
#include "platform/byte_reader.h"
#include "platform/uefi/device_path.h"

namespace boot {
namespace {

constexpr size_t kNodeHeaderSize = 4;
constexpr size_t kNumberDigits = 4;

efi::Char16 Lower(efi::Char16 c) { return c >= u'A' && c <= u'Z' ? efi::Char16(c - u'A' + u'a') : c; }

// The prefix in any letter case followed by exactly four hexadecimal digits and the terminator.
bool MatchNumbered(const efi::Char16* name, size_t name_bytes, const char* prefix, uint16_t* number) {
  size_t prefix_length = 0;
  while (prefix[prefix_length]) prefix_length++;
  size_t characters = prefix_length + kNumberDigits;
  if (name_bytes != (characters + 1) * sizeof(efi::Char16)) return false;
  for (size_t i = 0; i < prefix_length; i++)
    if (Lower(name[i]) != efi::Char16(prefix[i])) return false;
  uint16_t value = 0;
  for (size_t i = prefix_length; i < characters; i++) {
    int digit = engine::HexDigitValue(name[i]);
    if (digit < 0) return false;
    value = uint16_t(value << 4 | digit);
  }
  if (name[characters] != 0) return false;
  *number = value;
  return true;
}

}  // namespace

bool IsWellFormedDevicePath(std::span<const uint8_t> path) {
  platform::ByteReader reader(path);
  while (reader.remaining() >= kNodeHeaderSize) {
    size_t start = reader.position();
    uint8_t type = reader.U8();
    uint8_t subtype = reader.U8();
    uint16_t length = reader.U16();
    if (length < kNodeHeaderSize || !reader.Seek(start + length)) return false;
    if ((type & 0x7F) == efi::device_path::kEnd && subtype == efi::device_path::kEndEntire) return true;
  }
  return false;
}

bool ParseLoadOption(std::span<const uint8_t> bytes, LoadOptionView* view) {
  platform::ByteReader reader(bytes);
  uint32_t attributes = reader.U32();
  uint16_t path_length = reader.U16();
  if (!reader.ok()) return false;
  size_t description_start = reader.position();
  for (;;) {
    uint16_t c = reader.U16();
    if (!reader.ok()) return false;
    if (c == 0) break;
  }
  size_t description_end = reader.position();
  std::span<const uint8_t> path = reader.Bytes(path_length);
  if (!reader.ok() || !IsWellFormedDevicePath(path)) return false;
  view->attributes = attributes;
  view->description = bytes.subspan(description_start, description_end - description_start);
  view->file_path = path;
  view->optional_data = reader.Rest();
  return true;
}

size_t ParseOrder(std::span<const uint8_t> bytes, std::span<uint16_t> numbers) {
  platform::ByteReader reader(bytes);
  size_t count = 0;
  while (reader.remaining() >= sizeof(uint16_t) && count < numbers.size()) {
    uint16_t number = reader.U16();
    bool seen = false;
    for (size_t i = 0; i < count && !seen; i++) seen = numbers[i] == number;
    if (!seen) numbers[count++] = number;
  }
  return count;
}

OptionKind MatchOptionName(const efi::Char16* name, size_t name_bytes, uint16_t* number) {
  if (!name) return OptionKind::None;
  if (MatchNumbered(name, name_bytes, "boot", number)) return OptionKind::Boot;
  if (MatchNumbered(name, name_bytes, "driver", number)) return OptionKind::Driver;
  if (MatchNumbered(name, name_bytes, "key", number)) return OptionKind::Key;
  return OptionKind::None;
}

bool ParseKeyOption(std::span<const uint8_t> bytes, KeyOptionEntry* entry) {
  using namespace key_option;
  platform::ByteReader reader(bytes);
  uint32_t key_data = reader.U32();
  uint32_t crc = reader.U32();
  uint16_t option = reader.U16();
  if (!reader.ok()) return false;
  size_t count = key_data >> kKeyCountShift;
  size_t offset = bytes.size() == kLateKeysOffset + kKeySize * count && count ? kLateKeysOffset : kKeysOffset;
  if (!reader.Seek(offset) || reader.remaining() < kKeySize * count) return false;
  KeyOptionEntry result;
  struct ShiftBit {
    uint32_t key_data, state;
  };
  constexpr ShiftBit kShiftBits[] = {
      {kShiftPressed, shift_pair::kShift},     {kControlPressed, shift_pair::kControl},
      {kAltPressed, shift_pair::kAlt},         {kLogoPressed, shift_pair::kLogo},
      {kMenuPressed, efi::shift_state::kMenu}, {kSysReqPressed, efi::shift_state::kSysReq}};
  result.shift_state = efi::shift_state::kValid;
  for (const ShiftBit& bit : kShiftBits)
    if (key_data & bit.key_data) result.shift_state |= bit.state;
  result.boot_option = option;
  result.boot_option_crc = crc;
  // Several keys are merged into one: each key's scan code and character are OR-ed in.
  for (size_t i = 0; i < count; i++) {
    result.scan_code |= reader.U16();
    result.unicode_char |= reader.U16();
  }
  *entry = result;
  return true;
}

}  // namespace boot
