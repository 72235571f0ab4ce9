// The platform's hook members that reach other modules: legacy table copies and the legacy region, the
// TPM policy copied into the cached "Setup", and the state of the Secure Boot keys.
#include "boot/board/platform_members.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "boot/context.h"
#include "engine/context.h"
#include "engine/data/setup_data.h"
#include "engine/vars/cache.h"
#include "platform/uefi/board_services.h"
#include "tests/host/machine.h"

namespace {

using Bytes = std::vector<uint8_t>;

constexpr efi::Guid kSetupGuid = efi::MakeGuid("EC87D643-EBA4-4BB5-A1E5-3F3E36B20DA9");
constexpr efi::Guid kAcpi20Guid = efi::MakeGuid("8868E871-E4F1-11D3-BC22-0080C73C8881");
constexpr efi::Guid kSmbiosGuid = efi::MakeGuid("EB9D2D31-2D88-11D3-9A16-0090273FC14D");
constexpr efi::Guid kImageSecurityGuid = efi::MakeGuid("D719B2CB-3D3A-4596-A3BC-DAD00E67656F");
constexpr efi::Guid kSecureVarPresentGuid = efi::MakeGuid("7B59104A-C00D-4158-87FF-F04D6396A915");
constexpr efi::Guid kPcrBitmapGuid = efi::MakeGuid("70FFF0FF-A543-45B9-8BE3-1BDB90412080");
constexpr efi::Guid kSha256Type = efi::MakeGuid("C1C41626-504C-4092-ACA9-41F936934328");
constexpr efi::Guid kX509Type = efi::MakeGuid("A5C059A1-94E4-4AA7-87B5-AB155C2BF072");

class PlatformMembers : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::ResetContext();
    boot::ResetBootContext();
  }
  void TearDown() override {
    boot::ResetBootContext();
    engine::ResetContext();
  }
  host::Machine m;
};

// The legacy-table service of the board, recording each copy.
struct Copy {
  Bytes data;
  uint64_t alignment;
};
std::vector<Copy> copies;
efi::Status CopyTable(const void* data, uint64_t alignment, uint64_t length,
                      efi::LegacyRegionRecord* placed) {
  auto* bytes = static_cast<const uint8_t*>(data);
  copies.push_back({Bytes(bytes, bytes + length), alignment});
  if (placed) *placed = {0xE0010, 36};
  return EFI_SUCCESS;
}

TEST_F(PlatformMembers, LegacyTablesAreCopiedAndTheirRegionClearedWhenTheCompatibilitySupportIsOn) {
  copies.clear();
  EXPECT_EQ(efi::Status(boot::CopyLegacyTablesHook(nullptr, 0)), EFI_NOT_FOUND);  // no ACPI table
  uint8_t root[36] = {'R', 'S', 'D', ' ', 'P', 'T', 'R', ' '};
  uint8_t smbios[31] = {'_', 'S', 'M', '_'};
  m.InstallConfigurationTable(kAcpi20Guid, root);
  m.InstallConfigurationTable(kSmbiosGuid, smbios);
  efi::LegacyTableService service{};
  service.CopyTable = efi::kPublished<&CopyTable>;
  EXPECT_EQ(boot::CopyLegacyTablesHook(nullptr, 0), 0u);  // no service yet: nothing to do
  EXPECT_TRUE(copies.empty());
  m.Install(nullptr, efi::kLegacyTableServiceGuid, &service);
  EXPECT_EQ(boot::CopyLegacyTablesHook(nullptr, 0), 0u);
  ASSERT_EQ(copies.size(), 3u);
  EXPECT_EQ(copies[0].data, Bytes(root, root + 36));
  EXPECT_EQ(copies[1].data, (Bytes{'I', 'F', 'E', '$', 0}));
  EXPECT_EQ(copies[2].data, Bytes(smbios, smbios + 31));
  for (const Copy& c : copies) EXPECT_EQ(c.alignment, 16u);
  EXPECT_EQ(boot::CurrentLegacyRegion().address, 0xE0010u);

  // The region is cleared only with the compatibility support on, with the fixed ranges opened and restored.
  host::FakeHardware& hw = m.hardware();
  for (uint64_t a = 0xE0000; a < 0xE0040; a += 4) hw.mmio[a] = 0xA5A5A5A5;
  hw.msrs[0x26E] = 0x1111;
  Bytes setup(452, 0);
  setup[435] = 2;
  m.SetVariable(u"Setup", kSetupGuid, setup);
  EXPECT_EQ(boot::ClearLegacyRegionHook(nullptr, 0), 0u);
  EXPECT_EQ(hw.mmio[0xE0010], 0xA5A5A5A5u);
  setup[435] = 1;
  m.SetVariable(u"Setup", kSetupGuid, setup);
  EXPECT_EQ(boot::ClearLegacyRegionHook(nullptr, 0), 0u);
  EXPECT_EQ(hw.mmio[0xE000C], 0xA5A5A5A5u);
  for (uint64_t a = 0xE0010; a < 0xE0034; a += 4) EXPECT_EQ(hw.mmio[a], 0u) << std::hex << a;
  EXPECT_EQ(hw.mmio[0xE0034], 0xA5A5A5A5u);
  EXPECT_EQ(hw.msrs[0x26E], 0x1111u);

  // "Exitflag" stops the copies.
  copies.clear();
  m.SetVariable(u"Exitflag", efi::kLegacyTableServiceGuid, Bytes{1});
  EXPECT_EQ(boot::CopyLegacyTablesHook(nullptr, 0), 0u);
  EXPECT_TRUE(copies.empty());
}

