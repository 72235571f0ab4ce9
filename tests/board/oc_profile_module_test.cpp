// The board's profile module: what it writes is what it takes back, and a file that is cut, grown, damaged or
// made elsewhere is refused without a byte of it reaching the settings.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/uefi/board_setup.h"
#include "platform/uefi/function.h"
#include "refboard/board_forms.h"
#include "refboard/setup_forms/oc_profile.h"
#include "tests/host/machine.h"

namespace {

namespace bf = board_forms;
constexpr size_t kSettings = board_forms::store_oc_setup::kSize;

// The setup's working copy of the overclocking settings, as the board setup interface hands it out.
std::vector<uint8_t>* g_cache = nullptr;
// Answers for one variable, and both name and GUID must match. The caller receives the cache
// itself, not a copy, so what an import writes shows up in the fixture's cache_. A null g_cache
// stands for a setup that has no such settings.
efi::Status FindVariable(const efi::Char16* name, const efi::Guid* guid, void** data, uint64_t* size) {
  if (!g_cache || std::u16string_view(reinterpret_cast<const char16_t*>(name)) != bf::store_oc_setup::kName ||
      *guid != bf::store_oc_setup::kGuid)
    return EFI_NOT_FOUND;
  *data = g_cache->data();
  *size = g_cache->size();
  return EFI_SUCCESS;
}

class ProfileModule : public testing::Test {
 protected:
  ProfileModule() : cache_(kSettings) {
    // Since 7 is odd, 256 neighbouring bytes all differ, so settings copied back at a shifted
    // offset do not compare equal.
    for (size_t i = 0; i < kSettings; i++) cache_[i] = uint8_t(i * 7 + 1);
    g_cache = &cache_;
    table_.FindVariableByName = efi::kPublished<&FindVariable>;
    m.Install(nullptr, efi::kBoardSetupInterfaceGuid, &table_);
  }
  // The pointer is cleared because the vector it refers to goes away with the fixture.
  ~ProfileModule() override { g_cache = nullptr; }
  std::vector<uint8_t> Export() {
    uint64_t size = 0;
    void* buffer = nullptr;
    // A first argument of 1 makes a profile and 0, in Import, takes one. Size and buffer are
    // outputs here and inputs there.
    EXPECT_EQ(bf::ProfileCallback(1, &size, &buffer), 0);
    const uint8_t* bytes = static_cast<const uint8_t*>(buffer);
    return {bytes, bytes + size};
  }
  // The file is taken by value, so the callback works on a private copy and the caller's bytes can
  // be used again.
  int64_t Import(std::vector<uint8_t> file) {
    uint64_t size = file.size();
    void* buffer = file.data();
    return bf::ProfileCallback(0, &size, &buffer);
  }
  host::Machine m;
  std::vector<uint8_t> cache_;
  efi::BoardSetupInterface table_{};
};

TEST_F(ProfileModule, AnExportedProfileBringsTheSettingsBack) {
  std::vector<uint8_t> file = Export();
  ASSERT_EQ(file.size(), bf::kProfileHeaderSize + kSettings);
  std::vector<uint8_t> saved = cache_;
  // The settings are wiped first, so that equality afterwards can come from the import alone.
  cache_.assign(kSettings, 0);
  EXPECT_EQ(Import(file), 0);
  EXPECT_EQ(cache_, saved);
}

TEST_F(ProfileModule, HostileFilesAreRefusedWhole) {
  const std::vector<uint8_t> good = Export();
  // An exclusive or with a nonzero value changes the byte whatever it held, so the damage is
  // certain.
  auto flip = [&](size_t at) {
    std::vector<uint8_t> f = good;
    f[at] ^= 0x40;
    return f;
  };
  // Replaces a whole header field. The file then passes the damage checks and is refused for its
  // platform or processor family, with an answer of its own.
  auto with32 = [&](size_t at, uint32_t v) {
    std::vector<uint8_t> f = good;
    std::memcpy(f.data() + at, &v, sizeof v);
    // The checksum covers the settings only: a header made elsewhere can be whole.
    return f;
  };
  std::vector<uint8_t> grown = good, cut(good.begin(), good.end() - 1);
  grown.push_back(0);
  // Size, mark, format and checksum faults share the answer kDamaged. The last two cases differ:
  // the family is the running processor's own with one bit changed, so it is foreign on whatever
  // machine runs the test.
  struct Case {
    const char* what;
    std::vector<uint8_t> file;
    bf::ProfileCheck answer;
  } cases[] = {
      {"empty", {}, bf::ProfileCheck::kDamaged},
      {"only the header", std::vector<uint8_t>(good.begin(), good.begin() + bf::kProfileHeaderSize),
       bf::ProfileCheck::kDamaged},
      {"one byte short", cut, bf::ProfileCheck::kDamaged},
      {"one byte more", grown, bf::ProfileCheck::kDamaged},
      {"another mark", flip(bf::kMarkAt), bf::ProfileCheck::kDamaged},
      {"another format", flip(bf::kFormatAt), bf::ProfileCheck::kDamaged},
      {"a settings size that lies", flip(bf::kSettingsSizeAt), bf::ProfileCheck::kDamaged},
      {"a changed setting", flip(bf::kProfileHeaderSize + 5), bf::ProfileCheck::kDamaged},
      {"a changed checksum", flip(bf::kChecksumAt), bf::ProfileCheck::kDamaged},
      {"another board", with32(bf::kBoardAt, 0x12345678), bf::ProfileCheck::kOtherPlatform},
      {"another processor family", with32(bf::kFamilyAt, bf::ProcessorFamily() ^ 0x100),
       bf::ProfileCheck::kOtherCpuFamily},
  };
  cache_.assign(kSettings, 0xAA);
  // The settings are not reset between cases, so a single byte taken from a refused file fails the
  // comparison.
  for (const Case& c : cases) {
    EXPECT_EQ(Import(c.file), int64_t(c.answer)) << c.what;
    EXPECT_EQ(cache_, std::vector<uint8_t>(kSettings, 0xAA)) << c.what << ": nothing of it is taken";
  }
}

TEST_F(ProfileModule, WithoutTheSetupsSettingsNothingIsMadeOrTaken) {
  std::vector<uint8_t> file = Export();
  // The file was exported while the settings were present, so it is a good one and the refusal
  // comes from the missing settings.
  g_cache = nullptr;
  uint64_t size = 0;
  void* buffer = nullptr;
  EXPECT_EQ(bf::ProfileCallback(1, &size, &buffer), int64_t(bf::ProfileCheck::kFailed));
  EXPECT_EQ(buffer, nullptr);
  EXPECT_EQ(Import(file), int64_t(bf::ProfileCheck::kFailed));
}

}  // namespace
