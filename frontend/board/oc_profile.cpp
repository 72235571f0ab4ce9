#include "frontend/board/oc_profile.h"

#include <cstring>
#include <span>
#include <vector>

#include "engine/core/format.h"
#include "engine/core/text.h"
#include "engine/vars/cache.h"
#include "frontend/board/file_commit.h"
#include "textui/text_routines.h"

namespace frontend::board {
namespace {

constexpr size_t kExtensionChars = sizeof kProfileExtension / 2 - 1;
constexpr size_t kSettingsSuffixChars = sizeof kSettingsSuffix / 2 - 1;
constexpr char16_t kByteOrderMark = 0xFEFF;
constexpr char16_t kLineEnd[] = u"\r\n";
constexpr size_t kStampChars = 32, kFirstCapacity = 1024;

// "<typed><suffix>" when the typed name is plain and the whole path stays within the page's bound.
bool MakeName(const char16_t* typed, const char16_t* suffix, size_t suffix_chars, size_t folder_chars,
              char16_t* out, size_t out_chars) {
  if (!IsPlainFileName(typed, kProfileNameChars)) return false;
  size_t n = engine::StrLen(typed);
  if (n + suffix_chars + 1 > out_chars || folder_chars + n + suffix_chars >= kProfilePathChars) return false;
  std::memcpy(out, typed, n * 2);
  std::memcpy(out + n, suffix, (suffix_chars + 1) * 2);
  return true;
}

ProfileSaveResult Replace(efi::FileProtocol* folder, const char16_t* name, std::span<const uint8_t> data) {
  bool created = false;
  efi::Status status = ReplaceFile(folder, name, data, &created);
  if (!efi::IsError(status)) return ProfileSaveResult::kSaved;
  return created ? ProfileSaveResult::kWriteFailed : ProfileSaveResult::kCreateFailed;
}

// The working values, byte for byte, to put back after a refused import.
using WorkingValues = std::vector<std::vector<uint8_t>>;
WorkingValues CopyWorkingValues() {
  const engine::VariableCacheState& s = engine::VariableCaches();
  if (!s.cache) return {};
  WorkingValues copy(s.cache_count);
  for (size_t id = 0; id < copy.size(); id++) {
    const auto* bytes = static_cast<const uint8_t*>(s.cache[id].data);
    if (bytes) copy[id].assign(bytes, bytes + s.cache[id].size);
  }
  return copy;
}
void PutBackWorkingValues(const WorkingValues& copy) {
  const engine::VariableCacheState& s = engine::VariableCaches();
  for (uint32_t id = 0; s.cache && id < copy.size() && id < s.cache_count; id++) {
    const engine::VariableCacheEntry& e = s.cache[id];
    if (e.data && e.size == copy[id].size()) {
      if (!copy[id].empty()) std::memcpy(e.data, copy[id].data(), copy[id].size());
    } else {
      efi::Ignore(engine::ReplaceCachedVariable(id, copy[id].data(), copy[id].size()));
    }
  }
}
uint32_t CountValuesOutOfRange() {
  const engine::VariableCacheState& s = engine::VariableCaches();
  return engine::CheckCachedValues(s.cache, s.cache_count, engine::OutOfRange::Count);
}

}  // namespace

ProfileSaveResult SaveProfile(efi::FileProtocol* folder, size_t folder_path_chars, const char16_t* typed_name,
                              const ProfileCallback& callback, char16_t file_name[kProfileNameChars + 8]) {
  if (!MakeName(typed_name, kProfileExtension, kExtensionChars, folder_path_chars, file_name,
                kProfileNameChars + 8))
    return ProfileSaveResult::kNameRefused;
  // The export comes first: without a profile in hand nothing on the drive is touched.
  uint64_t size = 0;
  void* buffer = nullptr;
  if (!callback || callback(uint32_t(ProfileMode::kExport), &size, &buffer) != kProfileOk || !buffer || !size)
    return ProfileSaveResult::kExportFailed;
  return Replace(folder, file_name, {static_cast<const uint8_t*>(buffer), size_t(size)});
}

ProfileLoadResult LoadProfile(efi::FileProtocol* file, const ProfileCallback& callback) {
  if (!file) return ProfileLoadResult::kUnreadable;
  uint64_t info_size = 0;
  efi::Status status = file->GetInfo(file, &efi::kFileInfoGuid, &info_size, nullptr);
  if (status != EFI_BUFFER_TOO_SMALL || info_size < offsetof(efi::FileInfo, file_name))
    return ProfileLoadResult::kUnreadable;
  engine::PoolPtr<uint8_t> info(static_cast<uint8_t*>(engine::PoolAllocZero(size_t(info_size))));
  if (!info || efi::IsError(file->GetInfo(file, &efi::kFileInfoGuid, &info_size, info.get())))
    return ProfileLoadResult::kUnreadable;
  uint64_t file_size = reinterpret_cast<const efi::FileInfo*>(info.get())->file_size;
  if (!file_size || file_size > SIZE_MAX / 2) return ProfileLoadResult::kUnreadable;
  engine::PoolPtr<uint8_t> bytes(static_cast<uint8_t*>(engine::PoolAlloc(size_t(file_size))));
  uint64_t read = file_size;
  if (!bytes || efi::IsError(file->SetPosition(file, 0)) ||
      efi::IsError(file->Read(file, &read, bytes.get())) || read != file_size)
    return ProfileLoadResult::kUnreadable;
  if (!callback) return ProfileLoadResult::kRefused;
  void* data = bytes.get();
  // The module checks that the file is whole and ours; whether its values are settings at all is the
  // questions' to say. A profile that brings any value outside its question's range or options (a voltage
  // no question allows can damage the board) is refused whole: the values it gave are taken back.
  WorkingValues before = CopyWorkingValues();
  uint32_t outside_before = CountValuesOutOfRange();
  switch (callback(uint32_t(ProfileMode::kImport), &file_size, &data)) {
    case kProfileOk:
      if (CountValuesOutOfRange() > outside_before) {
        PutBackWorkingValues(before);
        return ProfileLoadResult::kDamaged;
      }
      return ProfileLoadResult::kLoaded;
    case kProfileDamaged:
      return ProfileLoadResult::kDamaged;
    case kProfileOtherPlatform:
      return ProfileLoadResult::kOtherPlatform;
    case kProfileOtherCpuFamily:
      return ProfileLoadResult::kOtherCpuFamily;
    default:
      return ProfileLoadResult::kRefused;
  }
}

SettingsText::SettingsText(const efi::Time& t) {
  char16_t stamp[kStampChars];
  engine::FormatWideSized(stamp, kStampChars, u"[%02d/%02d/%02d %02d:%02d:%02d]", t.year, t.month, t.day,
                          t.hour, t.minute, t.second);
  const char16_t bom[] = {kByteOrderMark, 0};
  ok_ = Append(bom, 1) && Append(stamp, engine::StrLen(stamp)) && Append(kLineEnd, 2);
}

bool SettingsText::Append(const char16_t* s, size_t n) {
  if (!ok_) return false;
  if (chars_ + n > capacity_) {
    size_t capacity = capacity_ ? capacity_ : kFirstCapacity;
    while (capacity < chars_ + n) capacity *= 2;
    auto* grown = static_cast<char16_t*>(engine::ResizePool(text_.get(), capacity_ * 2, capacity * 2));
    if (!grown) return ok_ = false;
    text_.release();
    text_.reset(grown);
    capacity_ = capacity;
  }
  std::memcpy(text_.get() + chars_, s, n * 2);
  chars_ += n;
  return true;
}

bool SettingsText::AddLine(const char16_t* prompt, const char16_t* value) {
  engine::PoolPtr<char16_t> plain(textui::StripColorEscapes(value ? value : u""));
  if (!plain) return ok_ = false;
  const char16_t* p = prompt ? prompt : u"";
  bool added = Append(p, engine::StrLen(p)) && Append(u" [", 2) &&
               Append(plain.get(), engine::StrLen(plain.get())) && Append(u"]", 1) && Append(kLineEnd, 2);
  if (added) lines_++;
  return added;
}

ProfileSaveResult SaveSettingsText(efi::FileProtocol* folder, size_t folder_path_chars,
                                   const char16_t* typed_name, const SettingsText& text) {
  char16_t name[kProfileNameChars + kSettingsSuffixChars + 1];
  if (!MakeName(typed_name, kSettingsSuffix, kSettingsSuffixChars, folder_path_chars, name,
                kProfileNameChars + kSettingsSuffixChars + 1))
    return ProfileSaveResult::kNameRefused;
  if (!text.ok() || !text.line_count()) return ProfileSaveResult::kExportFailed;
  return Replace(folder, name, {text.bytes(), text.size()});
}

}  // namespace frontend::board
