// The boot application on the host machine: volumes handed to the dispatcher in order, the stock menu taken
// out of BootOrder, the post-to-boot flow called, and a shutdown at the end either way.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/uefi/firmware_volume.h"
#include "platform/uefi/loaded_image.h"
#include "platform/uefi/post_interface.h"
#include "refboard/common/modules.h"
#include "refboard/loader/boot_options.h"
#include "tests/host/machine.h"

namespace {

// What the dispatcher saw, in order.
std::vector<std::string> calls;

efi::Status ProcessVolume(const void* volume, uint64_t size, efi::Handle* handle) {
  calls.push_back("volume " + std::string(static_cast<const char*>(volume), size));
  *handle = nullptr;
  return EFI_SUCCESS;
}
efi::Status Dispatch() {
  calls.push_back("dispatch");
  return EFI_SUCCESS;
}
efi::Status PostToBootFlow(efi::PostInterface*) {
  calls.push_back("post-to-boot flow");
  return EFI_SUCCESS;
}

efi::DxeServices dxe{.header = {},
                     .memory_space_services = {},
                     .Dispatch = efi::kPublished<&Dispatch>,
                     .Schedule = {},
                     .Trust = {},
                     .ProcessFirmwareVolume = efi::kPublished<&ProcessVolume>};
efi::PostInterface post{.PostToBootFlow = efi::kPublished<&PostToBootFlow>};

std::vector<uint8_t> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

// A load option {attributes, path length, description, path} naming a firmware file.
std::vector<uint8_t> FirmwareFileOption(const efi::Guid& file) {
  std::vector<uint8_t> path = host::DevicePathOf({host::FirmwareFileNode(file)});
  std::vector<uint8_t> option{1, 0, 0, 0, uint8_t(path.size()), uint8_t(path.size() >> 8), 'M', 0, 0, 0};
  option.insert(option.end(), path.begin(), path.end());
  return option;
}

class Loader : public ::testing::Test {
 protected:
  void SetUp() override {
    calls.clear();
    host::Volume& disk = m.AddVolume({.label = "BOOT"});
    ASSERT_TRUE(disk.WriteFile("BOARD.FV", Bytes("board")));
    ASSERT_TRUE(disk.WriteFile("SETUP.FV", Bytes("setup")));
    auto* image = static_cast<efi::LoadedImage*>(m.Protocol(m.driver_image(), efi::kLoadedImageProtocolGuid));
    image->device_handle = disk.handle();  // the loader reads its volumes from its own boot disk
    ASSERT_EQ(m.boot()->InstallConfigurationTable(&efi::kDxeServicesTableGuid, &dxe), EFI_SUCCESS);
    m.SetVariable(u"Boot0000", efi::kGlobalVariableGuid, FirmwareFileOption(board::kStockMenuFileGuid));
    m.SetVariable(u"Boot0001", efi::kGlobalVariableGuid,
                  FirmwareFileOption(efi::MakeGuid("7C04A583-9E3E-4F1C-AD65-E05268D0B4D1")));
    m.SetVariable(u"BootOrder", efi::kGlobalVariableGuid,
                  board::EncodeBootOrder(std::vector<uint16_t>{1, 0}));
  }
  host::Outcome RunLoader() {
    return m.Run([&] { return board::RunLoader(m.driver_image(), m.table()); });
  }

  host::Machine m;
};

TEST_F(Loader, PublishesTheBoardFirstTrimsBootOrderAndRunsThePostToBootFlow) {
  m.Install(nullptr, efi::kPostInterfaceGuid, &post);
  host::Outcome outcome = RunLoader();
  EXPECT_EQ(outcome.kind, host::Outcome::Kind::Reset);
  EXPECT_EQ(outcome.reset_type, efi::ResetType::Shutdown);
  EXPECT_EQ(calls, (std::vector<std::string>{"volume board", "volume setup", "dispatch", "dispatch",
                                             "post-to-boot flow"}));
  EXPECT_EQ(m.Variable(u"BootOrder", efi::kGlobalVariableGuid),
            board::EncodeBootOrder(std::vector<uint16_t>{1}));
  EXPECT_EQ(m.watchdog_timeout_s(), 0u);
}

TEST_F(Loader, WithoutAPostInterfaceItShutsDown) {
  host::Outcome outcome = RunLoader();
  EXPECT_EQ(outcome.kind, host::Outcome::Kind::Reset);
  EXPECT_EQ(outcome.reset_type, efi::ResetType::Shutdown);
  EXPECT_EQ(calls.back(), "dispatch");
}

}  // namespace
