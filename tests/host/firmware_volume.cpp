// Firmware Volume 2 over an FFS2 image (erase polarity 1, as tools/mkfv.py writes it): ReadFile, ReadSection
// by type and instance, GetNextFile; and the builder that writes such an image for tests.
#include "tests/host/internal/firmware_volume.h"

#include <cstring>

#include "platform/byte_reader.h"
#include "tests/host/internal/parts.h"

namespace host {

namespace {

constexpr efi::Guid kFfs2Guid = efi::MakeGuid("8C8CE578-8A3D-4F1C-9935-896185C32DD3");
constexpr uint32_t kVolumeSignature = 0x4856465F;  // "_FVH"
// The volume header's fields.
constexpr size_t kFileSystemGuidOffset = 16, kLengthOffset = 32, kSignatureOffset = 40,
                 kAttributesOffset = 44, kHeaderLengthOffset = 48, kChecksumOffset = 50, kRevisionOffset = 55,
                 kBlockMapOffset = 56;
constexpr uint8_t kVolumeRevision = 2;
constexpr size_t kFileHeaderSize = 24, kLargeFileHeaderSize = 32;
constexpr uint8_t kLargeFileAttribute = 0x01;
constexpr uint8_t kPadFileType = 0xF0;
constexpr uint8_t kStateDataValid = 0x04, kStateDeleted = 0x08;  // inverted under erase polarity 1
constexpr size_t kSectionHeaderSize = 4, kLargeSectionHeaderSize = 8;
constexpr uint32_t kLargeSize = 0xFFFFFF;
constexpr efi::Status kWarnBufferTooSmall{4};
constexpr uint64_t kVolumeAttributes = 0x0004FEFF;
constexpr uint32_t kFileAttributesMask = 0x00;
constexpr uint8_t kAllFileTypes = 0x00;
constexpr size_t kBlockSize = 4096;

size_t Align(size_t value, size_t to) { return (value + to - 1) / to * to; }

FirmwareVolumeDevice* Device(const efi::FirmwareVolume2* protocol) {
  for (auto& device : P().firmware_volumes)
    if (&device->protocol == protocol) return device.get();
  Fail("Firmware Volume 2 call on an unknown protocol instance %p", static_cast<const void*>(protocol));
  return nullptr;
}

// Hands `bytes` to the caller: into its buffer, or into a new pool buffer when *buffer is null.
efi::Status Deliver(std::span<const uint8_t> bytes, void** buffer, uint64_t* size) {
  if (!*buffer) {
    EFI_TRY(P().memory.AllocatePool(efi::MemoryType::BootServicesData, bytes.size(), buffer));
    std::memcpy(*buffer, bytes.data(), bytes.size());
    *size = bytes.size();
    return EFI_SUCCESS;
  }
  bool fits = *size >= bytes.size();
  size_t count = fits ? bytes.size() : *size;
  std::memcpy(*buffer, bytes.data(), count);
  *size = bytes.size();
  return fits ? EFI_SUCCESS : kWarnBufferTooSmall;
}

efi::Status EFIAPI GetVolumeAttributes(const efi::FirmwareVolume2*, uint64_t* attributes) {
  if (!attributes) return EFI_INVALID_PARAMETER;
  *attributes = kVolumeAttributes;
  return EFI_SUCCESS;
}

efi::Status EFIAPI SetVolumeAttributes(const efi::FirmwareVolume2*, uint64_t*) { return EFI_UNSUPPORTED; }

efi::Status EFIAPI ReadFile(const efi::FirmwareVolume2* self, const efi::Guid* name, void** buffer,
                            uint64_t* size, uint8_t* type, uint32_t* attributes, uint32_t* authentication) {
  FirmwareVolumeDevice* device = Device(self);
  if (!device || !name || !size || !type || !attributes || !authentication) return EFI_INVALID_PARAMETER;
  const FvFileEntry* file = device->Find(*name);
  if (!file) return EFI_NOT_FOUND;
  *type = file->type;
  *attributes = file->attributes & kFileAttributesMask;
  *authentication = 0;
  if (!buffer) {
    *size = file->size;
    return EFI_SUCCESS;
  }
  return Deliver(std::span<const uint8_t>(device->image).subspan(file->body, file->size), buffer, size);
}

efi::Status EFIAPI ReadSection(const efi::FirmwareVolume2* self, const efi::Guid* name, uint8_t section_type,
                               uint64_t instance, void** buffer, uint64_t* size, uint32_t* authentication) {
  FirmwareVolumeDevice* device = Device(self);
  if (!device || !name || !buffer || !size || !authentication) return EFI_INVALID_PARAMETER;
  const FvFileEntry* file = device->Find(*name);
  if (!file) return EFI_NOT_FOUND;
  *authentication = 0;
  platform::ByteReader sections(std::span<const uint8_t>(device->image).subspan(file->body, file->size));
  uint64_t seen = 0;
  while (sections.remaining() >= kSectionHeaderSize) {
    size_t start = sections.position();
    uint32_t head = sections.U32();
    uint32_t length = head & kLargeSize;
    uint8_t type = uint8_t(head >> 24);
    size_t header = kSectionHeaderSize;
    if (length == kLargeSize) {
      length = sections.U32();
      header = kLargeSectionHeaderSize;
    }
    if (!sections.ok() || length < header || !sections.Fits(start, length)) {
      Fail("firmware file %s has a malformed section at offset %zu", GuidText(*name).c_str(), start);
      return EFI_VOLUME_CORRUPTED;
    }
    if (type == section_type && seen++ == instance) {
      std::span<const uint8_t> data = sections.bytes().subspan(start + header, length - header);
      return Deliver(data, buffer, size);
    }
    if (!sections.Seek(std::min(Align(start + length, 4), sections.size()))) break;
  }
  return EFI_NOT_FOUND;
}

efi::Status EFIAPI WriteFile(const efi::FirmwareVolume2*, uint32_t, void*) { return EFI_WRITE_PROTECTED; }

efi::Status EFIAPI GetNextFile(const efi::FirmwareVolume2* self, void* key, uint8_t* type, efi::Guid* name,
                               uint32_t* attributes, uint64_t* size) {
  FirmwareVolumeDevice* device = Device(self);
  if (!device || !key || !type || !name || !attributes || !size) return EFI_INVALID_PARAMETER;
  uint64_t next = 0;
  std::memcpy(&next, key, sizeof next);
  for (; next < device->files.size(); next++) {
    const FvFileEntry& file = device->files[next];
    if (*type != kAllFileTypes && file.type != *type) continue;
    *type = file.type;
    *name = file.name;
    *attributes = file.attributes & kFileAttributesMask;
    *size = file.size;
    next++;
    std::memcpy(key, &next, sizeof next);
    return EFI_SUCCESS;
  }
  return EFI_NOT_FOUND;
}

efi::Status EFIAPI GetInfo(const efi::FirmwareVolume2*, const efi::Guid*, uint64_t*, void*) {
  return EFI_UNSUPPORTED;
}

efi::Status EFIAPI SetInfo(const efi::FirmwareVolume2*, const efi::Guid*, uint64_t, const void*) {
  return EFI_UNSUPPORTED;
}

void PutGuid(std::vector<uint8_t>& out, const efi::Guid& guid) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(&guid);
  out.insert(out.end(), bytes, bytes + sizeof guid);
}

void Put24(std::vector<uint8_t>& out, size_t value) {
  out.push_back(uint8_t(value));
  out.push_back(uint8_t(value >> 8));
  out.push_back(uint8_t(value >> 16));
}

}  // namespace

