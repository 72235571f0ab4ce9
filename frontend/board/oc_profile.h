// Overclocking profiles on a USB drive: the board's profile module makes and applies the bytes through its
// callback; this saves them as "<name>.CMO" and loads them back, and writes the readable settings text
// "<name>_setting.txt".
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>

#include "engine/core/pool.h"
#include "engine/data/setup_data.h"
#include "platform/uefi/file.h"

namespace frontend::board {

// The profile module's callback: export (mode 1) hands out a buffer and its size, import (mode 0) takes the
// file's bytes. Fixed by the module that passes it in.
enum class ProfileMode : uint32_t { kImport = 0, kExport = 1 };
using ProfileCallback = efi::Function<int64_t(uint32_t mode, uint64_t* size, void** buffer)>;
inline constexpr int64_t kProfileOk = 0, kProfileDamaged = -1, kProfileOtherPlatform = -2,
                         kProfileOtherCpuFamily = -3;

// The typed name: at most this many characters (the edit box's buffer).
inline constexpr size_t kProfileNameChars = 20;
// The longest folder path plus file name the page handles.
inline constexpr size_t kProfilePathChars = 350;
inline constexpr char16_t kProfileExtension[] = u".CMO";
inline constexpr char16_t kSettingsSuffix[] = u"_setting.txt";

enum class ProfileSaveResult {
  kSaved,
  kNameRefused,   // empty, too long, or not a plain file name
  kExportFailed,  // the module gave nothing: nothing on the drive changed
  kCreateFailed,  // no file can be made on the drive (read-only, or a format the file layer cannot write)
  kWriteFailed,   // the drive refused the content: an older file of that name is kept
};
// Builds "<name>.CMO" into `file_name` and saves the exported profile into `folder` (an open folder of the
// drive) whose path has `folder_path_chars` characters.
ProfileSaveResult SaveProfile(efi::FileProtocol* folder, size_t folder_path_chars, const char16_t* typed_name,
                              const ProfileCallback& callback, char16_t file_name[kProfileNameChars + 8]);

enum class ProfileLoadResult { kLoaded, kUnreadable, kDamaged, kOtherPlatform, kOtherCpuFamily, kRefused };
// Reads the whole open file and hands it to the module. An empty or unreadable file never reaches it.
ProfileLoadResult LoadProfile(efi::FileProtocol* file, const ProfileCallback& callback);

// The settings text: UTF-16 with a byte-order mark, a time stamp line, then "prompt [value]" lines, each
// ending in CR LF, without a terminating zero.
class SettingsText {
 public:
  explicit SettingsText(const efi::Time& stamp);
  ~SettingsText() = default;
  // Colour escapes are dropped from the value; false when memory ran out (the text is then unusable).
  bool AddLine(const char16_t* prompt, const char16_t* value);
  size_t line_count() const { return lines_; }
  const uint8_t* bytes() const { return reinterpret_cast<const uint8_t*>(text_.get()); }
  size_t size() const { return chars_ * sizeof(char16_t); }
  bool ok() const { return ok_; }

 private:
  bool Append(const char16_t* s, size_t n);
  engine::PoolPtr<char16_t> text_;
  size_t chars_ = 0, capacity_ = 0, lines_ = 0;
  bool ok_ = true;
};

// The setup's settings as a text: every one-of, check box, numeric and string question of the board's form
// set that is shown, outside the excluded forms; never a password or a question of the password stores.
// False when no question qualifies (no file is then written).
bool BuildChangedSettingsText(SettingsText* text);
// The index of the first option value equal to the question's cached value; 0 when none is.
uint32_t CurrentOptionIndex(const engine::SetupControlRecord& question, std::span<const uint64_t> values);

// Writes the settings text as "<name>_setting.txt" into `folder`, replacing a file of that name whole.
ProfileSaveResult SaveSettingsText(efi::FileProtocol* folder, size_t folder_path_chars,
                                   const char16_t* typed_name, const SettingsText& text);

}  // namespace frontend::board
