#include "gui/toolkit/file/file_access.h"

#include <cstring>

#include "platform/uefi/device_path.h"
#include "platform/uefi/firmware_volume.h"
#include "platform/uefi/load_file.h"
#include "platform/uefi/loaded_image.h"

namespace gui {

namespace {

constexpr std::string_view kFileScheme = "file://";
constexpr uint8_t kUserInterfaceSection = 0x15;
constexpr size_t kLongestKey = 64;
constexpr size_t kLongestLabel = 256;
constexpr size_t kFileSystemInfoRoom = 1024;

char Lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); i++)
    if (Lower(text[i]) != Lower(prefix[i])) return false;
  return true;
}

// The decimal number at the start of `text`, and how many digits it took (0: none, or too long).
size_t ParseIndex(std::string_view text, size_t* index) {
  size_t n = 0, value = 0;
  constexpr size_t kMostDigits = 4;
  while (n < text.size() && n < kMostDigits && text[n] >= '0' && text[n] <= '9')
    value = value * 10 + size_t(text[n++] - '0');
  *index = value;
  return n;
}

// A hexadecimal number of at most `most_digits` digits, the whole of `text`.
bool ParseHex(std::string_view text, size_t most_digits, uint64_t* value) {
  if (text.empty() || text.size() > most_digits) return false;
  uint64_t v = 0;
  for (char c : text) {
    char l = Lower(c);
    if (l >= '0' && l <= '9')
      v = v * 16 + uint64_t(l - '0');
    else if (l >= 'a' && l <= 'f')
      v = v * 16 + uint64_t(l - 'a' + 10);
    else
      return false;
  }
  *value = v;
  return true;
}

// "start[:length]" in hexadecimal; a missing or zero length is 0. False when either is no number.
bool ParseRange(std::string_view text, uint64_t* start, uint64_t* length) {
  constexpr size_t kMostDigits = 16;
  size_t colon = text.find(':');
  *length = 0;
  if (colon != text.npos && !ParseHex(text.substr(colon + 1), kMostDigits, length)) return false;
  return ParseHex(text.substr(0, colon), kMostDigits, start);
}

// Whether the device part is `prefix` (either case) followed by a device number that fills it.
bool DeviceNumber(std::string_view device, std::string_view prefix, size_t* index) {
  return StartsWithNoCase(device, prefix) && device.size() > prefix.size() &&
         ParseIndex(device.substr(prefix.size()), index) == device.size() - prefix.size();
}

// The file part as a UEFI path with its terminator; an empty one is the root.
std::vector<char16_t> Widen(std::string_view text) {
  std::vector<char16_t> out;
  out.reserve(text.size() + 2);
  for (char c : text) out.push_back(c == '/' ? u'\\' : char16_t(uint8_t(c)));
  if (out.empty()) out.push_back(u'\\');
  out.push_back(0);
  return out;
}

// A firmware file's GUID as text, upper case, without dashes.
std::string GuidDigits(const efi::Guid& g) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  uint8_t bytes[16];
  std::memcpy(bytes, &g, sizeof(bytes));
  // data1, data2 and data3 are little-endian in memory but written most significant first.
  const int order[16] = {3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15};
  std::string out;
  for (int i : order) out += {kHex[bytes[i] >> 4], kHex[bytes[i] & 0xF]};
  return out;
}

// A leading part of the GUID's text names the file, and so does a name that begins with the whole text;
// dashes are ignored and letters compare without case.
bool NamesGuid(std::string_view name, const efi::Guid& guid) {
  std::string digits = GuidDigits(guid);
  size_t d = 0;
  for (char c : name) {
    if (c == '-') continue;
    if (d == digits.size()) return true;
    if (Lower(digits[d]) != Lower(c)) return false;
    d++;
  }
  return d > 0;
}

// The bytes at a physical address, as they stand: reading them is the whole point of the paths that name one.
std::span<const uint8_t> MappedBytes(uint64_t address, uint64_t length) {
  return {reinterpret_cast<const uint8_t*>(uintptr_t(address)), size_t(length)};
}

// "fsN:\\" and at least one character: a path on a file system of its own.
bool NamesFileSystem(std::string_view path) {
  constexpr size_t kPrefix = 2;
  size_t index = 0, digits = StartsWithNoCase(path, "fs") ? ParseIndex(path.substr(kPrefix), &index) : 0;
  size_t at = kPrefix + digits;
  return digits > 0 && path.size() > at + 2 && path[at] == ':' && path[at + 1] == '\\';
}

}  // namespace

size_t CKitFile::Read(std::span<uint8_t> out) {
  size_t got = 0;
  while (got < out.size()) {
    size_t n = source_->Read(out.subspan(got));
    if (n == 0) break;
    got += n;
  }
  return got;
}

