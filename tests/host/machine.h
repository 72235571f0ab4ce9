// host::Machine: one UEFI machine inside the test process.
//
// Constructing a Machine builds a System Table whose Boot and Runtime Services are host functions, binds it
// with platform::BindSystem (image handle = the driver's image), and installs a fake platform::Hardware. The
// services keep the firmware's rules: priority levels are enforced, pool is accounted, variables obey the
// store's rules, and a rule broken by the code under test fails the running test with ADD_FAILURE.
//
// Time is virtual. It moves only through Stall, WaitForEvent, Advance and time-stamp reads; due timers are
// dispatched then, and whenever RestoreTPL lowers the level below a pending notification.
//
// Code that may reset, halt, wait or start an OS runs inside Run(), which turns each of those into an
// Outcome. A driver's state after a reset or an OS start is simply abandoned.
//
// Only one Machine is alive at a time; its destructor tears everything down.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/uefi/device_path.h"
#include "platform/uefi/graphics_output.h"
#include "platform/uefi/simple_text.h"
#include "platform/uefi/system_table.h"
#include "tests/host/hardware.h"
#include "tests/host/volume.h"

namespace host {

struct Parts;  // the implementation, one part per topic

// An object that lives as long as the machine (HII Database, a fake device, ...). Attached with Add().
class Service {
 public:
  virtual ~Service() = default;
};

// How a Run() ended.
struct Outcome {
  enum class Kind {
    Returned,   // the body returned `status`
    Reset,      // ResetSystem or the reset port; `reset_type` and `status` as passed
    Halted,     // the CPU halted for ever (Machine::Halt)
    OsStarted,  // an image registered as an OS loader was started, or ExitBootServices was called
    Stuck,      // a wait that could never end (the test has already failed)
    TimedOut,   // the virtual clock passed Options::time_limit_us
  };
  Kind kind = Kind::Returned;
  efi::Status status = EFI_SUCCESS;
  efi::ResetType reset_type = efi::ResetType::Cold;
  efi::Handle os_image = nullptr;  // OsStarted: the image handle (null after ExitBootServices alone)
};
const char* ToString(Outcome::Kind kind);

// An in-process image: what StartImage calls.
using ImageEntry = std::function<efi::Status(efi::Handle image, efi::SystemTable* table)>;
enum class ImageKind { Application, Driver, OsLoader };

// A driver for ConnectController / DisconnectController, written by a test as callbacks.
struct DriverBinding {
  std::function<bool(efi::Handle controller)> supported;
  std::function<efi::Status(efi::Handle controller)> start;
  std::function<efi::Status(efi::Handle controller)> stop;  // optional
};

// A Blt that reached the screen: the destination rectangle (the source one for VideoToBltBuffer).
struct BltRecord {
  efi::BltOperation operation;
  uint32_t x, y, width, height;
};

// A report through the Status Code protocol; string and debug records keep their text.
struct StatusCodeRecord {
  uint32_t type, value, instance;
  std::string text;
};

struct GraphicsMode {
  uint32_t width, height;
};

struct VariableRecord {
  std::u16string name;
  efi::Guid guid;
  uint32_t attributes;
  std::vector<uint8_t> data;
};

struct Options {
  // The driver's firmware volume (e.g. build/firmware/setup.fv) and its file's GUID. The image handle's
  // Loaded Image then names that file (a 4/6 node) on a device handle carrying Firmware Volume 2.
  std::vector<uint8_t> driver_volume;
  efi::Guid driver_file{};
  // Consoles (text in/out, graphics output) installed at construction; else call InstallConsoles() later.
  bool consoles = true;
  // Graphics Output with the consoles; false: a machine with a text console only.
  bool graphics = true;
  // Simple Pointer on the console input handle (the VM has one that never reports motion).
  bool pointer = true;
  // The boot mode in the HOB list of the configuration table, in the firmware's numbering (0 full
  // configuration, 0x12 flash update, 0x20 recovery).
  uint32_t boot_mode = 0;
  // The Status Code protocol (as in the VM), and whether debug texts also go to standard error.
  bool status_code = true;
  bool echo_debug_log = false;
  // Graphics modes, and the one current at start (past the list: mode 0). Default: the VM's list (30 modes,
  // 1280x800 current).
  std::vector<GraphicsMode> graphics_modes;
  uint32_t graphics_start_mode = 12;
  // Text mode at start: 0 (80x25) or 2 (100x31, as in the VM).
  uint32_t text_start_mode = 2;
  // Non-volatile variables to start with (NonVolatileVariables() of an earlier machine).
  std::vector<VariableRecord> nvram;
  // Run() ends with Outcome::TimedOut when the virtual clock passes this.
  uint64_t time_limit_us = 600ull * 1000 * 1000;
};

class Machine {
 public:
  Machine();
  explicit Machine(Options options);
  ~Machine();
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  // The machine alive now (the process stops with a message when there is none).
  static Machine& Current();
  static bool Exists();

