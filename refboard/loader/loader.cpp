// The reference board's boot application: publishes the board's and the setup driver's firmware volumes,
// connects every controller, and then plays the platform's boot manager: it calls the post-to-boot flow of
// the setup driver's post interface. It never returns: the platform would go on to its own menu.
#include <vector>

#include "platform/system.h"
#include "platform/uefi/device_path.h"
#include "platform/uefi/file.h"
#include "platform/uefi/firmware_volume.h"
#include "platform/uefi/loaded_image.h"
#include "platform/uefi/post_interface.h"
#include "refboard/common/board.h"
#include "refboard/common/modules.h"
#include "refboard/loader/board_defaults.h"
#include "refboard/loader/boot_mode.h"
#include "refboard/loader/boot_options.h"

namespace {

using board::Log;
using platform::Boot;
using platform::Runtime;

constexpr uint64_t kPageSize = 4096;
constexpr uint32_t kBootOrderAttributes = efi::variable_attribute::kNonVolatile |
                                          efi::variable_attribute::kBootServiceAccess |
                                          efi::variable_attribute::kRuntimeAccess;

// Reads a whole file of the boot volume into boot-services pages (a volume must be 8-byte aligned).
void* ReadFile(efi::FileProtocol* root, const char16_t* name, uint64_t& size) {
  efi::FileProtocol* file;
  if (efi::IsError(root->Open(root, &file, name, efi::file_mode::kRead, 0))) return nullptr;
  efi::Ignore(file->SetPosition(file, ~0ull));
  efi::Ignore(file->GetPosition(file, &size));
  efi::Ignore(file->SetPosition(file, 0));
  efi::PhysicalAddress address;
  bool ok = !efi::IsError(Boot().AllocatePages(efi::AllocateType::AnyPages, efi::MemoryType::BootServicesData,
                                               size / kPageSize + 1, &address)) &&
            !efi::IsError(file->Read(file, &size, reinterpret_cast<void*>(address)));
  efi::Ignore(file->Close(file));
  return ok ? reinterpret_cast<void*>(address) : nullptr;
}

efi::DxeServices* FindDxeServices() {
  efi::SystemTable* st = platform::Sys().table;
  for (uint64_t i = 0; i < st->number_of_table_entries; i++)
    if (st->configuration_table[i].vendor_guid == efi::kDxeServicesTableGuid)
      return static_cast<efi::DxeServices*>(st->configuration_table[i].vendor_table);
  return nullptr;
}

// The volumes stay in memory for the rest of the boot: the dispatcher reads drivers from them.
void PublishVolume(efi::DxeServices* dxe, efi::FileProtocol* root, const char16_t* name, const char* label) {
  uint64_t size = 0;
  void* volume = ReadFile(root, name, size);
  efi::Handle handle = nullptr;
  if (!volume) return Log("loader: no %s on the boot volume\n", label);
  efi::Status s = dxe->ProcessFirmwareVolume(volume, size, &handle);
  if (efi::IsError(s))
    return Log("loader: %s could not be published (status %llx)\n", label, (unsigned long long)s);
  Log("loader: published %s (%llu bytes)\n", label, (unsigned long long)size);
}

// The platform connects only the boot device and the consoles; USB, the network and file systems on other
// drives appear once every controller is connected.
void ConnectAll() {
  board::HandleBuffer handles;
  for (efi::Handle h : handles) efi::Ignore(Boot().ConnectController(h, nullptr, nullptr, true));
  Log("loader: connected %llu handles\n", (unsigned long long)handles.size());
}

bool ReadVariable(const char16_t* name, std::vector<uint8_t>& bytes) {
  uint64_t size = 0;
  bytes.clear();
  if (Runtime().GetVariable(name, &efi::kGlobalVariableGuid, nullptr, &size, nullptr) != EFI_BUFFER_TOO_SMALL)
    return false;
  bytes.resize(size);
  if (efi::IsError(Runtime().GetVariable(name, &efi::kGlobalVariableGuid, nullptr, &size, bytes.data())))
    return false;
  bytes.resize(size);
  return true;
}

// The stock firmware puts its own menu application into BootOrder at every boot; it must never be started.
void RemoveStockMenuFromBootOrder() {
  std::vector<uint8_t> bytes;
  if (!ReadVariable(u"BootOrder", bytes)) return Log("loader: no BootOrder\n");
  std::vector<uint16_t> order = board::DecodeBootOrder(bytes), kept;
  for (uint16_t number : order) {
    std::vector<uint8_t> option;
    if (ReadVariable(board::BootOptionName(number).c_str(), option) && board::IsStockMenuOption(option)) {
      Log("loader: took Boot%04X (the stock menu) out of BootOrder\n", number);
      continue;
    }
    kept.push_back(number);
  }
  if (kept.size() == order.size()) return;
  std::vector<uint8_t> encoded = board::EncodeBootOrder(kept);
  efi::Status s = Runtime().SetVariable(u"BootOrder", &efi::kGlobalVariableGuid, kBootOrderAttributes,
                                        encoded.size(), encoded.data());
  if (efi::IsError(s)) Log("loader: BootOrder could not be written (status %llx)\n", (unsigned long long)s);
}

// The board's two boot applications, put in front of BootOrder when they are on the boot volume, so that
// the order in which the setup driver boots can be seen.
struct BoardBootApp {
  uint16_t number;
  const char16_t* description;
  const char16_t* file;
  const char16_t* load_options;
};
constexpr BoardBootApp kBoardBootApps[] = {
    {0x0100, u"Board first", u"\\BOARD\\FIRST.EFI", u"first"},
    {0x0101, u"Board second", u"\\BOARD\\SECOND.EFI", u"last"},
};

bool FileExists(efi::FileProtocol* root, const char16_t* name) {
  efi::FileProtocol* file = nullptr;
  if (efi::IsError(root->Open(root, &file, name, efi::file_mode::kRead, 0))) return false;
  efi::Ignore(file->Close(file));
  return true;
}

void AddBoardBootApps(efi::Handle device, efi::FileProtocol* root) {
  auto* device_path = board::HandleProtocol<uint8_t>(device, efi::kDevicePathProtocolGuid);
  if (!device_path) return Log("loader: the boot volume has no device path\n");
  std::vector<uint8_t> volume_path = board::DevicePathWithoutEnd(device_path);
  std::vector<uint16_t> front;
  for (const BoardBootApp& app : kBoardBootApps) {
    if (!FileExists(root, app.file)) continue;
    std::vector<uint8_t> option =
        board::EncodeFileLoadOption(app.description, volume_path, app.file, app.load_options);
    efi::Status s =
        Runtime().SetVariable(board::BootOptionName(app.number).c_str(), &efi::kGlobalVariableGuid,
                              kBootOrderAttributes, option.size(), option.data());
    if (efi::IsError(s)) {
      Log("loader: Boot%04X could not be written (status %llx)\n", app.number, (unsigned long long)s);
      continue;
    }
    front.push_back(app.number);
  }
  if (front.empty()) return;
  std::vector<uint8_t> bytes;
  ReadVariable(u"BootOrder", bytes);
  std::vector<uint16_t> order = board::PutInFront(board::DecodeBootOrder(bytes), front);
  std::vector<uint8_t> encoded = board::EncodeBootOrder(order);
  efi::Status s = Runtime().SetVariable(u"BootOrder", &efi::kGlobalVariableGuid, kBootOrderAttributes,
                                        encoded.size(), encoded.data());
  if (efi::IsError(s))
    return Log("loader: BootOrder could not be written (status %llx)\n", (unsigned long long)s);
  Log("loader: the board's %llu boot applications lead BootOrder\n", (unsigned long long)front.size());
}

void Dispatch(efi::DxeServices* dxe, const char* when) {
  efi::Status s = dxe->Dispatch();
  if (s == EFI_NOT_FOUND) return Log("loader: nothing more to dispatch %s\n", when);
  Log("loader: dispatched %s (status %llx)\n", when, (unsigned long long)s);
}

[[noreturn]] void ShutDown() {
  Log("loader: shutting down\n");
  Runtime().ResetSystem(efi::ResetType::Shutdown, EFI_SUCCESS, 0, nullptr);
  for (;;) efi::Ignore(Boot().Stall(1000));
}

}  // namespace

