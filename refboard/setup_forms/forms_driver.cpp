#include "refboard/setup_forms/forms_driver.h"

#include <cstring>

#include "frontend/board/running_firmware.h"
#include "platform/byte_reader.h"
#include "platform/system.h"
#include "platform/uefi/board_hardware.h"
#include "platform/variable_write.h"
#include "refboard/board_forms.h"
#include "refboard/hwmonitor/monitor_chip.h"
#include "refboard/setup_forms/config_string.h"
#include "refboard/setup_forms/oc_profile.h"

namespace board_forms {
namespace {

using platform::Boot;
using platform::DebugConsoleWrite;
using platform::Runtime;

// The driver handle's device path: one vendor node under our own GUID, so the routing service can find us.
inline constexpr efi::Guid kDriverPathGuid = efi::MakeGuid("D6A3C8E2-47B1-4F5A-9E0D-3B8C1F7A2E64");
inline constexpr uint8_t kHardwareVendorSubtype = 0x04;
struct DriverDevicePath {
  efi::DevicePath vendor;
  efi::Guid guid;
  efi::DevicePath end;
};
static_assert(sizeof(DriverDevicePath) == 24);

DriverDevicePath driver_path = {
    {efi::device_path::kHardware, kHardwareVendorSubtype, {sizeof(efi::DevicePath) + sizeof(efi::Guid), 0}},
    kDriverPathGuid,
    {efi::device_path::kEnd, efi::device_path::kEndEntire, {sizeof(efi::DevicePath), 0}},
};

constexpr uint32_t kPackageLengthMask = 0xFFFFFF;
// The default stores that the form set declares.
constexpr char16_t kStandardStore = 0, kManufacturingStore = 1;
constexpr uint32_t kPackageTypeShift = 24;

enum class Backing { Nvram, Memory };

struct BoardStore {
  const char16_t* name;
  efi::Guid guid;
  uint16_t size;
  uint32_t attributes;
  Backing backing;
  const uint8_t* defaults;  // standard defaults, written when the variable is missing; null: another module's
  const uint8_t* manufacturing_defaults;
  uint8_t* memory;  // the bytes of a memory store
};

// Monitor readings: what the sensors said at the last refresh.
uint8_t monitor_bytes[store_board_monitor::kSize];
uint8_t action_bytes[store_setup_action::kSize];
uint8_t formset_list_bytes[store_formset_list::kSize];

// The buffer stores of the form set that this driver serves. The setup core reads the language, the
// password record and the other variables it owns by itself; a browser that sends passwords through here
// would store them in the clear, so the password record is not served.
const BoardStore kStores[] = {
    {store_setup::kName, store_setup::kGuid, store_setup::kSize, store_setup::kAttributes, Backing::Nvram,
     store_setup::kDefaults, store_setup::kManufacturingDefaults, nullptr},
    {store_oc_setup::kName, store_oc_setup::kGuid, store_oc_setup::kSize, store_oc_setup::kAttributes,
     Backing::Nvram, store_oc_setup::kDefaults, store_oc_setup::kManufacturingDefaults, nullptr},
    {store_monitor_setup::kName, store_monitor_setup::kGuid, store_monitor_setup::kSize,
     store_monitor_setup::kAttributes, Backing::Nvram, store_monitor_setup::kDefaults,
     store_monitor_setup::kManufacturingDefaults, nullptr},
    // The platform's own time-out variable: the setup core writes it when it is missing.
    {store_timeout::kName, store_timeout::kGuid, store_timeout::kSize, store_timeout::kAttributes,
     Backing::Nvram, nullptr, nullptr, nullptr},
    {store_board_monitor::kName, store_board_monitor::kGuid, store_board_monitor::kSize,
     store_board_monitor::kAttributes, Backing::Memory, nullptr, nullptr, monitor_bytes},
    {store_setup_action::kName, store_setup_action::kGuid, store_setup_action::kSize,
     store_setup_action::kAttributes, Backing::Memory, nullptr, nullptr, action_bytes},
    {store_formset_list::kName, store_formset_list::kGuid, store_formset_list::kSize,
     store_formset_list::kAttributes, Backing::Memory, nullptr, nullptr, formset_list_bytes},
};
constexpr size_t kLargestStore = store_setup::kSize;

// ---- debug log
// ----------------------------------------------------------------------------------------------

struct Hex {
  uint64_t value;
};
struct Dec {
  uint64_t value;
};

class LogLine {
 public:
  LogLine& operator<<(const char* text) {
    while (*text && length_ + 1 < sizeof text_) text_[length_++] = *text++;
    text_[length_] = 0;
    return *this;
  }
  LogLine& operator<<(Hex hex) {
    char digits[19] = "0x";
    int shift = 60, at = 2;
    while (shift > 0 && (hex.value >> shift) == 0) shift -= 4;
    for (; shift >= 0; shift -= 4) digits[at++] = "0123456789abcdef"[(hex.value >> shift) & 0xF];
    digits[at] = 0;
    return *this << digits;
  }
  LogLine& operator<<(Dec dec) {
    char digits[21];
    int at = sizeof digits - 1;
    digits[at] = 0;
    uint64_t value = dec.value;
    do digits[--at] = char('0' + value % 10);
    while ((value /= 10) != 0);
    return *this << digits + at;
  }
  ~LogLine() {
    *this << "\n";
    DebugConsoleWrite(text_);
  }

