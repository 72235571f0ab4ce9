// The board's small boot application. The loader lists it twice in front of BootOrder (as \BOARD\FIRST.EFI
// and \BOARD\SECOND.EFI), with load options that say which one it is; each start logs the option it was
// started as and its load options, so that the boot order can be read from the log. The one whose load
// options say "last" shuts the machine down; the other returns, and the next option boots.
#include <string>

#include "platform/uefi/loaded_image.h"
#include "refboard/common/board.h"
#include "refboard/common/modules.h"

namespace board {
namespace {

constexpr std::u16string_view kLastOption = u"last";

std::string Narrow(std::u16string_view text) {
  std::string narrow;
  for (char16_t c : text) narrow += c >= 0x20 && c < 0x7F ? char(c) : '?';
  return narrow;
}

// The load options as UCS-2 text, without a terminator.
std::u16string LoadOptionsText(const efi::LoadedImage* self) {
  std::u16string text;
  if (!self || !self->load_options) return text;
  const auto* bytes = static_cast<const uint8_t*>(self->load_options);
  for (uint32_t i = 0; i + 1 < self->load_options_size; i += 2) {
    char16_t c = char16_t(bytes[i] | bytes[i + 1] << 8);
    if (!c) break;
    text += c;
  }
  return text;
}

}  // namespace

efi::Status RunBootApp(efi::Handle image, efi::SystemTable*) {
  auto* self = HandleProtocol<efi::LoadedImage>(image, efi::kLoadedImageProtocolGuid);
  std::u16string options = LoadOptionsText(self);
  uint16_t current = 0;
  uint64_t size = sizeof(current);
  bool has_current = !efi::IsError(
      platform::Runtime().GetVariable(u"BootCurrent", &efi::kGlobalVariableGuid, nullptr, &size, &current));
  if (has_current)
    Log("bootapp: started as Boot%04X with load options \"%s\"\n", current, Narrow(options).c_str());
  else
    Log("bootapp: started without BootCurrent, load options \"%s\"\n", Narrow(options).c_str());
  if (options != kLastOption) {
    Log("bootapp: returning\n");
    return EFI_SUCCESS;
  }
  Log("bootapp: last in the order, shutting down\n");
  platform::Runtime().ResetSystem(efi::ResetType::Shutdown, EFI_SUCCESS, 0, nullptr);
  return EFI_SUCCESS;
}

}  // namespace board