efi::Status CKitFile::Seek(int64_t offset, Whence whence) {
  uint64_t base = whence == Whence::Start ? 0 : whence == Whence::Current ? position() : size();
  if (offset < 0 ? uint64_t(-offset) > base : uint64_t(offset) > size() - base) return EFI_INVALID_PARAMETER;
  return source_->Seek(base + uint64_t(offset)) ? EFI_SUCCESS : EFI_INVALID_PARAMETER;
}

CFileAccess::CFileAccess(efi::BootServices* boot, efi::Handle image, std::span<const EmbeddedFile> embedded)
    : boot_(boot), image_(image), embedded_(embedded) {}

std::vector<efi::Handle> CFileAccess::Handles(const efi::Guid& protocol) {
  std::vector<efi::Handle> out;
  if (!boot_) return out;
  uint64_t count = 0;
  efi::Handle* buffer = nullptr;
  if (efi::IsError(
          boot_->LocateHandleBuffer(efi::LocateSearch::ByProtocol, &protocol, nullptr, &count, &buffer)))
    return out;
  out.assign(buffer, buffer + count);
  efi::Ignore(boot_->FreePool(buffer));
  return out;
}

ptrdiff_t CFileAccess::ImageVolume() {
  void* interface = nullptr;
  if (!boot_ || !image_ ||
      efi::IsError(boot_->HandleProtocol(image_, &efi::kLoadedImageProtocolGuid, &interface)))
    return -1;
  efi::LoadedImage* loaded = static_cast<efi::LoadedImage*>(interface);
  for (size_t i = 0; i < volumes_.size(); i++)
    if (volumes_[i] == loaded->device_handle) return ptrdiff_t(i);
  return -1;
}

std::unique_ptr<CKitFile> CFileAccess::Open(std::string_view path) {
  if (path.size() > kLongestPath) return nullptr;
  if (StartsWithNoCase(path, "file") && path.substr(4, 3) == "://") {
    std::string_view rest = path.substr(kFileScheme.size());
    volumes_ = Handles(efi::kSimpleFileSystemProtocolGuid);
    // The volume the driver came from first, then a volume the path names, then every other one.
    ptrdiff_t own = ImageVolume();
    if (own >= 0)
      if (auto source = OpenOnVolume(size_t(own), rest)) return std::make_unique<CKitFile>(std::move(source));
    if (NamesFileSystem(rest))
      if (auto source = OpenPath(rest, efi::section_type::kRaw))
        return std::make_unique<CKitFile>(std::move(source));
    for (size_t i = 0; i < volumes_.size(); i++) {
      if (ptrdiff_t(i) == own) continue;
      if (auto source = OpenOnVolume(i, rest)) return std::make_unique<CKitFile>(std::move(source));
    }
    return nullptr;
  }
  // Any other name is one of the program's own files or nothing: device paths are opened through OpenPath.
  for (const EmbeddedFile& file : embedded_)
    if (file.name == path) return std::make_unique<CKitFile>(std::make_unique<CMemorySource>(file.bytes));
  return nullptr;
}

std::vector<uint8_t> CFileAccess::ReadAll(std::string_view path) {
  std::unique_ptr<CKitFile> file = Open(path);
  if (!file || file->size() == 0 || file->size() > kLargestWholeFile) return {};
  std::vector<uint8_t> bytes(size_t(file->size()));
  if (file->Read(bytes) != bytes.size()) return {};
  return bytes;
}

std::u16string CFileAccess::VolumeLabel(efi::Handle handle) {
  void* interface = nullptr;
  if (efi::IsError(boot_->HandleProtocol(handle, &efi::kSimpleFileSystemProtocolGuid, &interface))) return {};
  auto* volume = static_cast<efi::SimpleFileSystem*>(interface);
  efi::FileProtocol* root = nullptr;
  if (efi::IsError(volume->OpenVolume(volume, &root)) || !root) return {};
  alignas(8) uint8_t info[kFileSystemInfoRoom] = {};
  uint64_t size = sizeof(info) - sizeof(char16_t);
  efi::Status status = root->GetInfo(root, &efi::kFileSystemInfoGuid, &size, info);
  efi::Ignore(root->Close(root));
  if (efi::IsError(status) || size <= offsetof(efi::FileSystemInfo, volume_label)) return {};
  std::u16string label;
  for (size_t at = offsetof(efi::FileSystemInfo, volume_label); at + 1 < size && label.size() < kLongestLabel;
       at += 2) {
    char16_t c;
    std::memcpy(&c, info + at, sizeof(c));
    if (c == 0) break;
    label.push_back(c);
  }
  return label;
}