namespace board {
efi::Status RunLoader(efi::Handle image, efi::SystemTable* table) {
  Log("loader: start\n");
  efi::Ignore(Boot().SetWatchdogTimer(0, 0, 0, nullptr));
  Log("loader: watchdog off\n");
  efi::LoadedImage* self = board::HandleProtocol<efi::LoadedImage>(image, efi::kLoadedImageProtocolGuid);
  efi::SimpleFileSystem* fs = self ? board::HandleProtocol<efi::SimpleFileSystem>(
                                         self->device_handle, efi::kSimpleFileSystemProtocolGuid)
                                   : nullptr;
  efi::FileProtocol* root = nullptr;
  efi::DxeServices* dxe = FindDxeServices();
  if (!fs || efi::IsError(fs->OpenVolume(fs, &root)) || !dxe) {
    Log("loader: no boot volume\n");
    ShutDown();
  }
  // The stock firmware's logo table goes before the setup driver can publish its own.
  RemoveStockBgrt();
  WriteBoardDefaults();
  board::TakeLanguageSetting();
  uint32_t mode = 0;
  if (board::TakeBootModeSetting(&mode)) {
    uint64_t size = 0;
    auto* capsule = static_cast<const uint8_t*>(ReadFile(root, board::kCapsuleFile, size));
    board::PresentBootMode(mode,
                           capsule ? std::span<const uint8_t>(capsule, size) : std::span<const uint8_t>{});
  }
  PublishVolume(dxe, root, u"\\BOARD.FV", "BOARD.FV");
  PublishVolume(dxe, root, u"\\SETUP.FV", "SETUP.FV");
  AddBoardBootApps(self->device_handle, root);
  efi::Ignore(root->Close(root));
  Dispatch(dxe, "the volumes");
  ConnectAll();
  Dispatch(dxe, "after connecting");
  RemoveStockMenuFromBootOrder();

  auto* post = board::LocateProtocol<efi::PostInterface>(efi::kPostInterfaceGuid);
  if (!post) {
    Log("loader: no post interface\n");
    ShutDown();
  }
  Log("loader: calling the post-to-boot flow\n");
  efi::Status s = post->PostToBootFlow(post);
  Log("loader: the post-to-boot flow returned (status %llx)\n", (unsigned long long)s);
  ShutDown();
}
}  // namespace board
