// The board's forms driver on the host machine: its variables, its stores through the platform's routing
// service (found by the device path, as a browser reaches them) and its answers to the browser's callbacks.
#include "refboard/setup_forms/forms_driver.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/uefi/board_hardware.h"
#include "refboard/board_forms.h"
#include "refboard/hwmonitor/monitor_chip.h"
#include "tests/host/hii/hii.h"
#include "tests/host/machine.h"

namespace {

std::vector<uint8_t> PackageList() {
  std::ifstream file(BOARD_FORMS_HII, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), {}};
}

// "GUID=..&NAME=..&PATH=.." of a store, taken from the driver's own answer to a bare request is circular;
// build it here from the bytes the standard names.
std::u16string Header(const efi::Guid& guid, const char16_t* name) {
  const char* hex = "0123456789abcdef";
  std::u16string text = u"GUID=";
  const auto* bytes = reinterpret_cast<const uint8_t*>(&guid);
  for (size_t i = 0; i < sizeof guid; i++)
    text += char16_t(hex[bytes[i] >> 4]), text += char16_t(hex[bytes[i] & 15]);
  text += u"&NAME=";
  for (const char16_t* c = name; *c; c++)
    for (int shift = 12; shift >= 0; shift -= 4) text += char16_t(hex[(*c >> shift) & 15]);
  // The driver's device path: a vendor node under its GUID, then the end node.
  text += u"&PATH=01041400e2c8a3d6b1475a4f9e0d3b8c1f7a2e647fff0400";
  return text;
}

class FormsDriver : public ::testing::Test {
 protected:
  void SetUp() override {
    hii_ = &host::InstallHii(machine_);
    list_ = PackageList();
    ASSERT_FALSE(list_.empty()) << BOARD_FORMS_HII;
  }
  void TearDown() override {
    machine_.Run([] {
      board_forms::Stop();
      return EFI_SUCCESS;
    });
  }
  efi::Status Start() {
    return machine_
        .Run([&] { return board_forms::Start(reinterpret_cast<efi::HiiPackageListHeader*>(list_.data())); })
        .status;
  }
  efi::Status Extract(const std::u16string& request, std::u16string& results) {
    return machine_
        .Run([&] {
          efi::Char16* progress = nullptr;
          efi::Char16* out = nullptr;
          efi::Status s = hii_->routing()->ExtractConfig(hii_->routing(), request.c_str(), &progress, &out);
          if (out) {
            results = out;
            efi::Ignore(machine_.boot()->FreePool(out));
          }
          return s;
        })
        .status;
  }
  efi::Status Route(const std::u16string& config) {
    return machine_
        .Run([&] {
          efi::Char16* progress = nullptr;
          return hii_->routing()->RouteConfig(hii_->routing(), config.c_str(), &progress);
        })
        .status;
  }
  efi::Status Callback(uint64_t action, uint16_t question, uint8_t type, efi::IfrTypeValue value) {
    return machine_
        .Run([&] {
          uint64_t request = 0;
          const efi::HiiConfigAccess* access = board_forms::ConfigAccess();
          return access->Callback(access, action, question, type, &value, &request);
        })
        .status;
  }
  std::u16string Text(efi::StringId id, const char* language) {
    std::u16string text(128, u'\0');
    machine_.Run([&] {
      uint64_t size = text.size() * 2;
      return hii_->strings()->GetString(hii_->strings(), language, board_forms::PackageHandle(), id,
                                        text.data(), &size, nullptr);
    });
    return text.c_str();
  }

  host::Machine machine_;
  host::HiiServices* hii_ = nullptr;
  std::vector<uint8_t> list_;
};

