// The board setup interface over the board's own setup data: found by name in the live cache, refused
// between sessions, installed once and announced at every session.
#include "boot/board/board_setup.h"

#include <gtest/gtest.h>

#include "boot/context.h"
#include "boot/post/post_interface.h"
#include "engine/context.h"
#include "engine/core/pool.h"
#include "engine/data/setup_data.h"
#include "engine/hii/strings.h"
#include "engine/vars/cache.h"
#include "platform/system.h"
#include "tests/host/hii/hii.h"
#include "tests/host/machine.h"

namespace {

constexpr efi::Guid kPasswordRecordGuid = efi::MakeGuid("C811FA38-42C8-4579-A9BB-60E94EDDFB34");
constexpr uint32_t kPasswordRecordId = 5;

class BoardSetup : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::ResetContext();
    boot::ResetBootContext();
    ASSERT_EQ(engine::AdoptSetupDataBlob(host::ReadBuildFile("generated/setup_data.bin")), EFI_SUCCESS);
    ASSERT_EQ(engine::MapSetupTables(), EFI_SUCCESS);
  }
  void TearDown() override {
    boot::ResetBootContext();
    engine::ResetContext();
  }
  efi::BoardSetupInterface& board = *boot::BoardSetupTable();
  host::Machine m;
};

TEST_F(BoardSetup, VariablesByNameAreTheLiveCacheAndNothingOutsideASession) {
  void* data = nullptr;
  uint64_t size = 0;
  efi::BoardVariableTables tables{};
  // Before the session's cache exists every look-up is refused.
  EXPECT_EQ(board.FindVariableByName(u"OrlZulSetup", &kPasswordRecordGuid, &data, &size), EFI_NOT_FOUND);
  EXPECT_EQ(board.GetVariableTables(&tables), EFI_NOT_FOUND);
  EXPECT_EQ(board.GetVariableById(kPasswordRecordId, &size), nullptr);

  m.SetVariable(u"OrlZulSetup", kPasswordRecordGuid, std::vector<uint8_t>(81, 0));
  ASSERT_EQ(engine::LoadVariableCache(nullptr), EFI_SUCCESS);
  ASSERT_EQ(board.FindVariableByName(u"OrlZulSetup", &kPasswordRecordGuid, &data, &size), EFI_SUCCESS);
  EXPECT_EQ(size, 81u);
  // A write through the pointer is the cached value.
  static_cast<uint8_t*>(data)[80] = 2;
  uint8_t cached = 0;
  ASSERT_EQ(engine::GetCachedVariableBytes(kPasswordRecordId, 80, 1, &cached, false), EFI_SUCCESS);
  EXPECT_EQ(cached, 2);
  ASSERT_EQ(board.GetVariableTables(&tables), EFI_SUCCESS);
  EXPECT_EQ(tables.cache, engine::VariableCaches().cache);

  struct Miss {
    const efi::Char16* name;
    efi::Guid guid;
  } misses[] = {{u"OrlZulSetup", efi::kGlobalVariableGuid},
                {u"orlzulsetup", kPasswordRecordGuid},
                {u"OrlZulSetu", kPasswordRecordGuid},
                {u"OrlZulSetupX", kPasswordRecordGuid}};
  for (const Miss& miss : misses)
    EXPECT_EQ(board.FindVariableByName(miss.name, &miss.guid, &data, &size), EFI_NOT_FOUND);
  EXPECT_EQ(board.FindVariableByName(nullptr, &kPasswordRecordGuid, &data, &size), EFI_INVALID_PARAMETER);

  engine::FreeWorkingCache();
  EXPECT_EQ(board.FindVariableByName(u"OrlZulSetup", &kPasswordRecordGuid, &data, &size), EFI_NOT_FOUND);
  // Services the front end does not serve say so.
  EXPECT_EQ(board.ShowOcProfileScreen(nullptr), EFI_UNSUPPORTED);
  EXPECT_EQ(board.Reserved6(), EFI_SUCCESS);
}

TEST_F(BoardSetup, EverySessionAnnouncesTheOneInterface) {
  boot::InstallBoardSetupInterfaceHook(nullptr, 0);
  boot::InstallBoardSetupInterfaceHook(nullptr, 0);
  void* found = nullptr;
  ASSERT_EQ(platform::Boot().LocateProtocol(&efi::kBoardSetupInterfaceGuid, nullptr, &found), EFI_SUCCESS);
  EXPECT_EQ(found, &board);
  efi::Handle handles[4] = {};
  uint64_t size = sizeof(handles);
  EXPECT_EQ(platform::Boot().LocateHandle(efi::LocateSearch::ByProtocol, &efi::kBoardSetupInterfaceGuid,
                                          nullptr, &size, handles),
            EFI_SUCCESS);
  EXPECT_EQ(size, sizeof(efi::Handle));
}

std::vector<std::u16string> boxes;
efi::Status RecordBox(const efi::Char16* title, const efi::Char16* text, uint8_t, uint8_t* choice) {
  boxes.push_back(std::u16string(title) + u"|" + text);
  if (choice) *choice = 1;
  return EFI_SUCCESS;
}

// A board module's message box takes its texts from the package in the language stored as the platform's,
// read anew: a language the user picked in the session and did not save is not yet the board's.
TEST_F(BoardSetup, AMessageBoxReadsItsPackageInTheStoredPlatformLanguage) {
  constexpr efi::StringId kEnabled = 5, kDisabled = 6;
  host::HiiServices& hii = host::InstallHii(m);
  ASSERT_EQ(engine::LocateHiiProtocols(), EFI_SUCCESS);
  std::vector<uint8_t> own = host::ReadBuildFile("generated/strings.hii");
  efi::HiiDatabase* db = hii.database();
  ASSERT_EQ(db->NewPackageList(db, reinterpret_cast<const efi::HiiPackageListHeader*>(own.data()), nullptr,
                               &engine::Ctx().startup.own_hii),
            EFI_SUCCESS);
  const std::vector<uint8_t> kFrench = {'f', 'r', '-', 'F', 'R', 0};
  m.SetVariable(u"PlatformLang", efi::kGlobalVariableGuid, kFrench);
  engine::SetCurrentLanguage("de-DE");
  boxes.clear();
  efi::PostInterface* post = boot::PostInterfaceTable();
  post->PostMessageBox = efi::kPublished<&RecordBox>;
  uint8_t record[24] = {};
  record[2] = kEnabled;
  for (size_t i = 8; i < 16; i++) record[i] = 0xFF;  // the program's own package
  record[16] = kDisabled;
  EXPECT_EQ(board.ShowBoardMessageBox(record, 0), 1);
  boot::RestorePostInterface();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0], u"Activé|Désactivé");
}

}  // namespace