 private:
  char text_[160] = "board-forms: ";
  size_t length_ = sizeof "board-forms: " - 1;
};

// ---- state
// --------------------------------------------------------------------------------------------------

struct State {
  efi::Handle driver_handle = nullptr;
  efi::HiiHandle hii_handle = nullptr;
  efi::HiiDatabase* database = nullptr;
  efi::HiiString* strings = nullptr;
  efi::HiiConfigRouting* routing = nullptr;
  uint32_t monitor_ticks = 0;
  uint8_t logged_readings[store_board_monitor::kSize] = {};  // the monitor's figures the log told last
};
State state;

const BoardStore* FindStore(const char16_t* config) {
  for (const BoardStore& store : kStores)
    if (ConfigHeaderMatches(config, store.guid, store.name)) return &store;
  return nullptr;
}

efi::Status ReadStore(const BoardStore& store, uint8_t* block) {
  if (store.backing == Backing::Memory) {
    std::memcpy(block, store.memory, store.size);
    return EFI_SUCCESS;
  }
  uint64_t size = store.size;
  uint32_t attributes = 0;
  efi::Status status = Runtime().GetVariable(store.name, &store.guid, &attributes, &size, block);
  // A variable of another size (empty, cut, grown, or another layout's) is damaged: none of its bytes is a
  // setting. It reads as missing, which is its defaults where this driver has them.
  if (status == EFI_BUFFER_TOO_SMALL || (!efi::IsError(status) && size != store.size)) {
    LogLine() << "variable of the wrong size read as its defaults: " << Dec{size};
    status = EFI_NOT_FOUND;
  }
  if (status == EFI_NOT_FOUND && store.defaults) {
    std::memcpy(block, store.defaults, store.size);
    return EFI_SUCCESS;
  }
  return status;
}

efi::Status WriteStore(const BoardStore& store, const uint8_t* block) {
  if (store.backing == Backing::Memory) {
    std::memcpy(store.memory, block, store.size);
    return EFI_SUCCESS;
  }
  // With this driver's attributes, whatever the variable held before.
  return platform::WriteVariableAs(store.name, store.guid, store.attributes, store.size, block);
}

// The full request for one store: its header and one block over all of it.
bool BuildFullRequest(const BoardStore& store, ConfigText& out) {
  AppendConfigHeader(out, store.guid, store.name,
                     {reinterpret_cast<const uint8_t*>(&driver_path), sizeof driver_path});
  out.Append(u"&OFFSET=0&WIDTH=");
  return out.AppendHexNumber(store.size);
}

// Joins two pool strings with '&' into a new pool string; both inputs are freed.
efi::Status JoinResults(char16_t** joined, char16_t* next) {
  if (!*joined) {
    *joined = next;
    return EFI_SUCCESS;
  }
  size_t a = BoundedLength(*joined), b = BoundedLength(next);
  char16_t* both = nullptr;
  efi::Status status = Boot().AllocatePool(efi::MemoryType::BootServicesData, (a + b + 2) * sizeof(char16_t),
                                           reinterpret_cast<void**>(&both));
  if (!efi::IsError(status)) {
    std::memcpy(both, *joined, a * sizeof(char16_t));
    both[a] = u'&';
    std::memcpy(both + a + 1, next, b * sizeof(char16_t));
    both[a + b + 1] = 0;
  }
  efi::Ignore(Boot().FreePool(*joined));
  efi::Ignore(Boot().FreePool(next));
  *joined = both;
  return status;
}

efi::Status ExtractOne(const BoardStore& store, const char16_t* request, char16_t** progress,
                       char16_t** results) {
  if (!state.routing) return EFI_UNSUPPORTED;
  uint8_t block[kLargestStore] = {};
  EFI_TRY(ReadStore(store, block));
  ConfigText full;
  // A bare header asks for the whole store.
  if (!HasBlockElements(request)) {
    if (!BuildFullRequest(store, full)) return EFI_OUT_OF_RESOURCES;
    request = full.text();
  }
  char16_t* inner_progress = nullptr;
  efi::Status status =
      state.routing->BlockToConfig(state.routing, request, block, store.size, results, &inner_progress);
  if (progress) *progress = inner_progress;
  return status;
}

// ---- Config Access
// ------------------------------------------------------------------------------------------

efi::Status ExtractConfig(const efi::HiiConfigAccess*, const char16_t* request, char16_t** progress,
                          char16_t** results) {
  if (!results || !progress) return EFI_INVALID_PARAMETER;
  *results = nullptr;
  *progress = const_cast<char16_t*>(request);
  if (!request) {
    // Everything we serve, one <ConfigAltResp> per store.
    for (const BoardStore& store : kStores) {
      ConfigText full;
      if (!BuildFullRequest(store, full)) return EFI_OUT_OF_RESOURCES;
      char16_t* one = nullptr;
      char16_t* ignored = nullptr;
      if (efi::IsError(ExtractOne(store, full.text(), &ignored, &one))) continue;
      EFI_TRY(JoinResults(results, one));
    }
    return *results ? EFI_SUCCESS : EFI_NOT_FOUND;
  }
  const BoardStore* store = FindStore(request);
  if (!store) return EFI_NOT_FOUND;
  efi::Status status = ExtractOne(*store, request, progress, results);
  if (efi::IsError(status)) *progress = const_cast<char16_t*>(request);
  return status;
}

efi::Status RouteConfig(const efi::HiiConfigAccess*, const char16_t* configuration, char16_t** progress) {
  if (!configuration || !progress) return EFI_INVALID_PARAMETER;
  *progress = const_cast<char16_t*>(configuration);
  const BoardStore* store = FindStore(configuration);
  if (!store) return EFI_NOT_FOUND;
  if (!state.routing) return EFI_UNSUPPORTED;
  uint8_t block[kLargestStore] = {};
  efi::Status read = ReadStore(*store, block);
  if (efi::IsError(read) && read != EFI_NOT_FOUND) return read;
  uint64_t size = store->size;
  EFI_TRY(state.routing->ConfigToBlock(state.routing, configuration, block, &size, progress));
  efi::Status status = WriteStore(*store, block);
  LogLine() << "route config " << (efi::IsError(status) ? "failed" : "stored");
  return status;
}

// Runs `set(language)` for every language of our package.
template <typename Set>
void ForEachLanguage(Set set) {
  if (!state.strings || !state.hii_handle) return;
  char languages[128];
  uint64_t size = sizeof languages - 1;
  if (efi::IsError(state.strings->GetLanguages(state.strings, state.hii_handle, languages, &size))) return;
  languages[size < sizeof languages ? size : sizeof languages - 1] = 0;
  for (char* language = languages; *language;) {
    char* end = language;
    while (*end && *end != ';') end++;
    char saved = *end;
    *end = 0;
    set(static_cast<const char*>(language));
    if (!saved) break;
    language = end + 1;
  }
}

// Sets one string of our package in every language it has, each language's text from `text_for`.
template <typename TextFor>
void SetStringEachLanguage(efi::StringId id, TextFor text_for) {
  ForEachLanguage([&](const char* language) {
    if (const char16_t* text = text_for(language))
      efi::Ignore(state.strings->SetString(state.strings, state.hii_handle, id, language, text, nullptr));
  });
}

// Sets one string of our package in every language it has.
void SetStringAllLanguages(efi::StringId id, const char16_t* text) {
  SetStringEachLanguage(id, [text](const char*) { return text; });
}

// Appends the decimal digits of `value` to `out` at `at`.
size_t PutDecimal(char16_t* out, size_t at, uint32_t value) {
  char16_t digits[10];
  int n = 0;
  do digits[n++] = char16_t(u'0' + value % 10);
  while ((value /= 10) != 0);
  while (n) out[at++] = digits[--n];
  return at;
}

size_t PutText(char16_t* out, size_t at, const char16_t* text) {
  while (*text) out[at++] = *text++;
  return at;
}

// The units of the figures that the board writes, in the script of each language.
struct Units {
  const char* language;
  const char16_t* megabytes;
  const char16_t* gigabytes;
  const char16_t* megahertz;
};
constexpr Units kUnits[] = {{"fr-FR", u" Mo", u" Go", u" MHz"}, {"ru-RU", u" МБ", u" ГБ", u" МГц"}};
constexpr Units kDefaultUnits{"", u" MB", u" GB", u" MHz"};

const Units& UnitsOf(const char* language) {
  for (const Units& units : kUnits)
    if (std::strcmp(units.language, language) == 0) return units;
  return kDefaultUnits;
}

constexpr uint32_t kReferenceClockMhz = 100;

void ShowTargetFrequency(uint8_t ratio) {
  char16_t text[64];
  SetStringEachLanguage(string::kTargetFrequency, [&](const char* language) {
    const char16_t* mhz = UnitsOf(language).megahertz;
    size_t at = PutDecimal(text, 0, kReferenceClockMhz);
    at = PutText(text, at, mhz);
    at = PutText(text, at, u" x ");
    at = PutDecimal(text, at, ratio);
    at = PutText(text, at, u" = ");
    at = PutDecimal(text, at, kReferenceClockMhz * ratio);
    at = PutText(text, at, mhz);
    text[at] = 0;
    return static_cast<const char16_t*>(text);
  });
}

// The Hardware Monitor form's readings: what the board's sensors read when the form asks, through the same
// sensor interface as every other screen that shows them, so that the form and the setup's own monitor
// agree. Without that interface the readings are 0.
constexpr int32_t kTenthsPerDegree = 10;

void PutReading(uint16_t offset, int32_t value) {
  uint16_t stored = value < 0 ? 0 : value > 0xFFFF ? 0xFFFF : uint16_t(value);
  std::memcpy(monitor_bytes + offset, &stored, sizeof stored);
}

void TakeReadings() {
  state.monitor_ticks++;
  namespace sensor = board::sensor;
  auto* sensors = platform::LocateProtocol<efi::SensorProtocol>(efi::kSensorProtocolGuid);
  auto degrees = [&](uint32_t id) {
    return sensors ? sensors->ReadTemperature(sensors, id) / kTenthsPerDegree : 0;
  };
  auto millivolts = [&](uint32_t id) { return sensors ? sensors->ReadVoltage(sensors, id) : 0; };
  auto rpm = [&](uint32_t id) { return sensors ? sensors->ReadFanSpeed(sensors, id) : 0; };
  PutReading(store_board_monitor::kCpuTemperatureOffset, degrees(sensor::kCpuTemperature));
  PutReading(store_board_monitor::kBoardTemperatureOffset, degrees(sensor::kBoardTemperature));
  PutReading(store_board_monitor::kCpuFanSpeedOffset, rpm(sensor::kCpuFan));
  PutReading(store_board_monitor::kChassisFanSpeedOffset, rpm(sensor::kChassisFan));
  PutReading(store_board_monitor::kCoreVoltageReadingOffset, millivolts(sensor::kCpuVoltage));
  PutReading(store_board_monitor::kRail12VReadingOffset, millivolts(sensor::kVoltage12v));
  // The log tells each new set of figures once.
  uint8_t* logged = state.logged_readings;
  if (std::memcmp(logged, monitor_bytes, sizeof monitor_bytes) != 0) {
    std::memcpy(logged, monitor_bytes, sizeof monitor_bytes);
    auto at = [](uint16_t offset) {
      uint16_t value;
      std::memcpy(&value, monitor_bytes + offset, sizeof value);
      return Dec{value};
    };
    LogLine() << "sensors read: cpu " << at(store_board_monitor::kCpuTemperatureOffset) << " C, board "
              << at(store_board_monitor::kBoardTemperatureOffset) << " C, fans "
              << at(store_board_monitor::kCpuFanSpeedOffset) << " and "
              << at(store_board_monitor::kChassisFanSpeedOffset) << " RPM, vcore "
              << at(store_board_monitor::kCoreVoltageReadingOffset) << " mV, 12V "
              << at(store_board_monitor::kRail12VReadingOffset) << " mV";
  }
  // The count follows each language's own label.
  ForEachLanguage([](const char* language) {
    constexpr size_t kLabelMax = 32, kCountMax = 16;
    char16_t text[kLabelMax + kCountMax] = {};
    uint64_t size = kLabelMax * sizeof(char16_t);
    if (efi::IsError(state.strings->GetString(state.strings, language, state.hii_handle,
                                              string::kReadingsTaken, text, &size, nullptr)))
      text[0] = 0;
    size_t at = 0;
    while (text[at]) at++;
    at = PutText(text, at, u": ");
    at = PutDecimal(text, at, state.monitor_ticks);
    text[at] = 0;
    efi::Ignore(state.strings->SetString(state.strings, state.hii_handle, string::kMonitorStatus, language,
                                         text, nullptr));
  });
}

// ---- the main form's system information: the running firmware's identity and what the board's monitor
// module reads from the machine, the same figures that the setup's hardware monitor shows.

constexpr uint32_t kMegabytesPerGigabyte = 1024;
constexpr size_t kInfoChars = 64;

size_t PutAscii(char16_t* out, size_t at, const char* text, size_t most) {
  for (; *text && at < most; text++) out[at++] = char16_t(uint8_t(*text));
  return at;
}

void ShowTotalMemory(uint32_t megabytes, uint32_t clock_mhz) {
  char16_t text[kInfoChars];
  SetStringEachLanguage(string::kTotalMemory, [&](const char* language) {
    const Units& units = UnitsOf(language);
    bool whole_gigabytes = megabytes >= kMegabytesPerGigabyte && megabytes % kMegabytesPerGigabyte == 0;
    size_t at = PutDecimal(text, 0, whole_gigabytes ? megabytes / kMegabytesPerGigabyte : megabytes);
    at = PutText(text, at, whole_gigabytes ? units.gigabytes : units.megabytes);
    if (clock_mhz) {
      at = PutText(text, at, u" (DDR4-");
      at = PutDecimal(text, at, clock_mhz);
      at = PutText(text, at, u")");
    }
    text[at] = 0;
    return static_cast<const char16_t*>(text);
  });
}

void ShowSystemInformation() {
  namespace running = frontend::board;
  char16_t text[kInfoChars];
  size_t at = PutAscii(text, 0, running::kRunningVersionMajor, kInfoChars - 1);
  at = PutAscii(text, at, running::kRunningVersionMinor, kInfoChars - 1);
  text[at] = 0;
  SetStringAllLanguages(string::kBiosVersion, text);
  text[PutAscii(text, 0, running::kRunningDate, kInfoChars - 1)] = 0;
  SetStringAllLanguages(string::kBiosDate, text);

  auto* name = platform::LocateProtocol<efi::ProcessorNameProtocol>(efi::kProcessorNameProtocolGuid);
  efi::ProcessorNameRecord* record = nullptr;
  if (name && !efi::IsError(name->GetRecord(name, 0, &record)) && record && record->name && record->name[0]) {
    text[PutAscii(text, 0, record->name, kInfoChars - 1)] = 0;
    SetStringAllLanguages(string::kProcessorType, text);
  }
  auto* info = platform::LocateProtocol<efi::ProcessorInfoRecord>(efi::kProcessorInfoProtocolGuid);
  if (!info) {
    LogLine() << "no processor information: the main form keeps its placeholders";
    return;
  }
  if (info->processor_mhz)
    SetStringEachLanguage(string::kProcessorSpeed, [&](const char* language) {
      text[PutText(text, PutDecimal(text, 0, info->processor_mhz), UnitsOf(language).megahertz)] = 0;
      return static_cast<const char16_t*>(text);
    });
  if (info->memory_mb) ShowTotalMemory(info->memory_mb, info->memory_mhz);
  LogLine() << "main form: version " << running::kRunningVersionMajor << running::kRunningVersionMinor << ", "
            << Dec{info->processor_mhz} << " MHz, " << Dec{info->memory_mb} << " MB at "
            << Dec{info->memory_mhz} << " MHz";
}

const char* ActionName(uint64_t action) {
  switch (action) {
    case efi::browser_action::kChanging:
      return "changing";
    case efi::browser_action::kChanged:
      return "changed";
    case efi::browser_action::kRetrieve:
      return "retrieve";
    case efi::browser_action::kFormOpen:
      return "form-open";
    case efi::browser_action::kFormClose:
      return "form-close";
    case efi::browser_action::kSubmitted:
      return "submitted";
    case efi::browser_action::kDefaultStandard:
      return "default-standard";
    case efi::browser_action::kDefaultManufacturing:
      return "default-manufacturing";
    default:
      return "other";
  }
}

constexpr uint8_t kIfrTypeUint8 = 0, kIfrTypeUint64 = 3;

uint64_t NumberOf(uint8_t type, const efi::IfrTypeValue* value) {
  if (!value || type > kIfrTypeUint64) return 0;
  uint64_t number = 0;
  std::memcpy(&number, value, size_t(1) << type);
  return number;
}

efi::Status Callback(const efi::HiiConfigAccess*, uint64_t action, efi::QuestionId question, uint8_t type,
                     efi::IfrTypeValue* value, uint64_t* action_request) {
  LogLine() << "callback " << ActionName(action) << " question " << Hex{question} << " type " << Dec{type}
            << " value " << Hex{NumberOf(type, value)};
  switch (action) {
    case efi::browser_action::kFormOpen:
    case efi::browser_action::kFormClose:
    case efi::browser_action::kRetrieve:
    case efi::browser_action::kSubmitted:
      if (question == question::kMonitorTick) TakeReadings();
      return EFI_SUCCESS;
    case efi::browser_action::kChanging:
      // Every change is welcome; the board acts once it is made. An action is only ever "changing".
      if (question == question::kMonitorTick) TakeReadings();
      if (question == question::kOcProfile) OpenProfileScreen();
      return EFI_SUCCESS;
    case efi::browser_action::kChanged:
      if (question == question::kCpuRatio && type == kIfrTypeUint8 && value) ShowTargetFrequency(value->u8);
      if (question == question::kMonitorTick) TakeReadings();
      if (question == question::kAbove4GDecoding && action_request)
        LogLine() << "above 4G decoding takes effect after a reset";
      return EFI_SUCCESS;
    default:
      // Defaults come from the forms themselves.
      return EFI_UNSUPPORTED;
  }
}

const efi::HiiConfigAccess kConfigAccess = {
    .ExtractConfig = efi::kPublished<&ExtractConfig>,
    .RouteConfig = efi::kPublished<&RouteConfig>,
    .Callback = efi::kPublished<&Callback>,
};

// Writes the defaults of every store that has none yet.
void CreateMissingVariables() {
  for (const BoardStore& store : kStores) {
    if (store.backing != Backing::Nvram || !store.defaults) continue;
    uint64_t size = 0;
    uint32_t attributes = 0;
    efi::Status status = Runtime().GetVariable(store.name, &store.guid, &attributes, &size, nullptr);
    if (status != EFI_NOT_FOUND) continue;
    efi::Status written =
        Runtime().SetVariable(store.name, &store.guid, store.attributes, store.size, store.defaults);
    LogLine() << "variable created with its defaults: " << (efi::IsError(written) ? "failed" : "yes");
  }
}

// The first package of `type` in a package list, as a span over its bytes (empty when there is none).
std::span<const uint8_t> FindPackage(std::span<const uint8_t> list, uint8_t type) {
  platform::ByteReader reader(list);
  if (!reader.Skip(sizeof(efi::HiiPackageListHeader))) return {};
  while (!reader.AtEnd()) {
    size_t at = reader.position();
    uint32_t word = reader.U32();
    uint32_t length = word & kPackageLengthMask;
    if (!reader.ok() || length < sizeof(efi::HiiPackageHeader) || !reader.Seek(at)) return {};
    std::span<const uint8_t> package = reader.Bytes(length);
    if (!reader.ok()) return {};
    if (word >> kPackageTypeShift == type) return package;
    if (type != efi::package_type::kEnd && word >> kPackageTypeShift == efi::package_type::kEnd) return {};
  }
  return {};
}

// Reads the list back: what the database holds is what a browser will parse.
void CheckExport(const efi::HiiPackageListHeader* sent) {
  uint64_t size = 0;
  if (state.database->ExportPackageLists(state.database, state.hii_handle, &size, nullptr) !=
      EFI_BUFFER_TOO_SMALL)
    return;
  uint8_t* exported = nullptr;
  if (efi::IsError(
          Boot().AllocatePool(efi::MemoryType::BootServicesData, size, reinterpret_cast<void**>(&exported))))
    return;
  bool same = false;
  if (!efi::IsError(state.database->ExportPackageLists(
          state.database, state.hii_handle, &size, reinterpret_cast<efi::HiiPackageListHeader*>(exported)))) {
    std::span<const uint8_t> ours = FindPackage(
        {reinterpret_cast<const uint8_t*>(sent), sent->package_length}, efi::package_type::kForms);
    std::span<const uint8_t> theirs = FindPackage({exported, size}, efi::package_type::kForms);
    same = !ours.empty() && ours.size() == theirs.size() &&
           std::memcmp(ours.data(), theirs.data(), ours.size()) == 0;
  }
  LogLine() << "package list registered, " << Dec{sent->package_length} << " bytes; exported " << Dec{size}
            << " bytes, forms package " << (same ? "identical" : "DIFFERENT");
  efi::Ignore(Boot().FreePool(exported));
}

// Compares the defaults that the routing service reads out of the forms with the images that the form
// compiler made of them: two readings of the same IFR must agree.
void CheckDefaults(const BoardStore& store, const char16_t* results, char16_t default_store,
                   const uint8_t* image) {
  const char* label = default_store == kStandardStore ? "standard" : "manufacturing";
  char16_t* alternative = nullptr;
  // The id is passed by address as a 16-bit number, not as text.
  if (efi::IsError(state.routing->GetAltConfig(state.routing, results, &store.guid, store.name,
                                               &driver_path.vendor, &default_store, &alternative)) ||
      !alternative) {
    LogLine() << label << " defaults missing";
    return;
  }
  uint8_t block[kLargestStore] = {};
  uint64_t size = store.size;
  char16_t* progress = nullptr;
  efi::Status status = state.routing->ConfigToBlock(state.routing, alternative, block, &size, &progress);
  size_t differ = store.size;
  for (size_t i = 0; i < store.size && differ == store.size; i++)
    if (block[i] != image[i]) differ = i;
  if (efi::IsError(status))
    LogLine() << label << " defaults unreadable: " << Hex{uint64_t(status)};
  else if (differ == store.size)
    LogLine() << label << " defaults agree with the generated image (" << Dec{store.size} << " bytes)";
  else
    LogLine() << label << " defaults differ at byte " << Dec{differ} << ": " << Hex{block[differ]}
              << " against " << Hex{image[differ]};
  efi::Ignore(Boot().FreePool(alternative));
}

// Asks the platform's routing service for each store with defaults, as a browser would: it finds this handle
// by its device path and reaches our ExtractConfig. A routing service that reads the forms adds the defaults
// of each default store ("&ALTCFG=").
void CheckRouting() {
  if (!state.routing) return;
  for (const BoardStore& store : kStores) {
    if (!store.defaults) continue;
    ConfigText request;
    if (!AppendConfigHeader(request, store.guid, store.name,
                            {reinterpret_cast<const uint8_t*>(&driver_path), sizeof driver_path}))
      continue;
    char16_t* progress = nullptr;
    char16_t* results = nullptr;
    efi::Status status = state.routing->ExtractConfig(state.routing, request.text(), &progress, &results);
    size_t length = results ? BoundedLength(results) : 0, alternatives = 0;
    constexpr char16_t kAltConfig[] = u"&ALTCFG=";
    constexpr size_t kAltConfigChars = sizeof kAltConfig / sizeof kAltConfig[0] - 1;
    for (size_t i = 0; i + kAltConfigChars <= length; i++)
      if (std::memcmp(results + i, kAltConfig, kAltConfigChars * sizeof(char16_t)) == 0) alternatives++;
    LogLine() << "routing extract: status " << Hex{uint64_t(status)} << ", " << Dec{length} << " characters, "
              << Dec{alternatives} << " default sets";
    if (results && alternatives) {
      CheckDefaults(store, results, kStandardStore, store.defaults);
      CheckDefaults(store, results, kManufacturingStore, store.manufacturing_defaults);
    }
    if (results) efi::Ignore(Boot().FreePool(results));
  }
}

}  // namespace

efi::Status Start(const efi::HiiPackageListHeader* package_list) {
  if (!package_list) return EFI_INVALID_PARAMETER;
  state = State{};
  state.database = platform::LocateProtocol<efi::HiiDatabase>(efi::kHiiDatabaseProtocolGuid);
  state.strings = platform::LocateProtocol<efi::HiiString>(efi::kHiiStringProtocolGuid);
  state.routing = platform::LocateProtocol<efi::HiiConfigRouting>(efi::kHiiConfigRoutingProtocolGuid);
  if (!state.database) {
    LogLine() << "no HII database";
    return EFI_NOT_FOUND;
  }
  CreateMissingVariables();
  TakeReadings();
  EFI_TRY(Boot().InstallMultipleProtocolInterfaces(
      &state.driver_handle, &efi::kDevicePathProtocolGuid, &driver_path, &efi::kHiiConfigAccessProtocolGuid,
      const_cast<efi::HiiConfigAccess*>(&kConfigAccess), nullptr, nullptr, nullptr));
  efi::Status status =
      state.database->NewPackageList(state.database, package_list, state.driver_handle, &state.hii_handle);
  if (efi::IsError(status)) {
    LogLine() << "package list refused: " << Hex{uint64_t(status)};
    Stop();
    return status;
  }
  ShowSystemInformation();
  CheckExport(package_list);
  CheckRouting();
  return EFI_SUCCESS;
}

efi::HiiHandle PackageHandle() { return state.hii_handle; }
const efi::HiiConfigAccess* ConfigAccess() { return &kConfigAccess; }

void Stop() {
  if (state.hii_handle && state.database)
    efi::Ignore(state.database->RemovePackageList(state.database, state.hii_handle));
  state.hii_handle = nullptr;
  if (state.driver_handle)
    efi::Ignore(Boot().UninstallMultipleProtocolInterfaces(
        state.driver_handle, &efi::kDevicePathProtocolGuid, &driver_path, &efi::kHiiConfigAccessProtocolGuid,
        const_cast<efi::HiiConfigAccess*>(&kConfigAccess), nullptr, nullptr, nullptr));
  state.driver_handle = nullptr;
}

}  // namespace board_forms
