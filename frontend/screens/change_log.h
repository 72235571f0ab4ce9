// The change list of the Save & reset dialog and the Last Modified log ("BiosEventLog"): which questions of
// the board's form sets differ from the values setup was first entered with in this boot, one line each as
// prompt [old]->[new], and the log that a completed save records.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/uefi/base.h"

namespace engine {
struct SetupControlRecord;
}

namespace frontend {

inline constexpr efi::Guid kBiosEventLogGuid = efi::MakeGuid("4034591C-48EA-4CDC-864F-E7CB61CFD0F2");
inline constexpr char16_t kBiosEventLogName[] = u"BiosEventLog";
// Longest stamp and line, terminator excluded; longer lines are cut.
inline constexpr size_t kStampLength = 49, kLineLength = 99;
// The list shows this many lines at most (the log keeps them all).
inline constexpr size_t kMostListedLines = 255;

// Keeps the values setup is entered with, the first time in this boot (later calls keep the first copy).
void RememberEntryValues();
// Forgets them (a new boot of the host bench).
void ForgetEntryValues();

struct ChangeLog {
  std::vector<std::u16string> lines;
  // The stamp and every line, each null-terminated: what "BiosEventLog" gets. Empty without a change.
  std::vector<uint8_t> pending;
};
// Walks the board's pages and builds the lines and the pending log afresh.
ChangeLog BuildChangeLog();
// The time stamp of the log, from the firmware clock (zeros when it cannot be read).
std::u16string LogTimeStamp();

// The lines of a stored log: every null-terminated text within `bytes` (a last one without terminator too).
std::vector<std::u16string> SplitLog(std::span<const uint8_t> bytes);
// The lines "BiosEventLog" holds now, those that do not read as a log's lines left out and a note of it
// last; empty when it is missing or empty.
std::vector<std::u16string> ReadStoredLog();
// Writes the log; the status of the write.
efi::Status WriteLog(const std::vector<uint8_t>& pending);

// Shared with the profile settings text.
void TrimLeadingSpaces(std::u16string& text);
// "%x" for base 16, "%d" otherwise, at the value's full width.
std::u16string FormatNumberValue(uint32_t base, uint64_t value);

}  // namespace frontend
