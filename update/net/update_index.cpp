#include "update/net/update_index.h"

#include <cstring>
#include <string_view>

#include "update/net/net_log.h"

namespace update::net {
namespace {

constexpr std::string_view kVersionTag = "<version>";
constexpr std::string_view kDateTag = "<release-date>";
constexpr std::string_view kPathTag = "<path>";
constexpr char kBanner[] = "==============================================\n";
constexpr size_t kNotFound = std::string_view::npos;

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The end of the line that holds `at`: its line feed, or the end of the text.
size_t LineEnd(std::string_view text, size_t at) {
  size_t end = text.find('\n', at);
  return end == kNotFound ? text.size() : end;
}

size_t SkipBlanks(std::string_view text, size_t at) {
  while (at < text.size() && IsBlank(text[at])) at++;
  return at;
}

// A decimal number that stops at the first non-digit; false when it does not fit 64 bits.
bool ReadDecimal(std::string_view text, size_t at, uint64_t* value) {
  uint64_t v = 0;
  for (; at < text.size() && IsDigit(text[at]); at++)
    if (__builtin_mul_overflow(v, 10u, &v) || __builtin_add_overflow(v, uint64_t(text[at] - '0'), &v))
      return false;
  *value = v;
  return true;
}

// ParseReleaseDate: day "/" month "/" year, within the tag's line. A missing "/" leaves the later fields 0.
void ParseReleaseDate(std::string_view text, size_t at, IndexRecord* record) {
  size_t end = LineEnd(text, at);
  std::string_view line = text.substr(0, end);
  size_t day_at = SkipBlanks(line, at);
  uint64_t day = 0, month = 0, year = 0;
  ReadDecimal(line, day_at, &day);
  record->release_day = uint8_t(day);
  Log("Day=%d    ", int(record->release_day));
  size_t slash = line.find('/', day_at);
  if (slash == kNotFound) return;
  ReadDecimal(line, slash + 1, &month);
  record->release_month = uint8_t(month);
  Log("Month=%d    ", int(record->release_month));
  slash = line.find('/', slash + 1);
  if (slash == kNotFound) return;
  ReadDecimal(line, slash + 1, &year);
  record->release_year = uint16_t((year + kIndexYearBias) % 256);
  Log("Year=%d\n", int(record->release_year));
}

template <size_t N>
bool Widen(std::string_view from, char16_t (&to)[N]) {
  if (from.size() >= N) return false;
  size_t i = 0;
  for (char c : from) to[i++] = char16_t(uint8_t(c));
  to[i] = 0;
  return true;
}

// GetPath with SplitAtLastSlash: from the line's first backslash (else its first "/") to the line end, less a
// closing carriage return; split at the last separator of the same kind. False when the line has no
// separator, no file name, or does not fit the record; the record is then left unchanged.
bool GetPath(std::string_view text, size_t at, IndexRecord* record) {
  std::string_view line = text.substr(at, LineEnd(text, at) - at);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  char separator = '\\';
  size_t first = line.find(separator);
  if (first == kNotFound) first = line.find(separator = '/');
  if (first == kNotFound) {
    Log("GetPath: can't find symbol\n");
    return false;
  }
  std::string_view path = line.substr(first);
  size_t last = path.rfind(separator);
  std::string_view folder = path.substr(0, last), name = path.substr(last + 1);
  char16_t rom_path[kIndexPathChars + 1], file[kIndexNameChars + 1];
  if (name.empty() || !Widen(folder, rom_path) || !Widen(name, file)) {
    Log("GetPath: no file name, or the path is too long\n");
    return false;
  }
  memcpy(record->rom_path, rom_path, sizeof rom_path);
  memcpy(record->name, file, sizeof file);
  Log("Rom path is %.*s\n", int(folder.size()), folder.data());
  Log("Rom name is %.*s\n", int(name.size()), name.data());
  return true;
}

}  // namespace

efi::Status AnalyzeIdx(std::span<const char> bytes, UpdateIndex* out) {
  std::string_view text(bytes.data(), bytes.size());
  Log(kBanner), Log("AnalyzeIdx\n"), Log(kBanner);
  memset(out, 0, sizeof *out);
  out->summary.version = kIndexNoVersion;
  Log("(**Dataptr).Version :%04llu\n", (unsigned long long)out->summary.version);

  uint64_t best = 0;
  size_t at = 0;
  while (out->count < kIndexMaxGroups) {
    IndexRecord& record = out->records[out->count];
    memset(&record, 0, sizeof record);
    size_t version_at = text.find(kVersionTag, at);
    if (version_at == kNotFound) {
      Log("can't find <version>\n");
      break;
    }
    version_at += kVersionTag.size();
    if (!ReadDecimal(text, SkipBlanks(text, version_at), &record.version)) {
      Log("Version too large\n");
      break;
    }
    Log("Version=%04llu\n", (unsigned long long)record.version);
    size_t date_at = text.find(kDateTag, version_at);
    if (date_at == kNotFound) {
      Log("can't find <release-date>\n");
      break;
    }
    date_at += kDateTag.size();
    ParseReleaseDate(text, date_at, &record);
    size_t path_at = text.find(kPathTag, date_at);
    if (path_at == kNotFound) {
      Log("can't find <path>\n");
      break;
    }
    path_at += kPathTag.size();
    at = path_at;
    if (!GetPath(text, path_at, &record)) continue;  // not a complete group: its slot is reused

    // The summary offers the highest version together with that group's own path and name.
    if (out->count == 0) {
      out->summary.release_year = record.release_year;
      out->summary.release_month = record.release_month;
      out->summary.release_day = record.release_day;
    }
    if (out->count == 0 || record.version > best) {
      best = record.version;
      memcpy(out->summary.rom_path, record.rom_path, sizeof record.rom_path);
      memcpy(out->summary.name, record.name, sizeof record.name);
    }
    if (out->summary.version < record.version) {
      out->summary.version = record.version;
      Log("Now version is :%04llu\n", (unsigned long long)record.version);
    }
    out->count++;
  }
  if (out->count < kIndexMaxGroups) memset(&out->records[out->count], 0, sizeof(IndexRecord));
  return EFI_SUCCESS;
}

}  // namespace update::net
