#include "textui/controls/question_value.h"

#include "engine/forms/callbacks.h"
#include "engine/forms/forms.h"
#include "engine/forms/ifr_layout.h"
#include "engine/vars/cache.h"
#include "textui/controls/board_text_overrides.h"

namespace textui {

namespace {
constexpr uint8_t kNumericOpcode = 0x07;
constexpr uint8_t kDisplayMask = 0x30, kDisplayHex = 0x20;
constexpr unsigned kBitsPerByte = 8;
constexpr size_t kMaxDigits = 20;  // 2^64 - 1 in decimal

uint64_t Mask(uint16_t width) {
  return width >= sizeof(uint64_t) ? ~uint64_t(0) : (uint64_t(1) << (width * kBitsPerByte)) - 1;
}
}  // namespace

NumericRange ReadNumericRange(const engine::SetupControlRecord& control) {
  std::span<const uint8_t> opcode = engine::forms::QuestionOpcode(&control);
  NumericRange range;
  range.minimum = engine::forms::GetQuestionMinimum(opcode);
  range.maximum = engine::forms::GetQuestionMaximum(opcode);
  range.step = engine::forms::GetQuestionStep(opcode);
  range.width = engine::forms::GetValueWidth(opcode);
  if (!opcode.empty() && opcode[0] == kNumericOpcode && opcode.size() > engine::forms::kTypeFlags) {
    uint8_t display = opcode[engine::forms::kTypeFlags] & kDisplayMask;
    range.radix = display == 0             ? Radix::Signed
                  : display == kDisplayHex ? Radix::Hexadecimal
                                           : Radix::Unsigned;
  }
  return range;
}

int64_t SignExtend(uint64_t value, uint16_t width) {
  if (width == 0 || width >= sizeof(uint64_t)) return int64_t(value);
  unsigned shift = unsigned(sizeof(uint64_t) - width) * kBitsPerByte;
  return int64_t(value << shift) >> shift;
}

bool InRange(const NumericRange& range, uint64_t value) {
  if (range.radix == Radix::Signed) {
    // Bounds and value are read at the storage width, so -5..5 holds -1 (0xFF in a byte).
    int64_t v = SignExtend(value & Mask(range.width), range.width);
    return v >= SignExtend(range.minimum & Mask(range.width), range.width) &&
           v <= SignExtend(range.maximum & Mask(range.width), range.width);
  }
  return value >= range.minimum && value <= range.maximum;
}

bool FitsWidth(const NumericRange& range, uint64_t value) {
  if (range.width == 0 || range.width >= sizeof(uint64_t)) return true;
  uint64_t low = value & Mask(range.width);
  return value == low ? range.radix != Radix::Signed || SignExtend(low, range.width) >= 0
                      : range.radix == Radix::Signed && int64_t(value) == SignExtend(low, range.width);
}

void FormatNumeric(const NumericRange& range, uint64_t value, efi::Char16* buffer, size_t capacity) {
  if (!buffer || capacity == 0) return;
  value &= Mask(range.width);
  bool negative = range.radix == Radix::Signed && SignExtend(value, range.width) < 0;
  // The magnitude of a negative value, -2^63 included, as an unsigned number.
  uint64_t magnitude = negative ? uint64_t(0) - uint64_t(SignExtend(value, range.width)) : value;
  unsigned base = range.radix == Radix::Hexadecimal ? 16 : 10;
  efi::Char16 digits[kMaxDigits];
  size_t n = 0;
  do {
    unsigned d = unsigned(magnitude % base);
    digits[n++] = efi::Char16(d < 10 ? u'0' + d : u'a' + (d - 10));
    magnitude /= base;
  } while (magnitude && n < kMaxDigits);
  size_t at = 0;
  if (negative && at + 1 < capacity) buffer[at++] = u'-';
  while (n && at + 1 < capacity) buffer[at++] = digits[--n];
  buffer[at] = 0;
}

std::optional<uint64_t> StepNumeric(const NumericRange& range, uint64_t value, bool up) {
  if (range.step == 0) return std::nullopt;
  if (range.radix == Radix::Signed) {
    int64_t v = SignExtend(value & Mask(range.width), range.width);
    int64_t low = SignExtend(range.minimum & Mask(range.width), range.width);
    int64_t high = SignExtend(range.maximum & Mask(range.width), range.width);
    int64_t step = int64_t(range.step);
    if (up ? v >= high || v > high - step : v <= low || v < low + step) return std::nullopt;
    return uint64_t(up ? v + step : v - step) & Mask(range.width);
  }
  if (up ? value >= range.maximum || value > range.maximum - range.step
         : value <= range.minimum || value < range.minimum + range.step)
    return std::nullopt;
  return up ? value + range.step : value - range.step;
}

efi::Status ReadQuestionValue(uint32_t variable_id, uint16_t offset, uint16_t width, uint64_t* value,
                              bool from_defaults) {
  if (!value || width == 0 || width > sizeof(uint64_t)) return EFI_INVALID_PARAMETER;
  uint8_t bytes[sizeof(uint64_t)] = {};
  EFI_TRY(engine::GetCachedVariableBytes(variable_id, offset, width, bytes, from_defaults));
  uint64_t v = 0;
  for (uint16_t i = 0; i < width; i++) v |= uint64_t(bytes[i]) << (i * kBitsPerByte);
  *value = v;
  return EFI_SUCCESS;
}

efi::Status WriteQuestionValue(uint32_t variable_id, uint16_t offset, uint16_t width, uint64_t value) {
  if (width == 0 || width > sizeof(uint64_t)) return EFI_INVALID_PARAMETER;
  uint8_t bytes[sizeof(uint64_t)] = {};
  for (uint16_t i = 0; i < width; i++) bytes[i] = uint8_t(value >> (i * kBitsPerByte));
  return engine::SetCachedVariableBytes(variable_id, offset, width, bytes);
}

RefreshCountdown MakeRefreshCountdown(uint8_t interval) { return {interval, interval}; }

bool TickRefresh(RefreshCountdown& countdown) {
  // No interval: the question is never read again on its own (counting down from 0 would wrap).
  if (countdown.interval == 0) return false;
  if (--countdown.left != 0) return false;
  countdown.left = countdown.interval;
  return true;
}

efi::Status TickQuestionRefresh(bool editing, RefreshCountdown& countdown,
                                const engine::SetupControlRecord* question) {
  if (editing || countdown.interval == 0 || IsPageEditing() || !question) return EFI_UNSUPPORTED;
  if (!TickRefresh(countdown)) return EFI_UNSUPPORTED;
  return engine::forms::RefreshControlValue(const_cast<engine::SetupControlRecord*>(question));
}

}  // namespace textui