TEST_F(FormsDriver, CreatesMissingVariablesOnlyAndRegistersTheForms) {
  namespace setup = board_forms::store_setup;
  namespace oc = board_forms::store_oc_setup;
  std::vector<uint8_t> saved(setup::kSize, 0x5A);
  machine_.SetVariable(setup::kName, setup::kGuid, saved);
  ASSERT_EQ(uint64_t(Start()), uint64_t(EFI_SUCCESS));
  EXPECT_EQ(machine_.Variable(setup::kName, setup::kGuid), saved);  // a stored setting is never overwritten
  auto created = machine_.Variable(oc::kName, oc::kGuid);
  ASSERT_TRUE(created);
  EXPECT_EQ(*created, std::vector<uint8_t>(oc::kDefaults, oc::kDefaults + oc::kSize));
  EXPECT_EQ((*created)[oc::kCpuRatioOffset], 36);  // the form's standard default
  EXPECT_EQ(hii_->package_lists(), 1u);
}

TEST_F(FormsDriver, ServesItsStoresThroughTheRoutingService) {
  namespace oc = board_forms::store_oc_setup;
  ASSERT_EQ(uint64_t(Start()), uint64_t(EFI_SUCCESS));
  const std::u16string header = Header(oc::kGuid, oc::kName);
  std::u16string results;
  ASSERT_EQ(uint64_t(Extract(header + u"&OFFSET=1&WIDTH=1", results)), uint64_t(EFI_SUCCESS));
  EXPECT_NE(results.find(u"&OFFSET=1&WIDTH=1&VALUE=24"), std::u16string::npos)
      << std::string(results.begin(), results.end());

  ASSERT_EQ(uint64_t(Route(header + u"&OFFSET=1&WIDTH=1&VALUE=2a")), uint64_t(EFI_SUCCESS));
  EXPECT_EQ((*machine_.Variable(oc::kName, oc::kGuid))[oc::kCpuRatioOffset], 0x2A);

  // A write that NVRAM refuses is reported, not taken for success.
  machine_.FailVariableWrites(oc::kName);
  EXPECT_EQ(uint64_t(Route(header + u"&OFFSET=1&WIDTH=1&VALUE=30")), uint64_t(EFI_DEVICE_ERROR));
  machine_.StopFailingVariableWrites();
  EXPECT_EQ((*machine_.Variable(oc::kName, oc::kGuid))[oc::kCpuRatioOffset], 0x2A);

  // A bare header asks for the whole store; the memory stores answer as well.
  ASSERT_EQ(uint64_t(Extract(header, results)), uint64_t(EFI_SUCCESS));
  EXPECT_NE(results.find(u"&OFFSET=0&WIDTH=40&VALUE="), std::u16string::npos);
  namespace monitor = board_forms::store_board_monitor;
  ASSERT_EQ(uint64_t(Extract(Header(monitor::kGuid, monitor::kName), results)), uint64_t(EFI_SUCCESS));

  // Another driver's store, and the password record, are not ours to serve.
  namespace passwords = board_forms::store_orl_zul_setup;
  EXPECT_TRUE(efi::IsError(Extract(Header(passwords::kGuid, passwords::kName), results)));
  EXPECT_TRUE(
      efi::IsError(Route(Header(passwords::kGuid, passwords::kName) + u"&OFFSET=0&WIDTH=1&VALUE=41")));
}

efi::Status NameRecord(efi::ProcessorNameProtocol*, uint64_t, efi::ProcessorNameRecord** record) {
  static efi::ProcessorNameRecord name{0, 0, "AMD Ryzen 7 2700X Eight-Core Processor"};
  *record = &name;
  return EFI_SUCCESS;
}

