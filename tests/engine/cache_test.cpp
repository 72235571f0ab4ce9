#include "engine/vars/cache.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/context.h"
#include "engine/core/pool.h"
#include "engine/data/nvar.h"
#include "engine/data/setup_data.h"
#include "engine/hii/strings.h"
#include "tests/engine/fake_uefi.h"

namespace {

using engine::variable_id::kBootOrder;
using engine::variable_id::kLanguage;
using engine::variable_id::kLegacyDevOrder;
using engine::variable_id::kPasswords;

constexpr efi::Guid kPasswordGuid = efi::MakeGuid("C811FA38-42C8-4579-A9BB-60E94EDDFB34");
constexpr efi::Guid kLegacyOrderGuid = efi::MakeGuid("A56074DB-65FE-45F7-BD21-2D2BDD8E9652");

class Cache : public testing::Test {
 protected:
  void SetUp() override {
    fake::Reset();
    ASSERT_EQ(engine::AdoptSetupDataBlob(fake::ReadFile("generated/setup_data.bin")), EFI_SUCCESS);
    ASSERT_EQ(engine::MapSetupTables(), EFI_SUCCESS);
  }
  void TearDown() override {
    engine::ResetContext();
    EXPECT_TRUE(fake::Get().live.empty()) << fake::Get().live.size() << " pool buffers left";
    fake::TearDown();
  }
  void Put(const char16_t* name, const efi::Guid& guid, std::vector<uint8_t> value) {
    fake::Get().variables[{name, fake::GuidKey(guid)}] = {7, value};
  }
  std::vector<uint8_t> Stored(const char16_t* name, const efi::Guid& guid) {
    auto it = fake::Get().variables.find({name, fake::GuidKey(guid)});
    return it == fake::Get().variables.end() ? std::vector<uint8_t>{} : it->second.data;
  }
};

TEST_F(Cache, LanguageIsStoredAtOnceAndABadIndexIsRefused) {
  std::string codes = "en-US;fr-FR;de-DE";
  Put(u"PlatformLangCodes", efi::kGlobalVariableGuid, std::vector<uint8_t>(codes.begin(), codes.end() + 1));
  Put(u"PlatformLang", efi::kGlobalVariableGuid, {'e', 'n', '-', 'U', 'S', 0});
  engine::BuildLanguageList();
  ASSERT_EQ(engine::LoadVariableCache(nullptr), EFI_SUCCESS);
  uint16_t index = 0xFF;
  EXPECT_EQ(engine::GetCachedVariableBytes(kLanguage, 0, 2, &index, false), EFI_SUCCESS);
  EXPECT_EQ(index, 0);
  index = 1;
  EXPECT_EQ(engine::SetCachedVariableBytes(kLanguage, 0, 2, &index), EFI_SUCCESS);
  EXPECT_EQ(Stored(u"PlatformLang", efi::kGlobalVariableGuid),
            (std::vector<uint8_t>{'f', 'r', '-', 'F', 'R', 0}));
  EXPECT_EQ(engine::GetCachedVariableBytes(kLanguage, 0, 2, &index, false), EFI_SUCCESS);
  EXPECT_EQ(index, 1);
  index = 3;  // one past the list
  EXPECT_EQ(engine::SetCachedVariableBytes(kLanguage, 0, 2, &index), EFI_INVALID_PARAMETER);
  EXPECT_EQ(Stored(u"PlatformLang", efi::kGlobalVariableGuid),
            (std::vector<uint8_t>{'f', 'r', '-', 'F', 'R', 0}));
  uint8_t one_byte = 0xAA;  // a one-byte read gets the index without a second byte written past it
  EXPECT_EQ(engine::GetCachedVariableBytes(kLanguage, 0, 1, &one_byte, false), EFI_SUCCESS);
  EXPECT_EQ(one_byte, 1);
}

TEST_F(Cache, InactiveOptionsShowAsTheDisabledNumberAndOrdersStayInBounds) {
  static constexpr uint16_t kDisabled = 0xFFFE;
  engine::BootListServices lists;
  lists.boot_option_attributes = [](uint16_t number, uint32_t* attributes) {
    if (number > 3) return false;
    *attributes = number == 1 ? 0x0 : number == 2 ? 0x8 : 0x1;  // 1 inactive, 2 hidden and inactive
    return true;
  };
  lists.boot_disabled_number = [] { return kDisabled; };
  lists.bbs_device_count = [] { return 4u; };
  engine::BindBootListServices(lists);
  Put(u"BootOrder", efi::kGlobalVariableGuid, {0, 0, 1, 0, 2, 0, 9, 0});
  // Two groups of the legacy order: the second claims more entries than the variable holds.
  Put(u"LegacyDevOrder", kLegacyOrderGuid,
      {2, 0, 0, 0, 6, 0, 0x01, 0x01, 0x02, 0x00, 3, 0, 0, 0, 0x40, 0, 0x03, 0x01});
  ASSERT_EQ(engine::LoadVariableCache(nullptr), EFI_SUCCESS);
  uint16_t order[4];
  ASSERT_EQ(engine::GetCachedVariableBytes(kBootOrder, 0, sizeof order, order, false), EFI_SUCCESS);
  EXPECT_EQ(order[0], 0);
  EXPECT_EQ(order[1], kDisabled);
  EXPECT_EQ(order[2], 2);  // hidden: keeps its number
  EXPECT_EQ(order[3], 9);  // no such option
  uint16_t legacy[9];
  ASSERT_EQ(engine::GetCachedVariableBytes(kLegacyDevOrder, 0, sizeof legacy, legacy, false), EFI_SUCCESS);
  EXPECT_EQ(legacy[3], kDisabled);
  EXPECT_EQ(legacy[4], 0x0002);
  EXPECT_EQ(legacy[8], 0x0103);  // in the group that does not fit: left alone
}

TEST_F(Cache, DefaultStoresNeverCarryPasswords) {
  std::vector<uint8_t> current(81, 'c');
  Put(u"OrlZulSetup", kPasswordGuid, current);
  // A standard default store whose password record has other passwords and a quiet-boot byte of 1.
  std::vector<uint8_t> record = {'N', 'V', 'A', 'R', 0, 0, 0xFF, 0xFF, 0xFF, 0x84};
  const auto* g = reinterpret_cast<const uint8_t*>(&kPasswordGuid);
  record.insert(record.end(), g, g + 16);
  for (char c : std::string("OrlZulSetup")) record.push_back(uint8_t(c)), record.push_back(0);
  record.insert(record.end(), {0, 0});
  std::vector<uint8_t> value(81, 'd');
  value[80] = 1;
  record.insert(record.end(), value.begin(), value.end());
  record[4] = uint8_t(record.size());
  record.resize(record.size() + 32, 0xFF);
  Put(engine::kStdDefaultsName, engine::kDefaultStoresGuid, record);
  ASSERT_EQ(engine::ApplyDefaultCachesAndOrders(), EFI_SUCCESS);
  const engine::VariableCacheEntry& d = engine::VariableCaches().std_defaults[kPasswords];
  ASSERT_EQ(d.size, 81u);
  auto* bytes = static_cast<const uint8_t*>(d.data);
  EXPECT_EQ(bytes[0], 'c');
  EXPECT_EQ(bytes[79], 'c');
  EXPECT_EQ(bytes[80], 1);
}

TEST_F(Cache, NeverWrittenAndMemoryOnlyVariables) {
  constexpr uint32_t kTimeout = engine::variable_id::kTimeout;
  Put(u"Timeout", efi::kGlobalVariableGuid, {5, 0});
  // Before any cache exists, a memory-only variable simply has no value.
  size_t size = 1;
  EXPECT_EQ(engine::GetVariableById(engine::variable_id::kDynamicPages, &size), nullptr);
  EXPECT_EQ(size, 0u);
  ASSERT_EQ(engine::LoadVariableCache(nullptr), EFI_SUCCESS);
  engine::MutableTables().variables.At(kTimeout)->flags |= engine::variable_flag::kNeverWritten;
  uint16_t ten = 10;
  EXPECT_EQ(engine::SetCachedVariableBytes(kTimeout, 0, 2, &ten), EFI_SUCCESS);
  EXPECT_EQ(engine::SetVariableById(kTimeout, &ten, 2), EFI_SUCCESS);
  EXPECT_EQ(Stored(u"Timeout", efi::kGlobalVariableGuid), (std::vector<uint8_t>{5, 0}));
  uint16_t value = 0;
  EXPECT_EQ(engine::GetCachedVariableBytes(kTimeout, 0, 2, &value, false), EFI_SUCCESS);
  EXPECT_EQ(value, 5);  // read back from storage
  // A question without storage cannot grow an entry to its offset.
  EXPECT_EQ(engine::SetCachedVariableBytes(kTimeout, engine::kNoQuestionOffset, 2, &ten),
            EFI_INVALID_PARAMETER);
}

}  // namespace
