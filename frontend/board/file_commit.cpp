#include "frontend/board/file_commit.h"

#include <cstring>

#include "engine/core/pool.h"
#include "engine/core/text.h"

namespace frontend::board {
namespace {

constexpr char16_t kTemporarySuffix[] = u".new";
constexpr size_t kMaxNameChars = 255;
constexpr size_t kInfoHeader = offsetof(efi::FileInfo, file_name);
constexpr char16_t kForbidden[] = u"\\/:*?\"<>|";

// Sets the file's length, and with `new_name` its name too.
efi::Status SetSizeAndName(efi::FileProtocol* file, uint64_t size, const char16_t* new_name) {
  uint64_t info_size = 0;
  efi::Status status = file->GetInfo(file, &efi::kFileInfoGuid, &info_size, nullptr);
  if (status != EFI_BUFFER_TOO_SMALL) return efi::IsError(status) ? status : EFI_DEVICE_ERROR;
  size_t name_chars = new_name ? engine::StrLen(new_name) + 1 : 0;
  size_t buffer_size =
      info_size > kInfoHeader + name_chars * 2 ? size_t(info_size) : kInfoHeader + name_chars * 2;
  engine::PoolPtr<uint8_t> buffer(static_cast<uint8_t*>(engine::PoolAllocZero(buffer_size)));
  if (!buffer) return EFI_OUT_OF_RESOURCES;
  uint64_t got = buffer_size;
  EFI_TRY(file->GetInfo(file, &efi::kFileInfoGuid, &got, buffer.get()));
  auto* info = reinterpret_cast<efi::FileInfo*>(buffer.get());
  info->file_size = size;
  if (new_name) std::memcpy(info->file_name, new_name, name_chars * 2);
  uint64_t set_size = new_name ? kInfoHeader + name_chars * 2 : got;
  // The record's own size field says how long it is: the FAT driver refuses one that claims more than the
  // buffer (the old name was longer than the new one).
  info->size = set_size;
  return file->SetInfo(file, &efi::kFileInfoGuid, set_size, info);
}

}  // namespace

efi::Status WriteVolumeFile(efi::FileProtocol* file, std::span<const uint8_t> data) {
  if (!file) return EFI_INVALID_PARAMETER;
  efi::Status status = file->SetPosition(file, 0);
  uint64_t written = data.size();
  if (!efi::IsError(status)) status = file->Write(file, &written, data.data());
  if (!efi::IsError(status) && written != data.size()) status = EFI_VOLUME_FULL;
  // An existing longer file keeps no tail of its old content.
  if (!efi::IsError(status)) status = SetSizeAndName(file, data.size(), nullptr);
  if (!efi::IsError(status)) status = file->Flush(file);
  if (efi::IsError(status)) {
    efi::Ignore(file->Delete(file));
    return status;
  }
  return EFI_SUCCESS;
}

efi::Status ReplaceFile(efi::FileProtocol* folder, const char16_t* name, std::span<const uint8_t> data,
                        bool* created) {
  if (created) *created = false;
  if (!folder || !name) return EFI_INVALID_PARAMETER;
  size_t length = engine::StrLen(name);
  constexpr size_t kSuffixChars = sizeof kTemporarySuffix / 2 - 1;
  if (!length || length + kSuffixChars > kMaxNameChars) return EFI_INVALID_PARAMETER;
  char16_t temporary[kMaxNameChars + 1];
  std::memcpy(temporary, name, length * 2);
  std::memcpy(temporary + length, kTemporarySuffix, sizeof kTemporarySuffix);
  constexpr uint64_t kCreate = efi::file_mode::kCreate | efi::file_mode::kRead | efi::file_mode::kWrite;
  efi::FileProtocol* fresh = nullptr;
  EFI_TRY(folder->Open(folder, &fresh, temporary, kCreate, 0));
  if (created) *created = true;
  EFI_TRY(WriteVolumeFile(fresh, data));
  efi::FileProtocol* old = nullptr;
  if (!efi::IsError(folder->Open(folder, &old, name, efi::file_mode::kRead | efi::file_mode::kWrite, 0))) {
    if (old->Delete(old) != EFI_SUCCESS) {
      efi::Ignore(fresh->Delete(fresh));
      return EFI_ACCESS_DENIED;
    }
  }
  efi::Status status = SetSizeAndName(fresh, data.size(), name);
  efi::Ignore(fresh->Close(fresh));
  return status;
}

bool IsPlainFileName(const char16_t* name, size_t max_chars) {
  if (!name) return false;
  size_t length = engine::StrLen(name);
  if (!length || length > max_chars) return false;
  for (size_t i = 0; i < length; i++) {
    if (name[i] < u' ' || name[i] == 0x7F) return false;
    for (char16_t f : std::span(kForbidden, sizeof kForbidden / 2 - 1))
      if (name[i] == f) return false;
  }
  return name[length - 1] != u'.' && name[length - 1] != u' ';
}

}  // namespace frontend::board