bool FirmwareVolumeDevice::Parse() {
  platform::ByteReader volume(image);
  efi::Guid system = volume.PeekAt<efi::Guid>(kFileSystemGuidOffset);
  if (volume.PeekAt<uint32_t>(kSignatureOffset) != kVolumeSignature || system != kFfs2Guid) return false;
  uint64_t length = std::min<uint64_t>(volume.PeekAt<uint64_t>(kLengthOffset), image.size());
  size_t at = Align(volume.PeekAt<uint16_t>(kHeaderLengthOffset), 8);
  while (at + kFileHeaderSize <= length) {
    platform::ByteReader header(std::span<const uint8_t>(image).subspan(at, kFileHeaderSize));
    std::span<const uint8_t> raw = header.Rest();
    if (std::all_of(raw.begin(), raw.end(), [](uint8_t b) { return b == 0xFF; })) break;  // free space
    FvFileEntry file{};
    std::memcpy(&file.name, raw.data(), sizeof file.name);
    file.type = raw[18];
    file.attributes = raw[19];
    size_t size = raw[20] | raw[21] << 8 | raw[22] << 16;
    uint8_t state = uint8_t(~raw[23]);
    size_t header_size = kFileHeaderSize;
    if (file.attributes & kLargeFileAttribute) {
      size = size_t(platform::ByteReader(image).PeekAt<uint64_t>(at + kFileHeaderSize));
      header_size = kLargeFileHeaderSize;
    }
    if (size < header_size || at + size > length) {
      Fail("firmware volume: file at offset %zu has a size (%zu) beyond the volume", at, size);
      return false;
    }
    if ((state & kStateDataValid) && !(state & kStateDeleted) && file.type != kPadFileType) {
      file.body = at + header_size;
      file.size = size - header_size;
      files.push_back(file);
    }
    at = Align(at + size, 8);
  }
  return true;
}

const FvFileEntry* FirmwareVolumeDevice::Find(const efi::Guid& name) const {
  for (const FvFileEntry& file : files)
    if (file.name == name) return &file;
  return nullptr;
}

