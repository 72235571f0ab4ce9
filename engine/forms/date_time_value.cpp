// Where a DATE or TIME question keeps its value: the real-time clock, the wake-up time, or its variable. The
// text screen's controls and the front end's date and time editors read and write through here.
#include "engine/forms/callbacks.h"
#include "engine/forms/forms.h"
#include "engine/forms/ifr_layout.h"
#include "engine/ifr/opcodes.h"
#include "engine/vars/cache.h"
#include "platform/byte_reader.h"
#include "platform/system.h"

namespace engine::forms {
namespace {

constexpr uint8_t kVariableStorage = 0x00, kClockStorage = 0x10, kWakeupStorage = 0x20;
constexpr uint16_t kDateBytes = 4, kTimeBytes = 3;
constexpr uint8_t kLastMonth = 12, kLastDay = 31, kLastHour = 23, kLastMinute = 59, kLastSecond = 59;
constexpr uint8_t kFirstMonth = 1, kFirstDay = 1;

struct Where {
  uint8_t storage = kClockStorage;  // a record without an opcode stands for the clock
  bool date = false;
};

Where WhereOf(const SetupControlRecord* control) {
  std::span<const uint8_t> opcode = QuestionOpcode(control);
  Where where;
  where.date = ControlType(control->control_type & kControlTypeMask) == ControlType::Date;
  if (opcode.empty()) return where;
  platform::ByteReader reader(opcode);
  auto op = ifr::Op(opcode[0]);
  if (op == ifr::Op::Date || op == ifr::Op::Time) where.date = op == ifr::Op::Date;
  // A link that stands for a date or time keeps the storage bits in its question flags.
  size_t flags = op == ifr::Op::Ref ? question::kFlags : kTypeFlags;
  where.storage = uint8_t(reader.PeekAt<uint8_t>(flags) & kDateTimeStorageMask);
  return where;
}

bool HasVariable(const SetupControlRecord* control) {
  return control->variable_id != kNoVariable && GetQuestionOffset(control) != kNoQuestionOffset;
}

// A field out of its range keeps the stored one, and the first value when that is out of range too.
uint8_t InRange(uint8_t given, uint8_t stored, uint8_t first, uint8_t last) {
  if (given >= first && given <= last) return given;
  return stored >= first && stored <= last ? stored : first;
}

}  // namespace

efi::Status ReadDateTimeValue(const SetupControlRecord* control, efi::Time* time) {
  if (!control || !time) return EFI_INVALID_PARAMETER;
  *time = {};
  Where where = WhereOf(control);
  if (where.storage == kClockStorage) return platform::Runtime().GetTime(time, nullptr);
  if (where.storage == kWakeupStorage) {
    bool enabled = false, pending = false;
    return platform::Runtime().GetWakeupTime(&enabled, &pending, time);
  }
  if (where.storage != kVariableStorage) return EFI_UNSUPPORTED;
  if (!HasVariable(control)) return EFI_NOT_FOUND;
  uint8_t bytes[kDateBytes] = {};
  uint16_t size = where.date ? kDateBytes : kTimeBytes;
  EFI_TRY(GetCachedVariableBytes(control->variable_id, GetQuestionOffset(control), size, bytes, false));
  platform::ByteReader reader(bytes, size);
  if (where.date) {
    time->year = reader.U16();
    time->month = reader.U8();
    time->day = reader.U8();
  } else {
    time->hour = reader.U8();
    time->minute = reader.U8();
    time->second = reader.U8();
  }
  return EFI_SUCCESS;
}

efi::Status WriteDateTimeValue(const SetupControlRecord* control, const efi::Time& time) {
  if (!control) return EFI_INVALID_PARAMETER;
  Where where = WhereOf(control);
  // The other half of the record is what the storage holds now: a date leaves the clock's time running.
  efi::Time now{};
  EFI_TRY(ReadDateTimeValue(control, &now));
  efi::Time merged = now;
  if (where.date) {
    merged.year = time.year, merged.month = time.month, merged.day = time.day;
  } else {
    merged.hour = time.hour, merged.minute = time.minute, merged.second = time.second;
  }
  // The clock and the wake-up time refuse what they do not take (31 February among them).
  if (where.storage == kClockStorage) return platform::Runtime().SetTime(&merged);
  if (where.storage == kWakeupStorage) return platform::Runtime().SetWakeupTime(true, &merged);
  if (where.storage != kVariableStorage) return EFI_UNSUPPORTED;
  uint8_t bytes[kDateBytes] = {};
  uint16_t size = kTimeBytes;
  if (where.date) {
    uint8_t month = InRange(time.month, now.month, kFirstMonth, kLastMonth);
    uint8_t day = InRange(time.day, now.day, kFirstDay, kLastDay);
    bytes[0] = uint8_t(time.year), bytes[1] = uint8_t(time.year >> 8), bytes[2] = month, bytes[3] = day;
    size = kDateBytes;
  } else {
    bytes[0] = InRange(time.hour, now.hour, 0, kLastHour);
    bytes[1] = InRange(time.minute, now.minute, 0, kLastMinute);
    bytes[2] = InRange(time.second, now.second, 0, kLastSecond);
  }
  // The engine's road asks a callback question's driver first and marks a reset for a question that needs
  // one.
  return ChangeQuestionValue(const_cast<SetupControlRecord*>(control), bytes, size);
}

}  // namespace engine::forms
