#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "frontend/board/hardware_info.h"
#include "tests/board/storage_fixture.h"
#include "tests/host/machine.h"

namespace {

namespace fb = frontend::board;

using storage_test::Drive;
using storage_test::PciPath;
using storage_test::RootBridge;

std::u16string Line(uint32_t i) { return fb::GetStorageLine(i); }
std::u16string Labelled(const char16_t* label, const char16_t* value) {
  return std::u16string(fb::kLabelColour) + label + fb::kValueColour + value;
}

TEST(StorageLines, DrivesOnTheProcessorsControllerAndTheM2Port) {
  host::Machine m;
  fb::ResetStorageLines();
  fb::BuildStoragePortLines();  // an unknown processor: every port "N/A"
  EXPECT_EQ(Line(0), Labelled(u"SATA6G_1: ", u"N/A"));
  EXPECT_EQ(Line(4), Labelled(u"M.2: ", u"N/A"));
  m.hardware().cpuid[{0x80000001, 0}] = {0x00660F10, 2u << 28, 0, 0};
  RootBridge bridge;
  m.Install(nullptr, efi::kPciRootBridgeIoProtocolGuid, &bridge.protocol);
  Drive sata("SAMSUNG SSD 860", 976773168, 0), m2("NVME STICK", 1953525168, 1), elsewhere("OTHER", 1000, 0);
  m.Install(m.AddDevice(PciPath(0x11, 0)), efi::kDiskInfoProtocolGuid, &sata.protocol);
  m.Install(m.AddDevice(PciPath(0x11, 0)), efi::kDiskInfoProtocolGuid, &m2.protocol);
  m.Install(m.AddDevice(PciPath(0x1F, 2)), efi::kDiskInfoProtocolGuid, &elsewhere.protocol);
  fb::BuildStoragePortLines();
  EXPECT_EQ(Line(0), Labelled(u"SATA6G_1: ", u"SAMSUNG SSD 860 (500.1GB)"));
  EXPECT_EQ(Line(4), Labelled(u"M.2: ", u"NVME STICK (1000.2GB)"));
  EXPECT_EQ(Line(1), Labelled(u"SATA6G_2: ", u"N/A"));
  EXPECT_EQ(fb::GetStorageLine(5), nullptr);
  EXPECT_EQ(m.PoolInUse(), 0u);
}

}  // namespace