TEST_F(PlatformMembers, TheTpmPolicyReachesTheCachedSetupOnlyInASession) {
  efi::TpmPolicy policy{};
  for (uint8_t i = 0; i < 24; i++) policy.bytes[i] = uint8_t(0x40 + i);
  policy.pcr_features = 0x1F;
  m.Install(nullptr, efi::kTpmPolicyGuid, &policy);
  m.SetVariable(u"PCRBitmap", kPcrBitmapGuid, Bytes{0x15});
  m.hardware().mmio[0xFED40000] = 0xFFFFFFFF;  // no TPM answers
  Bytes setup(452, 0);
  setup[40] = 1;
  m.SetVariable(u"Setup", kSetupGuid, setup);
  // Between sessions there is no cached "Setup" to write.
  EXPECT_EQ(efi::Status(boot::CopyTpmStateToSetupHook(nullptr, 0)), EFI_NOT_FOUND);

  ASSERT_EQ(engine::AdoptSetupDataBlob(host::ReadBuildFile("generated/setup_data.bin")), EFI_SUCCESS);
  ASSERT_EQ(engine::MapSetupTables(), EFI_SUCCESS);
  ASSERT_EQ(engine::LoadVariableCache(nullptr), EFI_SUCCESS);
  // "Setup" travels through its form set's Config Access, which this machine has not: the session's copy
  // is put in place as the read would.
  ASSERT_EQ(engine::ReplaceCachedVariable(engine::variable_id::kMainSetup, setup.data(), setup.size()),
            EFI_SUCCESS);
  EXPECT_EQ(boot::CopyTpmStateToSetupHook(nullptr, 0), 0u);
  uint8_t cached[41] = {};
  ASSERT_EQ(engine::GetCachedVariableBytes(engine::variable_id::kMainSetup, 0, sizeof cached, cached, false),
            EFI_SUCCESS);
  const struct {
    size_t at;
    uint8_t value;
  } expected[] = {{20, 0x40 + 19},
                  {17, 0x43},
                  {9, 0x44},
                  {16, 0x48},
                  {10, 0x49},
                  {11, 0x4A},
                  {12, 0x4B},
                  {14, 0x4C},
                  {15, 0x4D},
                  {19, 0x4E},
                  {18, 1},
                  {25, 0x40 + 23},
                  // PCR banks 0x15: the masked bits
                  {28, 1},
                  {29, 0},
                  {30, 4},
                  {31, 0},
                  {32, 0x10},
                  // features 0x1F: masked bits, the last as 1
                  {33, 1},
                  {34, 2},
                  {35, 4},
                  {36, 8},
                  {37, 1}};
  for (const auto& e : expected) EXPECT_EQ(cached[e.at], e.value) << "Setup byte " << e.at;
  EXPECT_EQ(m.Variable(u"Setup", kSetupGuid), setup) << "only the cache changes";
}