  efi::SystemTable* table();
  efi::BootServices* boot();
  efi::RuntimeServices* runtime();
  efi::Handle driver_image() const;  // the driver's image handle, with Loaded Image
  FakeHardware& hardware();

  // --- Running code "as the firmware" ---
  // Runs `body` (e.g. `[&] { return platform::ImageMain(m.driver_image(), m.table()); }`) at TPL_APPLICATION.
  Outcome Run(std::function<efi::Status()> body);
  bool running() const;
  // Ends the running Run() with Outcome::Halted (an endless halt loop). Never returns.
  [[noreturn]] void Halt();
  // Ends the running Run() with Outcome::Reset. Never returns.
  [[noreturn]] void Reset(efi::ResetType type, efi::Status status = EFI_SUCCESS);
  int reset_count() const;  // resets so far; each one dropped the volatile variables

  // --- Services attached to the machine ---
  template <class S, class... A>
  S& Add(A&&... args) {
    auto owned = std::make_unique<S>(std::forward<A>(args)...);
    S& service = *owned;
    AddService(&TypeKey<S>, std::move(owned));
    return service;
  }
  // The first service of type S that was added, or null.
  template <class S>
  S* Find() {
    return static_cast<S*>(FindService(&TypeKey<S>));
  }

  // --- Handles and protocols (direct access; the firmware rules apply as through Boot Services) ---
  // Installs `interface` on `handle` (null: a new handle) and returns the handle; a failure fails the test.
  efi::Handle Install(efi::Handle handle, const efi::Guid& protocol, void* interface);
  void Uninstall(efi::Handle handle, const efi::Guid& protocol, void* interface);
  // A new handle carrying a copy of `path` as its Device Path protocol.
  efi::Handle AddDevice(std::span<const uint8_t> path);
  void* Protocol(efi::Handle handle, const efi::Guid& protocol) const;  // null when absent
  std::vector<efi::Handle> HandlesWith(const efi::Guid& protocol) const;
  bool HandleExists(efi::Handle handle) const;
  // A driver that ConnectController tries; returns its driver image handle.
  efi::Handle AddDriver(DriverBinding driver);

  // --- Events, priority levels and time ---
  void Advance(uint64_t microseconds);  // moves the clock, running due timers as Stall does
  uint64_t now_us() const;              // virtual time since power-on
  efi::Tpl tpl() const;
  // Runs `action` (test code, at no particular TPL) once the clock reaches now + delay. Waits end at it.
  void Schedule(uint64_t delay_us, std::function<void()> action);
  // Called when a WaitForEvent could otherwise never end; return false to let it fail the test.
  void OnIdle(std::function<bool()> idle);
  void SignalGroup(const efi::Guid& group);  // signals every event of an event group
  size_t live_events() const;
  void SetCalendar(const efi::Time& time);  // the calendar time at the current virtual instant
  // The last SetWatchdogTimer timeout (0: off). An armed watchdog that expires inside Run resets the
  // machine (Outcome::Reset with EFI_TIMEOUT), as firmware's does.
  uint64_t watchdog_timeout_s() const;

  // --- Pool and pages ---
  size_t PoolInUse() const;  // bytes, all types, pool and pages
  size_t PoolInUse(efi::MemoryType type) const;
  size_t PeakPoolInUse() const;
  size_t LiveBlocks() const;
  void ResetPeak();
  // Allocation number `after` + 1 and the `count` - 1 after it return EFI_OUT_OF_RESOURCES.
  void FailAllocations(size_t after, size_t count = 1);
  void FailAllocationsWhen(std::function<bool(efi::MemoryType type, size_t size)> predicate);
  void StopFailingAllocations();
  size_t allocation_count() const;  // allocations attempted so far
  bool IsLiveBlock(const void* pointer) const;

  // --- Variables ---
  std::optional<std::vector<uint8_t>> Variable(std::u16string_view name, const efi::Guid& guid) const;
  std::optional<uint32_t> VariableAttributes(std::u16string_view name, const efi::Guid& guid) const;
  // Writes directly, bypassing the store's rules and failures (authenticated attributes are fine here);
  // attributes default to NV + BS + RT.
  void SetVariable(std::u16string_view name, const efi::Guid& guid, std::span<const uint8_t> data,
                   uint32_t attributes = efi::variable_attribute::kNonVolatile |
                                         efi::variable_attribute::kBootServiceAccess |
                                         efi::variable_attribute::kRuntimeAccess);
  void DeleteVariable(std::u16string_view name, const efi::Guid& guid);
  std::vector<VariableRecord> Variables() const;
  std::vector<VariableRecord> NonVolatileVariables() const;
  // Writes (including deletes) of matching variables fail with `status` until StopFailingVariableWrites().
  void FailVariableWrites(std::u16string name, efi::Status status = EFI_DEVICE_ERROR);
  void FailVariableWritesWhen(std::function<bool(std::u16string_view name, const efi::Guid& guid)> predicate,
                              efi::Status status = EFI_DEVICE_ERROR);
  void StopFailingVariableWrites();
  size_t variable_writes() const;  // successful SetVariable calls through Runtime Services