std::vector<uint8_t> BuildFirmwareVolume(const std::vector<FvFile>& files) {
  constexpr size_t kHeaderLength = 72;
  std::vector<uint8_t> body;
  for (const FvFile& file : files) {
    std::vector<uint8_t> sections;
    for (const FvSection& section : file.sections) {
      sections.resize(Align(sections.size(), 4), 0);
      Put24(sections, section.data.size() + kSectionHeaderSize);
      sections.push_back(section.type);
      sections.insert(sections.end(), section.data.begin(), section.data.end());
    }
    body.resize(Align(body.size(), 8), 0xFF);
    std::vector<uint8_t> header;
    PutGuid(header, file.name);
    header.insert(header.end(), {0, 0, file.type, 0});
    Put24(header, kFileHeaderSize + sections.size());
    header.push_back(0);
    uint8_t sum = 0;
    for (uint8_t b : header) sum = uint8_t(sum + b);
    header[16] = uint8_t(-sum);
    header[17] = 0xAA;  // no data checksum
    header[23] = 0xF8;  // valid, under erase polarity 1
    body.insert(body.end(), header.begin(), header.end());
    body.insert(body.end(), sections.begin(), sections.end());
  }
  size_t size = Align(kHeaderLength + body.size() + kFileHeaderSize, kBlockSize);
  std::vector<uint8_t> out(kHeaderLength, 0);
  std::memcpy(out.data() + kFileSystemGuidOffset, &kFfs2Guid, sizeof kFfs2Guid);
  uint64_t length = size;
  std::memcpy(out.data() + kLengthOffset, &length, sizeof length);
  std::memcpy(out.data() + kSignatureOffset, &kVolumeSignature, sizeof kVolumeSignature);
  uint32_t attributes = uint32_t(kVolumeAttributes);
  std::memcpy(out.data() + kAttributesOffset, &attributes, sizeof attributes);
  uint16_t header_length = kHeaderLength;
  std::memcpy(out.data() + kHeaderLengthOffset, &header_length, sizeof header_length);
  out[kRevisionOffset] = kVolumeRevision;
  uint32_t blocks[2] = {uint32_t(size / kBlockSize), uint32_t(kBlockSize)};
  std::memcpy(out.data() + kBlockMapOffset, blocks, sizeof blocks);
  uint16_t sum = 0;
  for (size_t i = 0; i < kHeaderLength; i += 2) sum = uint16_t(sum + (out[i] | out[i + 1] << 8));
  uint16_t checksum = uint16_t(-sum);
  std::memcpy(out.data() + kChecksumOffset, &checksum, sizeof checksum);
  out.insert(out.end(), body.begin(), body.end());
  out.resize(size, 0xFF);
  return out;
}

efi::Handle Machine::AddFirmwareVolume(std::vector<uint8_t> image) {
  Parts& p = *parts_;
  auto device = std::make_unique<FirmwareVolumeDevice>();
  device->image = std::move(image);
  if (!device->Parse()) {
    Fail("AddFirmwareVolume: the image (%zu bytes) is not an FFS2 firmware volume", device->image.size());
    return nullptr;
  }
  efi::FirmwareVolume2& fv = device->protocol;
  fv.GetVolumeAttributes.pointer = &GetVolumeAttributes;
  fv.SetVolumeAttributes.pointer = &SetVolumeAttributes;
  fv.ReadFile.pointer = &ReadFile;
  fv.ReadSection.pointer = &ReadSection;
  fv.WriteFile.pointer = &WriteFile;
  fv.GetNextFile.pointer = &GetNextFile;
  fv.key_size = sizeof(uint64_t);
  fv.GetInfo.pointer = &GetInfo;
  fv.SetInfo.pointer = &SetInfo;
  // A memory-mapped node (hardware 1/3) over the image, as firmware gives a volume in memory.
  constexpr uint8_t kMemoryMapped = 0x03;
  constexpr uint32_t kBootServicesData = 4;
  std::vector<uint8_t> node = {efi::device_path::kHardware, kMemoryMapped, 24, 0};
  uint64_t start = reinterpret_cast<uintptr_t>(device->image.data()), end = start + device->image.size() - 1;
  node.insert(node.end(), reinterpret_cast<const uint8_t*>(&kBootServicesData),
              reinterpret_cast<const uint8_t*>(&kBootServicesData) + 4);
  node.insert(node.end(), reinterpret_cast<uint8_t*>(&start), reinterpret_cast<uint8_t*>(&start) + 8);
  node.insert(node.end(), reinterpret_cast<uint8_t*>(&end), reinterpret_cast<uint8_t*>(&end) + 8);
  device->path = DevicePathOf({node});
  efi::Ignore(p.handles.Install(&device->handle, efi::kDevicePathProtocolGuid, device->path.data()));
  efi::Ignore(p.handles.Install(&device->handle, efi::kFirmwareVolume2ProtocolGuid, &device->protocol));
  efi::Handle handle = device->handle;
  p.firmware_volumes.push_back(std::move(device));
  return handle;
}

}  // namespace host