// The main form names the running firmware and the machine's own figures, as the monitor module has them;
// without that module it keeps its placeholders.
TEST_F(FormsDriver, TheMainFormShowsTheFirmwareAndTheMachinesFigures) {
  ASSERT_EQ(uint64_t(Start()), uint64_t(EFI_SUCCESS));
  EXPECT_EQ(Text(board_forms::string::kBiosVersion, "en-US"), u"4801");
  EXPECT_EQ(Text(board_forms::string::kBiosDate, "de-DE"), u"04/25/2019");
  EXPECT_EQ(Text(board_forms::string::kTotalMemory, "en-US"), u"N/A");
  EXPECT_EQ(Text(board_forms::string::kProcessorType, "en-US"), u"N/A");
  machine_.Run([] {
    board_forms::Stop();
    return EFI_SUCCESS;
  });

  static efi::ProcessorNameProtocol name{efi::kPublished<&NameRecord>};
  static efi::ProcessorInfoRecord info{};
  machine_.Install(nullptr, efi::kProcessorNameProtocolGuid, &name);
  machine_.Install(nullptr, efi::kProcessorInfoProtocolGuid, &info);
  struct Case {
    uint32_t megabytes, clock_mhz;
    const char* language;
    const char16_t* memory;
    const char16_t* speed;
  } cases[] = {
      {512, 2400, "en-US", u"512 MB (DDR4-2400)", u"3600 MHz"},
      {16384, 3200, "en-US", u"16 GB (DDR4-3200)", u"3600 MHz"},
      {16384, 3200, "fr-FR", u"16 Go (DDR4-3200)", u"3600 MHz"},
      {1536, 2666, "ru-RU", u"1536 МБ (DDR4-2666)", u"3600 МГц"},
      {2048, 0, "ja-JP", u"2 GB", u"3600 MHz"},  // a clock that the machine does not tell is left out
  };
  for (const Case& c : cases) {
    info = {3600, 1000, 36000, c.clock_mhz, c.megabytes};
    ASSERT_EQ(uint64_t(Start()), uint64_t(EFI_SUCCESS));
    EXPECT_EQ(Text(board_forms::string::kTotalMemory, c.language), c.memory) << c.megabytes;
    EXPECT_EQ(Text(board_forms::string::kProcessorSpeed, c.language), c.speed);
    EXPECT_EQ(Text(board_forms::string::kProcessorType, c.language),
              u"AMD Ryzen 7 2700X Eight-Core Processor");
    machine_.Run([] {
      board_forms::Stop();
      return EFI_SUCCESS;
    });
  }
}

// The board's own sensors as a test sets them.
struct FakeSensors {
  static inline int32_t tenths[2], millivolts[2], rpm[2];
  static int32_t Index(uint32_t id, uint32_t first, uint32_t second) {
    return id == first ? 0 : id == second ? 1 : -1;
  }
  static int32_t Temperature(efi::SensorProtocol*, uint32_t id) {
    int32_t i = Index(id, board::sensor::kCpuTemperature, board::sensor::kBoardTemperature);
    return i < 0 ? 0 : tenths[i];
  }
  static int32_t Voltage(efi::SensorProtocol*, uint32_t id) {
    int32_t i = Index(id, board::sensor::kCpuVoltage, board::sensor::kVoltage12v);
    return i < 0 ? 0 : millivolts[i];
  }
  static int32_t FanSpeed(efi::SensorProtocol*, uint32_t id) {
    int32_t i = Index(id, board::sensor::kCpuFan, board::sensor::kChassisFan);
    return i < 0 ? 0 : rpm[i];
  }
  efi::SensorProtocol protocol{efi::kPublished<&Temperature>, efi::kPublished<&Voltage>,
                               efi::kPublished<&FanSpeed>};
};

