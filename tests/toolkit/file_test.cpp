// The file layer on the host machine's volumes and firmware volumes.
#include <gtest/gtest.h>

#include "gui/toolkit/file/file_access.h"
#include "gui/toolkit/image/firmware_image_source.h"
#include "gui/toolkit/input/console_key_source.h"
#include "platform/system.h"
#include "platform/uefi/firmware_volume.h"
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

  host::Machine machine;
  Bytes font = Bytes(100, 0x42);
  EmbeddedFile embedded[1] = {{"DroidSans.ttf", font}};
};

TEST_F(FileTest, PathsAndKinds) {
  CFileAccess files = Files();
  struct Case {
    const char* path;
    bool opens;
  } cases[] = {
      {"file://img/a.png", true},     {"FILE://img\\a.png", true}, {"file:/img/a.png", false},
      {"file://b.bin", true},         {"fs1:\\b.bin", true},       {"fs0:\\b.bin", false},
      {"MY_DISK:\\img\\a.png", true}, {"MY:\\img\\a.png", true},   {"OTHER:b.bin", true},
      {"fs9:\\b.bin", false},         {"DroidSans.ttf", true},     {"droidsans.ttf", false},
      {"relative.png", false},        {"a:100000:20", false},      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(files.Open(c.path) != nullptr, c.opens) << c.path;
  std::string long_path = "file://" + std::string(CFileAccess::kLongestPath, 'x');
  EXPECT_EQ(files.Open(long_path), nullptr);
}

TEST_F(FileTest, ReadsReportWhatCameAndSeeksStayInside) {
  CFileAccess files = Files();
  std::unique_ptr<CKitFile> f = files.Open("DroidSans.ttf");
  ASSERT_TRUE(f);
  EXPECT_EQ(f->size(), 100u);
  Bytes buffer(10);
  EXPECT_EQ(f->Seek(95, Whence::Start), EFI_SUCCESS);
  EXPECT_EQ(f->Read(buffer), 5u);
  EXPECT_EQ(f->position(), 100u);
  EXPECT_EQ(f->Seek(0, Whence::Start), EFI_SUCCESS);
  EXPECT_EQ(f->Seek(40, Whence::Current), EFI_SUCCESS);
  EXPECT_EQ(f->Seek(40, Whence::Current), EFI_SUCCESS);
  EXPECT_EQ(f->position(), 80u);
  EXPECT_NE(f->Seek(40, Whence::Current), EFI_SUCCESS);
  EXPECT_NE(f->Seek(-1, Whence::Start), EFI_SUCCESS);
  EXPECT_NE(f->Seek(int64_t(1) << 62, Whence::Current), EFI_SUCCESS);
  EXPECT_EQ(f->position(), 80u);

  std::unique_ptr<CKitFile> disk = files.Open("fs1:\\b.bin");
  ASSERT_TRUE(disk);
  Bytes all(2000);
  EXPECT_EQ(disk->Read(all), 1000u);
  EXPECT_EQ(disk->Read(all), 0u);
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
  auto by_guid = files.Open("fv0:/8F644FA9");
  ASSERT_TRUE(by_guid);
  EXPECT_EQ(by_guid->size(), 3u);
  auto by_name = files.Open("fv0:logo:19");
  ASSERT_TRUE(by_name);
  EXPECT_EQ(by_name->size(), 3u);
  EXPECT_EQ(files.Open("fv0:nothing"), nullptr);
  EXPECT_EQ(files.Open("fv0:logo:zz"), nullptr);
  EXPECT_EQ(files.Open("fv0:"), nullptr);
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
