#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "frontend/board/fan_model.h"
#include "frontend/board/fan_records.h"
#include "frontend/board/fan_registers.h"
#include "refboard/common/modules.h"
#include "refboard/hwmonitor/hw_monitor.h"
#include "tests/board/board_fixture.h"

namespace {

using board_test::RegisterWrite;
using frontend::board::FanCurveIndex;
using frontend::board::FanProfile;
namespace fb = frontend::board;
namespace ventra = frontend::board::ventra;

class Fans : public board_test::BoardTest {
 protected:
  Fans()
      : ventra_(Cached(u"Ventra", ventra::kSize)), config_(Cached(u"VentraConfig", fb::kVentraConfigSize)) {
    // Fan 14 mode 0 base curve: 40, 60, 80, 90, 100 degrees with duties 77, 153, 204, 230.
    const uint8_t base[9] = {40, 60, 80, 90, 100, 77, 153, 204, 230};
    for (size_t at : {0x00, 0x09, 0x12, 0x1B}) std::copy(base, base + 9, config_.begin() + at);
    for (size_t i = 0; i < 5; i++)
      config_[0x24 + i] = config_[0x29 + i] = 5, config_[0x2E + i] = config_[0x33 + i] = 3;
    InstallBoardSetup();
  }
  void InstallMonitor() { m.Install(nullptr, efi::kHwMonitorRegisterProtocolGuid, &monitor_.protocol); }
  std::vector<uint8_t>& ventra_;
  std::vector<uint8_t>& config_;
  board_test::RecordingMonitor monitor_;
};

TEST(FanConversions, RoundAsTheStoredPercentsExpect) {
  struct {
    uint32_t percent, duty;
  } cases[] = {{0, 0}, {20, 51}, {60, 153}, {100, 255}, {1, 3}, {50, 128}};
  for (auto c : cases) {
    EXPECT_EQ(fb::PercentToDuty(c.percent), c.duty) << c.percent;
    EXPECT_EQ(fb::DutyToPercent(c.duty), c.percent) << c.duty;
  }
  EXPECT_EQ(fb::FanSlope(100, 30), 26);  // 3.25 per degree
  EXPECT_EQ(fb::FanSlope(10, 0), 0x7F);  // no division by zero
}

TEST_F(Fans, BuildReadsModesProfilesAndClampsTheManualCurve) {
  ventra_[ventra::kMode] = ventra::kFullSpeed;
  ventra_[ventra::kProfile] = 2;
  ventra_[ventra::kManualT3] = 80;  // above the manual ceiling
  ventra_[ventra::kFanStride + ventra::kMode] = ventra::kAutomatic;
  ventra_[ventra::kFanStride + ventra::kProfile] = 9;  // not a profile
  std::vector<uint8_t> features = {0, 0, 1, 0, 0, 0, 0};
  m.SetVariable(u"SetupHWMFeatures", fb::kSetupVariableGuid, features);
  fb::BuildFanTable();
  const fb::FanCurveSet* cpu = fb::LiveFanRecord(fb::kCpuFanId);
  const fb::FanCurveSet* chassis = fb::LiveFanRecord(fb::kChassisFanId);
  EXPECT_EQ(cpu->profile, uint32_t(FanProfile::kFullSpeed));  // mode byte 0 whatever the profile byte says
  EXPECT_EQ(cpu->mode, fb::kFanModeFixed);
  EXPECT_EQ(cpu->min_duty, 51u);
  const fb::FanCurve& manual = cpu->curve(FanCurveIndex::kManual);
  EXPECT_EQ(std::vector<uint32_t>(manual.t, manual.t + 5), (std::vector<uint32_t>{0, 0, 5, 75, 75}));
  EXPECT_EQ(chassis->profile, uint32_t(FanProfile::kStandard));  // an unknown stored profile is Standard
  EXPECT_EQ(chassis->mode, fb::kFanMode1);                       // automatic with the mode-1 feature
  EXPECT_EQ(chassis->min_duty, 153u);
  EXPECT_EQ(chassis->fan_off_available, 1);
  const fb::FanCurve& turbo = chassis->curve(FanCurveIndex::kTurbo);
  EXPECT_EQ(turbo.t[0], 35u);
  EXPECT_EQ(chassis->curve(FanCurveIndex::kSilent).t[4], 103u);
  EXPECT_EQ(chassis->curve(FanCurveIndex::kStandard).d[4], 255u);
  EXPECT_FALSE(m.HandlesWith(efi::kFanTableProtocolGuid).empty());
  EXPECT_EQ(m.Protocol(m.HandlesWith(efi::kFanTableProtocolGuid)[0], efi::kFanTableProtocolGuid),
            fb::LiveFanRecords());
}

TEST_F(Fans, ShortVariablesAreMissingAndLeaveTheTemplates) {
  ventra_[ventra::kMode] = ventra::kMode1Template;
  ventra_.resize(ventra::kFanOff);  // one byte short
  fb::BuildFanTable();
  const fb::FanTables power_on = fb::PowerOnFanTables();
  // Still the power-on record.
  EXPECT_EQ(std::memcmp(fb::LiveFanRecord(fb::kCpuFanId), &power_on.live[0], sizeof(fb::FanCurveSet)), 0);
  EXPECT_EQ(fb::LiveFanRecord(fb::kCpuFanId)->min_duty, 51u);
  InstallMonitor();
  const uint32_t points[10] = {0, 30, 50, 70, 75, 51, 102, 153, 204, 255};
  fb::ApplyFanMode(fb::kCpuFanId, FanProfile::kManual, points, fb::kFanMode0, 0);
  EXPECT_TRUE(monitor_.writes.empty());
}

TEST_F(Fans, DamagedVariablesAreRefusedWhole) {
  // Sound bytes first: the chassis fan's manual curve in mode 1, which a damaged byte must not reach.
  ventra_[ventra::kFanStride + ventra::kMode] = ventra::kMode1Template;
  ventra_[ventra::kFanStride + ventra::kManualT1 + 1] = 30;
  ventra_[ventra::kFanStride + ventra::kManualT2 + 1] = 50;
  ventra_[ventra::kFanStride + ventra::kManualT3] = 70;
  struct Case {
    const char* what;
    bool config;
    size_t at;
    uint8_t value;
  } cases[] = {
      {"a duty above 100 %", false, ventra::kFanStride + ventra::kManualD2 + 1, 101},
      {"the CPU fan's upper duty", false, ventra::kManualD3, 255},
      {"a temperature past the scale", false, ventra::kManualT3, 180},
      {"a fan-off flag that is no flag", false, ventra::kFanOff, 2},
      {"a base temperature past the scale", true, 0x1B, 120},
      {"a Turbo offset below 0 degrees", true, 0x24, 41},
  };
  const std::vector<uint8_t> sound_ventra = ventra_, sound_config = config_;
  for (const Case& c : cases) {
    fb::ResetFanModel();
    std::vector<uint8_t>& bytes = c.config ? config_ : ventra_;
    bytes[c.at] = c.value;
    fb::BuildFanTable();
    // Nothing of it is taken: the setup's copy of that variable holds the board's defaults, and the chassis
    // fan is built from them (the sound variable beside it stays as it was).
    const fb::FanCurveSet* chassis = fb::LiveFanRecord(fb::kChassisFanId);
    if (c.config) {
      EXPECT_TRUE(
          std::equal(config_.begin(), config_.begin() + fb::kVentraConfigSize, fb::kDefaultVentraConfig))
          << c.what;
      EXPECT_EQ(chassis->curve(FanCurveIndex::kStandard).t[0], fb::kDefaultVentraConfig[0x1B]) << c.what;
      EXPECT_EQ(ventra_, sound_ventra) << c.what;
    } else {
      EXPECT_TRUE(std::equal(ventra_.begin(), ventra_.begin() + ventra::kSize, fb::kDefaultVentra)) << c.what;
      EXPECT_EQ(chassis->mode, fb::kFanMode0) << c.what;
    }
    std::vector<uint8_t>& other = c.config ? ventra_ : config_;
    other = c.config ? sound_ventra : sound_config;
    bytes = c.config ? sound_config : sound_ventra;
  }
  fb::BuildFanTable();
  EXPECT_EQ(fb::LiveFanRecord(fb::kChassisFanId)->mode, fb::kFanMode1);
  EXPECT_EQ(fb::LiveFanRecord(fb::kChassisFanId)->curve(FanCurveIndex::kManual).t[1], 30u);

  // A measured minimum above full speed is ignored, so the defaults hold.
  std::vector<uint8_t> flag = {0, 0, 0, 0, 1, 0, 0, 0};
  m.SetVariable(u"FanCalibrateFlag", fb::kSetupVariableGuid, flag);
  m.SetVariable(u"FanCalibrateData", fb::kFanCalibrateDataGuid, std::vector<uint8_t>{40, 250});
  fb::BuildFanTable();
  EXPECT_EQ(fb::LiveFanRecord(fb::kChassisFanId)->min_duty, 153u);
  m.SetVariable(u"FanCalibrateData", fb::kFanCalibrateDataGuid, std::vector<uint8_t>{40, 70});
  fb::BuildFanTable();
  EXPECT_EQ(fb::LiveFanRecord(fb::kChassisFanId)->min_duty, fb::PercentToDuty(70));
}

// Applying needs a setup session (the board setup interface) to keep the choice, and the monitor to program
// it: without the monitor the choice is still kept; outside a session nothing changes at all.
using FansOutsideSession = board_test::BoardTest;

// "Ventra" and "VentraConfig" of all 0xFF are damaged, not settings: the curves drawn are the board's own
// (Standard is no flat 0 % line), as the fans run them after a reset.
TEST_F(Fans, WhollyDamagedFanBytesDrawTheBoardsCurves) {
  std::fill(ventra_.begin(), ventra_.end(), 0xFF);
  std::fill(config_.begin(), config_.end(), 0xFF);
  fb::BuildFanTable();
  for (uint32_t fan : {fb::kCpuFanId, fb::kChassisFanId}) {
    const fb::FanCurve& standard = fb::LiveFanRecord(fan)->curve(FanCurveIndex::kStandard);
    EXPECT_EQ(standard.t[0], fb::kDefaultVentraConfig[0]) << fan;
    EXPECT_EQ(standard.d[0], fb::kDefaultVentraConfig[5]) << fan;
    EXPECT_EQ(standard.d[4], 255u) << fan;
  }
}
TEST_F(Fans, WithoutTheMonitorTheChoiceIsKeptAndNothingIsProgrammed) {
  const uint32_t points[10] = {0, 30, 50, 70, 75, 51, 102, 153, 204, 255};
  fb::ApplyFanMode(fb::kChassisFanId, FanProfile::kManual, points, fb::kFanMode1, 1);
  EXPECT_EQ(ventra_[ventra::kFanStride + ventra::kMode], ventra::kMode1Template);
  EXPECT_EQ(ventra_[ventra::kFanStride + ventra::kManualT1 + 1], 30);
  EXPECT_EQ(ventra_[ventra::kFanOff], 1);
}

TEST_F(FansOutsideSession, ApplyingChangesNothing) {
  std::vector<uint8_t>& ventra = Cached(u"Ventra", ventra::kSize);
  Cached(u"VentraConfig", fb::kVentraConfigSize);
  board_test::RecordingMonitor monitor;
  m.Install(nullptr, efi::kHwMonitorRegisterProtocolGuid, &monitor.protocol);
  const uint32_t points[10] = {0, 30, 50, 70, 75, 51, 102, 153, 204, 255};
  fb::ApplyFanMode(fb::kCpuFanId, FanProfile::kManual, points, fb::kFanModeFixed, 0);
  EXPECT_EQ(ventra, std::vector<uint8_t>(ventra::kSize, 0));
  EXPECT_TRUE(monitor.writes.empty());
  EXPECT_EQ(fb::LiveFanRecord(fb::kCpuFanId)->profile, uint32_t(FanProfile::kStandard));
}

TEST_F(Fans, FullSpeedOnTheChassisFanIsFiveWrites) {
  InstallMonitor();
  ventra_[ventra::kFanStride + ventra::kMode] = ventra::kMode0Template;
  ventra_[ventra::kFanStride + ventra::kProfile] = 1;
  fb::BuildFanTable();
  const uint32_t points[10] = {};
  fb::ApplyFanMode(fb::kChassisFanId, FanProfile::kFullSpeed, points, fb::kFanMode0, 0);
  EXPECT_EQ(monitor_.writes,
            (std::vector<RegisterWrite>{
                {0, 0x68, 0x80}, {0, 0x6B, 0xFF}, {2, 0x21, 0}, {2, 0x25, 0}, {2, 0x29, 0}}));
  EXPECT_EQ(ventra_[ventra::kFanStride + ventra::kMode], ventra::kFullSpeed);
  EXPECT_EQ(ventra_[ventra::kFanStride + ventra::kProfile], 1);
}

TEST_F(Fans, ManualStoresPercentsWithTheFailSafesAndAppliesTheCpuFanAsMode0) {
  InstallMonitor();
  fb::BuildFanTable();
  // D1 and D3 below the minimum duty 51.
  const uint32_t points[10] = {0, 30, 50, 70, 75, 51, 10, 102, 20, 255};
  fb::ApplyFanMode(fb::kCpuFanId, FanProfile::kManual, points, fb::kFanModeFixed, 0);
  EXPECT_EQ(ventra_[ventra::kMode], ventra::kMode0Template);
  EXPECT_EQ(ventra_[ventra::kProfile], 3);
  EXPECT_EQ(ventra_[ventra::kManualT1], 30);
  EXPECT_EQ(ventra_[ventra::kManualT2], 50);
  EXPECT_EQ(ventra_[ventra::kManualT3], 70);
  EXPECT_EQ(ventra_[ventra::kManualD1], 20);  // the minimum duty's percent
  EXPECT_EQ(ventra_[ventra::kManualD2], 40);
  EXPECT_EQ(ventra_[ventra::kManualD3], 100);  // below the minimum: full speed
  EXPECT_EQ(fb::FanTemplate(fb::kCpuFanId, 0)->curve(FanCurveIndex::kManual).t[3], 70u);
  EXPECT_EQ(monitor_.registers[0][0x60], 0x80);
  EXPECT_EQ(monitor_.registers[0][0x61], 30);
  EXPECT_EQ(monitor_.registers[0][0x62], 70);
}

TEST_F(Fans, ManualCurveSlopes) {
  InstallMonitor();
  fb::FanRegisterWriter writer(&monitor_.protocol);
  struct {
    uint8_t t1, d1, t2, d2, t3, d3;
    uint8_t slope, delta;
  } cases[] = {
      {30, 51, 50, 102, 70, 204, 20, 0x94},  // two rising segments
      {30, 51, 50, 204, 70, 230, 35, 0x80},  // concave: one segment from point 1 to point 3
      {30, 51, 30, 102, 70, 204, 30, 0x80},  // equal temperatures: steepest first segment, no division
      {30, 40, 35, 200, 70, 255, 43, 0x80},  // 32 per degree is limited, not cut to 8 bits (0)
  };
  for (auto c : cases) {
    monitor_.writes.clear();
    writer.WriteFanManualCurve(2, c.d3, c.t3, c.d2, c.t2, c.d1, c.t1);
    EXPECT_EQ(monitor_.registers[0][0x6C] & 0x7F, c.slope) << int(c.t2) << "/" << int(c.d2);
    EXPECT_EQ(monitor_.registers[2][0x21], c.delta) << int(c.t2) << "/" << int(c.d2);
    EXPECT_EQ(monitor_.writes.front(), (RegisterWrite{2, 0x21, 0}));
  }
  // Fan 2's manual curve with fan off holds T1 in its enable register.
  fb::FanCurveSet record{};
  record.curve(FanCurveIndex::kManual) = {{0, 30, 50, 70, 75}, {51, 51, 102, 204, 255}};
  writer.ProgramFanProfile(2, record, FanProfile::kManual, 1);
  EXPECT_EQ(monitor_.registers[0][0x68], 30);
}

TEST_F(Fans, TheBoardsChipRunsTheProgrammedCurve) {
  ASSERT_EQ(board::StartHwMonitor(m.driver_image(), m.table()), EFI_SUCCESS);
  board::MonitorChip& chip = board::TheMonitorChip();
  ventra_[ventra::kMode] = ventra::kMode0Template;
  fb::BuildFanTable();
  const uint32_t none[10] = {};
  fb::ApplyFanMode(fb::kCpuFanId, FanProfile::kStandard, none, fb::kFanModeFixed, 0);
  // Standard: 77 at 40 degrees, 153 at 60, full at 80.
  EXPECT_EQ(chip.DutyAt(1, 35), 77u);
  EXPECT_NEAR(chip.DutyAt(1, 50), 115, 2);
  EXPECT_NEAR(chip.DutyAt(1, 70), 204, 3);
  EXPECT_EQ(chip.DutyAt(1, 85), 255u);
  chip.cpu_tenths = 500;
  auto* sensors = static_cast<efi::SensorProtocol*>(
      m.Protocol(m.HandlesWith(efi::kSensorProtocolGuid).at(0), efi::kSensorProtocolGuid));
  EXPECT_NEAR(sensors->ReadFanSpeed(sensors, 2405), 2400 * 115 / 255, 20);
  fb::ApplyFanMode(fb::kCpuFanId, FanProfile::kFullSpeed, none, fb::kFanModeFixed, 0);
  EXPECT_EQ(sensors->ReadFanSpeed(sensors, 2405), 2400);
}

// At power-on the board's monitor module programs the choice saved in NVRAM: the chip then holds exactly what
// applying that choice on the fan page writes, so a fan runs after a reset as it ran before it.
TEST_F(Fans, PowerOnProgramsTheSavedChoiceAsTheFanPageAppliesIt) {
  std::vector<uint8_t> saved(ventra::kSize, 0);
  saved[ventra::kMode] = ventra::kMode0Template;
  saved[ventra::kProfile] = uint8_t(FanProfile::kSilent);
  uint8_t* chassis = saved.data() + ventra::kFanStride;
  chassis[ventra::kMode] = ventra::kMode0Template;
  chassis[ventra::kProfile] = uint8_t(FanProfile::kManual);
  chassis[ventra::kManualT1] = 30, chassis[ventra::kManualD1] = 40;
  chassis[ventra::kManualT2] = 50, chassis[ventra::kManualD2] = 60;
  chassis[ventra::kManualT3] = 65, chassis[ventra::kManualD3] = 90;
  m.SetVariable(u"VentraConfig", fb::kSetupVariableGuid, config_);

  struct Case {
    const char* what;
    size_t at;
    uint8_t value;
    bool programmed;
  } cases[] = {{"sound settings", 0, ventra::kMode0Template, true},
               {"a duty above 100 %", ventra::kFanStride + ventra::kManualD3, 130, false}};
  for (const Case& c : cases) {
    std::vector<uint8_t> stored = saved;
    stored[c.at] = c.value;
    m.SetVariable(u"Ventra", fb::kSetupVariableGuid, stored);
    ASSERT_EQ(board::StartHwMonitor(m.driver_image(), m.table()), EFI_SUCCESS) << c.what;
    const board::MonitorChip& chip = board::TheMonitorChip();
    if (!c.programmed) {
      // Damaged settings program nothing: the chip keeps its reset curve, whole.
      board::MonitorChip reset;
      for (uint8_t bank : {0, 2})
        for (int i = 0; i < 256; i++)
          EXPECT_EQ(chip.Read(bank, uint8_t(i)), reset.Read(bank, uint8_t(i))) << i;
      continue;
    }
    // The chassis fan's manual curve: start at T1 with D1, middle T2, full speed from T3.
    EXPECT_EQ(chip.Read(0, 0x69), 30);
    EXPECT_EQ(chip.Read(0, 0x6A), 65);
    EXPECT_EQ(chip.Read(0, 0x6B), fb::PercentToDuty(40));
    EXPECT_EQ(chip.Read(2, 0x20), 50);
    EXPECT_EQ(chip.DutyAt(2, 30), fb::PercentToDuty(40));
    EXPECT_EQ(chip.DutyAt(2, 70), 255u);

    // The same choice applied on the fan page leaves the chip as the power-on did, register for register.
    board::MonitorChip at_power_on = chip;
    board::TheMonitorChip() = board::MonitorChip();
    ventra_ = stored;
    fb::ResetFanModel();
    fb::BuildFanTable();
    for (uint32_t id : {fb::kCpuFanId, fb::kChassisFanId}) {
      const fb::FanCurveSet live = *fb::LiveFanRecord(id);
      const fb::FanCurve& manual = live.curve(FanCurveIndex::kManual);
      uint32_t points[10];
      std::copy(manual.t, manual.t + 5, points);
      std::copy(manual.d, manual.d + 5, points + 5);
      fb::ApplyFanMode(id, FanProfile(live.profile), points, live.mode, live.fan_off);
    }
    for (uint8_t bank : {0, 2})
      for (int i = 0; i < 256; i++)
        EXPECT_EQ(chip.Read(bank, uint8_t(i)), at_power_on.Read(bank, uint8_t(i)))
            << "bank " << int(bank) << " register " << i;
  }
}

}  // namespace
