/*
 * Runs the board's file code (screenshots, profiles, settings texts and the profile folder)
 * against volumes of the simulated host machine. The code under test writes through the firmware's
 * file protocol, while the checks mostly read back through the volume's own methods, so they judge
 * what reached the medium and not what a call reported. Failures are provoked by refused writes, a
 * tiny volume and a read-only one, and each must leave the old file or no file behind. A test
 * double stands in for the profile module and counts its calls, which shows that bad names and
 * unreadable files are turned away before it is asked.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "frontend/board/file_commit.h"
#include "frontend/board/oc_profile.h"
#include "frontend/board/profile_folder.h"
#include "frontend/board/screenshot_bmp.h"
#include "tests/board/fake_pages.h"
#include "tests/host/machine.h"
#include "tests/host/volume.h"

namespace {

namespace fb = frontend::board;
using Bytes = std::vector<uint8_t>;

class BoardFiles : public testing::Test {
 protected:
  BoardFiles() : stick(m.AddVolume({.label = "STICK"})) {}
  // Runs before the members are destroyed, so the root is closed while the machine and its volume
  // still exist.
  ~BoardFiles() override { CloseRoot(); }
  // Opens the root at first use and hands the same handle to every later caller. Callers must not
  // close it themselves; CloseRoot does, and clears the pointer so that a second close does
  // nothing.
  efi::FileProtocol* Root() {
    if (!root_) {
      auto* fs =
          static_cast<efi::SimpleFileSystem*>(m.Protocol(stick.handle(), efi::kSimpleFileSystemProtocolGuid));
      EXPECT_EQ(fs->OpenVolume(fs, &root_), EFI_SUCCESS);
    }
    return root_;
  }
  void CloseRoot() {
    if (root_) efi::Ignore(root_->Close(root_));
    root_ = nullptr;
  }
  efi::FileProtocol* Create(const char16_t* name) {
    efi::FileProtocol* f = nullptr;
    EXPECT_EQ(Root()->Open(Root(), &f, name,
                           efi::file_mode::kCreate | efi::file_mode::kRead | efi::file_mode::kWrite, 0),
              EFI_SUCCESS);
    return f;
  }
  host::Machine m;
  // Refers to a volume made by m, so m must stay declared before it.
  host::Volume& stick;

 private:
  efi::FileProtocol* root_ = nullptr;
};

// Reads a BMP the way any viewer does: from the header's fields only.
struct DecodedBmp {
  int32_t width = 0, height = 0;
  std::vector<uint32_t> top_down;
};
// Offsets are those of the BMP headers: file size at 2, start of the pixels at 10, header size at
// 14, width at 18, height at 22, bits per pixel at 28, compression at 30. At 32 bits uncompressed
// a row is exactly width * 4 bytes, with no padding to skip.
DecodedBmp Decode(const Bytes& file) {
  DecodedBmp d;
  // Copies the bytes because fields such as the one at offset 2 are not aligned for a 32-bit read.
  auto u32 = [&](size_t at) {
    uint32_t v;
    std::memcpy(&v, &file[at], 4);
    return v;
  };
  EXPECT_EQ(file[0], 'B');
  EXPECT_EQ(file[1], 'M');
  EXPECT_EQ(u32(2), file.size());
  EXPECT_EQ(u32(14), 40u);
  EXPECT_EQ(file[28], 32);
  EXPECT_EQ(u32(30), 0u);
  d.width = int32_t(u32(18));
  d.height = int32_t(u32(22));
  // Taken from the header instead of assuming 54, so a wrong offset shows up as wrong pixels. In a
  // 5 x 3 picture, stored row 0 lands at index 10, the bottom row.
  size_t offset = u32(10);
  d.top_down.resize(size_t(d.width) * d.height);
  for (int32_t row = 0; row < d.height; row++)  // stored bottom-up
    std::memcpy(&d.top_down[size_t(d.height - 1 - row) * d.width], &file[offset + size_t(row) * d.width * 4],
                size_t(d.width) * 4);
  return d;
}

TEST_F(BoardFiles, ScreenshotIsTheScreenPixelForPixel) {
  constexpr uint32_t kWidth = 5, kHeight = 3, kStride = 7;  // rows longer than the width
  std::vector<uint32_t> screen(kStride * kHeight);
  // Gives all 21 pixels, padding included, a different value with unequal colour bytes, so a
  // shifted row, a swapped channel or a copied padding pixel is noticed.
  for (size_t i = 0; i < screen.size(); i++) screen[i] = 0xFF000000u | uint32_t(i * 0x010203);
  // Buffer size and stride are in bytes: 84 for the buffer and 28 for a row, of which 20 are
  // visible.
  fb::ScreenCopy copy{reinterpret_cast<const uint8_t*>(screen.data()), screen.size() * 4, kWidth, kHeight,
                      kStride * 4};
  ASSERT_EQ(fb::WriteScreenshotBmp(Create(u"shot.bmp"), copy), EFI_SUCCESS);
  // (the file stays open for the caller; the volume sees the bytes already)
  DecodedBmp d = Decode(*stick.ReadFile("\\shot.bmp"));
  ASSERT_EQ(d.width, int32_t(kWidth));
  ASSERT_EQ(d.height, int32_t(kHeight));
  for (uint32_t y = 0; y < kHeight; y++)
    for (uint32_t x = 0; x < kWidth; x++)
      EXPECT_EQ(d.top_down[y * kWidth + x], screen[y * kStride + x]) << x << "," << y;

  std::vector<uint32_t> full(1024 * 768, 0xFF102030);
  size_t size = 0;
  auto bmp = fb::EncodeScreenshotBmp(
      {reinterpret_cast<const uint8_t*>(full.data()), full.size() * 4, 1024, 768, 4096}, &size);
  // 1024 * 768 * 4 = 3,145,728 bytes of pixels and 54 of headers (14 + 40).
  EXPECT_EQ(size, 3145782u);

  efi::Time t{.year = 2019, .month = 4, .day = 25, .hour = 13, .minute = 45, .second = 2};
  char16_t name[fb::kScreenshotPathChars];
  fb::ScreenshotFileName(t, u"fs1:\\", name, fb::kScreenshotPathChars);
  // Two digits each of year, month, day, hour, minute and second, with leading zeros kept:
  // 2019-04-25 13:45:02 gives 190425134502.
  EXPECT_EQ(std::u16string(name), u"fs1:\\190425134502.BMP");
}

TEST_F(BoardFiles, AFailedOrFullWriteIsAnErrorAndLeavesNoFile) {
  std::vector<uint32_t> screen(64 * 64, 0xFFFFFFFF);
  fb::ScreenCopy copy{reinterpret_cast<const uint8_t*>(screen.data()), screen.size() * 4, 64, 64, 256};
  efi::FileProtocol* file = Create(u"a.bmp");
  // The file was already created above, so the very next write, its content, is the one refused.
  stick.FailFileWrites(0, 1);  // the content is refused; removing the partial file still works
  EXPECT_TRUE(efi::IsError(fb::WriteScreenshotBmp(file, copy)));
  stick.StopFailingFileWrites();
  EXPECT_FALSE(stick.Exists("\\a.bmp"));
  // The picture needs 64 * 64 * 4 = 16,384 bytes before its headers, four times what this volume
  // holds, so the write runs out of room by itself.
  host::Volume& tiny = m.AddVolume({.label = "TINY", .capacity = 4096});
  auto* fs =
      static_cast<efi::SimpleFileSystem*>(m.Protocol(tiny.handle(), efi::kSimpleFileSystemProtocolGuid));
  efi::FileProtocol* root = nullptr;
  ASSERT_EQ(fs->OpenVolume(fs, &root), EFI_SUCCESS);
  ASSERT_EQ(root->Open(root, &file, u"b.bmp",
                       efi::file_mode::kCreate | efi::file_mode::kRead | efi::file_mode::kWrite, 0),
            EFI_SUCCESS);
  EXPECT_TRUE(efi::IsError(fb::WriteScreenshotBmp(file, copy)));
  EXPECT_FALSE(tiny.Exists("\\b.bmp"));
  efi::Ignore(root->Close(root));
}

// The board's profile module as a test double: exports `exported`, records what it imports.
struct Profiles {
  // The callback is a plain function with no argument for an object, so it finds its double
  // through this static. The double constructed last is the current one and must outlive every
  // call.
  static Profiles*& Current() {
    static Profiles* p = nullptr;
    return p;
  }
  static int64_t EFIAPI Callback(uint32_t mode, uint64_t* size, void** buffer) {
    Profiles& p = *Current();
    p.calls++;
    // Export lends the double's own storage, with null for an empty profile, and fills in size and
    // buffer even when the result is a failure: the caller has to go by the result.
    if (mode == uint32_t(fb::ProfileMode::kExport)) {
      *size = p.exported.size();
      *buffer = p.exported.empty() ? nullptr : p.exported.data();
      return p.result;
    }
    p.imported.assign(static_cast<uint8_t*>(*buffer), static_cast<uint8_t*>(*buffer) + *size);
    return p.result;
  }
  Profiles() { Current() = this; }
  fb::ProfileCallback callback{&Callback};
  Bytes exported = {'O', 'C', 1, 2, 3}, imported;
  int64_t result = 0;
  int calls = 0;
};

TEST_F(BoardFiles, ProfilesAreExportedFirstAndReplaceTheOldFileOnlyWhenComplete) {
  Profiles p;
  char16_t name[fb::kProfileNameChars + 8];
  stick.WriteFile("\\OC1.CMO", Bytes(100, 0xEE));  // longer than the new profile
  EXPECT_EQ(fb::SaveProfile(Root(), 5, u"OC1", p.callback, name), fb::ProfileSaveResult::kSaved);
  EXPECT_EQ(std::u16string(name), u"OC1.CMO");
  EXPECT_EQ(*stick.ReadFile("\\OC1.CMO"), p.exported);
  EXPECT_EQ(stick.List("\\").size(), 1u);  // no temporary file left

  p.result = -1;  // the module cannot export: nothing changes
  EXPECT_EQ(fb::SaveProfile(Root(), 5, u"OC1", p.callback, name), fb::ProfileSaveResult::kExportFailed);
  EXPECT_EQ(*stick.ReadFile("\\OC1.CMO"), p.exported);
  p.result = 0;
  // Kept because the next line changes what the module exports; the file must still hold these
  // bytes after the failed save.
  Bytes old = p.exported;
  p.exported = Bytes(50, 0x42);
  stick.FailFileWrites(1, 1);  // the temporary file is created, its content is refused
  EXPECT_EQ(fb::SaveProfile(Root(), 5, u"OC1", p.callback, name), fb::ProfileSaveResult::kWriteFailed);
  stick.StopFailingFileWrites();
  EXPECT_EQ(*stick.ReadFile("\\OC1.CMO"), old);
  EXPECT_EQ(stick.List("\\").size(), 1u);
  stick.set_read_only(true);  // no file can be made at all: told apart from a refused content
  EXPECT_EQ(fb::SaveProfile(Root(), 5, u"OC2", p.callback, name), fb::ProfileSaveResult::kCreateFailed);
  stick.set_read_only(false);
  EXPECT_FALSE(stick.Exists("\\OC2.CMO"));

  int calls = p.calls;
  // Covers an empty name, path and volume separators, a wildcard, a trailing dot, 21 characters
  // and a control character.
  for (const char16_t* bad :
       {u"", u"..\\OC", u"a/b", u"x:y", u"OC?", u"OC.", u"ABCDEFGHIJKLMNOPQRSTU", u"a\tb"})
    EXPECT_EQ(fb::SaveProfile(Root(), 5, bad, p.callback, name), fb::ProfileSaveResult::kNameRefused)
        << std::string(bad, bad + std::char_traits<char16_t>::length(bad));
  // OC1.CMO has 7 characters, so with kProfilePathChars - 6 before it the path comes to one more
  // than the bound.
  EXPECT_EQ(fb::SaveProfile(Root(), fb::kProfilePathChars - 6, u"OC1", p.callback, name),
            fb::ProfileSaveResult::kNameRefused);  // the path would pass the bound
  // An unchanged count shows that each name was refused before the module was asked to export.
  EXPECT_EQ(p.calls, calls);
}

TEST_F(BoardFiles, LoadingHandsBackTheBytesAndReportsTheModulesAnswer) {
  Profiles p;
  stick.WriteFile("\\OC1.CMO", p.exported);
  stick.WriteFile("\\EMPTY.CMO", {});
  auto open = [&](const char16_t* name) {
    efi::FileProtocol* f = nullptr;
    EXPECT_EQ(Root()->Open(Root(), &f, name, efi::file_mode::kRead, 0), EFI_SUCCESS);
    return f;
  };
  // Zero and the three negative answers have results of their own; 7 stands for an answer outside
  // that set, which must come back as a plain refusal.
  struct {
    int64_t answer;
    fb::ProfileLoadResult result;
  } cases[] = {{0, fb::ProfileLoadResult::kLoaded},
               {-1, fb::ProfileLoadResult::kDamaged},
               {-2, fb::ProfileLoadResult::kOtherPlatform},
               {-3, fb::ProfileLoadResult::kOtherCpuFamily},
               {7, fb::ProfileLoadResult::kRefused}};
  for (auto c : cases) {
    p.result = c.answer;
    // Opened anew for each case so that reading starts at the first byte. The test closes it
    // itself: the handle stays the caller's after LoadProfile.
    efi::FileProtocol* f = open(u"OC1.CMO");
    EXPECT_EQ(fb::LoadProfile(f, p.callback), c.result) << c.answer;
    efi::Ignore(f->Close(f));
    EXPECT_EQ(p.imported, p.exported);
  }
  int calls = p.calls;
  // An empty file and a null handle give the same result, and neither reaches the module.
  efi::FileProtocol* empty = open(u"EMPTY.CMO");
  EXPECT_EQ(fb::LoadProfile(empty, p.callback), fb::ProfileLoadResult::kUnreadable);
  efi::Ignore(empty->Close(empty));
  EXPECT_EQ(fb::LoadProfile(nullptr, p.callback), fb::ProfileLoadResult::kUnreadable);
  EXPECT_EQ(p.calls, calls);
}

TEST_F(BoardFiles, SettingsTextIsUtf16WithStampAndPlainValues) {
  efi::Time t{.year = 2026, .month = 12, .day = 18, .hour = 1, .minute = 23, .second = 45};
  fb::SettingsText text(t);
  ASSERT_TRUE(text.AddLine(u"Boot Delay", u"5 sec"));
  // The value carries a terminal colour sequence; the expected text below holds only the word
  // after it.
  ASSERT_TRUE(text.AddLine(u"Fan", u"\x1b[;42;mFast"));
  std::u16string expected = u"\xFEFF[2026/12/18 01:23:45]\r\nBoot Delay [5 sec]\r\nFan [Fast]\r\n";
  // The text's size is in bytes, two for each UTF-16 unit, with the byte order mark counted.
  ASSERT_EQ(text.size(), expected.size() * 2);
  EXPECT_EQ(std::memcmp(text.bytes(), expected.data(), text.size()), 0);
  // FF FE is the mark U+FEFF in little-endian order, by which an editor recognises the encoding.
  EXPECT_EQ(text.bytes()[0], 0xFF);
  EXPECT_EQ(text.bytes()[1], 0xFE);
  stick.WriteFile("\\OC1_setting.txt", Bytes(4000, 'x'));  // an older, longer text
  EXPECT_EQ(fb::SaveSettingsText(Root(), 5, u"OC1", text), fb::ProfileSaveResult::kSaved);
  EXPECT_EQ(stick.ReadFile("\\OC1_setting.txt")->size(), text.size());
  // A text with a stamp but no lines counts as nothing to export, and no file is made for it.
  fb::SettingsText empty(t);
  EXPECT_EQ(fb::SaveSettingsText(Root(), 5, u"OC2", empty), fb::ProfileSaveResult::kExportFailed);
  EXPECT_FALSE(stick.Exists("\\OC2_setting.txt"));
}

TEST_F(BoardFiles, TheSettingsTextListsTheQuestionsOfThePagesTheSessionParsed) {
  using Type = engine::forms::ControlType;
  const efi::Guid board = efi::MakeGuid("7B59104A-C00D-4158-87FF-F04D6396A915");
  // Two pages with one numeric question each, so the line count tells how many pages were listed.
  board_test::FakePages pages({{10004, 0, {{Type::Numeric, 1}}}, {10009, 0, {{Type::Numeric, 2}}}}, {board});
  efi::Time t{.year = 2026, .month = 12, .day = 18};
  fb::SettingsText both(t);
  ASSERT_TRUE(fb::BuildChangedSettingsText(&both));
  EXPECT_EQ(both.line_count(), 2u);
  // A page a driver removed since is gone from the parsed tables, though the prebuilt ones still hold it.
  engine::forms::MutableTables().pages[1] = nullptr;
  fb::SettingsText one(t);
  ASSERT_TRUE(fb::BuildChangedSettingsText(&one));
  EXPECT_EQ(one.line_count(), 1u);
}

}  // namespace

TEST_F(BoardFiles, TheProfileFolderListsFoldersAndProfilesAndStaysInItsBounds) {
  ASSERT_TRUE(stick.MakeFolder("PROFILES"));
  ASSERT_TRUE(stick.WriteFile("MY.CMO", Bytes(5, 1)));
  ASSERT_TRUE(stick.WriteFile("x.cmo.bak", Bytes(3, 1)));
  ASSERT_TRUE(stick.WriteFile("oc.txt", Bytes(3, 1)));
  std::vector<fb::FolderEntry> entries;
  ASSERT_TRUE(fb::ListProfileFolder(Root(), &entries));
  std::vector<std::u16string> names;
  for (const fb::FolderEntry& e : entries) names.push_back(e.name);
  // Sorted so that the check does not depend on the order in which the volume returns its entries;
  // capitals sort before small letters.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::u16string>{u"MY.CMO", u"PROFILES", u"x.cmo.bak"}));
  for (const fb::FolderEntry& e : entries) {
    std::u16string line = fb::FolderLine(e);
    std::u16string tail = e.folder ? u"          <DIR>        PROFILES" : u"        " + e.name;
    EXPECT_NE(line.find(tail), std::u16string::npos) << std::string(line.begin(), line.end());
    if (e.name == u"MY.CMO") {
      EXPECT_NE(line.find(u"              5        MY.CMO"), std::u16string::npos);
    }
  }
  EXPECT_FALSE(fb::ListProfileFolder(nullptr, &entries));

  // Works on the path as text: no volume is passed to it, and the path keeps its closing
  // backslash.
  fb::ProfileFolder folder;
  folder.SetVolume(u"fs1:\\");
  EXPECT_TRUE(folder.Enter(u"PROFILES"));
  EXPECT_EQ(folder.Path(), u"fs1:\\PROFILES\\");
  // A name that would leave the folder, or a path past the bound, changes nothing.
  for (const char16_t* bad : {u"..", u"A\\B", u"fs0:", u"", u"."}) EXPECT_FALSE(folder.Enter(bad));
  // The name alone is as long as the whole bound, so no path could hold it after the volume.
  EXPECT_FALSE(folder.Enter(std::u16string(fb::ProfileFolder::kMaxPathChars, u'A')));
  EXPECT_EQ(folder.Path(), u"fs1:\\PROFILES\\");
  // The first step drops PROFILES, the second finds only the volume's root and changes nothing.
  folder.Up();
  folder.Up();  // the root stays
  EXPECT_EQ(folder.Path(), u"fs1:\\");
}