std::unique_ptr<CFileSource> CFileAccess::OpenPath(std::string_view path, uint8_t default_section) {
  size_t colon = path.find(':');
  if (path.empty() || path.size() > kLongestPath || colon == path.npos) return nullptr;
  std::string_view device = path.substr(0, colon), file = path.substr(colon + 1);
  volumes_ = Handles(efi::kSimpleFileSystemProtocolGuid);
  // A volume label, or its beginning, names a volume; '_' stands for a blank.
  for (size_t i = 0; i < volumes_.size() && !device.empty(); i++) {
    std::u16string label = VolumeLabel(volumes_[i]);
    bool match = device.size() <= label.size();
    for (size_t k = 0; match && k < device.size(); k++)
      match = label[k] == (device[k] == '_' ? u' ' : char16_t(uint8_t(device[k])));
    if (match) return OpenOnVolume(i, file);
  }
  size_t index = 0;
  if (DeviceNumber(device, "fs", &index))
    return index < volumes_.size() ? OpenOnVolume(index, file) : nullptr;
  if (DeviceNumber(device, "fv", &index)) {
    firmware_volumes_ = Handles(efi::kFirmwareVolume2ProtocolGuid);
    return index < firmware_volumes_.size() ? OpenInFirmwareVolume(index, file, default_section) : nullptr;
  }
  if (StartsWithNoCase(device, "a") && device.size() == 1) return OpenMemory(file);
  if (DeviceNumber(device, "b", &index)) {
    std::vector<efi::Handle> disks = Handles(efi::kBlockIoProtocolGuid);
    return index < disks.size() ? OpenDisk(disks[index], file) : nullptr;
  }
  if (DeviceNumber(device, "l", &index)) {
    std::vector<efi::Handle> providers = Handles(efi::kLoadFileProtocolGuid);
    return index < providers.size() ? OpenLoadFile(providers[index]) : nullptr;
  }
  return nullptr;
}

// "a:start[:length]": physical memory from the start address; without a length, to the end of the address
// space.
std::unique_ptr<CFileSource> CFileAccess::OpenMemory(std::string_view range) {
  uint64_t start = 0, length = 0;
  if (!ParseRange(range, &start, &length) || start == 0) return nullptr;
  if (length == 0) length = 0 - start;
  if (length > ~uint64_t(0) - start + 1) return nullptr;
  return std::make_unique<CMemorySource>(MappedBytes(start, length));
}

// "bN:start[:length]": a byte range of a block device; without a length, to the end of the medium.
std::unique_ptr<CFileSource> CFileAccess::OpenDisk(efi::Handle handle, std::string_view range) {
  uint64_t start = 0, length = 0;
  if (!ParseRange(range, &start, &length)) return nullptr;
  void* block_interface = nullptr;
  void* disk_interface = nullptr;
  if (efi::IsError(boot_->HandleProtocol(handle, &efi::kBlockIoProtocolGuid, &block_interface)) ||
      efi::IsError(boot_->HandleProtocol(handle, &efi::kDiskIoProtocolGuid, &disk_interface)))
    return nullptr;
  const efi::BlockIoMedia* media = static_cast<efi::BlockIo*>(block_interface)->media;
  if (!media || media->block_size == 0) return nullptr;
  uint64_t blocks = media->last_block + 1;
  if (blocks == 0 || blocks > ~uint64_t(0) / media->block_size) return nullptr;
  uint64_t medium = blocks * media->block_size;
  if (start >= medium) return nullptr;
  if (length == 0) length = medium - start;
  if (length > medium - start) return nullptr;
  return std::make_unique<CDiskSource>(static_cast<efi::DiskIo*>(disk_interface), media->media_id, start,
                                       length);
}

// "lN:": the one file of a Load File provider, taken whole at open.
std::unique_ptr<CFileSource> CFileAccess::OpenLoadFile(efi::Handle handle) {
  void* interface = nullptr;
  void* path = nullptr;
  if (efi::IsError(boot_->HandleProtocol(handle, &efi::kLoadFileProtocolGuid, &interface)) ||
      efi::IsError(boot_->HandleProtocol(handle, &efi::kDevicePathProtocolGuid, &path)))
    return nullptr;
  auto* provider = static_cast<efi::LoadFileProtocol*>(interface);
  const auto* device_path = static_cast<const efi::DevicePath*>(path);
  uint64_t size = 0;
  if (provider->LoadFile(provider, device_path, false, &size, nullptr) != EFI_BUFFER_TOO_SMALL || size == 0 ||
      size > kLargestWholeFile)
    return nullptr;
  std::vector<uint8_t> bytes(size_t(size), 0);
  uint64_t got = size;
  if (efi::IsError(provider->LoadFile(provider, device_path, false, &got, bytes.data())) || got > size)
    return nullptr;
  bytes.resize(size_t(got));
  return std::make_unique<CMemorySource>(std::move(bytes));
}

