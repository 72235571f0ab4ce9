// The engine over the board's own form set and Config Access on the host machine: a reset-required callback
// question changed as the front end changes it, then saved. The board's store is reached only through
// configuration strings, so the value travels engine -> routing -> the board's RouteConfig -> NVRAM.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "driver/engine_wiring.h"
#include "engine/context.h"
#include "engine/forms/callbacks.h"
#include "engine/forms/forms.h"
#include "engine/save/exit_commands.h"
#include "engine/start/startup.h"
#include "engine/vars/cache.h"
#include "refboard/board_forms.h"
#include "refboard/setup_forms/forms_driver.h"
#include "tests/engine/board_session.h"
#include "tests/host/hii/hii.h"
#include "tests/platform/hii_fixture.h"

namespace {

constexpr efi::Guid kResetFlagGuid = efi::MakeGuid("382DCB5F-8007-451E-866B-82A785425145");

TEST(EngineOverTheBoard, AChangedCallbackQuestionReachesTheBoardsStoreThroughItsConfigAccess) {
  host::Machine m;
  host::InstallHii(m);
  engine::ResetContext();
  hii_test::Bytes list = hii_test::ReadFile(BOARD_FORMS_HII);
  hii_test::Bytes blob = hii_test::ReadFile(SETUP_DATA_BLOB);
  ASSERT_FALSE(list.empty());
  // The board's driver writes its lines to the debug console, which is standard error on the host.
  testing::internal::CaptureStderr();
  host::Outcome outcome = m.Run([&] {
    board_session::StartBoardSession(list, blob);
    EXPECT_EQ(engine::LoadVariableCache(nullptr), EFI_SUCCESS);
    engine::SetupControlRecord* above4g =
        engine::forms::FindQuestion(board_forms::PackageHandle(), board_forms::question::kAbove4GDecoding);
    EXPECT_TRUE(above4g);
    if (!above4g) return EFI_NOT_FOUND;
    uint8_t enabled = 1;
    EXPECT_EQ(engine::forms::ChangeQuestionValue(above4g, &enabled, 1), EFI_SUCCESS);
    engine::SaveOutcome saved = engine::SaveAllChanges();
    EXPECT_TRUE(saved.Saved());
    board_session::StopBoardSession();
    return EFI_SUCCESS;
  });
  std::string log = testing::internal::GetCapturedStderr();
  EXPECT_EQ(outcome.status, EFI_SUCCESS);
  // The board's driver saw CHANGING then CHANGED, then SUBMITTED after the save.
  size_t changing = log.find("callback changing question 0x102d");
  size_t changed = log.find("callback changed question 0x102d");
  size_t submitted = log.find("callback submitted question 0x102d");
  EXPECT_NE(changing, std::string::npos) << log;
  EXPECT_LT(changing, changed);
  EXPECT_LT(changed, submitted);
  auto setup = m.Variable(board_forms::store_setup::kName, board_forms::store_setup::kGuid);
  ASSERT_TRUE(setup);
  ASSERT_GT(setup->size(), board_forms::store_setup::kAbove4GDecodingOffset);
  EXPECT_EQ((*setup)[board_forms::store_setup::kAbove4GDecodingOffset], 1);
  // The question asks for a reset: the reset flag's store begins 01 00.
  auto reset = m.Variable(u"SetupResetFlag", kResetFlagGuid);
  ASSERT_TRUE(reset);
  EXPECT_EQ(reset->at(0), 1);
  EXPECT_EQ(reset->at(1), 0);
}

// The board gives CPU Core Voltage a standard default of 1200 and a manufacturing one of 1150, the latter
// as a DEFAULT of store 1, the manufacturing store as form sets number it; the setup key wait, a variable
// read and written directly, 10 and 1. Both caches the engine builds hold each one's own value.
TEST(EngineOverTheBoard, TheManufacturingStoresDefaultsReachTheManufacturingCaches) {
  host::Machine m;
  host::InstallHii(m);
  engine::ResetContext();
  hii_test::Bytes list = hii_test::ReadFile(BOARD_FORMS_HII);
  hii_test::Bytes blob = hii_test::ReadFile(SETUP_DATA_BLOB);
  ASSERT_FALSE(list.empty());
  struct Question {
    uint16_t id;
    uint32_t offset;
    uint16_t standard, manufacturing;
    uint16_t std_cache = 0, mfg_cache = 0;
  };
  Question questions[] = {
      {board_forms::question::kCpuCoreVoltage, board_forms::store_oc_setup::kCpuCoreVoltageOffset, 1200,
       1150},
      {board_forms::question::kBootTimeout, board_forms::store_timeout::kBootTimeoutOffset, 10, 1},
  };
  testing::internal::CaptureStderr();
  host::Outcome outcome = m.Run([&] {
    board_session::StartBoardSession(list, blob);
    EXPECT_EQ(engine::LoadVariableCache(nullptr), EFI_SUCCESS);
    EXPECT_EQ(engine::ApplyDefaultCachesAndOrders(), EFI_SUCCESS);
    const engine::VariableCacheState& caches = engine::VariableCaches();
    for (Question& q : questions) {
      engine::SetupControlRecord* control = engine::forms::FindQuestion(board_forms::PackageHandle(), q.id);
      EXPECT_TRUE(control);
      if (!control) continue;
      auto word = [&](engine::VariableCacheEntry* cache, uint16_t* out) {
        EXPECT_EQ(engine::CopyCachedVariableBytes(false, cache, caches.defaults_count, control->variable_id,
                                                  q.offset, sizeof(*out), out),
                  EFI_SUCCESS);
      };
      word(caches.std_defaults, &q.std_cache);
      word(caches.mfg_defaults, &q.mfg_cache);
    }
    // The defaults caches belong to this machine's pool: they go with it.
    engine::FreeDefaultsCaches();
    board_session::StopBoardSession();
    return EFI_SUCCESS;
  });
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(outcome.status, EFI_SUCCESS);
  for (const Question& q : questions) {
    EXPECT_EQ(q.std_cache, q.standard) << q.id;
    EXPECT_EQ(q.mfg_cache, q.manufacturing) << q.id;
  }
}

}  // namespace
