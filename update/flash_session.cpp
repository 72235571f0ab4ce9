#include "update/flash_session.h"

#include "engine/core/debug_print.h"
#include "engine/vars/cache.h"
#include "platform/system.h"
#include "update/capsule_lookup.h"
#include "update/update_texts.h"

namespace update {

namespace {

constexpr uint32_t kNonVolatileBootService = 3;

struct Writer {
  char16_t* chars;
  size_t capacity;
  size_t length = 0;
  Writer& Add(const char16_t* s) {
    while (*s && length + 1 < capacity) chars[length++] = *s++;
    chars[length] = 0;
    return *this;
  }
  Writer& Spaces(size_t n) {
    while (n-- && length + 1 < capacity) chars[length++] = u' ';
    chars[length] = 0;
    return *this;
  }
  // Decimal, at least `width` digits with leading zeros, or right-aligned in `pad` columns.
  Writer& Number(uint64_t v, size_t width = 1, size_t pad = 0) {
    char16_t digits[21];
    size_t n = 0;
    do digits[n++] = char16_t(u'0' + v % 10), v /= 10;
    while (v);
    while (n < width) digits[n++] = u'0';
    if (pad > n) Spaces(pad - n);
    while (n && length + 1 < capacity) chars[length++] = digits[--n];
    chars[length] = 0;
    return *this;
  }
};

// Written back with the attributes it has: a board that made it with others would refuse a write with ours,
// and the utility would then open at every start.
void ClearEnterPimUpdate(efi::Status* status) {
  uint8_t value = 0;
  *status = WriteEnterPimUpdate(value);
}

}  // namespace

efi::Status WriteEnterPimUpdate(uint8_t value) {
  uint8_t old = 0;
  uint64_t size = sizeof(old);
  uint32_t attributes = kNonVolatileBootService;
  if (efi::IsError(
          platform::Runtime().GetVariable(u"EnterPimUpdate", &kEnterPimUpdateGuid, &attributes, &size, &old)))
    attributes = kNonVolatileBootService;
  efi::Status status = platform::Runtime().SetVariable(u"EnterPimUpdate", &kEnterPimUpdateGuid, attributes,
                                                       sizeof(value), &value);
  // The setup keeps the variable among its own values (a question of the Tool page sets it): its copy
  // follows, or the next save would write the old request back and the utility would open at every start.
  if (!efi::IsError(status)) engine::ReloadCachedVariableNamed(u"EnterPimUpdate", kEnterPimUpdateGuid);
  return status;
}

void FormatFolderEntry(const FolderEntry& entry, char16_t* line, size_t capacity) {
  Writer w{line, capacity};
  const efi::Time& t = entry.modified;
  w.Number(t.month, 2).Add(u"/").Number(t.day, 2).Add(u"/").Number(t.year).Add(u" ");
  w.Number(t.hour, 2).Add(u":").Number(t.minute, 2);
  if (entry.directory)
    w.Spaces(10).Add(u"<DIR>").Spaces(8).Add(entry.name);
  else
    w.Spaces(5).Number(uint32_t(entry.size), 1, 10).Spaces(8).Add(entry.name);
}

bool ExitPimFlash(FlashFrontEnd& front_end) {
  if (front_end.AskYesNo(UpdateText(StringId::FlashBoxTitle).c_str(),
                         UpdateText(StringId::LeaveFlashUtility).c_str()) != Answer::Yes)
    return false;
  uint32_t mode = BootMode();
  if (mode == kBootModeRecovery || mode == kBootModeFlashUpdate) {
    platform::Runtime().ResetSystem(efi::ResetType::Cold, EFI_SUCCESS, 0, nullptr);
    for (;;) efi::Ignore(platform::Boot().Stall(1000));
  }
  return true;
}

efi::Status RunFlashUtility(FlashFolder& folder, FlashFrontEnd& front_end) {
  // Cleared first, so that an update asked for over the network runs once even when it ends in a reset.
  efi::Status status = EFI_SUCCESS;
  ClearEnterPimUpdate(&status);
  folder.path[0] = 0;
  Writer{folder.path, kFlashPathLength}.Add(u"fs0:\\");
  (void)ListFlashFolder(folder);
  FlashFromCapsule(front_end);
  // The chooser runs until the user leaves the utility (or a flash resets the machine).
  for (;;) {
    size_t shown = folder.listing.count;
    if (!folder.lines.Resize(shown) || !folder.line_pointers.Resize(shown)) {
      engine::DebugLog("Flash: no memory for the lines of %d entries\n", int(shown));
      shown = 0;
    }
    for (size_t i = 0; i < shown; i++) {
      FormatFolderEntry(folder.listing.entries[i], folder.lines[i], kFolderLineLength);
      folder.line_pointers[i] = folder.lines[i];
    }
    int index = front_end.ChooseFile({folder.line_pointers.data(), shown});
    if (index == kChooserLeft) {
      if (ExitPimFlash(front_end)) break;
      continue;
    }
    if (index == kChooserRelist) continue;
    efi::Ignore(SelectFlashFile(folder, index, front_end));
  }
  return status;
}

}  // namespace update
