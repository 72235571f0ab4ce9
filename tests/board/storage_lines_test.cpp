#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "frontend/board/hardware_info.h"
#include "platform/uefi/disk_info.h"
#include "tests/host/machine.h"

namespace {

namespace fb = frontend::board;

// A drive behind Disk Info: its place on the controller and its IDENTIFY data.
struct Drive {
  static efi::Status Unused(efi::DiskInfo*, void*, uint32_t*) { return EFI_UNSUPPORTED; }
  static efi::Status Sense(efi::DiskInfo*, void*, uint32_t*, uint8_t*) { return EFI_UNSUPPORTED; }
  static Drive* Of(efi::DiskInfo* d) { return reinterpret_cast<Drive*>(d); }
  static efi::Status Identify(efi::DiskInfo* d, void* data, uint32_t* size) {
    if (*size < 512) return EFI_BUFFER_TOO_SMALL;
    std::memcpy(data, Of(d)->identify, 512);
    *size = 512;
    return EFI_SUCCESS;
  }
  static efi::Status WhichIde(efi::DiskInfo* d, uint32_t* channel, uint32_t* device) {
    *channel = Of(d)->channel;
    *device = 0;
    return EFI_SUCCESS;
  }
  Drive(const char* model, uint64_t sectors, uint32_t channel_) : channel(channel_) {
    protocol = {{},
                efi::kPublished<&Unused>,
                efi::kPublished<&Identify>,
                efi::kPublished<&Sense>,
                efi::kPublished<&WhichIde>};
    char padded[40];
    std::memset(padded, ' ', 40);
    std::memcpy(padded, model, strlen(model));
    for (int i = 0; i < 40; i += 2)
      identify[54 + i] = uint8_t(padded[i + 1]), identify[55 + i] = uint8_t(padded[i]);
    identify[83 * 2 + 1] = 1u << 2;  // word 83 bit 10: 48-bit sector count
    std::memcpy(&identify[200], &sectors, 8);
  }
  efi::DiskInfo protocol;  // first: the protocol pointer is the drive's
  uint8_t identify[512] = {};
  uint32_t channel;
};

struct RootBridge {
  static efi::Status Poll(efi::PciRootBridgeIo*) { return EFI_UNSUPPORTED; }
  static efi::Status Read(efi::PciRootBridgeIo*, efi::PciWidth, uint64_t address, uint64_t, void* buffer) {
    *static_cast<uint8_t*>(buffer) = address == efi::PciConfigAddress(0, 0x11, 0, 0x0A) ? 6 : 0xFF;  // AHCI
    return EFI_SUCCESS;
  }
  efi::PciRootBridgeIo protocol{nullptr,
                                efi::kPublished<&Poll>,
                                efi::kPublished<&Poll>,
                                {},
                                {},
                                {efi::kPublished<&Read>, efi::kPublished<&Read>}};
};

std::vector<uint8_t> PciPath(uint8_t device, uint8_t function) {
  return {1, 1, 6, 0, function, device, 0x7F, 0xFF, 4, 0};
}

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
