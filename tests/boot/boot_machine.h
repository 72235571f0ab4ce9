// The machine that the boot tests run on: the engine's and the boot code's state fresh, the subsystems'
// service tables bound as the driver binds them, and the program's own strings on request.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "boot/context.h"
#include "driver/wiring.h"
#include "engine/context.h"
#include "engine/hii/strings.h"
#include "tests/host/hii/hii.h"
#include "tests/host/machine.h"

namespace boot_test {

class BootMachine : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::ResetContext();
    boot::ResetBootContext();
    driver::WireSubsystems();
  }
  void TearDown() override {
    boot::ResetBootContext();
    engine::ResetContext();
  }
  // The program's own strings, registered as the driver registers them.
  void RegisterOwnStrings() {
    host::InstallHii(m);
    ASSERT_EQ(engine::LocateHiiProtocols(), EFI_SUCCESS);
    std::vector<uint8_t> list = host::ReadBuildFile("generated/strings.hii");
    efi::HiiDatabase* db = engine::Hii().database;
    ASSERT_EQ(db->NewPackageList(db, reinterpret_cast<const efi::HiiPackageListHeader*>(list.data()), nullptr,
                                 &engine::Ctx().startup.own_hii),
              EFI_SUCCESS);
  }

  host::Machine m;
};

}  // namespace boot_test
