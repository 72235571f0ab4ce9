#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "frontend/board/hardware_info.h"
#include "refboard/common/modules.h"
#include "refboard/hwmonitor/hw_monitor.h"
#include "refboard/hwmonitor/smbios_dimms.h"
#include "tests/board/board_fixture.h"

namespace {

namespace fb = frontend::board;
using fb::HwItem;

const std::u16string W = fb::kWarningColour;

class HardwareInfo : public board_test::BoardTest {
 protected:
  HardwareInfo() {
    Cached(u"Setup", 451);
    Cached(u"Ventra", fb::ventra::kSize);
    fb::ResetHardwareInfo();
  }
  std::vector<uint8_t>& CachedVariables_Ventra() { return board_test::CachedVariables::Map()[u"Ventra"]; }
  std::u16string Item(HwItem item, int64_t* reading = nullptr) {
    fb::HwText t;
    if (!fb::GetHwInfoItemText(uint32_t(item), &t, reading)) return u"<none>";
    return t.text;
  }
};

TEST(HardwareTexts, RatioKeepsItsLeadingZerosAndLongNamesBreak) {
  struct {
    uint32_t thousandths;
    std::u16string text;
  } cases[] = {
      {36250, u"36.25x"}, {36500, u"36.5x"}, {36000, u"36x"}, {36050, u"36.05x"}, {36005, u"36.005x"}};
  for (auto& c : cases) {
    char16_t out[16];
    fb::FormatRatio(c.thousandths, out, 16);
    EXPECT_EQ(std::u16string(out), c.text) << c.thousandths;
  }
  char16_t name[] = u"AMD Ryzen 7 2700X Eight-Core Processor  ";  // 40 characters
  fb::BreakProcessorName(name);
  EXPECT_EQ(std::u16string(name), u"AMD Ryzen 7 2700X Eight-Core\nProcessor  ");
  char16_t short_name[] = u"QEMU Virtual CPU";
  fb::BreakProcessorName(short_name);
  EXPECT_EQ(std::u16string(short_name), u"QEMU Virtual CPU");
}

TEST_F(HardwareInfo, ReadingsWithTheirWarningRanges) {
  EXPECT_EQ(Item(HwItem::kCpuTemperature), u"0\u00B0C");  // no sensor module: zero readings
  EXPECT_EQ(Item(HwItem::kProcessorName), u" ");
  ASSERT_EQ(board::StartHwMonitor(m.driver_image(), m.table()), EFI_SUCCESS);
  board::MonitorChip& chip = board::TheMonitorChip();
  EXPECT_EQ(Item(HwItem::kCpuVoltage), u"1.350 V");
  EXPECT_EQ(Item(HwItem::kCpuTemperature), u"45\u00B0C");
  chip.cpu_tenths = 850;
  EXPECT_EQ(Item(HwItem::kCpuTemperature), W + u"85\u00B0C");
  chip.cpu_tenths = 849;
  EXPECT_EQ(Item(HwItem::kCpuTemperature), u"84\u00B0C");
  chip.v12_mv = 13200;
  EXPECT_EQ(Item(HwItem::kVoltage12v), u"13.200 V");
  chip.v12_mv = 13201;
  EXPECT_EQ(Item(HwItem::kVoltage12v), W + u"13.201 V");
  EXPECT_EQ(Item(HwItem::kRatio), u"36x");
  EXPECT_EQ(Item(HwItem::kBaseClock), u"100.0 MHz");
  EXPECT_EQ(Item(HwItem::kBiosLine), u"K770T-LYNXES    BIOS Ver. 4801");
  int64_t rpm = -1;
  chip.full_rpm[1] = 0;  // a fan that does not turn
  EXPECT_EQ(Item(HwItem::kChassisFanSpeed, &rpm), std::u16string(fb::kLabelColour) + u"N/A");
  EXPECT_EQ(rpm, 0);
  std::u16string cpu_fan = Item(HwItem::kCpuFanSpeed, &rpm);
  ASSERT_GT(rpm, 0);
  EXPECT_EQ(cpu_fan.back(), u'M');  // "... RPM" without a warning
  EXPECT_NE(cpu_fan.substr(0, W.size()), W);
  // A reading at or below the fan's low limit ((byte + 1) x 100 RPM) warns; limit byte 0 never does.
  CachedVariables_Ventra()[fb::ventra::kLowLimit] = uint8_t(rpm / 100);
  EXPECT_EQ(Item(HwItem::kCpuFanSpeed).substr(0, W.size()), W);
  // Without "Setup" no hardware text is built at all.
  board_test::CachedVariables::Map().erase(u"Setup");
  EXPECT_EQ(Item(HwItem::kCpuVoltage), u"<none>");
}

}  // namespace

