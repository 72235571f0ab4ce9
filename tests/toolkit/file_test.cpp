// The file layer on the host machine's volumes and firmware volumes.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "gui/toolkit/file/file_access.h"
#include "gui/toolkit/image/firmware_image_source.h"
#include "gui/toolkit/input/console_key_source.h"
#include "platform/system.h"
#include "platform/uefi/block_io.h"
#include "platform/uefi/firmware_volume.h"
#include "platform/uefi/load_file.h"
#include "tests/host/machine.h"

namespace gui::test {
namespace {

using Bytes = std::vector<uint8_t>;

class FileTest : public ::testing::Test {
 protected:
  FileTest() {
    host::VolumeOptions first;
    first.label = "MY DISK";
    machine.AddVolume(first).WriteFile("\\img\\a.png", Bytes{1, 2, 3});
    host::VolumeOptions second;
    second.label = "OTHER";
    machine.AddVolume(second).WriteFile("\\b.bin", Bytes(1000, 7));
  }
  CFileAccess Files() { return CFileAccess(machine.boot(), machine.driver_image(), embedded); }
  // A device path opened as the kit holds a file.
  static std::unique_ptr<CKitFile> OpenDevice(CFileAccess& files, const std::string& path) {
    std::unique_ptr<CFileSource> source = files.OpenPath(path, efi::section_type::kRaw);
    return source ? std::make_unique<CKitFile>(std::move(source)) : nullptr;
  }