// The Hardware Monitor form shows what the board's sensors read, through the interface that every screen
// of the setup reads them by, and reads them again when the form asks; without the interface it shows 0.
TEST_F(FormsDriver, TheMonitorFormShowsTheBoardsSensors) {
  namespace monitor = board_forms::store_board_monitor;
  const std::u16string header = Header(monitor::kGuid, monitor::kName);
  // The reading at `offset` as the form reads it, a byte at a time.
  auto reading = [&](uint16_t offset) {
    uint32_t value = 0;
    for (uint16_t byte = 0; byte < 2; byte++) {
      std::u16string results;
      // Offsets are hexadecimal.
      char request[32];
      std::snprintf(request, sizeof request, "&OFFSET=%x&WIDTH=1", unsigned(offset + byte));
      std::string text = request;
      EXPECT_EQ(uint64_t(Extract(header + std::u16string(text.begin(), text.end()), results)),
                uint64_t(EFI_SUCCESS));
      size_t at = results.find(u"&VALUE=");
      if (at == std::u16string::npos) return ~0u;
      std::string hex(results.begin() + at + 7, results.begin() + at + 9);
      value |= uint32_t(std::stoul(hex, nullptr, 16)) << (8 * byte);
    }
    return value;
  };
  ASSERT_EQ(uint64_t(Start()), uint64_t(EFI_SUCCESS));
  EXPECT_EQ(reading(monitor::kCpuTemperatureOffset), 0u);
  EXPECT_EQ(reading(monitor::kCpuFanSpeedOffset), 0u);
  machine_.Run([] {
    board_forms::Stop();
    return EFI_SUCCESS;
  });
  static FakeSensors sensors;
  FakeSensors::tenths[0] = 523, FakeSensors::tenths[1] = 318;
  FakeSensors::millivolts[0] = 1352, FakeSensors::millivolts[1] = 12096;
  FakeSensors::rpm[0] = 894, FakeSensors::rpm[1] = 1210;
  machine_.Install(nullptr, efi::kSensorProtocolGuid, &sensors.protocol);
  ASSERT_EQ(uint64_t(Start()), uint64_t(EFI_SUCCESS));
  EXPECT_EQ(reading(monitor::kCpuTemperatureOffset), 52u);
  EXPECT_EQ(reading(monitor::kBoardTemperatureOffset), 31u);
  EXPECT_EQ(reading(monitor::kCpuFanSpeedOffset), 894u);
  EXPECT_EQ(reading(monitor::kChassisFanSpeedOffset), 1210u);
  EXPECT_EQ(reading(monitor::kCoreVoltageReadingOffset), 1352u);
  EXPECT_EQ(reading(monitor::kRail12VReadingOffset), 12096u);
  // The figures stay until the form's refresh reads the sensors again.
  FakeSensors::tenths[0] = 610;
  EXPECT_EQ(reading(monitor::kCpuTemperatureOffset), 52u);
  efi::IfrTypeValue value{};
  EXPECT_EQ(uint64_t(Callback(efi::browser_action::kChanging, board_forms::question::kMonitorTick, 0, value)),
            uint64_t(EFI_SUCCESS));
  EXPECT_EQ(reading(monitor::kCpuTemperatureOffset), 61u);
}

TEST_F(FormsDriver, AnswersCallbacks) {
  ASSERT_EQ(uint64_t(Start()), uint64_t(EFI_SUCCESS));
  efi::IfrTypeValue value{};
  value.u8 = 40;
  constexpr uint8_t kUint8 = 0;
  // Every change is accepted, or the browser would undo it.
  for (uint16_t question : {board_forms::question::kCpuRatio, board_forms::question::kAbove4GDecoding,
                            board_forms::question::kCpuFanMode, board_forms::question::kMonitorTick})
    EXPECT_EQ(uint64_t(Callback(efi::browser_action::kChanging, question, kUint8, value)),
              uint64_t(EFI_SUCCESS));
  EXPECT_EQ(
      uint64_t(Callback(efi::browser_action::kChanged, board_forms::question::kCpuRatio, kUint8, value)),
      uint64_t(EFI_SUCCESS));
  EXPECT_EQ(Text(board_forms::string::kTargetFrequency, "en-US"), u"100 MHz x 40 = 4000 MHz");
  EXPECT_EQ(Text(board_forms::string::kTargetFrequency, "ko-KR"), u"100 MHz x 40 = 4000 MHz");
  // In the script of the language, as the form's other units are.
  EXPECT_EQ(Text(board_forms::string::kTargetFrequency, "ru-RU"), u"100 МГц x 40 = 4000 МГц");
  EXPECT_EQ(
      uint64_t(Callback(efi::browser_action::kFormOpen, board_forms::question::kMonitorTick, kUint8, value)),
      uint64_t(EFI_SUCCESS));
  EXPECT_EQ(Text(board_forms::string::kMonitorStatus, "en-US").rfind(u"Readings taken: ", 0), 0u);
  EXPECT_EQ(Text(board_forms::string::kMonitorStatus, "de-DE").rfind(u"Messungen: ", 0), 0u);
  // Defaults come from the forms.
  EXPECT_EQ(uint64_t(Callback(efi::browser_action::kDefaultStandard, board_forms::question::kCpuRatio, kUint8,
                              value)),
            uint64_t(EFI_UNSUPPORTED));
}

}  // namespace
