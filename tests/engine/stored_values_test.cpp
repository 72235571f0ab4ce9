// The setup over the board's own form set and drivers, with what an operating system or a file can leave in
// the board's variables: values outside every question's range, stores of the wrong size or attributes.
// Nothing of that may reach the settings, and a save must still store what it can and say what it could not.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "boot/board/board_setup.h"
#include "driver/engine_wiring.h"
#include "engine/context.h"
#include "engine/forms/forms.h"
#include "engine/save/exit_commands.h"
#include "engine/start/startup.h"
#include "engine/vars/cache.h"
#include "frontend/board/oc_profile.h"
#include "platform/uefi/function.h"
#include "refboard/board_forms.h"
#include "refboard/setup_forms/forms_driver.h"
#include "refboard/setup_forms/oc_profile.h"
#include "tests/engine/board_session.h"
#include "tests/host/hii/hii.h"
#include "tests/host/volume.h"
#include "tests/platform/hii_fixture.h"

namespace {

namespace bf = board_forms;
namespace oc = board_forms::store_oc_setup;
namespace setup = board_forms::store_setup;
using Bytes = std::vector<uint8_t>;
constexpr efi::Guid kResetFlagGuid = efi::MakeGuid("382DCB5F-8007-451E-866B-82A785425145");
constexpr uint32_t kAttributes = 7;

uint16_t Word(const Bytes& b, size_t at) { return uint16_t(b[at] | b[at + 1] << 8); }

class StoredValues : public testing::Test {
 protected:
  StoredValues() {
    host::InstallHii(m);
    engine::ResetContext();
    list_ = hii_test::ReadFile(BOARD_FORMS_HII);
    blob_ = hii_test::ReadFile(SETUP_DATA_BLOB);
  }
  // Runs `fn` inside a session as the front end starts one: forms parsed, defaults built, values loaded with
  // the defaults standing in for what storage lacks.
  template <class Fn>
  void InSession(Fn&& fn) {
    testing::internal::CaptureStderr();
    host::Outcome outcome = m.Run([&] {
      board_session::StartBoardSession(list_, blob_);
      EXPECT_EQ(engine::ApplyDefaultCachesAndOrders(), EFI_SUCCESS);
      EXPECT_EQ(engine::LoadVariableCache(engine::VariableCaches().std_defaults), EFI_SUCCESS);
      fn();
      engine::FreeDefaultsCaches();
      board_session::StopBoardSession();
      return EFI_SUCCESS;
    });
    log_ = testing::internal::GetCapturedStderr();
    EXPECT_EQ(outcome.status, EFI_SUCCESS);
  }
  static Bytes Cached(const char16_t* name, const efi::Guid& guid) {
    void* data = nullptr;
    uint64_t size = 0;
    if (efi::IsError(boot::FindVariableByName(name, &guid, &data, &size)) || !data) return {};
    return Bytes(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
  }
  static Bytes CachedOc() { return Cached(oc::kName, oc::kGuid); }
  host::Machine m;
  hii_test::Bytes list_, blob_;
  std::string log_;
};

// Overclocking settings that no question allows are never used: each takes its question's default, and a
// save with nothing changed goes through (no "minimum ratio above maximum" from garbage) and stores them.
TEST_F(StoredValues, OverclockingValuesOutsideEveryRangeTakeTheirDefaults) {
  Bytes ones(oc::kSize, 0xFF);
  Bytes longer(oc::kDefaults, oc::kDefaults + oc::kSize);
  longer[oc::kCpuRatioModeOffset] = 1;  // a sound value, but the store is not the board's layout
  longer.push_back(0);
  struct Case {
    const char* what;
    Bytes stored;
  } cases[] = {
      {"64 bytes of 0xFF", ones}, {"one byte too long", longer}, {"65 bytes of 0xFF", Bytes(65, 0xFF)}};
  for (const Case& c : cases) {
    m.SetVariable(oc::kName, oc::kGuid, c.stored, kAttributes);
    Bytes cached;
    engine::SaveOutcome saved;
    InSession([&] {
      cached = CachedOc();
      saved = engine::SaveAllChanges();
    });
    ASSERT_EQ(cached.size(), oc::kSize) << c.what;
    EXPECT_EQ(Word(cached, oc::kCpuCoreVoltageOffset), 1200) << c.what;
    EXPECT_EQ(Word(cached, oc::kDramVoltageOffset), 1200) << c.what;
    EXPECT_EQ(cached[oc::kCpuRatioOffset], 36) << c.what;
    EXPECT_EQ(cached[oc::kCpuMinRatioOffset], 8) << c.what;
    EXPECT_EQ(cached[oc::kCpuMaxRatioOffset], 44) << c.what;
    EXPECT_EQ(cached[oc::kCpuRatioModeOffset], 0) << c.what;
    EXPECT_EQ(saved.status, EFI_SUCCESS) << c.what;
    auto stored = m.Variable(oc::kName, oc::kGuid);
    ASSERT_TRUE(stored) << c.what;
    EXPECT_EQ(stored->size(), oc::kSize) << c.what;
    EXPECT_EQ(Word(*stored, oc::kCpuCoreVoltageOffset), 1200) << c.what;
  }
}

// A sound value stays; a signed one within its range too.
TEST_F(StoredValues, ValuesInsideTheirRangesAreKept) {
  Bytes stored(oc::kDefaults, oc::kDefaults + oc::kSize);
  stored[oc::kCpuRatioOffset] = 50;
  stored[oc::kCpuCoreVoltageOffset] = uint8_t(1450 & 0xFF), stored[oc::kCpuCoreVoltageOffset + 1] = 1450 >> 8;
  int16_t undervolt = -150;
  std::memcpy(&stored[oc::kVoltageOffsetOffset], &undervolt, 2);
  m.SetVariable(oc::kName, oc::kGuid, stored, kAttributes);
  Bytes cached;
  InSession([&] { cached = CachedOc(); });
  EXPECT_EQ(cached, stored);
}

// "Setup" of any size but its own is taken as missing: the board's defaults, whole (Num Lock, the boot
// priority, the host name), not its bytes cut or padded with zeros.
TEST_F(StoredValues, ASetupOfTheWrongSizeReadsAsItsDefaults) {
  const Bytes defaults(setup::kDefaults, setup::kDefaults + setup::kSize);
  struct Case {
    const char* what;
    Bytes stored;
  } cases[] = {{"453 bytes of 0x5A", Bytes(453, 0x5A)}, {"30 KB", Bytes(30 * 1024, 0x5A)}, {"empty", {}}};
  for (const Case& c : cases) {
    m.SetVariable(setup::kName, setup::kGuid, c.stored, kAttributes);
    Bytes cached;
    InSession([&] { cached = Cached(setup::kName, setup::kGuid); });
    EXPECT_EQ(cached, defaults) << c.what;
  }
}

// The same for the variables the setup reads from storage itself: a fixed-size one of another size counts
// as missing, so that a stray byte cannot ask for the flashing utility at the next setup entry.
TEST_F(StoredValues, AVariableReadDirectlyOfTheWrongSizeIsMissing) {
  constexpr efi::Guid kPimGuid = efi::MakeGuid("96569704-FCF8-4D11-9972-95C0E1FF65B7");
  m.SetVariable(u"EnterPimUpdate", kPimGuid, Bytes{1, 0x5A}, kAttributes);
  Bytes cached;
  InSession([&] { cached = Cached(u"EnterPimUpdate", kPimGuid); });
  EXPECT_NE(cached, (Bytes{1, 0x5A}));
  EXPECT_EQ(cached, (Bytes{0}));
}

// A "Setup" that an operating system wrote with other attributes, and an empty "SetupResetFlag", do not make
// every save fail: both are written again with the setup's own attributes.
TEST_F(StoredValues, StoresWithOtherAttributesOrNoBytesAreWrittenAgain) {
  Bytes stored(setup::kDefaults, setup::kDefaults + setup::kSize);
  m.SetVariable(setup::kName, setup::kGuid, stored, 3);
  m.SetVariable(u"SetupResetFlag", kResetFlagGuid, Bytes{}, kAttributes);
  engine::SaveOutcome saved;
  InSession([&] {
    uint8_t on = 1;
    uint32_t id = 0;
    ASSERT_TRUE(engine::FindVariableByStoreId(&id));
    uint8_t smt = setup::kDefaults[setup::kSmtOffset] ? 0 : 1;
    ASSERT_EQ(engine::SetCachedVariableBytes(0, setup::kSmtOffset, 1, &smt), EFI_SUCCESS);
    engine::ResetRequiredFlag() = on;
    saved = engine::SaveAllChanges();
  });
  EXPECT_EQ(saved.status, EFI_SUCCESS);
  EXPECT_EQ(saved.failed, 0u);
  EXPECT_EQ(m.VariableAttributes(setup::kName, setup::kGuid), kAttributes);
  auto setup_now = m.Variable(setup::kName, setup::kGuid);
  ASSERT_TRUE(setup_now);
  EXPECT_NE((*setup_now)[setup::kSmtOffset], setup::kDefaults[setup::kSmtOffset]);
  EXPECT_EQ(m.VariableAttributes(u"SetupResetFlag", kResetFlagGuid), 3u);
  EXPECT_EQ(m.Variable(u"SetupResetFlag", kResetFlagGuid), (Bytes{1, 0}));
}

// A store that refuses every write is named; the others are stored all the same.
TEST_F(StoredValues, ASaveNamesWhatItCouldNotStore) {
  m.FailVariableWrites(u"SetupResetFlag");
  engine::SaveOutcome saved;
  InSession([&] {
    engine::ResetRequiredFlag() = 1;
    saved = engine::SaveAllChanges();
  });
  EXPECT_EQ(saved.status, EFI_DEVICE_ERROR);
  EXPECT_EQ(saved.failed, 1u);
  EXPECT_GT(saved.stored, 0u);
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(saved.unstored)), u"SetupResetFlag");
}

