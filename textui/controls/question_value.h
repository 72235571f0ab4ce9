// The value logic that the text-mode question controls share: a numeric question's range and display base
// from its opcode, the range test, the text of a value, stepping, the value at its storage width in the
// variable cache, and the refresh countdown.
#pragma once
#include <cstdint>
#include <optional>

#include "engine/data/setup_data.h"
#include "platform/uefi/base.h"

namespace textui {

// How a number is shown and typed: hexadecimal, unsigned decimal, or signed decimal.
enum class Radix : uint8_t { Hexadecimal = 16, Unsigned = 10, Signed = 32 };

struct NumericRange {
  uint64_t minimum = 0, maximum = 0, step = 0;
  uint16_t width = 0;  // storage width in bytes: 1, 2, 4 or 8
  Radix radix = Radix::Hexadecimal;
};

// The question's range, step, storage width and display base.
NumericRange ReadNumericRange(const engine::SetupControlRecord& control);
// The value read at `width` bytes as a signed number.
int64_t SignExtend(uint64_t value, uint16_t width);
// Whether the value lies in the range, the bounds included: signed at the storage width for a signed
// question, else unsigned.
bool InRange(const NumericRange& range, uint64_t value);
// Whether a typed number (a signed one as a 64-bit signed number) fits the storage width: 65636 is not 100
// in two bytes, nor is 65336 a signed two-byte -200.
bool FitsWidth(const NumericRange& range, uint64_t value);
// The value's text in the question's base, at the storage width; `buffer` holds at least 22 characters.
void FormatNumeric(const NumericRange& range, uint64_t value, efi::Char16* buffer, size_t capacity);
// The value one step up or down, or nothing when the step would leave the range (or the value is at the
// bound already).
std::optional<uint64_t> StepNumeric(const NumericRange& range, uint64_t value, bool up);
// Reads or writes `width` bytes of a variable in the cache as a little-endian number.
efi::Status ReadQuestionValue(uint32_t variable_id, uint16_t offset, uint16_t width, uint64_t* value,
                              bool from_defaults = false);
efi::Status WriteQuestionValue(uint32_t variable_id, uint16_t offset, uint16_t width, uint64_t value);

// The re-read interval of a question, in ticks, and the ticks left; an interval of 0 never fires.
struct RefreshCountdown {
  uint8_t interval = 0, left = 0;
};
RefreshCountdown MakeRefreshCountdown(uint8_t interval);
// One tick: true when the value is due to be read again.
bool TickRefresh(RefreshCountdown& countdown);
// One tick of a question control: on the question's interval, while neither the control (`editing`) nor
// any control of the page has its popup or edit open, the question's value is read again from where it is
// stored, so that a reading its driver keeps up to date shows its new value. EFI_UNSUPPORTED for the ticks
// in between and while something is being edited (the countdown then waits).
efi::Status TickQuestionRefresh(bool editing, RefreshCountdown& countdown,
                                const engine::SetupControlRecord* question);

}  // namespace textui
