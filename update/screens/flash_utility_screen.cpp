#include "update/screens/flash_utility_screen.h"

#include "frontend/session.h"
#include "platform/system.h"
#include "update/capsule_lookup.h"
#include "update/flash_session.h"
#include "update/net/heap_object.h"
#include "update/net/net_log.h"
#include "update/screens/flash_page.h"
#include "update/screens/internet_update_screen.h"

namespace update {
namespace {

inline constexpr efi::Guid kBoardItemControlGuid = efi::MakeGuid("0024FD50-3BC1-436C-BDDD-2C92515C1285");
inline constexpr size_t kBoardItemControlSize = 29;
inline constexpr size_t kTopPictureHiddenByte = 9;
inline constexpr size_t kInternetUpdateByte = 24;

FlashPageOptions ReadPageOptions() {
  uint8_t control[kBoardItemControlSize] = {};
  uint64_t size = sizeof(control);
  FlashPageOptions options;
  if (efi::IsError(platform::Runtime().GetVariable(u"SIBoardItemControl", &kBoardItemControlGuid, nullptr,
                                                   &size, control)) ||
      size != sizeof(control))
    return options;
  options.top_picture_hidden = control[kTopPictureHiddenByte] != 0;
  options.internet_update = control[kInternetUpdateByte] != 0;
  return options;
}

void OpenInternetUpdate(void* page) { StartInternetUpdate(*static_cast<CFlashPage*>(page)); }

}  // namespace

efi::Status PimFlashMain() {
  frontend::CFrontEndSession* session = frontend::CurrentSession();
  if (!session) return EFI_NOT_READY;
  // Cleared before anything else: the internet update may flash and reset from the method dialog already.
  efi::Status cleared = WriteEnterPimUpdate(0);
  FlashFolder* folder = net::NewObject<FlashFolder>();
  if (!folder) return EFI_OUT_OF_RESOURCES;
  efi::Status scan = ScanFileSystems(folder->volumes);
  if (efi::IsError(scan)) folder->volumes = FileSystemList{};
  FlashPageOptions options = ReadPageOptions();
  net::Log("PimFlash: started with %llu volumes, internet update %s\n",
           (unsigned long long)folder->volumes.volume_count, options.internet_update ? "on" : "off");
  efi::Status status;
  {
    CFlashPage page(session->gui(), session->geometry(), *folder, options, FrontEndDialogs());
    // The setup page below keeps its state but gets no input while the utility is shown.
    frontend::CAdvancedFrame* below = session->frame();
    page.CoverListeners(below, below);
    if (options.internet_update) page.SetInternetAction(&OpenInternetUpdate, &page);
    uint32_t mode = BootMode();
    if (options.internet_update && mode != kBootModeFlashUpdate && mode != kBootModeRecovery)
      OfferUpdateMethods(page);
    status = RunFlashUtility(*folder, page);
    if (efi::IsError(cleared)) status = cleared;
  }
  net::DeleteObject(folder);
  net::Log("PimFlash: left\n");
  return status;
}

void RunPimFlash() { efi::Ignore(PimFlashMain()); }

bool FlashUtilityReplacesSetup() {
  uint32_t mode = BootMode();
  return mode == kBootModeFlashUpdate || mode == kBootModeRecovery;
}

efi::Status FlashUtilityAtSessionStart() {
  uint8_t enter = 0;
  uint64_t size = sizeof(enter);
  bool asked = !efi::IsError(platform::Runtime().GetVariable(u"EnterPimUpdate", &kEnterPimUpdateGuid, nullptr,
                                                             &size, &enter)) &&
               size == sizeof(enter) && enter == 1;
  if (!asked && !FlashUtilityReplacesSetup()) return EFI_SUCCESS;
  return PimFlashMain();
}

}  // namespace update