// A profile whose header and checksum are whole but whose settings no question allows (voltages of 65535 mV,
// ratios of 255) is refused as damaged, and nothing of it reaches the settings.
TEST_F(StoredValues, AProfileWithValuesOutsideTheirRangesIsRefusedWhole) {
  host::Volume& stick = m.AddVolume({.label = "STICK"});
  Bytes wild(oc::kSize, 0xFF), sound(oc::kDefaults, oc::kDefaults + oc::kSize);
  sound[oc::kCpuRatioOffset] = 48;
  Bytes wild_file(bf::kProfileHeaderSize + oc::kSize), sound_file(bf::kProfileHeaderSize + oc::kSize);
  struct Result {
    frontend::board::ProfileLoadResult wild, sound;
    Bytes after_wild, after_sound;
  } r;
  m.Install(nullptr, efi::kBoardSetupInterfaceGuid, boot::BoardSetupTable());
  InSession([&] {
    bf::EncodeProfile(wild, bf::ProcessorFamily(), wild_file);
    bf::EncodeProfile(sound, bf::ProcessorFamily(), sound_file);
    ASSERT_TRUE(stick.WriteFile("\\WILD.CMO", wild_file));
    ASSERT_TRUE(stick.WriteFile("\\SOUND.CMO", sound_file));
    auto* fs =
        static_cast<efi::SimpleFileSystem*>(m.Protocol(stick.handle(), efi::kSimpleFileSystemProtocolGuid));
    efi::FileProtocol* root = nullptr;
    ASSERT_EQ(fs->OpenVolume(fs, &root), EFI_SUCCESS);
    frontend::board::ProfileCallback module{efi::kPublished<&bf::ProfileCallback>.pointer};
    auto load = [&](const char16_t* name) {
      efi::FileProtocol* f = nullptr;
      EXPECT_EQ(root->Open(root, &f, name, efi::file_mode::kRead, 0), EFI_SUCCESS);
      frontend::board::ProfileLoadResult result = frontend::board::LoadProfile(f, module);
      efi::Ignore(f->Close(f));
      return result;
    };
    r.wild = load(u"WILD.CMO");
    r.after_wild = CachedOc();
    r.sound = load(u"SOUND.CMO");
    r.after_sound = CachedOc();
    efi::Ignore(root->Close(root));
  });
  EXPECT_EQ(r.wild, frontend::board::ProfileLoadResult::kDamaged);
  EXPECT_EQ(r.after_wild, Bytes(oc::kDefaults, oc::kDefaults + oc::kSize));
  EXPECT_EQ(r.sound, frontend::board::ProfileLoadResult::kLoaded);
  EXPECT_EQ(r.after_sound, sound);
}

}  // namespace