// A signature list of one signature: owner GUID and `data` bytes.
Bytes SignatureList(const efi::Guid& type, const Bytes& data) {
  uint32_t signature_size = uint32_t(16 + data.size()), list_size = 28 + signature_size, zero = 0;
  Bytes out(28);
  std::memcpy(out.data(), &type, 16);
  std::memcpy(out.data() + 16, &list_size, 4);
  std::memcpy(out.data() + 20, &zero, 4);
  std::memcpy(out.data() + 24, &signature_size, 4);
  out.insert(out.end(), 16, 0x0A);  // owner
  out.insert(out.end(), data.begin(), data.end());
  return out;
}
Bytes Join(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The other module's SHA-256: the vendor digest for data starting with 'V', else zeros.
efi::Status Hash(efi::HashService*, const efi::Guid* algorithm, uint64_t count,
                 const efi::HashDataElement* elements, uint8_t* digest) {
  EXPECT_EQ(*algorithm, efi::kSha256AlgorithmGuid);
  EXPECT_EQ(count, 1u);
  bool vendor = elements[0].size && static_cast<const uint8_t*>(elements[0].data)[0] == 'V';
  if (vendor)
    std::memcpy(digest, boot::kVendorKeyDigests[1], boot::kKeyDigestSize);
  else
    std::memset(digest, 0, boot::kKeyDigestSize);
  return EFI_SUCCESS;
}

TEST_F(PlatformMembers, EachSecureBootKeyGetsItsStateByte) {
  efi::HashService hash{};
  hash.Hash = efi::kPublished<&Hash>;
  m.Install(nullptr, efi::kHashServiceGuid, &hash);
  Bytes sha = SignatureList(kSha256Type, Bytes(32, 0x33));
  Bytes other = SignatureList(kSha256Type, Bytes(32, 0x44));
  Bytes vendor = SignatureList(kX509Type, Bytes(48, 'V'));
  m.SetVariable(u"dbx", kImageSecurityGuid, sha);  // equal to its default: 2
  m.SetVariable(u"dbxDefault", efi::kGlobalVariableGuid, sha);
  // dbt absent: 0
  m.SetVariable(u"dbr", kImageSecurityGuid, sha);  // a default longer than the key itself: only present
  m.SetVariable(u"dbrDefault", efi::kGlobalVariableGuid, Join(sha, other));
  m.SetVariable(u"db", kImageSecurityGuid, Join(other, sha));  // its default at its second list, plus more: 3
  m.SetVariable(u"dbDefault", efi::kGlobalVariableGuid, sha);
  m.SetVariable(u"KEK", efi::kGlobalVariableGuid, vendor);  // a vendor key: 4
  m.SetVariable(u"PK", efi::kGlobalVariableGuid, other);    // no default: 1
  EXPECT_EQ(boot::BuildSecureVarPresentHook(nullptr, 0), 0u);
  EXPECT_EQ(m.Variable(u"SecureVarPresent", kSecureVarPresentGuid), (Bytes{2, 0, 1, 3, 4, 1}));
  EXPECT_EQ(m.VariableAttributes(u"SecureVarPresent", kSecureVarPresentGuid), 2u);

  // A damaged key stops the member: nothing new is written.
  m.DeleteVariable(u"SecureVarPresent", kSecureVarPresentGuid);
  Bytes damaged = sha;
  damaged[16] = 20;  // a list size below its header
  m.SetVariable(u"db", kImageSecurityGuid, damaged);
  EXPECT_EQ(efi::Status(boot::BuildSecureVarPresentHook(nullptr, 0)), EFI_SECURITY_VIOLATION);
  EXPECT_FALSE(m.Variable(u"SecureVarPresent", kSecureVarPresentGuid));
}

}  // namespace
