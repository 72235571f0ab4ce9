// Images. Nothing is loaded from bytes: a test registers an entry function under a device path, a file's
// bytes or a firmware file, and LoadImage finds it. StartImage calls the entry (Exit jumps back to it);
// starting an image registered as an OS loader, or ExitBootServices, ends the scenario with
// Outcome::OsStarted.
#include "tests/host/internal/images.h"

#include <cstring>

#include "tests/host/internal/files.h"
#include "tests/host/internal/parts.h"

namespace host {

namespace {

constexpr uint32_t kLoadedImageRevision = 0x1000;
constexpr efi::Guid kExitBootServicesGroup = efi::MakeGuid("27ABF055-B1B8-4C26-8048-748F37BAA2DF");

// A malformed node (shorter than its header) ends the walk instead of looping on it.
constexpr efi::DevicePath kEndNode{efi::device_path::kEnd, efi::device_path::kEndEntire, {4, 0}};
const efi::DevicePath* NextNode(const efi::DevicePath* node) {
  if (node->Length() < sizeof(efi::DevicePath)) {
    Fail("device path node of length %u (type %u/%u): malformed path", node->Length(), node->type,
         node->subtype);
    return &kEndNode;
  }
  return reinterpret_cast<const efi::DevicePath*>(reinterpret_cast<const uint8_t*>(node) + node->Length());
}
// Tests the type alone, so a node that ends one instance of a multi-instance path stops the walks
// here as well.
bool IsEnd(const efi::DevicePath* node) { return node->type == efi::device_path::kEnd; }

// Copies the path with its end node. Comparisons against such a copy are therefore exact to the
// last byte, end node included.
std::vector<uint8_t> Bytes(const efi::DevicePath* path) {
  auto* at = reinterpret_cast<const uint8_t*>(path);
  return std::vector<uint8_t>(at, at + DevicePathSize(path));
}

// The file name that file-path nodes (4/4) spell, joined with separators.
std::u16string FileName(const efi::DevicePath* node) {
  std::u16string name;
  for (; !IsEnd(node); node = NextNode(node)) {
    // A node of any other kind makes the whole name empty. The length test must come before the
    // subtraction below, which would wrap round for a node shorter than its header.
    if (node->type != efi::device_path::kMedia || node->subtype != efi::device_path::kMediaFilePath ||
        node->Length() < sizeof(efi::DevicePath))
      return {};
    // A node of length 14 holds (14 - 4) / 2 = 5 characters, for example \EFI and its terminator,
    // which is then stripped so that it does not end up inside the joined name.
    size_t chars = (node->Length() - sizeof(efi::DevicePath)) / sizeof(char16_t);
    std::u16string part(chars, u'\0');
    std::memcpy(part.data(), reinterpret_cast<const uint8_t*>(node) + sizeof(efi::DevicePath), chars * 2);
    while (!part.empty() && part.back() == u'\0') part.pop_back();
    // Adds a separator only where neither side brings one: "\EFI" and "BOOT" give "\EFI\BOOT", and
    // so do "\EFI\" and "BOOT".
    if (!name.empty() && name.back() != u'\\' && (part.empty() || part[0] != u'\\')) name += u'\\';
    name += part;
  }
  return name;
}

// The boot policy argument is ignored. The limit is one below TPL_CALLBACK, so a call from a
// notification at that level fails the test; the result of the check is not used, and the call
// still goes ahead.
efi::Status EFIAPI LoadImage(bool, efi::Handle parent, efi::DevicePath* path, void* source, uint64_t size,
                             efi::Handle* image) {
  CheckTpl(efi::kTplCallback - 1, "LoadImage");
  return P().images.Load(parent, path, source, size, image);
}

efi::Status EFIAPI StartImage(efi::Handle image, uint64_t* exit_size, efi::Char16** exit_data) {
  CheckTpl(efi::kTplCallback - 1, "StartImage");
  return P().images.Start(image, exit_size, exit_data);
}

// Returns to its caller only when Images::Exit neither jumps back into a StartImage nor ends the
// run.
efi::Status EFIAPI Exit(efi::Handle image, efi::Status status, uint64_t exit_size, efi::Char16* exit_data) {
  CheckTpl(efi::kTplCallback - 1, "Exit");
  return P().images.Exit(image, status, exit_size, exit_data);
}

efi::Status EFIAPI UnloadImage(efi::Handle image) {
  CheckTpl(efi::kTplCallback - 1, "UnloadImage");
  return P().images.Unload(image);
}

// The memory map key is not checked. The group has to be signalled first, because Unwind does not
// return and nothing after it would run.
efi::Status EFIAPI ExitBootServices(efi::Handle image, uint64_t) {
  P().events.SignalGroup(kExitBootServicesGroup);
  Outcome outcome{Outcome::Kind::OsStarted};
  outcome.os_image = image;
  P().Unwind(outcome);
}

}  // namespace

void FillImageServices(efi::BootServices& bs) {
  bs.LoadImage.pointer = &LoadImage;
  bs.StartImage.pointer = &StartImage;
  bs.Exit.pointer = &Exit;
  bs.UnloadImage.pointer = &UnloadImage;
  bs.ExitBootServices.pointer = &ExitBootServices;
}

// A null handle never matches. Records are held by unique_ptr, so the result survives growth of
// loaded_, but it dangles once Remove has erased that record.
LoadedImageRecord* Images::Find(efi::Handle image) {
  for (auto& record : loaded_)
    if (record->handle == image && image) return record.get();
  return nullptr;
}

// Builds the record for the driver under test, which has no RegisteredImage behind it. Without a
// driver volume the device handle stays null and the full path is just the file's path.
efi::Handle Images::CreateDriverImage(Parts& p) {
  auto record = std::make_unique<LoadedImageRecord>();
  efi::Handle device = nullptr;
  std::vector<uint8_t> device_path;
  if (!p.options.driver_volume.empty()) {
    device = p.machine.AddFirmwareVolume(p.options.driver_volume);
    // The size from PathOf leaves out the end node, so the file's path can be appended directly.
    // With an end node in between, a walk of the full path would stop at the volume.
    size_t size = 0;
    if (const efi::DevicePath* path = p.handles.PathOf(device, &size))
      device_path.assign(reinterpret_cast<const uint8_t*>(path),
                         reinterpret_cast<const uint8_t*>(path) + size);
  }
  record->file_path = DevicePathOf({FirmwareFileNode(p.options.driver_file)});
  record->full_path = device_path;
  record->full_path.insert(record->full_path.end(), record->file_path.begin(), record->file_path.end());
  efi::LoadedImage& loaded = record->loaded;
  loaded.revision = kLoadedImageRevision;
  loaded.system_table = &p.system_table;
  loaded.device_handle = device;
  loaded.file_path = reinterpret_cast<efi::DevicePath*>(record->file_path.data());
  loaded.image_base = record.get();
  loaded.image_size = sizeof *record;
  loaded.image_code_type = efi::MemoryType::BootServicesCode;
  loaded.image_data_type = efi::MemoryType::BootServicesData;
  // The driver is entered without StartImage, so it counts as started from the beginning; Start
  // then refuses its handle, and Exit does not treat it as an image that was loaded but never run.
  record->started = true;
  // The handle is still null here: this call creates it, and the next one adds the second protocol
  // to the same handle. Both interfaces point into the record, which must outlive them.
  efi::Ignore(p.handles.Install(&record->handle, efi::kLoadedImageProtocolGuid, &record->loaded));
  efi::Ignore(
      p.handles.Install(&record->handle, efi::kLoadedImageDevicePathProtocolGuid, record->full_path.data()));
  efi::Handle handle = record->handle;
  loaded_.push_back(std::move(record));
  return handle;
}

// Tries the sources in a fixed order: the caller's bytes, the exact path, a firmware file, then a
// file on a volume. Given bytes settle the matter without a look at the path. Only the volume
// route sets device and remaining. A null result leaves the reason in status.
const RegisteredImage* Images::Resolve(const efi::DevicePath* path, const void* source, size_t size,
                                       efi::Handle* device, const efi::DevicePath** remaining,
                                       efi::Status* status) {
  *status = EFI_LOAD_ERROR;  // bytes that are no image we know
  if (source) {
    auto* bytes = static_cast<const uint8_t*>(source);
    // Registrations are searched in order, so of two with the same bytes the earlier one wins. The
    // same holds for paths and firmware files below.
    for (auto& image : registered)
      if (!image->file.empty() && image->file.size() == size &&
          std::memcmp(image->file.data(), bytes, size) == 0)
        return image.get();
    return nullptr;
  }
  std::vector<uint8_t> wanted = Bytes(path);
  for (auto& image : registered)
    if (!image->path.empty() && image->path == wanted) return image.get();
  // A firmware file: the last node names it.
  const efi::DevicePath* last = path;
  for (const efi::DevicePath* node = path; !IsEnd(node); node = NextNode(node)) last = node;
  if (last->type == efi::device_path::kMedia && last->subtype == efi::device_path::kMediaFirmwareFile) {
    efi::Guid file{};
    // Copied out because the GUID follows a 4-byte header in a packed path and need not be
    // aligned.
    std::memcpy(&file, reinterpret_cast<const uint8_t*>(last) + sizeof(efi::DevicePath), sizeof file);
    for (auto& image : registered)
      if (image->firmware_file && *image->firmware_file == file) return image.get();
    *status = EFI_NOT_FOUND;
    return nullptr;
  }
  // A file on a volume: read it and match its bytes.
  efi::DevicePath* at = const_cast<efi::DevicePath*>(path);
  efi::Handle volume_handle = nullptr;
  // LocateDevicePath moves the pointer it is given past the part of the path that the volume's
  // handle covers. What is left in `at` should be file-path nodes, which FileName turns into a
  // name.
  if (efi::IsError(P().boot_services.LocateDevicePath.pointer(&efi::kSimpleFileSystemProtocolGuid, &at,
                                                              &volume_handle))) {
    *status = EFI_NOT_FOUND;
    return nullptr;
  }
  *device = volume_handle;
  *remaining = at;
  for (auto& volume_device : P().volumes) {
    if (volume_device->volume->handle() != volume_handle) continue;
    // A missing file answers EFI_NOT_FOUND. A file that exists but matches no registration falls
    // out of the loop with the EFI_LOAD_ERROR set at the top.
    std::optional<std::vector<uint8_t>> bytes = volume_device->volume->ReadFile(Utf8(FileName(at)));
    if (!bytes) {
      *status = EFI_NOT_FOUND;
      return nullptr;
    }
    for (auto& image : registered)
      if (!image->file.empty() && image->file == *bytes) return image.get();
  }
  return nullptr;
}

efi::Status Images::Load(efi::Handle parent, const efi::DevicePath* path, const void* source, size_t size,
                         efi::Handle* out) {
  if (!out || !Find(parent) || (!path && !source)) return EFI_INVALID_PARAMETER;
  efi::Handle device = nullptr;
  const efi::DevicePath* remaining = path;
  efi::Status status = EFI_SUCCESS;
  const RegisteredImage* image = Resolve(path, source, size, &device, &remaining, &status);
  if (!image) return status;
  // An image found by its bytes, exact path or firmware file has no device yet. The closest handle
  // whose device path begins this path becomes the device, and file_path keeps only the rest; if
  // there is none, file_path is the whole path.
  if (path && !device) {
    efi::DevicePath* at = const_cast<efi::DevicePath*>(path);
    if (!efi::IsError(
            P().boot_services.LocateDevicePath.pointer(&efi::kDevicePathProtocolGuid, &at, &device)))
      remaining = at;
  }
  auto record = std::make_unique<LoadedImageRecord>();
  record->image = image;
  if (path) {
    // Copies, so that the record does not depend on the caller's buffers. The vectors must not
    // change afterwards, since the installed protocols point at their data.
    record->full_path = Bytes(path);
    record->file_path = Bytes(remaining ? remaining : path);
  } else {
    // Loaded from memory without a path: full_path stays empty, and the device path protocol is
    // neither installed here nor uninstalled in Remove.
    record->file_path = DevicePathOf({});
  }
  efi::LoadedImage& loaded = record->loaded;
  loaded.revision = kLoadedImageRevision;
  loaded.parent_handle = parent;
  loaded.system_table = &P().system_table;
  loaded.device_handle = device;
  loaded.file_path = reinterpret_cast<efi::DevicePath*>(record->file_path.data());
  // There is no code in memory to point at, so the record itself serves as the image's base and
  // size.
  loaded.image_base = record.get();
  loaded.image_size = sizeof *record;
  bool is_driver = image->kind == ImageKind::Driver;
  loaded.image_code_type = is_driver ? efi::MemoryType::BootServicesCode : efi::MemoryType::LoaderCode;
  loaded.image_data_type = is_driver ? efi::MemoryType::BootServicesData : efi::MemoryType::LoaderData;
  efi::Ignore(P().handles.Install(&record->handle, efi::kLoadedImageProtocolGuid, &record->loaded));
  if (!record->full_path.empty())
    efi::Ignore(P().handles.Install(&record->handle, efi::kLoadedImageDevicePathProtocolGuid,
                                    record->full_path.data()));
  *out = record->handle;
  // The handle is read before this line because the move leaves `record` null. The verdict comes
  // from the registration, so even an error status can leave a loaded image that the caller has to
  // unload.
  loaded_.push_back(std::move(record));
  return image->verdict;
}

efi::Status Images::Start(efi::Handle handle, uint64_t* exit_size, efi::Char16** exit_data) {
  LoadedImageRecord* record = Find(handle);
  // An image starts at most once.
  if (!record || record->started || !record->image) return EFI_INVALID_PARAMETER;
  record->started = true;
  started++;
  // A loader's entry is never called, but it has already been counted as started.
  if (record->image->kind == ImageKind::OsLoader) {
    Outcome outcome{Outcome::Kind::OsStarted};
    outcome.os_image = handle;
    P().Unwind(outcome);
  }
  // The frame belongs to frames_, not to this stack frame: an outcome that unwinds past StartImage (a reset
  // inside the image) must not leave it unreachable.
  frames_.push_back(std::make_unique<Frame>());
  Frame* frame = frames_.back().get();
  frame->image = handle;
  frame->exit_size = 0;
  frame->exit_data = nullptr;
  // Both ways out meet here: a plain return stores the entry's status, while Exit fills the frame
  // and jumps back with 1, which skips the call. The locals used afterwards are not changed after
  // setjmp, so they keep their values across the jump.
  if (setjmp(frame->jump) == 0) frame->status = record->image->entry(handle, &P().system_table);
  // Copied first, because pop_back destroys the frame.
  Frame done = *frame;
  frames_.pop_back();
  if (exit_size) *exit_size = done.exit_size;
  if (exit_data) {
    *exit_data = done.exit_data;
  } else if (done.exit_data) {
    // Exit data belongs to the caller that asked for it; with nobody to take it, the pool is freed
    // here.
    efi::Ignore(P().memory.FreePool(done.exit_data));
  }
  // Looked up again, since the image may have been unloaded while it ran and the old pointer would
  // dangle.
  record = Find(handle);
  // Applications go away when they return; drivers stay unless they failed.
  if (record && (record->image->kind == ImageKind::Application || efi::IsError(done.status))) Remove(record);
  return done.status;
}

efi::Status Images::Exit(efi::Handle handle, efi::Status status, uint64_t exit_size, efi::Char16* exit_data) {
  // Only the innermost running image can exit this way. If A has started B, an Exit for A while B
  // runs does not jump.
  if (!frames_.empty() && frames_.back()->image == handle) {
    Frame* frame = frames_.back().get();
    frame->status = status;
    frame->exit_size = exit_size;
    frame->exit_data = exit_data;
    std::longjmp(frame->jump, 1);
  }
  // The driver has no frame of its own, so its Exit ends the whole run with the given status,
  // provided no started image is still active.
  if (frames_.empty() && handle == P().driver_image && P().running()) {
    P().Unwind(Outcome{Outcome::Kind::Returned, status});
  }
  LoadedImageRecord* record = Find(handle);
  // For an image that was loaded but never started, Exit amounts to an unload.
  if (record && !record->started) {
    Remove(record);
    return EFI_SUCCESS;
  }
  return EFI_INVALID_PARAMETER;
}

efi::Status Images::Unload(efi::Handle handle) {
  LoadedImageRecord* record = Find(handle);
  if (!record || handle == P().driver_image) return EFI_INVALID_PARAMETER;
  if (record->started) {
    // A started image can go only through an Unload function that it has put into its own
    // protocol.
    if (!record->loaded.Unload) return EFI_UNSUPPORTED;
    EFI_TRY(record->loaded.Unload(handle));
    // That function may itself have removed the record, so the pointer is fetched anew.
    record = Find(handle);
    if (!record) return EFI_SUCCESS;
  }
  Remove(record);
  return EFI_SUCCESS;
}

// Takes the protocols off the handle before the record is destroyed, because they point into it.
// The caller's pointer is invalid afterwards.
void Images::Remove(LoadedImageRecord* record) {
  efi::Ignore(P().handles.Uninstall(record->handle, efi::kLoadedImageProtocolGuid, &record->loaded));
  if (!record->full_path.empty())
    efi::Ignore(P().handles.Uninstall(record->handle, efi::kLoadedImageDevicePathProtocolGuid,
                                      record->full_path.data()));
  std::erase_if(loaded_, [&](auto& owned) { return owned.get() == record; });
}

// --- The machine's direct access ---
void Machine::RegisterImage(std::span<const uint8_t> path, ImageEntry entry, ImageKind kind) {
  parts_->images.registered.push_back(std::make_unique<RegisteredImage>(
      RegisteredImage{{path.begin(), path.end()}, {}, std::nullopt, std::move(entry), kind}));
}

void Machine::RefuseImage(std::span<const uint8_t> path, efi::Status verdict, ImageEntry entry) {
  // Start does not look at the verdict, so a caller that starts the refused image's handle anyway
  // still runs the entry.
  parts_->images.registered.push_back(std::make_unique<RegisteredImage>(RegisteredImage{
      {path.begin(), path.end()}, {}, std::nullopt, std::move(entry), ImageKind::Application, verdict}));
}

void Machine::RegisterImageFile(std::span<const uint8_t> file, ImageEntry entry, ImageKind kind) {
  // Resolve skips registrations whose file is empty, so this one could never be found.
  if (file.empty()) Fail("RegisterImageFile with an empty file");
  parts_->images.registered.push_back(std::make_unique<RegisteredImage>(
      RegisteredImage{{}, {file.begin(), file.end()}, std::nullopt, std::move(entry), kind}));
}

void Machine::RegisterFirmwareImage(const efi::Guid& file, ImageEntry entry, ImageKind kind) {
  parts_->images.registered.push_back(
      std::make_unique<RegisteredImage>(RegisteredImage{{}, {}, file, std::move(entry), kind}));
}

// Counts successful starts through StartImage, OS loaders included; the driver itself is not among
// them.
size_t Machine::started_images() const { return parts_->images.started; }

}  // namespace host
