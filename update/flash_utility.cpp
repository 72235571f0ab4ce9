#include "update/flash_utility.h"

#include "engine/core/text.h"
#include "platform/byte_reader.h"
#include "platform/system.h"
#include "platform/uefi/board_setup.h"
#include "update/capsule_lookup.h"
#include "update/internet_update.h"
#include "update/update_texts.h"

namespace update {

namespace {

constexpr char16_t kParentFolder[] = u"..";
constexpr const char16_t* kBiosPatterns[2] = {u".cap", u".CAP"};
// "Setup": the stored byte says the disk encryption is in use, the setup engine's current copy says whether
// the user has already been told in this session.
constexpr size_t kStoredEncryptionByte = 13;
constexpr size_t kCurrentNoticeByte = 18;
constexpr uint8_t kEncryptionInUse = 1;

bool Equal(const char16_t* a, const char16_t* b) {
  while (*a && *a == *b) a++, b++;
  return *a == *b;
}
// Appends `name` and, for a folder, a backslash; false when the path would not fit.
bool Append(char16_t (&path)[kFlashPathLength], const char16_t* name, bool folder, char16_t* full) {
  size_t base = engine::StrLen(path), extra = engine::StrLen(name) + (folder ? 1 : 0);
  if (base + extra >= kFlashPathLength) return false;
  for (size_t i = 0; i < base; i++) full[i] = path[i];
  for (size_t i = 0; name[i]; i++) full[base + i] = name[i];
  if (folder) full[base + extra - 1] = u'\\';
  full[base + extra] = 0;
  return true;
}
// Cuts the last folder name off "fs0:\a\b\" -> "fs0:\a\".
void CutLastFolder(char16_t* path) {
  size_t n = engine::StrLen(path);
  if (n && path[n - 1] == u'\\') n--;
  while (n && path[n - 1] != u'\\') n--;
  if (n) path[n] = 0;
}

// The encryption notice before a file is read: only when the setup engine's current copy of "Setup" can
// be found, and only then; No ends the selection.
bool EncryptionNoticeAccepted(FlashFrontEnd& front_end) {
  uint8_t stored[kSetupVariableSize];
  uint64_t size = sizeof(stored);
  if (efi::IsError(platform::Runtime().GetVariable(u"Setup", &kSetupVariableGuid, nullptr, &size, stored)) ||
      size <= kStoredEncryptionByte || stored[kStoredEncryptionByte] != kEncryptionInUse)
    return true;
  efi::BoardSetupInterface* board = nullptr;
  if (efi::IsError(platform::Boot().LocateProtocol(&efi::kBoardSetupInterfaceGuid, nullptr,
                                                   reinterpret_cast<void**>(&board))) ||
      !board)
    return true;
  void* current = nullptr;
  uint64_t current_size = 0;
  if (efi::IsError(board->FindVariableByName(u"Setup", &kSetupVariableGuid, &current, &current_size)))
    return true;
  platform::ByteReader copy(current, current_size);
  if (!copy.Fits(kCurrentNoticeByte, 1) || copy.PeekAt<uint8_t>(kCurrentNoticeByte) != 0) return true;
  return front_end.AskYesNo(UpdateText(StringId::ImportantNotice).c_str(),
                            UpdateText(StringId::BitlockerNotice).c_str()) == Answer::Yes;
}

}  // namespace

bool ListFlashFolder(FlashFolder& folder) {
  if (!folder.volumes.volume_count && efi::IsError(ScanFileSystems(folder.volumes))) return false;
  return ListFolderEntries(folder.volumes, folder.path, kBiosPatterns, &folder.listing);
}

efi::Status SelectFlashFile(FlashFolder& folder, int64_t index, FlashFrontEnd& front_end) {
  if (index < 0 || uint64_t(index) >= folder.listing.count) return EFI_SUCCESS;
  const FolderEntry& entry = folder.listing.entries[index];
  if (Equal(entry.name, kParentFolder)) {
    CutLastFolder(folder.path);
    (void)ListFlashFolder(folder);
    return EFI_SUCCESS;
  }
  char16_t full[kFlashPathLength];
  if (!Append(folder.path, entry.name, entry.directory, full)) return EFI_SUCCESS;
  if (entry.directory) {
    // NOLINTNEXTLINE(clang-analyzer-core.uninitialized.Assign): Append wrote a terminated path into it
    for (size_t i = 0; i <= engine::StrLen(full); i++) folder.path[i] = full[i];
    (void)ListFlashFolder(folder);
    return EFI_SUCCESS;
  }
  if (!EncryptionNoticeAccepted(front_end)) return EFI_SUCCESS;
  if (front_end.AskYesNo(UpdateText(StringId::FlashBoxTitle).c_str(),
                         UpdateText(StringId::ReadThisFile).c_str()) != Answer::Yes)
    return EFI_SUCCESS;
  // A file that cannot be opened (a name the file system reads otherwise than it lists it) says so like one
  // that cannot be read, rather than the list coming back without a word.
  efi::FileProtocol* file = OpenVolumeFile(folder.volumes, full, kOpenRead);
  net::OwnedBytes& image = folder.image;
  bool read = file && ReadWholeFile(file, &image);
  if (file) efi::Ignore(file->Close(file));
  if (!read) {
    front_end.MessageBox(UpdateText(StringId::FlashBoxTitle).c_str(),
                         UpdateText(StringId::ReadingFailed).c_str());
    return EFI_LOAD_ERROR;
  }
  (void)CheckConfirmFlash({image.data(), image.size()}, FlashRoad::Usb, front_end);
  image.Reset();
  return EFI_SUCCESS;
}

void FlashFromCapsule(FlashFrontEnd& front_end) {
  if (BootMode() != kBootModeFlashUpdate) return;
  std::span<const uint8_t> image = FindUpdateCapsule();
  if (image.empty()) {
    front_end.MessageBox(u"", UpdateText(StringId::UpdateFailed).c_str());
    return;
  }
  (void)CheckConfirmFlash(image, FlashRoad::Capsule, front_end);
}

}  // namespace update
