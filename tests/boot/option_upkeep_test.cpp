// The upkeep of the boot options that setup edits: deleting options (their variables go only with a save)
// and the cached order that the save turns into BootOrder and the options' active bits.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "boot/context.h"
#include "boot/options/boot_options.h"
#include "boot/options/delete_option.h"
#include "boot/post/post_interface.h"
#include "driver/wiring.h"
#include "engine/context.h"
#include "engine/data/setup_data.h"
#include "engine/save/exit_commands.h"
#include "engine/vars/cache.h"
#include "platform/uefi/post_interface.h"
#include "tests/boot/boot_machine.h"
#include "tests/host/machine.h"

namespace {

using Bytes = std::vector<uint8_t>;

constexpr efi::Guid kBootManagerGuid = efi::MakeGuid("B4909CF3-7B93-4751-9BD8-5BA8220B9BB2");

Bytes LoadOption(uint32_t attributes, char16_t description, const Bytes& path) {
  Bytes b{uint8_t(attributes),
          uint8_t(attributes >> 8),
          uint8_t(attributes >> 16),
          uint8_t(attributes >> 24),
          uint8_t(path.size()),
          uint8_t(path.size() >> 8),
          uint8_t(description),
          0,
          0,
          0};
  b.insert(b.end(), path.begin(), path.end());
  return b;
}

std::vector<std::u16string> boxes;
efi::Status RecordBox(const efi::Char16* title, const efi::Char16* text, uint8_t, uint8_t* choice) {
  boxes.push_back(std::u16string(title) + u": " + text);
  if (choice) *choice = 0;
  return EFI_SUCCESS;
}

class OptionUpkeep : public boot_test::BootMachine {
 protected:
  void SetUp() override {
    BootMachine::SetUp();
    boxes.clear();
    efi::PostInterface* post = boot::PostInterfaceTable();
    post->PostMessageBox = efi::kPublished<&RecordBox>;
    m.Install(nullptr, efi::kPostInterfaceGuid, post);
    blob = host::ReadBuildFile("generated/setup_data.bin");
    ASSERT_EQ(engine::AdoptSetupDataBlob(blob), EFI_SUCCESS);
    ASSERT_EQ(engine::MapSetupTables(), EFI_SUCCESS);
  }
  void TearDown() override {
    boot::RestorePostInterface();
    BootMachine::TearDown();
  }
  void AddOption(uint16_t number, uint32_t attributes, char16_t description) {
    std::u16string name = u"Boot000" + std::u16string(1, char16_t(u'0' + number));
    Bytes path = host::FilePathNode(u"\\" + std::u16string(1, description) + u".efi");
    path.insert(path.end(), {0x7F, 0xFF, 4, 0});
    m.SetVariable(name, efi::kGlobalVariableGuid, LoadOption(attributes, description, path));
  }

  Bytes blob;
};

TEST_F(OptionUpkeep, ADeletedOptionAndADisabledPositionReachStorageOnlyWithTheSave) {
  for (uint16_t n : {1, 2, 3}) AddOption(n, 1, char16_t(u'A' + n - 1));
  m.SetVariable(u"BootOrder", efi::kGlobalVariableGuid, Bytes{1, 0, 2, 0, 3, 0});
  host::Outcome outcome = m.Run([&] {
    EXPECT_EQ(boot::BuildOptionLists(), EFI_SUCCESS);
    EXPECT_EQ(engine::LoadVariableCache(nullptr), EFI_SUCCESS);
    uint16_t disabled = boot::DisabledBootOptionNumber();
    EXPECT_EQ(engine::SetCachedVariableBytes(engine::variable_id::kBootOrder, 0, 2, &disabled), EFI_SUCCESS);
    EXPECT_EQ(boot::DeleteBootOption(3), EFI_SUCCESS);
    EXPECT_EQ(boot::DeleteBootOption(7), EFI_NOT_FOUND);
    // Nothing is stored before the save.
    EXPECT_TRUE(m.Variable(u"Boot0003", efi::kGlobalVariableGuid));
    EXPECT_EQ(m.Variable(u"BootOrder", efi::kGlobalVariableGuid), (Bytes{1, 0, 2, 0, 3, 0}));
    EXPECT_TRUE(engine::SaveAllChanges().Saved());
    return EFI_SUCCESS;
  });
  EXPECT_EQ(outcome.status, EFI_SUCCESS);
  EXPECT_EQ(boxes, (std::vector<std::u16string>{u"SUCCESS: Boot Option Deleted Successfully"}));
  EXPECT_EQ(m.Variable(u"BootOrder", efi::kGlobalVariableGuid), (Bytes{2, 0, 1, 0}));
  EXPECT_FALSE(m.Variable(u"Boot0003", efi::kGlobalVariableGuid));
  auto first = m.Variable(u"Boot0001", efi::kGlobalVariableGuid);
  ASSERT_TRUE(first);
  EXPECT_EQ((*first)[0] & 1, 0) << "the disabled option is stored inactive";

  // The next boot keeps the saved order and counts two options.
  boot::ResetBootContext();
  outcome = m.Run([] { return boot::BuildOptionLists(); });
  EXPECT_EQ(outcome.status, EFI_SUCCESS);
  EXPECT_EQ(m.Variable(u"BootOrder", efi::kGlobalVariableGuid), (Bytes{2, 0, 1, 0}));
  EXPECT_EQ(m.Variable(u"BootManager", kBootManagerGuid), (Bytes{2, 0}));
}

TEST_F(OptionUpkeep, WithoutASaveTheDeletedOptionStaysInStorage) {
  for (uint16_t n : {1, 2}) AddOption(n, 1, char16_t(u'A' + n - 1));
  host::Outcome outcome = m.Run([&] {
    EXPECT_EQ(boot::BuildOptionLists(), EFI_SUCCESS);
    EXPECT_EQ(engine::LoadVariableCache(nullptr), EFI_SUCCESS);
    EXPECT_EQ(boot::DeleteBootOption(2), EFI_SUCCESS);
    EXPECT_EQ(boot::FindBootOption(2), nullptr);
    return EFI_SUCCESS;
  });
  EXPECT_EQ(outcome.status, EFI_SUCCESS);
  boot::ResetBootContext();
  EXPECT_TRUE(m.Variable(u"Boot0002", efi::kGlobalVariableGuid));
}

}  // namespace
