#include "tests/update/program_strings.h"

#include <gtest/gtest.h>

#include "engine/context.h"
#include "engine/hii/strings.h"
#include "tests/host/hii/hii.h"

namespace update::test {

ProgramStrings::ProgramStrings(host::Machine& machine) {
  engine::ResetContext();
  host::HiiServices& hii = host::InstallHii(machine);
  EXPECT_EQ(engine::LocateHiiProtocols(), EFI_SUCCESS);
  package_list_ = host::ReadBuildFile("generated/strings.hii");
  EXPECT_EQ(hii.database()->NewPackageList(
                hii.database(), reinterpret_cast<const efi::HiiPackageListHeader*>(package_list_.data()),
                nullptr, &engine::Ctx().startup.own_hii),
            EFI_SUCCESS);
}

ProgramStrings::~ProgramStrings() { engine::ResetContext(); }

}  // namespace update::test