// The whole of a firmware volume as it is mapped: its address and the sum of its block runs.
std::unique_ptr<CFileSource> CFileAccess::OpenWholeVolume(efi::Handle handle) {
  void* interface = nullptr;
  if (efi::IsError(boot_->HandleProtocol(handle, &efi::kFirmwareVolumeBlockProtocolGuid, &interface)))
    return nullptr;
  auto* blocks = static_cast<efi::FirmwareVolumeBlock*>(interface);
  uint64_t address = 0;
  if (efi::IsError(blocks->GetPhysicalAddress(blocks, &address)) || address == 0) return nullptr;
  uint64_t length = 0, lba = 0;
  constexpr size_t kMostRuns = 1024;
  for (size_t run = 0; run < kMostRuns; run++) {
    uint64_t block_size = 0, count = 0;
    if (efi::IsError(blocks->GetBlockSize(blocks, lba, &block_size, &count)) || count == 0 || block_size == 0)
      break;
    if (count > (~uint64_t(0) - length) / block_size) return nullptr;
    length += block_size * count;
    lba += count;
  }
  if (length == 0) return nullptr;
  return std::make_unique<CMemorySource>(MappedBytes(address, length));
}

std::unique_ptr<CFileSource> CFileAccess::OpenOnVolume(size_t index, std::string_view file) {
  if (index >= volumes_.size()) return nullptr;
  void* interface = nullptr;
  if (efi::IsError(boot_->HandleProtocol(volumes_[index], &efi::kSimpleFileSystemProtocolGuid, &interface)))
    return nullptr;
  std::vector<char16_t> wide = Widen(file);
  return CVolumeFileSource::Open(static_cast<efi::SimpleFileSystem*>(interface), wide.data());
}

std::unique_ptr<CFileSource> CFileAccess::OpenInFirmwareVolume(size_t index, std::string_view file,
                                                               uint8_t section) {
  while (!file.empty() && (file.front() == '/' || file.front() == '\\')) file.remove_prefix(1);
  // The name ends at the first ':'; each number after a ':' names the section, the last one counting.
  constexpr size_t kSectionDigits = 2;
  std::string_view wanted = file.substr(0, file.find(':'));
  for (std::string_view rest = file.substr(wanted.size()); !rest.empty();) {
    rest.remove_prefix(1);
    std::string_view number = rest.substr(0, rest.find(':'));
    uint64_t value = 0;
    if (!ParseHex(number, kSectionDigits, &value)) return nullptr;
    section = uint8_t(value);
    rest.remove_prefix(number.size());
  }
  file = wanted;
  if (file.empty()) return OpenWholeVolume(firmware_volumes_[index]);
  void* interface = nullptr;
  if (efi::IsError(
          boot_->HandleProtocol(firmware_volumes_[index], &efi::kFirmwareVolume2ProtocolGuid, &interface)))
    return nullptr;
  auto* volume = static_cast<efi::FirmwareVolume2*>(interface);
  if (volume->key_size > kLongestKey) return nullptr;
  uint8_t key[kLongestKey] = {};
  efi::Guid name;
  for (;;) {
    uint8_t type = 0;
    uint32_t attributes = 0;
    uint64_t size = 0;
    if (efi::IsError(volume->GetNextFile(volume, key, &type, &name, &attributes, &size))) return nullptr;
    if (NamesGuid(file, name)) break;
    void* ui = nullptr;
    uint64_t ui_size = 0;
    uint32_t authentication = 0;
    if (efi::IsError(
            volume->ReadSection(volume, &name, kUserInterfaceSection, 0, &ui, &ui_size, &authentication)))
      continue;
    bool match = ui_size / 2 >= file.size();
    for (size_t i = 0; match && i < ui_size / 2; i++) {
      char16_t c;
      std::memcpy(&c, static_cast<uint8_t*>(ui) + 2 * i, sizeof(c));
      char expected = i < file.size() ? file[i] : '\0';
      match = c < 0x80 && Lower(char(c)) == Lower(expected);
      if (c == 0) break;
    }
    efi::Ignore(boot_->FreePool(ui));
    if (match) break;
  }
  void* data = nullptr;
  uint64_t size = 0;
  uint32_t authentication = 0;
  efi::Status status;
  if (section == 0) {
    uint8_t type = 0;
    uint32_t attributes = 0;
    status = volume->ReadFile(volume, &name, &data, &size, &type, &attributes, &authentication);
  } else {
    status = volume->ReadSection(volume, &name, section, 0, &data, &size, &authentication);
  }
  if (efi::IsError(status) || !data) return nullptr;
  std::vector<uint8_t> bytes;
  if (size <= kLargestWholeFile)
    bytes.assign(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
  efi::Ignore(boot_->FreePool(data));
  if (bytes.empty()) return nullptr;
  return std::make_unique<CMemorySource>(std::move(bytes));
}

}  // namespace gui
