/*
 * Checks the DRAM timing texts and the overclocking-mode setting on a fake machine. Register
 * contents go into the fake MMIO map or the two stub protocols, and the texts read back show how
 * they were decoded. The mode tests edit the cached setup and OCMR bytes directly and watch what
 * CheckOcmrConsistency and SetOcModeSetting make of them. The stubs' values, the shadows, the
 * reset flag and the reload handler outlive a single test, so a test that touches them must set
 * them anew or put them back.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/save/exit_commands.h"
#include "frontend/board/dram_timing.h"
#include "frontend/screens/exit_actions.h"
#include "tests/board/board_fixture.h"

namespace {

namespace fb = frontend::board;
using fb::DramItemKind;
using fb::DramTextType;

// Bus 0, device 0x18, function 2 in memory-mapped PCI configuration space: 0xF8000000 + 0xC0000 +
// 0x2000 = 0xF80C2000.
constexpr uint64_t kDct = 0xF8000000 + (0x18 << 15) + (2 << 12);

struct OcRegisters {
  // Static storage, as the static Read has no object to take the value from; it carries over into
  // later tests.
  static uint8_t& Generation() {
    static uint8_t g = 0;
    return g;
  }
  static efi::Status Unused(efi::OcRegisterProtocol*) { return EFI_UNSUPPORTED; }
  static efi::Status Read(efi::OcRegisterProtocol*, uint32_t reg, uint8_t* value) {
    *value = Generation();
    return reg == efi::kOcGenerationRegister ? EFI_SUCCESS : EFI_UNSUPPORTED;
  }
  efi::OcRegisterProtocol protocol{efi::kPublished<&Unused>, efi::kPublished<&Read>};
};

struct Provider {
  static uint64_t& Millivolts() {
    static uint64_t mv = 0;
    return mv;
  }
  static efi::Status Read(uint64_t* mv) {
    *mv = Millivolts();
    return EFI_SUCCESS;
  }
  efi::VoltageProviderProtocol protocol{efi::kPublished<&Read>};
};

class Dram : public board_test::BoardTest {
 protected:
  Dram() { fb::ResetOcmrShadows(); }
  std::u16string Text(uint16_t key, DramTextType type) {
    fb::HwText t;
    fb::GetDramTimingText(key, type, &t);
    return t.text;
  }
  OcRegisters oc_;
  Provider provider_;
};

TEST_F(Dram, FirstGenerationTimingsAndAControllerThatNeverAnswers) {
  OcRegisters::Generation() = 0x81;  // generation 1, with the high bit
  m.Install(nullptr, efi::kOcRegisterProtocolGuid, &oc_.protocol);
  bool high = false;
  EXPECT_EQ(fb::ReadOcGeneration(&high), 1);
  EXPECT_TRUE(high);
  m.hardware().mmio[kDct + 0x094] = 1u << 20;
  DramItemKind kind;
  ASSERT_TRUE(fb::IsDramTimingItem(2053, &kind));
  EXPECT_EQ(kind, DramItemKind::kTiming);
  EXPECT_EQ(Text(2053, DramTextType::kChannelA), u"    2");
  // Item 2009 comes from the second-lowest byte, 0x0C = 12; four different bytes make a wrong
  // shift show.
  m.hardware().mmio[kDct + 0x200] = 0x0A0B0C0D;
  EXPECT_EQ(Text(2009, DramTextType::kChannelB), u"   12");
  // The additional data register never reports ready: the wait ends and the value stays empty.
  ASSERT_TRUE(fb::IsDramTimingItem(2057, &kind));
  EXPECT_EQ(Text(2057, DramTextType::kChannelA), u"");
  EXPECT_FALSE(fb::IsDramTimingItem(4242, &kind));
}

TEST_F(Dram, VoltagesAndAMachineWithoutTheModule) {
  DramItemKind kind;
  EXPECT_FALSE(fb::IsDramTimingItem(2053, &kind));  // no generation: no controller is read
  ASSERT_TRUE(fb::IsDramTimingItem(1938, &kind));
  EXPECT_EQ(kind, DramItemKind::kVoltage);
  EXPECT_EQ(Text(1938, DramTextType::kVoltage), u"0.000V");  // no provider
  m.Install(nullptr, efi::kDramVoltageProtocolGuid, &provider_.protocol);
  // 1005 leaves a remainder of 5 after the whole volt, which must be padded to 005 or it would
  // read as 1.5 V.
  struct {
    uint64_t mv;
    std::u16string text;
  } cases[] = {{1350, u"1.350V"}, {1005, u"1.005V"}, {1050, u"1.050V"}, {0, u"0.000V"}};
  for (auto& c : cases) {
    Provider::Millivolts() = c.mv;
    EXPECT_EQ(Text(1938, DramTextType::kVoltage), c.text);
  }
}

TEST_F(Dram, OverclockingModeFollowsTheRegisterSettings) {
  auto& setup = Cached(u"Setup", 451);
  auto& ocmr = Cached(u"VARSTORE_OCMR_SETTINGS_NAME", 14);
  ocmr[13] = 1;
  engine::ResetRequiredFlag() = 0;
  fb::CheckOcmrConsistency();
  EXPECT_EQ(setup[449], 0);
  fb::SetOcModeSetting(2);
  EXPECT_EQ(setup[449], 2);
  EXPECT_EQ(ocmr[8], 1);
  EXPECT_EQ(ocmr[13], 0);
  EXPECT_EQ(engine::ResetRequiredFlag(), 1);
  // The next check compares with these shadows: ocmr[8] going from 1 to 0 without SetOcModeSetting
  // turns the mode to 3.
  fb::SaveOcmrShadows();
  ocmr[8] = 0;  // another module changed it
  fb::CheckOcmrConsistency();
  EXPECT_EQ(setup[449], 3);
  uint8_t value = 0, count = 0;
  EXPECT_EQ(fb::GetOcModeSetting(&value, &count), EFI_SUCCESS);
  EXPECT_EQ(count, 4);
  setup.resize(449);  // too short for the mode byte: missing
  EXPECT_EQ(fb::GetOcModeSetting(&value, &count), EFI_NOT_FOUND);
  fb::SetOcModeSetting(1);
  engine::ResetRequiredFlag() = 0;
}

// Leaving without saving puts back the stored register settings; the mode chosen before is no customisation.
TEST_F(Dram, ADiscardedModeIsNotTakenForACustomisedOne) {
  auto& setup = Cached(u"Setup", 451);
  auto& ocmr = Cached(u"VARSTORE_OCMR_SETTINGS_NAME", 14);
  ocmr[13] = 1;
  fb::CheckOcmrConsistency();
  fb::SetOcModeSetting(2);
  ASSERT_EQ(ocmr[8], 1);
  // Reading the stored values again gives back mode 0 and its register settings.
  frontend::SetValuesReloadedHandler([] {
    // Looked up by name, because a lambda without captures cannot use the references setup and
    // ocmr.
    auto& map = board_test::CachedVariables::Map();
    map[u"Setup"][449] = 0;
    map[u"VARSTORE_OCMR_SETTINGS_NAME"][13] = 1;
    map[u"VARSTORE_OCMR_SETTINGS_NAME"][8] = 0;
  });
  frontend::DiscardChanges();
  frontend::SetValuesReloadedHandler(nullptr);
  // ocmr[8] fell from 1 to 0 as in the test above, yet the mode must stay 0 and not become 3,
  // since a reload made the change.
  fb::CheckOcmrConsistency();
  EXPECT_EQ(setup[449], 0);
  engine::ResetRequiredFlag() = 0;
}

}  // namespace
