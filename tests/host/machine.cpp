// The machine: building the tables, the running scenario and its outcomes, services attached by tests.
#include "tests/host/machine.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/system.h"
#include "platform/uefi/component_name.h"
#include "tests/host/internal/parts.h"

// The engine and the boot code keep pool blocks, events and protocol pointers of the machine they ran on. A
// test program that links neither has none of that, so the references are weak and stay null there.
namespace engine {
[[gnu::weak]] void ResetContext();
}  // namespace engine
namespace boot {
[[gnu::weak]] void ResetBootContext();
}  // namespace boot

namespace host {

namespace {

// Set by the constructor and cleared by the destructor. The service functions have plain firmware
// signatures without an owner argument, so they find their state through it.
Machine* current = nullptr;

constexpr uint64_t kSystemTableSignature = 0x5453595320494249ull;   // "IBI SYST"
constexpr uint64_t kBootServicesSignature = 0x56524553544f4f42ull;  // "BOOTSERV"
constexpr uint64_t kRuntimeSignature = 0x56524553544e5552ull;       // "RUNTSERV"
constexpr uint32_t kRevision = (2 << 16) | 70;
constexpr char16_t kVendor[] = u"Host test machine";
constexpr uint32_t kFirmwareRevision = 0x00010000;
// The event clock's units in one second; SetWatchdogTimer takes seconds, while the clock and its
// deadlines count these units.
constexpr uint64_t kUnitsPerSecond = 1000 * 1000 * Events::kUnitsPerMicrosecond;

// Returns the value from before the increment, so successive calls give successive counts.
efi::Status EFIAPI GetNextMonotonicCount(uint64_t* count) {
  if (!count) return EFI_INVALID_PARAMETER;
  *count = P().monotonic++;
  return EFI_SUCCESS;
}

efi::Status EFIAPI SetWatchdogTimer(uint64_t timeout, uint64_t, uint64_t, efi::Char16*) {
  CheckTpl(efi::kTplCallback, "SetWatchdogTimer");
  Parts& p = P();
  p.watchdog_timeout = timeout;
  // The deadline is absolute: a timeout of 300 set at second 20 expires at second 320. Zero is
  // passed on as zero, which turns the watchdog off.
  p.events.set_watchdog(timeout ? p.events.now() + timeout * kUnitsPerSecond : 0);
  return EFI_SUCCESS;
}

// One entry per GUID: a known GUID gets its pointer replaced, a new one is appended, and a null
// table removes the entry or gives EFI_NOT_FOUND if there is none.
efi::Status EFIAPI InstallTable(const efi::Guid* guid, void* table) {
  CheckTpl(efi::kTplNotify, "InstallConfigurationTable");
  if (!guid) return EFI_INVALID_PARAMETER;
  Parts& p = P();
  auto& entries = p.configuration;
  auto it = std::find_if(entries.begin(), entries.end(),
                         [&](const efi::ConfigurationTable& entry) { return entry.vendor_guid == *guid; });
  if (!table) {
    if (it == entries.end()) return EFI_NOT_FOUND;
    entries.erase(it);
  } else if (it != entries.end()) {
    it->vendor_table = table;
  } else {
    entries.push_back(efi::ConfigurationTable{*guid, table});
  }
  // Adding or erasing entries can move the vector's storage or leave it empty, so the count and
  // the pointer are both refreshed before the group is signalled and handlers look at the table.
  p.system_table.number_of_table_entries = entries.size();
  p.system_table.configuration_table = entries.empty() ? nullptr : entries.data();
  // Firmware signals the event group named by the table's GUID.
  p.events.SignalGroup(*guid);
  return EFI_SUCCESS;
}

// The HOB list that a DXE driver finds in the configuration table: the hand-off block with the boot mode,
// then the end of the list.
void BuildHobList(Parts& p) {
  constexpr uint16_t kHandoffLength = 56;
  constexpr uint32_t kHandoffVersion = 0x0009;
  constexpr size_t kVersionOffset = 8, kBootModeOffset = 12, kEndOfListOffset = 48;
  uint8_t* at = p.hob_list;
  efi::HobHeader handoff{efi::hob_type::kHandoff, kHandoffLength, 0};
  std::memcpy(at, &handoff, sizeof handoff);
  std::memcpy(at + kVersionOffset, &kHandoffVersion, sizeof kHandoffVersion);
  std::memcpy(at + kBootModeOffset, &p.options.boot_mode, sizeof p.options.boot_mode);
  // The hand-off block records where the list ends: the address 56 bytes in, where the end header
  // is copied below. The field itself fills bytes 48 to 55, the last of the block.
  uint64_t end = reinterpret_cast<uintptr_t>(at + kHandoffLength);
  std::memcpy(at + kEndOfListOffset, &end, sizeof end);
  efi::HobHeader last{efi::hob_type::kEndOfList, sizeof(efi::HobHeader), 0};
  std::memcpy(at + kHandoffLength, &last, sizeof last);
  // Goes through the same service as the code under test, so the system table's entry count and
  // pointer are updated as well.
  efi::Ignore(InstallTable(&efi::kHobListGuid, p.hob_list));
}

// Uses the machine's own CalculateCrc32 through P(), so `current` must be set and the boot
// services filled in before a header is sealed.
uint32_t HeaderCrc(const void* table, size_t size) {
  uint32_t crc = 0;
  efi::Ignore(P().boot_services.CalculateCrc32.pointer(table, size, &crc));
  return crc;
}

void SealHeader(efi::TableHeader& header, uint64_t signature, size_t size) {
  header.signature = signature;
  header.revision = kRevision;
  header.header_size = uint32_t(size);
  // The checksum covers the header that contains it; UEFI defines it as computed with this field
  // zero.
  header.crc32 = 0;
  header.crc32 = HeaderCrc(&header, size);
}

}  // namespace

// --- Shared helpers ---
Parts& P() {
  // Without a machine there is no state to return a reference to, so the process stops here
  // instead of failing one test.
  if (!current) {
    std::fprintf(stderr, "host machine: a UEFI service was called with no host::Machine alive\n");
    std::abort();
  }
  return current->parts();
}

bool MachineAlive() { return current != nullptr; }

// Records a non-fatal test failure and returns, so the calling service carries on. Text beyond
// 1023 characters is cut off.
void Fail(const char* format, ...) {
  char text[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  ADD_FAILURE() << "host machine: " << text;
}

// A larger TPL number is a higher priority. With a limit of TPL_CALLBACK (8), a call at TPL_NOTIFY
// (16) fails the test and gives false; the services above ignore the result and still do their
// work.
bool CheckTpl(efi::Tpl max, const char* service) {
  efi::Tpl now = P().events.tpl();
  if (now <= max) return true;
  Fail("%s called at TPL %llu; firmware allows it only up to TPL %llu", service, (unsigned long long)now,
       (unsigned long long)max);
  return false;
}

std::string GuidText(const efi::Guid& g) {
  char text[40];
  std::snprintf(text, sizeof text, "%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X", g.data1, g.data2,
                g.data3, g.data4[0], g.data4[1], g.data4[2], g.data4[3], g.data4[4], g.data4[5], g.data4[6],
                g.data4[7]);
  return text;
}

// Encodes each 16-bit unit on its own in one to three bytes: U+00E9 becomes C3 A9, and U+20AC
// becomes E2 82 AC.
std::string Utf8(std::u16string_view text) {
  std::string out;
  for (char16_t c : text) {
    if (c < 0x80) {
      out += char(c);
    } else if (c < 0x800) {
      out += char(0xC0 | c >> 6);
      out += char(0x80 | (c & 0x3F));
    } else {
      out += char(0xE0 | c >> 12);
      out += char(0x80 | (c >> 6 & 0x3F));
      out += char(0x80 | (c & 0x3F));
    }
  }
  return out;
}

std::u16string Utf16(std::string_view text) {
  std::u16string out;
  for (size_t i = 0; i < text.size();) {
    auto byte = uint8_t(text[i]);
    uint32_t c = byte;
    // The lead byte tells how many continuation bytes follow, and the mask below strips its length
    // bits. For C3 A9, `extra` is 1, C3 & 0x1F is 3, and 3 << 6 | 0x29 is 0xE9.
    size_t extra = byte >= 0xF0 ? 3 : byte >= 0xE0 ? 2 : byte >= 0xC0 ? 1 : 0;
    if (extra) c = byte & (0x3F >> extra);
    // The bound on `i + k` keeps a sequence cut short by the end of the text from being read past
    // it.
    for (size_t k = 1; k <= extra && i + k < text.size(); k++) c = c << 6 | (uint8_t(text[i + k]) & 0x3F);
    i += extra + 1;
    out += c > 0xFFFF ? u'?' : char16_t(c);  // UCS-2 has no room for the rest
  }
  return out;
}

// Counts units up to the terminating zero, which is not included; the text must have one.
size_t Length16(const efi::Char16* text) {
  size_t length = 0;
  while (text[length]) length++;
  return length;
}

std::string CaptureFailures(const std::function<void()>& body) {
  testing::TestPartResultArray results;
  {
    // While this reporter lives, failures from the current thread go to `results` instead of the
    // running test. The inner scope ends it before the messages are collected.
    testing::ScopedFakeTestPartResultReporter reporter(
        testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &results);
    body();
  }
  std::string text;
  for (int i = 0; i < results.size(); i++) text += std::string(results.GetTestPartResult(i).message()) + "\n";
  return text;
}

std::vector<uint8_t> ReadBuildFile(const std::string& relative_path) {
  std::vector<uint8_t> bytes;
  FILE* file = std::fopen(relative_path.c_str(), "rb");
  if (!file) {
    Fail("ReadBuildFile: no %s in the build folder (is its target built?)", relative_path.c_str());
    return bytes;
  }
  uint8_t chunk[65536];
  for (size_t got; (got = std::fread(chunk, 1, sizeof chunk, file)) > 0;)
    bytes.insert(bytes.end(), chunk, chunk + got);
  std::fclose(file);
  return bytes;
}

const char* ToString(Outcome::Kind kind) {
  switch (kind) {
    case Outcome::Kind::Returned:
      return "returned";
    case Outcome::Kind::Reset:
      return "reset";
    case Outcome::Kind::Halted:
      return "halted";
    case Outcome::Kind::OsStarted:
      return "OS started";
    case Outcome::Kind::Stuck:
      return "stuck";
    case Outcome::Kind::TimedOut:
      return "timed out";
  }
  return "?";
}

// --- The machine ---
Machine::Machine() : Machine(Options{}) {}

// The order matters: `current` comes before anything that calls P(), the service pointers before
// the headers that checksum them, and the system table before the driver image is bound to it.
Machine::Machine(Options options) {
  if (current) {
    ADD_FAILURE() << "host machine: a second host::Machine while one is alive";
    std::abort();
  }
  parts_ = std::make_unique<Parts>(*this, std::move(options));
  // Set only once Parts is built, so P() cannot be used while Parts is being constructed.
  current = this;
  Parts& p = *parts_;
  if (p.options.graphics_modes.empty()) p.options.graphics_modes = Graphics::VmModes();

  FillHandleServices(p.boot_services);
  FillEventServices(p.boot_services);
  FillMemoryServices(p.boot_services);
  FillImageServices(p.boot_services);
  p.boot_services.GetNextMonotonicCount.pointer = &GetNextMonotonicCount;
  p.boot_services.SetWatchdogTimer.pointer = &SetWatchdogTimer;
  p.boot_services.InstallConfigurationTable.pointer = &InstallTable;
  FillVariableServices(p.runtime_services);
  FillTimeServices(p.runtime_services);
  // The checksum spans the whole table, so the service pointers have to be in place by now.
  SealHeader(p.boot_services.header, kBootServicesSignature, sizeof p.boot_services);
  SealHeader(p.runtime_services.header, kRuntimeSignature, sizeof p.runtime_services);

  // The array's end lies after its terminating zero, so the copy stays a terminated string for
  // `firmware_vendor`.
  p.vendor.assign(std::begin(kVendor), std::end(kVendor));
  efi::SystemTable& st = p.system_table;
  st.firmware_vendor = p.vendor.data();
  st.firmware_revision = kFirmwareRevision;
  st.boot_services = &p.boot_services;
  st.runtime_services = &p.runtime_services;
  SealHeader(st.header, kSystemTableSignature, sizeof st);

  // Load takes its records by value, so the store works on a copy and the options keep the initial
  // variables.
  p.variables.Load(p.options.nvram);
  p.events.set_time_limit(p.options.time_limit_us * Events::kUnitsPerMicrosecond);
  BuildHobList(p);
  if (p.options.status_code) InstallStatusCode(p);
  if (p.options.consoles) InstallConsoles();
  p.driver_image = p.images.CreateDriverImage(p);
  platform::BindSystem(p.driver_image, &st);
  platform::InstallHardware(&p.hardware);
}

// Services are destroyed from the back of the list, so one added later goes before those it may
// have been built on.
Machine::~Machine() {
  // The boot code's and the engine's state go with the machine that owns their memory and events, so that
  // the next machine starts with none (freeing it later would reach into this machine's freed pool). The boot
  // code frees through the engine, so it goes first.
  if (&boot::ResetBootContext != nullptr) boot::ResetBootContext();
  if (&engine::ResetContext != nullptr) engine::ResetContext();
  // Services go first, while the machine they may call into is still whole.
  while (!services_.empty()) services_.pop_back();
  // The platform layer holds pointers to the hardware and the system table inside Parts, so both
  // are unbound before Parts is freed.
  platform::InstallHardware(nullptr);
  platform::BindSystem(nullptr, nullptr);
  parts_.reset();
  current = nullptr;
}

Machine& Machine::Current() {
  if (!current) {
    std::fprintf(stderr, "host machine: Machine::Current() with no machine alive\n");
    std::abort();
  }
  return *current;
}

bool Machine::Exists() { return current != nullptr; }

efi::SystemTable* Machine::table() { return &parts_->system_table; }
efi::BootServices* Machine::boot() { return &parts_->boot_services; }
efi::RuntimeServices* Machine::runtime() { return &parts_->runtime_services; }
efi::Handle Machine::driver_image() const { return parts_->driver_image; }
FakeHardware& Machine::hardware() { return parts_->hardware; }
bool Machine::running() const { return parts_->running(); }
int Machine::reset_count() const { return parts_->resets; }
uint64_t Machine::watchdog_timeout_s() const { return parts_->watchdog_timeout; }

void Machine::AddService(const void* key, std::unique_ptr<Service> service) {
  services_.emplace_back(key, std::move(service));
}

// The key is the address of a constant that exists once per service type. The scan runs in the
// order of addition, so the first service of a type wins.
void* Machine::FindService(const void* key) {
  for (auto& [service_key, service] : services_)
    if (service_key == key) return service.get();
  return nullptr;
}

void* Machine::ConfigurationTable(const efi::Guid& guid) const {
  for (const efi::ConfigurationTable& entry : parts_->configuration)
    if (entry.vendor_guid == guid) return entry.vendor_table;
  return nullptr;
}

// Failures of the service become test failures here; removing a GUID that has no entry is one, as
// it gives EFI_NOT_FOUND.
void Machine::InstallConfigurationTable(const efi::Guid& guid, void* table) {
  efi::Status status = InstallTable(&guid, table);
  if (efi::IsError(status))
    Fail("InstallConfigurationTable(%s) failed with %#llx", GuidText(guid).c_str(),
         (unsigned long long)status);
}

// `frame` holds the jump target and the outcome for this one call, and `p.run` points to it only
// while the body runs. Both ways out, a normal return and an unwind, meet after the `if`.
Outcome Machine::Run(std::function<efi::Status()> body) {
  Parts& p = *parts_;
  // There is a single jump target, so a nested call is refused: the test fails and the inner body
  // does not run.
  if (p.run) {
    Fail("Machine::Run inside a running Run");
    return Outcome{Outcome::Kind::Stuck};
  }
  Parts::RunFrame frame;
  p.run = &frame;
  p.events.ForceTpl(efi::kTplApplication);
  // An unwinding outcome (reset, halt, OS start, a stuck wait) comes back here through longjmp; the frames
  // it skips belong to the abandoned code under test.
  if (setjmp(frame.jump) == 0) {
    efi::Status status = body();
    frame.outcome = Outcome{Outcome::Kind::Returned, status};
  }
  // Cleared before the frame goes out of scope; from here on Unwind would abort instead of jumping
  // into a finished call.
  p.run = nullptr;
  p.images.AbandonFrames();
  p.handles.AbandonCalls();
  if (p.events.tpl() != efi::kTplApplication) {
    // Only a body that returned normally is blamed for a raised TPL. The level is put back in any
    // case, so the next code starts at TPL_APPLICATION.
    if (frame.outcome.kind == Outcome::Kind::Returned)
      Fail("Run body returned at TPL %llu (not restored to TPL_APPLICATION)",
           (unsigned long long)p.events.tpl());
    p.events.ForceTpl(efi::kTplApplication);
  }
  return frame.outcome;
}

// Ends the scenario from any depth of calls under Run. It needs a live frame: with none there is
// nowhere to jump to, so it reports the failure and aborts.
void Parts::Unwind(Outcome outcome) {
  if (!run) {
    Fail("the code under test ended the scenario (%s) outside Machine::Run; wrap it in Run",
         ToString(outcome.kind));
    // abort() need not flush stdio buffers, so the failure message is pushed out first.
    std::fflush(stdout);
    std::abort();
  }
  // Only a reset changes the machine's state: volatile variables, events, the watchdog and the
  // console's input go, while non-volatile variables stay. After a halt or an OS start, tests can
  // still inspect what was left.
  if (outcome.kind == Outcome::Kind::Reset) {
    resets++;
    variables.DropVolatile();
    events.CloseAllForReset();
    events.set_watchdog(0);
    watchdog_timeout = 0;
    console.ResetInput();
  }
  events.ForceTpl(efi::kTplApplication);
  // Stored before the jump, because Run reads the outcome from its frame once longjmp has landed
  // there.
  run->outcome = outcome;
  std::longjmp(run->jump, 1);
}

void Machine::Halt() { parts_->Unwind(Outcome{Outcome::Kind::Halted}); }

// `status` is what the caller of the reset passed; it travels in the outcome with the reset type
// and does not affect how the reset is done.
void Machine::Reset(efi::ResetType type, efi::Status status) {
  Outcome outcome{Outcome::Kind::Reset, status};
  outcome.reset_type = type;
  parts_->Unwind(outcome);
}

}  // namespace host
