#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "frontend/board/hardware_info.h"
#include "platform/uefi/board_hardware.h"
#include "platform/uefi/drive_location.h"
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

// An add-on controller's PCI function, found by the drive's path: its location and class code.
struct AddOnCard {
  static efi::Status Read(efi::PciIo*, uint32_t, uint32_t offset, uint64_t, void* buffer) {
    if (offset == 0x00) *static_cast<uint32_t*>(buffer) = 0x5000144D;  // not the chipset's own controller
    if (offset == 0x0A) *static_cast<uint16_t*>(buffer) = 0x0108;      // NVMe
    return EFI_SUCCESS;
  }
  static efi::Status Where(efi::PciIo*, uint64_t* segment, uint64_t* bus, uint64_t* device,
                           uint64_t* function) {
    *segment = 0, *bus = 5, *device = 0, *function = 0;
    return EFI_SUCCESS;
  }
  efi::PciIo protocol{};
  AddOnCard() {
    protocol.PciRead = efi::kPublished<&Read>;
    protocol.GetLocation = efi::kPublished<&Where>;
  }
};

// Behind the chipset the AHCI channels 0-7 map to the ports 0, 1, 4, 5, 2, 3, 6, 7, of which 0-4 have lines;
// the bridge comes from the location record, and a drive on an add-on card in a chipset slot has no line.
TEST(StorageLines, ChipsetChannelsFillTheirPortsAndAnAddOnCardIsSkipped) {
  host::Machine m;
  fb::ResetStorageLines();
  m.hardware().cpuid[{0x80000001, 0}] = {0x00800F10, 2u << 28, 0, 0};  // chipset bridge at 1.3
  RootBridge bridge;
  m.Install(nullptr, efi::kPciRootBridgeIoProtocolGuid, &bridge.protocol);
  uint8_t record[30] = {};
  record[efi::kBridgeIndexOffset] = 6;  // bridge 1.2; its secondary bus is read through the window
  efi::BridgeLocationProtocol location{{}, record};
  m.Install(nullptr, efi::kBridgeLocationProtocolGuid, &location);
  m.hardware().mmio[0xF8000000 + (1u << 15 | 2u << 12) + 0x18] = 5u << 8;
  std::vector<Drive> drives;
  drives.reserve(8);
  for (uint32_t channel = 0; channel < 8; channel++) {
    std::string model = "DRIVE " + std::to_string(channel);
    drives.emplace_back(model.c_str(), 1000000000, channel);
  }
  for (Drive& d : drives) m.Install(m.AddDevice(PciPath(1, 3)), efi::kDiskInfoProtocolGuid, &d.protocol);
  fb::BuildStoragePortLines();
  const char16_t* expected[5] = {u"DRIVE 0 (512.0GB)", u"DRIVE 1 (512.0GB)", u"DRIVE 4 (512.0GB)",
                                 u"DRIVE 5 (512.0GB)", u"DRIVE 2 (512.0GB)"};
  for (uint32_t line = 0; line < 4; line++)
    EXPECT_EQ(Line(line), Labelled((u"SATA6G_" + std::u16string(1, char16_t(u'1' + line)) + u": ").c_str(),
                                   expected[line]));
  EXPECT_EQ(Line(4), Labelled(u"M.2: ", expected[4]));

  // The same port on an add-on card: the card's function sits behind the chipset's slot.
  fb::ResetStorageLines();
  std::vector<uint8_t> card_path = {1, 1, 6, 0, 3, 1, 1, 1, 6, 0, 0, 0, 0x7F, 0xFF, 4, 0};
  AddOnCard card;
  m.Install(m.AddDevice(card_path), efi::kPciIoProtocolGuid, &card.protocol);
  Drive on_card("CARD DRIVE", 1000000000, 0);
  efi::Handle card_drive = m.AddDevice(card_path);
  m.Install(card_drive, efi::kDiskInfoProtocolGuid, &on_card.protocol);
  for (Drive& d : drives) d.channel = 3;  // the board's own drives leave port 1 free
  fb::BuildStoragePortLines();
  EXPECT_EQ(Line(0), Labelled(u"SATA6G_1: ", u"N/A"));
  EXPECT_EQ(m.PoolInUse(), 0u);
}

}  // namespace