  host::Machine machine;
  Bytes font = Bytes(100, 0x42);
  EmbeddedFile embedded[1] = {{"DroidSans.ttf", font}};
};

TEST_F(FileTest, PathsAndKinds) {
  CFileAccess files = Files();
  // The kit opens "file://" paths and the program's own files; device paths only open through OpenPath.
  struct Case {
    const char* path;
    bool opens;         // through Open
    bool opens_device;  // through OpenPath
  } cases[] = {
      {"file://img/a.png", true, false},
      {"FILE://img\\a.png", true, false},
      {"file:/img/a.png", false, false},
      {"file://b.bin", true, false},
      {"file://fs1:\\b.bin", true, false},
      {"fs1:\\b.bin", false, true},
      {"fs0:\\b.bin", false, false},
      {"MY_DISK:\\img\\a.png", false, true},
      {"MY:\\img\\a.png", false, true},
      {"OTHER:b.bin", false, true},
      {"fs9:\\b.bin", false, false},
      {"DroidSans.ttf", true, false},
      {"droidsans.ttf", false, false},
      {"relative.png", false, false},
      {"", false, false},
      {"file://fs1:\\", false, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(files.Open(c.path) != nullptr, c.opens) << c.path;
    EXPECT_EQ(files.OpenPath(c.path, efi::section_type::kRaw) != nullptr, c.opens_device) << c.path;
  }
  std::string long_path = "file://" + std::string(CFileAccess::kLongestPath, 'x');
  EXPECT_EQ(files.Open(long_path), nullptr);
}

TEST_F(FileTest, ReadsReportWhatCameAndSeeksStayInside) {
  CFileAccess files = Files();
  std::unique_ptr<CKitFile> f = files.Open("DroidSans.ttf");
  ASSERT_TRUE(f);
  EXPECT_EQ(f->size(), 100u);
  Bytes buffer(10);
  // A read that would pass the end reads nothing and leaves the position.
  EXPECT_EQ(f->Seek(95, Whence::Start), EFI_SUCCESS);
  EXPECT_EQ(f->Read(buffer), 0u);
  EXPECT_EQ(f->position(), 95u);
  EXPECT_EQ(f->Read(std::span(buffer).first(5)), 5u);
  EXPECT_EQ(f->position(), 100u);
  EXPECT_EQ(f->Seek(0, Whence::Start), EFI_SUCCESS);
  EXPECT_EQ(f->Seek(40, Whence::Current), EFI_SUCCESS);
  EXPECT_EQ(f->Seek(40, Whence::Current), EFI_SUCCESS);
  EXPECT_EQ(f->position(), 80u);
  EXPECT_NE(f->Seek(40, Whence::Current), EFI_SUCCESS);
  EXPECT_NE(f->Seek(-1, Whence::Start), EFI_SUCCESS);
  EXPECT_NE(f->Seek(int64_t(1) << 62, Whence::Current), EFI_SUCCESS);
  EXPECT_EQ(f->position(), 80u);

  std::unique_ptr<CKitFile> disk = OpenDevice(files, "fs1:\\b.bin");
  ASSERT_TRUE(disk);
  // On a volume as in memory: a read past the end reads nothing, a whole one reads all.
  Bytes all(2000);
  EXPECT_EQ(disk->Read(all), 0u);
  EXPECT_EQ(disk->position(), 0u);
  EXPECT_EQ(disk->Read(std::span(all).first(1000)), 1000u);
  EXPECT_EQ(disk->Read(std::span(all).first(1)), 0u);
  EXPECT_EQ(files.ReadAll("file://b.bin").size(), 1000u);
  EXPECT_TRUE(files.ReadAll("file://missing.png").empty());
}

TEST_F(FileTest, FirmwareVolumeFilesBySectionAndName) {
  constexpr efi::Guid kPicture = efi::MakeGuid("8F644FA9-E850-4DB1-9CE2-0B44698E8DA4");
  std::vector<uint8_t> ui;
  for (char c : std::string("Logo")) ui.insert(ui.end(), {uint8_t(c), 0});
  ui.insert(ui.end(), {0, 0});
  machine.AddFirmwareVolume(host::BuildFirmwareVolume(
      {{kPicture, efi::file_type::kFreeform, {{efi::section_type::kRaw, Bytes{9, 8, 7}}, {0x15, ui}}}}));
  CFileAccess files = Files();
  auto by_guid = OpenDevice(files, "fv0:/8F644FA9");
  ASSERT_TRUE(by_guid);
  EXPECT_EQ(by_guid->size(), 3u);
  auto by_name = OpenDevice(files, "fv0:logo:19");
  ASSERT_TRUE(by_name);
  EXPECT_EQ(by_name->size(), 3u);
  // The last section number counts; a name that runs on past the whole GUID text still names the file.
  auto last_section = OpenDevice(files, "fv0:logo:10:19");
  ASSERT_TRUE(last_section);
  EXPECT_EQ(last_section->size(), 3u);
  EXPECT_TRUE(OpenDevice(files, "fv0:8F644FA9-E850-4DB1-9CE2-0B44698E8DA4.png"));
  EXPECT_EQ(OpenDevice(files, "fv0:8F644FA9-E850-4DB1-9CE2-0B44698E8DA5"), nullptr);
  EXPECT_EQ(OpenDevice(files, "fv0:nothing"), nullptr);
  EXPECT_EQ(OpenDevice(files, "fv0:logo:zz"), nullptr);
  // Without the volume's block protocol its whole is not known.
  EXPECT_EQ(OpenDevice(files, "fv0:"), nullptr);
}

// A block device of four 512-byte blocks behind Block I/O and Disk I/O.
struct FakeDisk {
  struct Io {
    efi::DiskIo protocol;
    FakeDisk* owner;
  };
  static efi::Status EFIAPI ReadDisk(efi::DiskIo* self, uint32_t media_id, uint64_t offset, uint64_t size,
                                     void* buffer) {
    FakeDisk* disk = reinterpret_cast<Io*>(self)->owner;
    if (media_id != disk->media.media_id || offset + size > disk->data.size()) return EFI_DEVICE_ERROR;
    std::memcpy(buffer, disk->data.data() + offset, size);
    return EFI_SUCCESS;
  }
  FakeDisk() {
    media.media_id = 7, media.block_size = 512, media.last_block = 3;
    block.media = &media;
    io.protocol.ReadDisk.pointer = &ReadDisk;
    io.owner = this;
    for (size_t i = 0; i < data.size(); i++) data[i] = uint8_t(i / 16);
  }
  efi::BlockIoMedia media{};
  efi::BlockIo block{};
  Io io{};
  Bytes data = Bytes(2048);
};

// A Load File provider with one file, or one that refuses.
struct FakeProvider {
  static efi::Status EFIAPI Load(efi::LoadFileProtocol* self, const efi::DevicePath* path, bool,
                                 uint64_t* size, void* buffer) {
    auto* provider = reinterpret_cast<FakeProvider*>(self);
    if (!path || provider->file.empty()) return EFI_NOT_FOUND;
    if (!buffer || *size < provider->file.size()) {
      *size = provider->file.size();
      return EFI_BUFFER_TOO_SMALL;
    }
    std::memcpy(buffer, provider->file.data(), provider->file.size());
    *size = provider->file.size();
    return EFI_SUCCESS;
  }
  efi::LoadFileProtocol protocol{{&Load}};
  Bytes file;
};

// The blocks of a firmware volume mapped at `bytes`: two runs of 256 and two of 128 bytes.
struct FakeVolumeBlocks {
  static efi::Status EFIAPI Address(const efi::FirmwareVolumeBlock* self, uint64_t* address) {
    *address = uintptr_t(reinterpret_cast<const FakeVolumeBlocks*>(self)->bytes.data());
    return EFI_SUCCESS;
  }
  static efi::Status EFIAPI BlockSize(const efi::FirmwareVolumeBlock*, uint64_t lba, uint64_t* size,
                                      uint64_t* count) {
    if (lba >= 4) return EFI_INVALID_PARAMETER;
    *size = lba < 2 ? 256 : 128;
    *count = lba < 2 ? 2 - lba : 4 - lba;
    return EFI_SUCCESS;
  }
  FakeVolumeBlocks() {
    protocol.GetPhysicalAddress.pointer = &Address;
    protocol.GetBlockSize.pointer = &BlockSize;
    for (size_t i = 0; i < bytes.size(); i++) bytes[i] = uint8_t(i);
  }
  efi::FirmwareVolumeBlock protocol{};
  Bytes bytes = Bytes(768);
};

std::string Hex(const void* address) {
  char text[32];
  std::snprintf(text, sizeof(text), "%llx", static_cast<unsigned long long>(uintptr_t(address)));
  return text;
}

TEST_F(FileTest, MemoryDisksProvidersAndWholeVolumes) {
  Bytes memory(64);
  for (size_t i = 0; i < memory.size(); i++) memory[i] = uint8_t(0xA0 + i);
  FakeDisk disk;
  machine.Install(nullptr, efi::kDiskIoProtocolGuid, &disk.io);
  efi::Handle disk_handle = machine.HandlesWith(efi::kDiskIoProtocolGuid).front();
  machine.Install(disk_handle, efi::kBlockIoProtocolGuid, &disk.block);
  FakeProvider provider, refusing;
  provider.file = Bytes{5, 6, 7, 8};
  machine.Install(machine.AddDevice(host::UsbStickPath(5)), efi::kLoadFileProtocolGuid, &provider);
  FakeVolumeBlocks blocks;
  efi::Handle volume = machine.AddFirmwareVolume(host::BuildFirmwareVolume({}));
  machine.Install(volume, efi::kFirmwareVolumeBlockProtocolGuid, &blocks);
  CFileAccess files = Files();
  Bytes out(4096);

  auto range = OpenDevice(files, "a:" + Hex(memory.data()) + ":20");
  ASSERT_TRUE(range);
  EXPECT_EQ(range->size(), 32u);
  EXPECT_EQ(range->Read(out), 0u);
  EXPECT_EQ(range->Read(std::span(out).first(32)), 32u);
  EXPECT_EQ(out[31], 0xA0 + 31);
  auto open_ended = OpenDevice(files, "a:" + Hex(memory.data() + 8));
  ASSERT_TRUE(open_ended);
  EXPECT_EQ(open_ended->size(), 0 - uint64_t(uintptr_t(memory.data() + 8)));
  EXPECT_EQ(open_ended->Read(std::span<uint8_t>(out).first(4)), 4u);
  EXPECT_EQ(out[0], 0xA8);

  struct Case {
    std::string path;
    uint64_t size;  // 0: does not open
    uint8_t first;
  } cases[] = {
      {"b0:200", 0x600, 0x20}, {"B0:210:10", 0x10, 0x21},
      {"b0:800", 0, 0},        {"b0:900", 0, 0},
      {"b0:0:801", 0, 0},      {"b1:0", 0, 0},
      {"l0:", 4, 5},           {"fv0:", 768, 0},
      {"fv0:/", 768, 0},       {"fv1:", 0, 0},
      {"fvx:", 0, 0},          {"l2:", 0, 0},
      {"a:zz", 0, 0},          {"a:0", 0, 0},
      {"a:10:zz", 0, 0},
  };
  for (const Case& c : cases) {
    auto f = OpenDevice(files, c.path);
    ASSERT_EQ(f != nullptr, c.size != 0) << c.path;
    if (!f) continue;
    EXPECT_EQ(f->size(), c.size) << c.path;
    EXPECT_EQ(f->Read(std::span(out).first(c.size)), c.size) << c.path;
    EXPECT_EQ(out[0], c.first) << c.path;
  }
  // The disk's end is the range's end: a read past it reads nothing and leaves the position.
  auto tail = OpenDevice(files, "b0:7f0");
  ASSERT_TRUE(tail);
  EXPECT_EQ(tail->Read(out), 0u);
  EXPECT_EQ(tail->position(), 0u);
  EXPECT_EQ(tail->Read(std::span(out).first(16)), 16u);
  EXPECT_EQ(out[0], 0x7F);
  EXPECT_EQ(tail->Read(std::span(out).first(1)), 0u);

  // A second provider that has nothing to give opens nothing.
  machine.Install(machine.AddDevice(host::UsbStickPath(6)), efi::kLoadFileProtocolGuid, &refusing);
  EXPECT_EQ(OpenDevice(files, "l1:"), nullptr);
}

TEST_F(FileTest, PicturesByFirmwareFileGuid) {
  constexpr efi::Guid kPicture = efi::MakeGuid("5C3A9E71-0000-4D6F-8E19-0A7B6C4D3E21");
  machine.AddFirmwareVolume(host::BuildFirmwareVolume(
      {{kPicture, efi::file_type::kFreeform, {{efi::section_type::kRaw, Bytes{4, 5}}}}}));
  CFileAccess files = Files();
  CFirmwareImageSource source(machine.boot(), files);
  EXPECT_EQ(source.ReadVolumeFile(kPicture), (Bytes{4, 5}));
  EXPECT_TRUE(source.ReadVolumeFile(efi::MakeGuid("00000000-0000-0000-0000-000000000001")).empty());
  EXPECT_EQ(source.ReadFile("file://b.bin").size(), 1000u);
}

// Without the key-code protocol keys come from Simple Text Input Ex and stay queued between passes.
TEST_F(FileTest, ConsoleKeysFallBackToTextInputEx) {
  auto keys = CConsoleKeySource::Open(machine.boot(), machine.console_in_handle());
  ASSERT_TRUE(keys);
  EXPECT_EQ(keys->burst(), KeyBurst::KeepQueued);
  machine.PressKey(efi::scan::kDown);
  machine.PressKey(0, u'a');
  KeyRecord key;
  ASSERT_TRUE(keys->ReadKey(key));
  EXPECT_EQ(key.scan_code, efi::scan::kDown);
  ASSERT_TRUE(keys->ReadKey(key));
  EXPECT_EQ(key.character, u'a');
  EXPECT_FALSE(keys->ReadKey(key));
}

}  // namespace
}  // namespace gui::test
