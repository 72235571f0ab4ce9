// The update server's index (".idx"): per BIOS version a group of three tagged lines,
//   <version> 4902
//   <release-date> 06/01/2020
//   <path>  \folder\sub\K770T-LYNXES-4902.zip
// with any text in between. AnalyzeIdx reads up to 20 groups; only groups with all three tags and a path that
// has a separator and a file name count.
#pragma once
#include <cstdint>
#include <span>

#include "platform/uefi/base.h"

namespace update::net {

inline constexpr size_t kIndexMaxGroups = 20;
// A summary version of 315 ("03" and "15") means no group was read: the front end reports "up to date".
inline constexpr uint64_t kIndexNoVersion = 315;
// The release year is stored as (year + 48) modulo 256: year - 2000 for the years 2000 to 2255.
inline constexpr unsigned kIndexYearBias = 48;
// Sized so that the longest path and name still fit the 1024-byte request with the host name.
inline constexpr size_t kIndexPathChars = 255;
inline constexpr size_t kIndexNameChars = 127;

struct IndexRecord {
  uint64_t version;
  uint16_t release_year;  // (year + kIndexYearBias) % 256
  uint8_t release_month;
  uint8_t release_day;
  char16_t rom_path[kIndexPathChars + 1];  // ROMPath: from the first separator up to the last, without it
  char16_t name[kIndexNameChars + 1];      // Name: the archive's file name
};

struct UpdateIndex {
  // The highest version of all groups, the first group's release date, and the path and name of the group
  // that carries the highest version (empty when no group was read).
  IndexRecord summary;
  IndexRecord records[kIndexMaxGroups];
  uint8_t count;  // complete groups read
};

// AnalyzeIdx: always succeeds; `out` is overwritten. The text needs no terminator.
efi::Status AnalyzeIdx(std::span<const char> text, UpdateIndex* out);

}  // namespace update::net