  // --- Consoles ---
  void InstallConsoles();
  efi::Handle console_in_handle() const;
  efi::Handle console_out_handle() const;
  efi::Handle graphics_handle() const;
  // The text screen as UTF-8, one row, trailing blanks removed.
  std::string ScreenText(uint32_t row) const;
  bool ScreenContains(std::string_view text) const;
  uint32_t CellAttribute(uint32_t column, uint32_t row) const;
  uint32_t text_columns() const;
  uint32_t text_rows() const;
  // The text console's glyphs end below `end`: TestString refuses a text holding a character from there on
  // (as the VM's display console does for CJK). 0: it draws every character.
  void LimitConsoleGlyphs(char16_t end);
  // Queues a key for Simple Text Input (Ex); registered key notifications run at once.
  void PressKey(uint16_t scan, char16_t character = 0, uint32_t shift_state = 0);
  void TypeText(std::u16string_view text);
  size_t queued_keys() const;

  // Moves the Simple Pointer on the console input handle (Options::pointer); GetState reports the motion
  // gathered since its last read and the buttons as given here.
  void MovePointer(int32_t dx, int32_t dy, bool left = false, bool right = false, int32_t wheel = 0);

  // --- Graphics output ---
  uint32_t screen_width() const;
  uint32_t screen_height() const;
  efi::BltPixel Pixel(uint32_t x, uint32_t y) const;
  bool SavePng(const std::string& path) const;
  const std::vector<BltRecord>& blts() const;  // since the last ResetBltLog()
  void ResetBltLog();

  // --- Volumes, files, firmware volumes ---
  Volume& AddVolume(VolumeOptions options);
  // A handle carrying Firmware Volume 2 over `image` (FFS2 as tools/mkfv.py writes it).
  efi::Handle AddFirmwareVolume(std::vector<uint8_t> image);

  // --- Status codes and the debug log ---
  const std::vector<StatusCodeRecord>& status_codes() const;
  std::string DebugLog() const;  // the texts of the debug-code reports, in order
  bool LogContains(std::string_view text) const;

  // --- Images and configuration tables ---
  // LoadImage of `path` (exact device path bytes) or of a file whose bytes equal `file` yields this image.
  void RegisterImage(std::span<const uint8_t> path, ImageEntry entry,
                     ImageKind kind = ImageKind::Application);
  // LoadImage of `path` answers `verdict` (EFI_SECURITY_VIOLATION: with a handle that must not be started).
  void RefuseImage(std::span<const uint8_t> path, efi::Status verdict, ImageEntry entry);
  void RegisterImageFile(std::span<const uint8_t> file, ImageEntry entry,
                         ImageKind kind = ImageKind::Application);
  void RegisterFirmwareImage(const efi::Guid& file, ImageEntry entry, ImageKind kind = ImageKind::Driver);
  size_t started_images() const;
  void* ConfigurationTable(const efi::Guid& guid) const;               // null when absent
  void InstallConfigurationTable(const efi::Guid& guid, void* table);  // as firmware's; null removes

  Parts& parts() { return *parts_; }  // internal

 private:
  template <class S>
  static inline const char TypeKey = 0;
  void AddService(const void* key, std::unique_ptr<Service> service);
  void* FindService(const void* key);

  std::unique_ptr<Parts> parts_;
  std::vector<std::pair<const void*, std::unique_ptr<Service>>> services_;
};

// Runs `body` and returns the messages of the test failures it reported (e.g. a broken TPL rule), which
// then do not fail the test.
std::string CaptureFailures(const std::function<void()>& body);

// A file that the build made, relative to the build folder (where the tests run), e.g. "firmware/setup.fv";
// a missing file fails the test and gives an empty vector.
std::vector<uint8_t> ReadBuildFile(const std::string& relative_path);

// Device path bytes for tests: nodes joined, end node appended.
std::vector<uint8_t> DevicePathOf(std::initializer_list<std::vector<uint8_t>> nodes);
std::vector<uint8_t> PciNode(uint8_t function, uint8_t device);
std::vector<uint8_t> UsbNode(uint8_t port, uint8_t interface = 0);
std::vector<uint8_t> FilePathNode(std::u16string_view path);
std::vector<uint8_t> FirmwareFileNode(const efi::Guid& file);
std::vector<uint8_t> AcpiRootNode();  // PNP0A03, the PCI root
// A USB stick's path: PCI root / xHCI / USB port.
std::vector<uint8_t> UsbStickPath(uint8_t port);

// A firmware volume image in memory, as tools/mkfv.py writes one.
struct FvSection {
  uint8_t type;
  std::vector<uint8_t> data;  // for a freeform-subtype-GUID section: the GUID first
};
struct FvFile {
  efi::Guid name;
  uint8_t type;  // efi::file_type
  std::vector<FvSection> sections;
};
std::vector<uint8_t> BuildFirmwareVolume(const std::vector<FvFile>& files);

}  // namespace host
