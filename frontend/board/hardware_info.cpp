#include "frontend/board/hardware_info.h"

#include "engine/core/format.h"
#include "frontend/board/board_variables.h"
#include "frontend/board/fan_model.h"
#include "frontend/board/running_firmware.h"
#include "platform/system.h"
#include "platform/uefi/board_hardware.h"
#include "platform/uefi/board_setup.h"

namespace frontend::board {
namespace {

// Sensor ids of the board's monitor.
constexpr uint32_t kSensorCpuTemperature = 2401, kSensorBoardTemperature = 2403, kSensorCpuFan = 2405,
                   kSensorChassisFan = 2407, kSensorCpuVoltage = 2409, kSensor3v3 = 2411, kSensor5v = 2413,
                   kSensor12v = 2415, kSensorSpareFan = 0;
constexpr int64_t kTenths = 10, kThousand = 1000;

constexpr size_t kNameBreakColumn = 38;
constexpr uint32_t kRpmPerLimitStep = 100;
constexpr size_t kVentraCpuFanLimit = ventra::kLowLimit, kVentraChassisFanLimit = 0x16;

struct Range {
  int64_t low, high;  // inclusive normal range
};
constexpr int64_t kNoLimit = INT64_MAX, kNoFloor = INT64_MIN;

HwText g_dimm[kDimmSlotCount];
bool g_dimm_built[kDimmSlotCount];

bool HasSessionVariables() {
  return FindCachedVariable(u"Setup", kSetupVariableGuid).Holds(1) &&
         FindCachedVariable(u"Ventra", kSetupVariableGuid).Holds(ventra::kSize);
}

void Voltage(HwText* out, int64_t mv, Range normal) {
  bool warn = mv < normal.low || mv > normal.high;
  engine::FormatWideSized(out->text, kHwTextChars, u"%s%d.%03d V", warn ? kWarningColour : u"",
                          int32_t(mv / kThousand), int32_t(mv % kThousand));
}

void Temperature(HwText* out, int64_t degrees, int64_t warn_from) {
  engine::FormatWideSized(out->text, kHwTextChars, u"%s%d\u00B0C",
                          degrees >= warn_from ? kWarningColour : u"", int32_t(degrees));
}

void FanSpeed(HwText* out, int64_t rpm, size_t limit_offset) {
  if (rpm == 0) {
    engine::FormatWideSized(out->text, kHwTextChars, u"%sN/A", kLabelColour);
    return;
  }
  uint32_t limit =
      (uint32_t(SetupByte(u"Ventra", kSetupVariableGuid, limit_offset, 0)) + 1) * kRpmPerLimitStep;
  bool warn = limit != kRpmPerLimitStep && rpm <= limit;
  engine::FormatWideSized(out->text, kHwTextChars, u"%s%d RPM", warn ? kWarningColour : u"", int32_t(rpm));
}

void ProcessorName(HwText* out) {
  auto* protocol = platform::LocateProtocol<efi::ProcessorNameProtocol>(efi::kProcessorNameProtocolGuid);
  efi::ProcessorNameRecord* record = nullptr;
  if (!protocol || efi::IsError(protocol->GetRecord(protocol, 0, &record)) || !record || !record->name) {
    out->text[0] = u' ';
    out->text[1] = 0;
    return;
  }
  size_t n = 0;
  for (; record->name[n] && n + 1 < kHwTextChars; n++) out->text[n] = char16_t(uint8_t(record->name[n]));
  out->text[n] = 0;
  BreakProcessorName(out->text);
}

}  // namespace

int64_t GetHwValue(uint32_t index) {
  auto* info = platform::LocateProtocol<efi::ProcessorInfoRecord>(efi::kProcessorInfoProtocolGuid);
  auto* sensors = platform::LocateProtocol<efi::SensorProtocol>(efi::kSensorProtocolGuid);
  auto sensor = [&](auto member, uint32_t id) -> int64_t {
    return sensors ? (sensors->*member)(sensors, id) : 0;
  };
  switch (HwValue(index)) {
    case HwValue::kProcessorClock:
      return info ? info->processor_mhz : 0;
    case HwValue::kBaseClock:
      return info ? info->base_clock_tenths_mhz : 0;
    case HwValue::kRatio:
      return info ? info->ratio_thousandths : 0;
    case HwValue::kMemoryClock:
      return info ? info->memory_mhz : 0;
    case HwValue::kMemorySize:
      return info ? info->memory_mb : 0;
    case HwValue::kCpuVoltage:
      return sensor(&efi::SensorProtocol::ReadVoltage, kSensorCpuVoltage);
    case HwValue::kCpuTemperature:
      return sensor(&efi::SensorProtocol::ReadTemperature, kSensorCpuTemperature) / kTenths;
    case HwValue::kBoardTemperature:
      return sensor(&efi::SensorProtocol::ReadTemperature, kSensorBoardTemperature) / kTenths;
    case HwValue::kDramVoltage: {
      auto* dram = platform::LocateProtocol<efi::VoltageProviderProtocol>(efi::kDramVoltageProtocolGuid);
      uint64_t mv = 0;
      if (!dram || efi::IsError(dram->Read(&mv))) mv = 0;
      return int64_t(mv);
    }
    case HwValue::kVoltage12v:
      return sensor(&efi::SensorProtocol::ReadVoltage, kSensor12v);
    case HwValue::kVoltage5v:
      return sensor(&efi::SensorProtocol::ReadVoltage, kSensor5v);
    case HwValue::kVoltage3v3:
      return sensor(&efi::SensorProtocol::ReadVoltage, kSensor3v3);
    case HwValue::kCpuFanSpeed:
      return sensor(&efi::SensorProtocol::ReadFanSpeed, kSensorCpuFan);
    case HwValue::kChassisFanSpeed:
      return sensor(&efi::SensorProtocol::ReadFanSpeed, kSensorChassisFan);
    default:
      if (index >= uint32_t(HwValue::kSpareFanSpeed) && index <= uint32_t(HwValue::kLastSpareFanSpeed))
        return sensor(&efi::SensorProtocol::ReadFanSpeed, kSensorSpareFan);
      return 0;
  }
}

void FormatRatio(uint32_t thousandths, char16_t* out, size_t size) {
  uint32_t whole = thousandths / kThousand, fraction = thousandths % kThousand;
  if (!fraction) {
    engine::FormatWideSized(out, size, u"%dx", int32_t(whole));
    return;
  }
  // Three digits with their leading zeros, trailing zeros dropped: 250 -> "25", 50 -> "05".
  char16_t digits[4] = {char16_t(u'0' + fraction / 100), char16_t(u'0' + fraction / 10 % 10),
                        char16_t(u'0' + fraction % 10), 0};
  for (int i = 2; i > 0 && digits[i] == u'0'; i--) digits[i] = 0;
  engine::FormatWideSized(out, size, u"%d.%sx", int32_t(whole), digits);
}

void BreakProcessorName(char16_t* name) {
  size_t length = 0;
  while (name[length]) length++;
  if (length < kNameBreakColumn) return;
  for (size_t i = kNameBreakColumn - 1; i > 0; i--) {
    if (name[i] == u' ') {
      name[i] = u'\n';
      return;
    }
  }
}

bool GetHwInfoItemText(uint32_t item, HwText* out, int64_t* reading) {
  if (!HasSessionVariables()) return false;
  HwText text;
  switch (HwItem(item)) {
    case HwItem::kBiosLine:
      engine::FormatWideSized(text.text, kHwTextChars, u"%a    BIOS Ver. %a%a", kRunningModel,
                              kRunningVersionMajor, kRunningVersionMinor);
      break;
    case HwItem::kProcessorName:
      ProcessorName(&text);
      break;
    case HwItem::kProcessorClock:
      engine::FormatWideSized(text.text, kHwTextChars, u"%d MHz", int32_t(GetHwValue(0)));
      break;
    case HwItem::kBaseClock: {
      int64_t v = GetHwValue(uint32_t(HwValue::kBaseClock));
      engine::FormatWideSized(text.text, kHwTextChars, u"%d.%d MHz", int32_t(v / kTenths),
                              int32_t(v % kTenths));
      break;
    }
    case HwItem::kRatio:
      FormatRatio(uint32_t(GetHwValue(uint32_t(HwValue::kRatio))), text.text, kHwTextChars);
      break;
    case HwItem::kCpuVoltage:
      Voltage(&text, GetHwValue(uint32_t(HwValue::kCpuVoltage)), {kNoFloor, 1630});
      break;
    case HwItem::kCpuTemperature:
      Temperature(&text, GetHwValue(uint32_t(HwValue::kCpuTemperature)), 85);
      break;
    case HwItem::kBoardTemperature:
      Temperature(&text, GetHwValue(uint32_t(HwValue::kBoardTemperature)), 60);
      break;
    case HwItem::kMemorySummary:
      engine::FormatWideSized(text.text, kHwTextChars, u"%d MB (DDR4 %dMHz)",
                              int32_t(GetHwValue(uint32_t(HwValue::kMemorySize))),
                              int32_t(GetHwValue(uint32_t(HwValue::kMemoryClock))));
      break;
    case HwItem::kMemoryClock:
      engine::FormatWideSized(text.text, kHwTextChars, u"%d MHz",
                              int32_t(GetHwValue(uint32_t(HwValue::kMemoryClock))));
      break;
    case HwItem::kDramVoltage:
      Voltage(&text, GetHwValue(uint32_t(HwValue::kDramVoltage)), {kNoFloor, 2000});
      break;
    case HwItem::kUnusedVoltage:
      Voltage(&text, 0, {kNoFloor, kNoLimit});
      break;
    case HwItem::kMemorySize:
      engine::FormatWideSized(text.text, kHwTextChars, u"%d MB",
                              int32_t(GetHwValue(uint32_t(HwValue::kMemorySize))));
      break;
    case HwItem::kVoltage3v3:
      Voltage(&text, GetHwValue(uint32_t(HwValue::kVoltage3v3)), {2970, 3630});
      break;
    case HwItem::kVoltage5v:
      Voltage(&text, GetHwValue(uint32_t(HwValue::kVoltage5v)), {4500, 5500});
      break;
    case HwItem::kVoltage12v:
      Voltage(&text, GetHwValue(uint32_t(HwValue::kVoltage12v)), {10800, 13200});
      break;
    case HwItem::kCpuFanSpeed:
    case HwItem::kChassisFanSpeed:
    case HwItem::kSpareFanSpeed: {
      HwValue source = HwItem(item) == HwItem::kCpuFanSpeed       ? HwValue::kCpuFanSpeed
                       : HwItem(item) == HwItem::kChassisFanSpeed ? HwValue::kChassisFanSpeed
                                                                  : HwValue::kLastSpareFanSpeed;
      int64_t rpm = GetHwValue(uint32_t(source));
      if (reading) *reading = rpm;
      FanSpeed(&text, rpm,
               HwItem(item) == HwItem::kChassisFanSpeed ? kVentraChassisFanLimit : kVentraCpuFanLimit);
      break;
    }
    default:
      return false;
  }
  *out = text;
  return true;
}

bool GetDimmText(uint32_t slot, HwText* out) {
  if (slot >= kDimmSlotCount) return false;
  if (!g_dimm_built[slot]) {
    static constexpr const char16_t* kSlotNames[kDimmSlotCount] = {u"DIMM_A1", u"DIMM_B1"};
    auto* dimms = platform::LocateProtocol<efi::DimmInfoProtocol>(efi::kDimmInfoProtocolGuid);
    efi::DimmRecord record{};
    HwText& t = g_dimm[slot];
    if (dimms && !efi::IsError(dimms->GetDimm(slot, &record))) {
      record.text[efi::kDimmTextChars - 1] = 0;  // the module's text is outside data: always end it
      engine::FormatWideSized(t.text, kHwTextChars, u"%s%s: %s%s %dMB %dMHz", kLabelColour, kSlotNames[slot],
                              kValueColour, record.text, int32_t(record.size_mb), int32_t(record.clock_mhz));
    } else {
      engine::FormatWideSized(t.text, kHwTextChars, u"%s%s: %sN/A", kLabelColour, kSlotNames[slot],
                              kValueColour);
    }
    g_dimm_built[slot] = true;
  }
  *out = g_dimm[slot];
  return true;
}

void PrepareHardwareInfo() {
  ResetHardwareInfo();
  void* board_setup = nullptr;
  if (efi::IsError(platform::Boot().LocateProtocol(&efi::kBoardSetupInterfaceGuid, nullptr, &board_setup)))
    return;
  BuildFanTable();
  BuildStoragePortLines();
  // The base clock and the ratio are read once at the start; the screens read them again when they show them.
  static_cast<void>(GetHwValue(uint32_t(HwValue::kBaseClock)));
  static_cast<void>(GetHwValue(uint32_t(HwValue::kRatio)));
}

void ResetHardwareInfo() {
  for (bool& b : g_dimm_built) b = false;
  ResetStorageLines();
}

}  // namespace frontend::board
