// The board's hook members: counters, the CMOS flag, the reset request, calls to the board's services and
// the check of Secure Boot signature lists.
#include "boot/board/hook_members.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "boot/board/board_setup.h"
#include "boot/context.h"
#include "engine/context.h"
#include "engine/data/setup_data.h"
#include "engine/vars/cache.h"
#include "platform/uefi/board_services.h"
#include "tests/host/machine.h"

namespace {

constexpr efi::Guid kCounterGuid = efi::MakeGuid("81C76078-BFDE-4368-9790-570914C01A65");
constexpr efi::Guid kSha256Type = efi::MakeGuid("C1C41626-504C-4092-ACA9-41F936934328");
constexpr efi::Guid kOtherType = efi::MakeGuid("11111111-2222-3333-4444-555555555555");

class HookMembers : public ::testing::Test {
 protected:
  void SetUp() override { boot::ResetBootContext(); }
  void TearDown() override { boot::ResetBootContext(); }
  host::Machine m;
};

TEST_F(HookMembers, SaveCounterStartsAtOneAndRises) {
  efi::Ignore(efi::Status(boot::CountSetupUpdatesHook(nullptr, 0)));
  EXPECT_EQ(m.Variable(u"SetUpdateCountVar", kCounterGuid), (std::vector<uint8_t>{1, 0, 0, 0}));
  EXPECT_EQ(m.VariableAttributes(u"SetUpdateCountVar", kCounterGuid), 7u);
  m.SetVariable(u"SetUpdateCountVar", kCounterGuid, std::vector<uint8_t>{0xFF, 0x00, 0x00, 0x00});
  efi::Ignore(efi::Status(boot::CountSetupUpdatesHook(nullptr, 0)));
  EXPECT_EQ(m.Variable(u"SetUpdateCountVar", kCounterGuid), (std::vector<uint8_t>{0x00, 0x01, 0, 0}));
}

TEST_F(HookMembers, CmosFlagClearsOnlyBitOne) {
  m.hardware().SetPortValue(0x73, 0xFF);
  efi::Ignore(efi::Status(boot::ClearCmosFlag84Hook(nullptr, 0)));
  EXPECT_EQ(m.hardware().WritesTo(0x72), std::vector<uint8_t>{0x84});
  EXPECT_EQ(m.hardware().WritesTo(0x73), std::vector<uint8_t>{0xFD});
}

TEST_F(HookMembers, ResetRequestResetsColdForTypeZeroAndOnlyWhenAsked) {
  efi::ResetRequest request{0, 1};
  efi::Handle handle = m.Install(nullptr, efi::kResetRequestGuid, &request);
  host::Outcome quiet = m.Run([] { return efi::Status(boot::ApplyPendingResetHook(nullptr, 0)); });
  EXPECT_EQ(quiet.kind, host::Outcome::Kind::Returned);

  for (auto [type, expected] :
       {std::pair{uint8_t(0), efi::ResetType::Cold}, {uint8_t(1), efi::ResetType::Warm}}) {
    request = {1, type};
    host::Outcome reset = m.Run([] { return efi::Status(boot::ApplyPendingResetHook(nullptr, 0)); });
    EXPECT_EQ(reset.kind, host::Outcome::Kind::Reset);
    EXPECT_EQ(reset.reset_type, expected);
    EXPECT_EQ(request.requested, 0) << "the request is cleared before the reset";
  }
  (void)handle;
}

struct FakeKeys {
  efi::BoardKeyService service{};
  static inline efi::BoardKeyService* seen = nullptr;
  static inline uint64_t value = 99;
  static efi::Status Poll(efi::BoardKeyService* self, uint64_t v) {
    seen = self;
    value = v;
    return EFI_SUCCESS;
  }
};

TEST_F(HookMembers, BoardKeyServiceIsPolledWithItselfAndZero) {
  EXPECT_EQ(efi::Status(boot::PollBoardKeyServiceHook(nullptr, 0)), EFI_NOT_FOUND);
  FakeKeys keys;
  keys.service.Poll = efi::kPublished<&FakeKeys::Poll>;
  m.Install(nullptr, efi::kBoardKeyServiceGuid, &keys.service);
  EXPECT_EQ(efi::Status(boot::PollBoardKeyServiceHook(nullptr, 0)), EFI_SUCCESS);
  EXPECT_EQ(FakeKeys::seen, &keys.service);
  EXPECT_EQ(FakeKeys::value, 0u);
}

constexpr efi::Guid kSetupGuid = efi::MakeGuid("EC87D643-EBA4-4BB5-A1E5-3F3E36B20DA9");
constexpr efi::Guid kDefaultBootOrderGuid = efi::MakeGuid("45CF35F6-0D6E-4D04-856A-0370A5B16F53");

class CsmPolicy : public HookMembers {
 protected:
  void SetUp() override {
    HookMembers::SetUp();
    engine::ResetContext();
    ASSERT_EQ(engine::AdoptSetupDataBlob(host::ReadBuildFile("generated/setup_data.bin")), EFI_SUCCESS);
    ASSERT_EQ(engine::MapSetupTables(), EFI_SUCCESS);
  }
  void TearDown() override {
    engine::ResetContext();
    HookMembers::TearDown();
  }
};

TEST_F(CsmPolicy, StartDropsTheVgaFlagAndNothingHappensWithoutACachedSetup) {
  m.SetVariable(u"VgaNotFoundFlag", kSetupGuid, std::vector<uint8_t>{1});
  m.SetVariable(u"DefaultBootOrder", kDefaultBootOrderGuid, std::vector<uint8_t>{1, 0});
  efi::Ignore(efi::Status(boot::PrepareCsmPolicyHook(nullptr, 0)));
  EXPECT_FALSE(m.Variable(u"VgaNotFoundFlag", kSetupGuid));
  boot::ApplyCsmPolicy();  // between sessions: no cache, so nothing is changed or deleted
  EXPECT_TRUE(m.Variable(u"DefaultBootOrder", kDefaultBootOrderGuid));
}

// One signature list: header, then `signatures` entries of `signature_size` bytes.
std::vector<uint8_t> SignatureList(const efi::Guid& type, uint32_t signature_size, uint32_t signatures,
                                   uint32_t header_size = 0, int32_t size_error = 0) {
  uint32_t list_size = 28 + header_size + signature_size * signatures;
  std::vector<uint8_t> out(list_size, 0x5A);
  std::memcpy(out.data(), &type, sizeof(type));
  uint32_t stated = uint32_t(int32_t(list_size) + size_error);
  std::memcpy(out.data() + 16, &stated, 4);
  std::memcpy(out.data() + 20, &header_size, 4);
  std::memcpy(out.data() + 24, &signature_size, 4);
  return out;
}

TEST(SignatureLists, CountsGoodListsAndRefusesBadOnes) {
  std::vector<uint8_t> two = SignatureList(kSha256Type, 48, 2);
  std::vector<uint8_t> more = SignatureList(kSha256Type, 48, 3);
  two.insert(two.end(), more.begin(), more.end());
  uint64_t count = 0;
  ASSERT_EQ(boot::CountSignatureListEntries(two.data(), two.size(), &count), EFI_SUCCESS);
  EXPECT_EQ(count, 5u);

  struct Case {
    const char* what;
    std::vector<uint8_t> data;
  };
  std::vector<uint8_t> trailing = SignatureList(kSha256Type, 48, 1);
  trailing.resize(trailing.size() + 3);
  const Case bad[] = {
      {"unknown type", SignatureList(kOtherType, 48, 1)},
      {"signature size 0", SignatureList(kSha256Type, 0, 0, 0, 48)},
      {"signature no longer than its owner", SignatureList(kSha256Type, 16, 2)},
      {"signature larger than its list", SignatureList(kSha256Type, 48, 1, 0, -1)},
      {"list past the data", SignatureList(kSha256Type, 48, 1, 0, 8)},
      {"header size not 0", SignatureList(kSha256Type, 48, 1, 4)},
      {"bytes after the last list", trailing},
  };
  for (const Case& c : bad) {
    count = 77;
    EXPECT_EQ(boot::CountSignatureListEntries(c.data.data(), c.data.size(), &count), EFI_SECURITY_VIOLATION)
        << c.what;
    EXPECT_EQ(count, 77u) << c.what;
  }
  std::vector<uint8_t> huge(0x20001);
  EXPECT_EQ(boot::CountSignatureListEntries(huge.data(), huge.size(), &count), EFI_SECURITY_VIOLATION);
  EXPECT_EQ(boot::CountSignatureListEntries(nullptr, 0, &count), EFI_SECURITY_VIOLATION);
}

}  // namespace
