// The engine over the board's own form set and drivers on the host machine, started as a setup session
// starts it: the board's driver, the setup data, the wiring and every form set parsed. Call inside the
// machine's Run; StopBoardSession releases the engine's tables and stops the board's driver.
#pragma once
#include <gtest/gtest.h>

#include "driver/engine_wiring.h"
#include "engine/data/setup_data.h"
#include "engine/forms/forms.h"
#include "engine/start/startup.h"
#include "refboard/setup_forms/forms_driver.h"
#include "tests/platform/hii_fixture.h"

namespace board_session {

inline void StartBoardSession(const hii_test::Bytes& list, const hii_test::Bytes& blob) {
  EXPECT_EQ(board_forms::Start(hii_test::AsList(list)), EFI_SUCCESS);
  EXPECT_EQ(engine::AdoptSetupDataBlob(blob), EFI_SUCCESS);
  EXPECT_EQ(engine::MapSetupTables(), EFI_SUCCESS);
  driver::WireEngineServices();
  EXPECT_EQ(engine::forms::ParseAllFormsets(), EFI_SUCCESS);
}

inline void StopBoardSession() {
  efi::Ignore(engine::SetupCoreRelease(EFI_SUCCESS));
  board_forms::Stop();
}

}  // namespace board_session
