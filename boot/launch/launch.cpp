#include "boot/launch/launch.h"

#include "boot/launch/legacy_boot.h"
#include "boot/launch/shell_watch.h"
#include "boot/launch/usb_boot.h"

#include <cstring>

#include "boot/context.h"
#include "boot/image/logo.h"
#include "boot/options/boot_options.h"
#include "boot/options/load_option.h"
#include "boot/password/hdd_security.h"
#include "boot/post/power_on_screen.h"
#include "boot/post/screen.h"
#include "boot/variables.h"
#include "engine/core/device_paths.h"
#include "engine/core/firmware.h"
#include "engine/core/hooks.h"
#include "engine/core/pool.h"
#include "engine/core/text.h"
#include "engine/health/driver_health.h"
#include "engine/text/screen.h"
#include "platform/byte_reader.h"
#include "platform/system.h"
#include "platform/uefi/block_io.h"
#include "platform/uefi/file.h"
#include "platform/uefi/firmware_volume.h"
#include "platform/uefi/loaded_image.h"
#include "platform/uefi/simple_text.h"

namespace boot {
namespace {

constexpr uint32_t kFastBootFlow = 7;
constexpr uint8_t kWhiteOnBlack = 0x0F;
// The power-on screen's text size for whatever the started image prints.
constexpr uint16_t kLaunchTextColumns = 100, kLaunchTextRows = 31;

// The partition node of a hard-drive path: number at byte 4, signature at 24-39, signature type at 41.
constexpr size_t kHardDriveNodeSize = 42;
constexpr size_t kPartitionNumberOffset = 4, kSignatureOffset = 24, kSignatureSize = 16,
                 kSignatureTypeOffset = 41;

struct FastBootLaunch {
  efi::Function<efi::Status()> Launch;
};

bool StartsWith(const efi::DevicePath* path, size_t size, uint8_t type, uint8_t subtype) {
  return path && size >= sizeof(efi::DevicePath) && (path->type & 0x7F) == type && path->subtype == subtype;
}

void EFIAPI NoteReadyToBoot(efi::Event, void*) {}

efi::Status SignalReadyToBoot() {
  efi::Event event = nullptr;
  EFI_TRY(platform::Boot().CreateEventEx(efi::event_type::kNotifySignal, efi::kTplCallback, &NoteReadyToBoot,
                                         nullptr, &kReadyToBootGroupGuid, &event));
  efi::Ignore(platform::Boot().SignalEvent(event));
  efi::Ignore(platform::Boot().CloseEvent(event));
  return EFI_SUCCESS;
}

void ReportError(uint32_t value) {
  efi::Ignore(engine::ReportStatusValue(
      efi::status_code_type::kErrorCode | efi::status_code_type::kErrorMajor, value));
}

// Loads the image of the path; an image that the firmware refused but still gave a handle for (a security
// violation) is unloaded at once, so that nothing starts it.
efi::Status LoadPath(efi::DevicePath* path, efi::Handle* image) {
  *image = nullptr;
  efi::Status status = platform::Boot().LoadImage(true, platform::Sys().image, path, nullptr, 0, image);
  if (efi::IsError(status)) {
    if (*image) efi::Ignore(platform::Boot().UnloadImage(*image));
    *image = nullptr;
  }
  return status;
}

}  // namespace

efi::DevicePath* AppendFileNode(const efi::DevicePath* path, const efi::Char16* file_name) {
  size_t name_bytes = (engine::StrLen(file_name) + 1) * sizeof(efi::Char16);
  size_t node_size = sizeof(efi::DevicePath) + name_bytes;
  engine::PoolPtr<uint8_t> node(static_cast<uint8_t*>(engine::PoolAllocZero(node_size)));
  if (!node) return nullptr;
  node.get()[0] = efi::device_path::kMedia;
  node.get()[1] = efi::device_path::kMediaFilePath;
  node.get()[2] = uint8_t(node_size);
  node.get()[3] = uint8_t(node_size >> 8);
  std::memcpy(node.get() + sizeof(efi::DevicePath), file_name, name_bytes);
  return engine::DevicePathAppendNode(path, reinterpret_cast<const efi::DevicePath*>(node.get()));
}

namespace {

// Loads the path; a refusal for security says so on the screen.
efi::Status LoadReported(efi::DevicePath* path, efi::Handle* image) {
  efi::Status status = LoadPath(path, image);
  ReportUefiSecurityViolation(status);
  return status;
}

// The removable-media file of the USB device that a USB short-form path names, or of the file system that
// the whole path leads to.
efi::Status LoadRemovableMediaFile(const efi::DevicePath* path, size_t path_size, efi::Handle* image) {
  efi::Handle volume = FindUsbBootHandle(path, path_size);
  efi::DevicePath* remaining = const_cast<efi::DevicePath*>(path);
  if (!volume && (efi::IsError(platform::Boot().LocateDevicePath(&efi::kSimpleFileSystemProtocolGuid,
                                                                 &remaining, &volume)) ||
                  !remaining || (remaining->type & 0x7F) != efi::device_path::kEnd))
    return EFI_NOT_FOUND;
  efi::DevicePath* volume_path = nullptr;
  if (efi::IsError(platform::Boot().HandleProtocol(volume, &efi::kDevicePathProtocolGuid,
                                                   reinterpret_cast<void**>(&volume_path))))
    return EFI_NOT_FOUND;
  engine::PoolPtr<efi::DevicePath> file(AppendFileNode(volume_path, kRemovableMediaFile));
  if (!file) return EFI_OUT_OF_RESOURCES;
  // Some media answer the first read only after it woke them up; the block is read and dropped.
  efi::BlockIo* block_io = nullptr;
  if (!efi::IsError(platform::Boot().HandleProtocol(volume, &efi::kBlockIoProtocolGuid,
                                                    reinterpret_cast<void**>(&block_io))) &&
      block_io && block_io->media && block_io->media->block_size) {
    engine::PoolPtr<uint8_t> block(static_cast<uint8_t*>(engine::PoolAlloc(block_io->media->block_size)));
    if (block)
      efi::Ignore(block_io->ReadBlocks(block_io, block_io->media->media_id, 0, block_io->media->block_size,
                                       block.get()));
  }
  return LoadReported(file.get(), image);
}

// The image of the path: once more after the driver health check repaired the device, then the
// removable-media file.
efi::Status LoadBootImage(const efi::DevicePath* path, efi::Handle* image) {
  efi::Status status = LoadReported(const_cast<efi::DevicePath*>(path), image);
  if (efi::IsError(status) && !efi::IsError(engine::CheckBootDeviceHealth(path)))
    status = LoadReported(const_cast<efi::DevicePath*>(path), image);
  if (efi::IsError(status)) status = LoadRemovableMediaFile(path, engine::DevicePathByteSize(path), image);
  return status;
}

// The mode the logo was drawn in comes back for the image, when something changed it since.
void RestoreLogoResolution() {
  uint64_t width = 0, height = 0, current_width = 0, current_height = 0;
  if (LastLogoResolution(&width, &height) && GetScreenResolution(&current_width, &current_height) &&
      (width != current_width || height != current_height))
    efi::Ignore(SetClosestGopMode(width, height));
}

// The hook and the announcements before an image starts, and the shell watch for its length.
void BeforeImageStarts() {
  engine::RunHook(engine::HookId::BeforeUefiBoot);
  CloseShellWatch();
  RestoreLogoResolution();
  efi::Ignore(engine::SignalProtocolNotify(engine::step::kBeforeBootOption));
  WatchForShell();
}

// A legacy boot takes the console back to text first.
void LeaveGraphicsForLegacyBoot() {
  efi::ConsoleControl* control = SavedConsoleControl();
  efi::ScreenMode mode = efi::ScreenMode::kText;
  bool graphics = false, locked = false;
  if (!control || efi::IsError(control->GetMode(control, &mode, &graphics, &locked)) ||
      mode != efi::ScreenMode::kGraphics)
    return;
  efi::Ignore(control->SetMode(control, efi::ScreenMode::kText));
  InvalidateBgrt();
}

void SetLaunchTextSize() {
  engine::TextScreenState& screen = engine::TextScreen();
  screen.columns = kLaunchTextColumns;
  screen.rows = kLaunchTextRows;
}

void PrepareConsoleForStart() {
  efi::SimpleTextOutput* out = platform::Sys().table->con_out;
  if (out) efi::Ignore(out->EnableCursor(out, false));
}

void RestoreConsoleAfterFailedStart() {
  // What the image left on the console is unknown: the next flush writes every cell.
  engine::TextScreenState& screen = engine::TextScreen();
  if (screen.flushed) std::memset(screen.flushed, 0, sizeof(*screen.flushed));
  efi::SimpleTextOutput* out = platform::Sys().table->con_out;
  if (!out) return;
  efi::Ignore(out->EnableCursor(out, false));
  efi::Ignore(out->SetAttribute(out, kWhiteOnBlack));
  efi::Ignore(out->ClearScreen(out));
  // Messages after a failed start go to the last row.
  engine::MessageArea& area = screen.message;
  area.cursor_column = area.left_column;
  uint64_t columns = 0, rows = 0;
  if (out->mode && !efi::IsError(out->QueryMode(out, uint64_t(out->mode->mode), &columns, &rows)) && rows)
    area.cursor_row = uint16_t(rows - 1);
}

efi::Status LaunchUefiPath(const efi::DevicePath* given, size_t given_size, const void* data, uint64_t size,
                           bool report_errors) {
  efi::Tpl caller = platform::Boot().RaiseTPL(efi::kTplHighLevel);
  platform::Boot().RestoreTPL(efi::kTplApplication);

  engine::PoolPtr<efi::DevicePath> expanded;
  const efi::DevicePath* path = given;
  efi::Status status = EFI_SUCCESS;
  if (StartsWith(given, given_size, efi::device_path::kMedia, efi::device_path::kMediaHardDrive)) {
    expanded.reset(ExpandHardDrivePath(given, given_size));
    // The disk of a short-form path is not there: nothing to load.
    if (!expanded) status = EFI_NOT_FOUND;
    path = expanded.get();
  }
  efi::Handle image = nullptr;
  if (!efi::IsError(status)) status = LoadBootImage(path, &image);
  if (efi::IsError(status) && report_errors) ReportError(boot_code::kLoadError);

  if (!efi::IsError(status)) {
    PrepareConsoleForStart();
    efi::LoadedImage* loaded = nullptr;
    if (!efi::IsError(platform::Boot().HandleProtocol(image, &efi::kLoadedImageProtocolGuid,
                                                      reinterpret_cast<void**>(&loaded))) &&
        loaded) {
      loaded->load_options = const_cast<void*>(data);
      loaded->load_options_size = uint32_t(size);
    }
    BootCtx().last_started_image = image;
    BeforeImageStarts();
    status = platform::Boot().StartImage(image, nullptr, nullptr);
    CloseShellWatch();
    engine::RunHook(engine::HookId::AfterUefiBoot);
    efi::Ignore(engine::SignalProtocolNotify(engine::step::kAfterBootOption));
    ClearGopScreen();
    if (efi::IsError(status)) {
      if (report_errors) ReportError(boot_code::kStartFailed);
      RestoreConsoleAfterFailedStart();
    } else {
      InvalidateBgrt();
    }
  }
  if (caller > efi::kTplApplication) platform::Boot().RaiseTPL(caller);
  return status;
}

}  // namespace

efi::DevicePath* ExpandHardDrivePath(const efi::DevicePath* path, size_t path_size) {
  platform::ByteReader wanted(path, path_size);
  uint16_t first_length = wanted.PeekAt<uint16_t>(2);
  if (first_length < kHardDriveNodeSize || !wanted.Fits(0, first_length)) return nullptr;
  uint64_t count = 0;
  efi::Handle* handles = nullptr;
  if (efi::IsError(platform::Boot().LocateHandleBuffer(
          efi::LocateSearch::ByProtocol, &efi::kBlockIoProtocolGuid, nullptr, &count, &handles)))
    return nullptr;
  efi::DevicePath* result = nullptr;
  for (uint64_t i = 0; i < count && !result; i++) {
    efi::BlockIo* block_io = nullptr;
    efi::DevicePath* device = nullptr;
    if (efi::IsError(platform::Boot().HandleProtocol(handles[i], &efi::kBlockIoProtocolGuid,
                                                     reinterpret_cast<void**>(&block_io))) ||
        !block_io->media || !block_io->media->logical_partition ||
        efi::IsError(platform::Boot().HandleProtocol(handles[i], &efi::kDevicePathProtocolGuid,
                                                     reinterpret_cast<void**>(&device))))
      continue;
    // The last node before the end of the partition's path.
    size_t device_size = engine::DevicePathByteSize(device);
    platform::ByteReader nodes(device, device_size);
    size_t last = 0, offset = 0;
    bool found = false;
    while (nodes.Fits(offset, sizeof(efi::DevicePath))) {
      uint8_t type = nodes.PeekAt<uint8_t>(offset);
      uint16_t length = nodes.PeekAt<uint16_t>(offset + 2);
      if ((type & 0x7F) == efi::device_path::kEnd || length < sizeof(efi::DevicePath)) break;
      last = offset;
      found = true;
      offset += length;
    }
    if (!found || nodes.PeekAt<uint8_t>(last) != efi::device_path::kMedia ||
        nodes.PeekAt<uint8_t>(last + 1) != efi::device_path::kMediaHardDrive ||
        nodes.PeekAt<uint16_t>(last + 2) < kHardDriveNodeSize)
      continue;
    auto bytes_at = [](const platform::ByteReader& r, size_t at) {
      return r.bytes().subspan(at, kSignatureSize);
    };
    if (nodes.PeekAt<uint32_t>(last + kPartitionNumberOffset) !=
            wanted.PeekAt<uint32_t>(kPartitionNumberOffset) ||
        nodes.PeekAt<uint8_t>(last + kSignatureTypeOffset) != wanted.PeekAt<uint8_t>(kSignatureTypeOffset) ||
        std::memcmp(bytes_at(nodes, last + kSignatureOffset).data(),
                    bytes_at(wanted, kSignatureOffset).data(), kSignatureSize) != 0)
      continue;
    // The partition's path without its end node, then the given nodes after the first.
    size_t prefix = offset;
    size_t tail = path_size - first_length;
    result = static_cast<efi::DevicePath*>(engine::PoolAlloc(prefix + tail));
    if (!result) break;
    std::memcpy(result, device, prefix);
    std::memcpy(reinterpret_cast<uint8_t*>(result) + prefix,
                reinterpret_cast<const uint8_t*>(path) + first_length, tail);
  }
  efi::Ignore(platform::Boot().FreePool(handles));
  return result;
}

efi::Status LaunchDevicePath(const efi::DevicePath* path, const void* optional_data,
                             uint64_t optional_data_size, bool report_errors) {
  PostStatus kept = GetPostStatus();
  SetPostStatus(PostStatus::Booting);
  EFI_TRY(SignalReadyToBoot());
  efi::Ignore(engine::ReportStatusValue(efi::status_code_type::kProgressCode, boot_code::kReadyToBoot));
  // Every drive not closed yet is closed for this boot, also when an earlier drive's close succeeded.
  FreezeHddSecurity();
  size_t path_size = engine::DevicePathByteSize(path);
  bool legacy = StartsWith(path, path_size, efi::device_path::kBbs, kBbsSubtype);

  efi::Status status = EFI_SUCCESS;
  if (BootCtx().pending_boot_flow == kFastBootFlow) {
    if (legacy) {
      engine::RunHook(engine::HookId::BeforeLegacyBoot);
      RemoveBgrt();
    } else {
      BeforeImageStarts();
    }
    FastBootLaunch* fast = nullptr;
    status = efi::IsError(platform::Boot().LocateProtocol(&kFastBootLaunchGuid, nullptr,
                                                          reinterpret_cast<void**>(&fast))) ||
                     !fast
                 ? EFI_UNSUPPORTED
                 : fast->Launch();
  } else if (legacy) {
    SetLaunchTextSize();
    LeaveGraphicsForLegacyBoot();
    engine::RunHook(engine::HookId::BeforeLegacyBoot);
    RemoveBgrt();
    status = LegacyBootPath(path);
    ReportLegacySecurityViolation(status);
    engine::RunHook(engine::HookId::AfterLegacyBoot);
    SetPostStatus(kept);
  } else {
    SetLaunchTextSize();
    status = LaunchUefiPath(path, path_size, optional_data, optional_data_size, report_errors);
    SetPostStatus(kept);
    return status;
  }
  efi::Ignore(engine::SignalProtocolNotify(engine::step::kAfterBootOption));
  return status;
}

efi::Status LaunchBootOption(uint16_t number, const uint16_t* order, size_t order_count) {
  BootOptionEntry* entry = FindBootOption(number);
  if (!entry) return EFI_NOT_FOUND;
  efi::Ignore(WriteVariable(u"BootCurrent", efi::kGlobalVariableGuid, vars::kVolatileRuntime, &number,
                            sizeof(number)));
  // Without a Legacy BIOS there are no priorities to set.
  if (BootCtx().pending_boot_flow != kFastBootFlow)
    efi::Ignore(PrepareBbsPriorities(*entry, order, order_count));
  efi::Status status =
      LaunchDevicePath(entry->file_path, entry->optional_data, entry->optional_data_size, true);
  efi::Ignore(DeleteVariable(u"BootCurrent", efi::kGlobalVariableGuid));
  return status;
}

efi::Status LaunchFileFromFileSystems(const efi::Char16* file_name) {
  // File systems in handle order, each as its path to the file, until one starts.
  efi::Status status = EFI_UNSUPPORTED;
  int64_t index = 0;
  while (engine::PoolPtr<efi::DevicePath> file{NextFileSystemPath(&index, file_name)}) {
    status = LaunchDevicePath(file.get(), nullptr, 0, false);
    if (!efi::IsError(status)) break;
  }
  return status;
}

efi::Status LaunchFvFileByGuid(const efi::Guid& file) {
  uint64_t count = 0;
  efi::Handle* handles = nullptr;
  if (efi::IsError(platform::Boot().LocateHandleBuffer(
          efi::LocateSearch::ByProtocol, &efi::kFirmwareVolume2ProtocolGuid, nullptr, &count, &handles)))
    return EFI_UNSUPPORTED;
  efi::Status status = EFI_UNSUPPORTED;
  for (uint64_t i = 0; i < count; i++) {
    efi::DevicePath* volume = nullptr;
    if (efi::IsError(platform::Boot().HandleProtocol(handles[i], &efi::kDevicePathProtocolGuid,
                                                     reinterpret_cast<void**>(&volume))))
      continue;
    efi::FirmwareFileDevicePath node{{efi::device_path::kMedia,
                                      efi::device_path::kMediaFirmwareFile,
                                      {sizeof(efi::FirmwareFileDevicePath), 0}},
                                     file};
    engine::PoolPtr<efi::DevicePath> path(engine::DevicePathAppendNode(volume, &node.header));
    if (!path) continue;
    status = LaunchDevicePath(path.get(), nullptr, 0, false);
    if (!efi::IsError(status)) break;
  }
  efi::Ignore(platform::Boot().FreePool(handles));
  return status;
}

efi::DevicePath* NextFileSystemPath(int64_t* index, const efi::Char16* file_name) {
  if (!index) return nullptr;
  uint64_t count = 0;
  efi::Handle* handles = nullptr;
  if (*index < 0 ||
      efi::IsError(platform::Boot().LocateHandleBuffer(
          efi::LocateSearch::ByProtocol, &efi::kSimpleFileSystemProtocolGuid, nullptr, &count, &handles))) {
    *index = -1;
    return nullptr;
  }
  efi::DevicePath* found = nullptr;
  for (uint64_t i = uint64_t(*index); i < count && !found; i++) {
    efi::DevicePath* volume = nullptr;
    *index = int64_t(i + 1);
    if (!efi::IsError(platform::Boot().HandleProtocol(handles[i], &efi::kDevicePathProtocolGuid,
                                                      reinterpret_cast<void**>(&volume))))
      found = AppendFileNode(volume, file_name);
  }
  if (!found) *index = -1;
  efi::Ignore(platform::Boot().FreePool(handles));
  return found;
}

}  // namespace boot