namespace {

// One memory device (type 17, 0x28 bytes) with its strings, then the end-of-table structure.
std::vector<uint8_t> MemoryDevice(uint16_t size_mb, uint16_t speed) {
  std::vector<uint8_t> s(0x28, 0);
  s[0] = 17;
  s[1] = 0x28;
  s[0x0C] = uint8_t(size_mb), s[0x0D] = uint8_t(size_mb >> 8);
  s[0x15] = uint8_t(speed), s[0x16] = uint8_t(speed >> 8);
  s[0x17] = 1;  // manufacturer: string 1
  s[0x1A] = 2;  // part number: string 2
  for (const char* t : {"QEMU", "DDR4-X  "}) s.insert(s.end(), t, t + strlen(t) + 1);
  s.push_back(0);
  return s;
}

TEST(SmbiosDimms, PopulatedDevicesAndTruncatedTables) {
  std::vector<uint8_t> table = MemoryDevice(8192, 2400);
  std::vector<uint8_t> empty_slot = MemoryDevice(0, 0);
  table.insert(table.end(), empty_slot.begin(), empty_slot.end());
  table.insert(table.end(), {127, 4, 0, 0, 0, 0});
  board::DimmList list = board::ParseSmbiosDimms(table);
  ASSERT_EQ(list.count, 1u);
  EXPECT_EQ(std::u16string(list.dimms[0].text), u"QEMU DDR4-X");
  EXPECT_EQ(list.dimms[0].size_mb, 8192u);
  EXPECT_EQ(list.dimms[0].clock_mhz, 2400u);
  for (size_t cut : {size_t(3), size_t(0x20), size_t(0x2C)})  // inside the header, the fields, the strings
    EXPECT_EQ(board::ParseSmbiosDimms(std::span(table).first(cut)).count, 0u) << cut;
}

TEST_F(HardwareInfo, DimmLines) {
  fb::HwText t;
  ASSERT_TRUE(fb::GetDimmText(0, &t));
  std::u16string label = std::u16string(fb::kLabelColour) + u"DIMM_A1: " + fb::kValueColour;
  EXPECT_EQ(std::u16string(t.text), label + u"N/A");  // no module
  fb::ResetHardwareInfo();
  std::vector<uint8_t> table = MemoryDevice(16384, 3200);
  table.insert(table.end(), {127, 4, 0, 0, 0, 0});
  // A 3.0 entry point: the table's maximum size at 0x0C and its 64-bit address at 0x10.
  std::vector<uint8_t> entry(0x20, 0);
  std::memcpy(entry.data(), "_SM3_", 5);
  uint32_t size = uint32_t(table.size());
  uint64_t address = reinterpret_cast<uintptr_t>(table.data());
  std::memcpy(&entry[0x0C], &size, 4);
  std::memcpy(&entry[0x10], &address, 8);
  m.InstallConfigurationTable(efi::kSmbios3TableGuid, entry.data());
  ASSERT_EQ(board::StartHwMonitor(m.driver_image(), m.table()), EFI_SUCCESS);
  ASSERT_TRUE(fb::GetDimmText(0, &t));
  EXPECT_EQ(std::u16string(t.text), label + u"QEMU DDR4-X 16384MB 3200MHz");
  ASSERT_TRUE(fb::GetDimmText(1, &t));
  EXPECT_EQ(std::u16string(t.text),
            std::u16string(fb::kLabelColour) + u"DIMM_B1: " + fb::kValueColour + u"N/A");
  m.InstallConfigurationTable(efi::kSmbios3TableGuid, nullptr);
}

}  // namespace
