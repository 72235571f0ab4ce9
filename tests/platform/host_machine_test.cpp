// The host machine's own rules that other tests rely on.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/system.h"
#include "platform/uefi/component_name.h"
#include "platform/uefi/file.h"
#include "platform/uefi/firmware_volume.h"
#include "platform/uefi/loaded_image.h"
#include "platform/uefi/simple_pointer.h"
#include "platform/uefi/status_code.h"
#include "tests/host/machine.h"

namespace {

using host::Machine;
using host::Outcome;
namespace et = efi::event_type;

// Both GUIDs also occur in the volume that the build writes: kTestGuid in front of the freeform
// payload, kOtherGuid as the driver file's name. Changing one here alone breaks
// ReadsTheVolumesThatTheBuildWrites.
constexpr efi::Guid kTestGuid = efi::MakeGuid("0B5E4A1C-7D2F-4E36-9A81-C4F03D2B6E57");
constexpr efi::Guid kOtherGuid = efi::MakeGuid("1C6F5B2D-8E30-4F47-AB92-D5014E3C7F68");
// Attribute bits: 1 non-volatile, 2 boot service access, 4 runtime access. 0x7 sets all three; 0x2
// alone makes a volatile variable that is gone after a reset.
constexpr uint32_t kNvBsRt = 0x7, kBsOnly = 0x2;
// SetTimer counts in these units, while Stall, Advance and now_us count microseconds.
constexpr uint64_t kUnitsPerMs = 10000;  // 100 ns units

// The tables come from the platform layer, so each test builds its Machine before it calls either
// function.
efi::BootServices& Bs() { return platform::Boot(); }
efi::RuntimeServices& Rt() { return platform::Runtime(); }

// Expects `body` to report a failure containing `text`.
#define EXPECT_HOST_FAILURE(body, text) \
  EXPECT_NE(host::CaptureFailures([&] { body; }).find(text), std::string::npos) << "expected: " << (text)

// --- Events and priority levels ---

std::vector<std::string>* trace = nullptr;
// The context is the label given to CreateEvent. A notification is a plain function and can't
// capture a test's vector, so each test that uses it points `trace` at its own vector first.
void EFIAPI Record(efi::Event, void* context) { trace->push_back(static_cast<const char*>(context)); }

// Signals raised at the high level stay pending until RestoreTPL. The notify event then runs
// before both callbacks although it was signalled second, and the callbacks keep their signal
// order.
TEST(HostMachine, NotificationsRunWhenTheTplDropsHighestFirstInSignalOrder) {
  Machine m;
  std::vector<std::string> seen;
  trace = &seen;
  efi::Event a, b, c;
  ASSERT_EQ(Bs().CreateEvent(et::kNotifySignal, efi::kTplCallback, &Record, (void*)"callback-1", &a),
            EFI_SUCCESS);
  ASSERT_EQ(Bs().CreateEvent(et::kNotifySignal, efi::kTplNotify, &Record, (void*)"notify", &b), EFI_SUCCESS);
  ASSERT_EQ(Bs().CreateEvent(et::kNotifySignal, efi::kTplCallback, &Record, (void*)"callback-2", &c),
            EFI_SUCCESS);

  efi::Tpl old = Bs().RaiseTPL(efi::kTplHighLevel);
  EXPECT_EQ(old, efi::kTplApplication);
  ASSERT_EQ(Bs().SignalEvent(a), EFI_SUCCESS);
  ASSERT_EQ(Bs().SignalEvent(b), EFI_SUCCESS);
  ASSERT_EQ(Bs().SignalEvent(c), EFI_SUCCESS);
  EXPECT_TRUE(seen.empty());
  Bs().RestoreTPL(old);
  EXPECT_EQ(seen, (std::vector<std::string>{"notify", "callback-1", "callback-2"}));

  // At application level a signal runs its notification at once; a second signal before it ran is one call.
  seen.clear();
  ASSERT_EQ(Bs().SignalEvent(a), EFI_SUCCESS);
  EXPECT_EQ(seen, (std::vector<std::string>{"callback-1"}));
  // Events live until they are closed, so the count below reaches zero only if all three close.
  for (efi::Event e : {a, b, c}) EXPECT_EQ(Bs().CloseEvent(e), EFI_SUCCESS);
  EXPECT_EQ(m.live_events(), 0u);
}

TEST(HostMachine, BrokenTplRulesFailTheTest) {
  Machine m;
  // The host reports a broken rule and carries on, and CaptureFailures turns the report into text
  // to search. Each body therefore restores the level itself, or the next one would start from the
  // wrong level.
  EXPECT_HOST_FAILURE(
      {
        efi::Tpl old = Bs().RaiseTPL(efi::kTplNotify);
        (void)Bs().RaiseTPL(efi::kTplCallback);  // lower than current
        Bs().RestoreTPL(old);
      },
      "below the current TPL");
  // Pool calls are allowed up to TPL_NOTIFY (16), and the high level is 31. The matching FreePool
  // has the same limit, so it waits until the level is restored.
  EXPECT_HOST_FAILURE(
      {
        efi::Tpl old = Bs().RaiseTPL(efi::kTplHighLevel);
        void* p = nullptr;
        efi::Ignore(Bs().AllocatePool(efi::MemoryType::BootServicesData, 8, &p));
        Bs().RestoreTPL(old);
        efi::Ignore(Bs().FreePool(p));
      },
      "AllocatePool called at TPL 31");
  // RestoreTPL can only lower the level: from callback (8), a request for notify (16) is a breach.
  EXPECT_HOST_FAILURE(
      {
        efi::Tpl old = Bs().RaiseTPL(efi::kTplCallback);
        Bs().RestoreTPL(efi::kTplNotify);  // above the current level
        Bs().RestoreTPL(old);
      },
      "RestoreTPL(16) above");
  EXPECT_EQ(m.tpl(), efi::kTplApplication);
}

TEST(HostMachine, StallDispatchesDueTimersAndPeriodicTimersRepeat) {
  Machine m;
  std::vector<std::string> seen;
  trace = &seen;
  efi::Event once, every;
  ASSERT_EQ(
      Bs().CreateEvent(et::kTimer | et::kNotifySignal, efi::kTplCallback, &Record, (void*)"once", &once),
      EFI_SUCCESS);
  ASSERT_EQ(
      Bs().CreateEvent(et::kTimer | et::kNotifySignal, efi::kTplCallback, &Record, (void*)"tick", &every),
      EFI_SUCCESS);
  ASSERT_EQ(Bs().SetTimer(once, efi::TimerDelay::Relative, 3 * kUnitsPerMs), EFI_SUCCESS);
  ASSERT_EQ(Bs().SetTimer(every, efi::TimerDelay::Periodic, 2 * kUnitsPerMs), EFI_SUCCESS);
  // 1000 us is 1 ms, before the first tick at 2 ms, so nothing may run yet.
  ASSERT_EQ(Bs().Stall(1000), EFI_SUCCESS);
  EXPECT_TRUE(seen.empty());
  ASSERT_EQ(Bs().Stall(6500), EFI_SUCCESS);  // to 7.5 ms: ticks at 2, 4, 6; once at 3
  EXPECT_EQ(seen, (std::vector<std::string>{"tick", "once", "tick", "tick"}));
  EXPECT_EQ(m.now_us(), 7500u);

  // Raised above the timer's level, the timer is signalled but its notification waits for RestoreTPL.
  seen.clear();
  efi::Tpl old = Bs().RaiseTPL(efi::kTplNotify);
  // Goes from 7.5 ms to 9.5 ms, which passes the tick at 8 ms and stops short of the one at 10 ms,
  // so exactly one notification is waiting.
  m.Advance(2000);
  EXPECT_TRUE(seen.empty());
  Bs().RestoreTPL(old);
  EXPECT_EQ(seen, (std::vector<std::string>{"tick"}));
  EXPECT_EQ(Bs().CloseEvent(once), EFI_SUCCESS);
  EXPECT_EQ(Bs().CloseEvent(every), EFI_SUCCESS);
}

TEST(HostMachine, EventGroupsSignalTogether) {
  Machine m;
  std::vector<std::string> seen;
  trace = &seen;
  constexpr efi::Guid kReadyToBoot = efi::MakeGuid("7CE88FB3-4BD7-4679-87A8-A8D8DEE50D2B");
  efi::Event first, second, plain;
  ASSERT_EQ(Bs().CreateEventEx(et::kNotifySignal, efi::kTplCallback, &Record, "first", &kReadyToBoot, &first),
            EFI_SUCCESS);
  ASSERT_EQ(
      Bs().CreateEventEx(et::kNotifySignal, efi::kTplCallback, &Record, "second", &kReadyToBoot, &second),
      EFI_SUCCESS);
  ASSERT_EQ(Bs().CreateEvent(et::kNotifySignal, efi::kTplCallback, &Record, (void*)"plain", &plain),
            EFI_SUCCESS);
  // Signalling one member signals the whole group. "first" runs first although "second" was the
  // event signalled, and "plain", which has no group, stays silent.
  ASSERT_EQ(Bs().SignalEvent(second), EFI_SUCCESS);
  EXPECT_EQ(seen, (std::vector<std::string>{"first", "second"}));
  seen.clear();
  // Signals the group from the machine's side, with no event in hand. Both members run again.
  m.SignalGroup(kReadyToBoot);
  EXPECT_EQ(seen.size(), 2u);
}

TEST(HostMachine, WaitForEventAdvancesToTheTimerAndAWaitThatCannotEndFails) {
  Machine m;
  efi::Event timer;
  // A timer without a notification needs no level or function; WaitForEvent looks at its signalled
  // state.
  ASSERT_EQ(Bs().CreateEvent(et::kTimer, 0, nullptr, nullptr, &timer), EFI_SUCCESS);
  ASSERT_EQ(Bs().SetTimer(timer, efi::TimerDelay::Relative, 50 * kUnitsPerMs), EFI_SUCCESS);
  efi::Event events[2] = {m.table()->con_in->wait_for_key, timer};
  // Neither 0 nor 1, so a wait that leaves the index unwritten can't pass.
  uint64_t index = 9;
  Outcome outcome = m.Run([&] { return Bs().WaitForEvent(2, events, &index); });
  EXPECT_EQ(outcome.kind, Outcome::Kind::Returned);
  EXPECT_EQ(index, 1u);
  // The clock jumps straight to the timer's due time: 50 ms is 50000 us, with no real waiting.
  EXPECT_EQ(m.now_us(), 50000u);

  // A key scheduled for later ends the wait on the key event.
  m.Schedule(1000, [&] { m.PressKey(efi::scan::kF2); });
  outcome = m.Run([&] { return Bs().WaitForEvent(1, events, &index); });
  EXPECT_EQ(index, 0u);
  // Reading the key takes it out of the queue. Left there, it would end the next wait at once.
  efi::InputKey key{};
  EXPECT_EQ(m.table()->con_in->ReadKeyStroke(m.table()->con_in, &key), EFI_SUCCESS);
  EXPECT_EQ(key.scan_code, efi::scan::kF2);

  // No key is waiting, none is scheduled and the timer isn't in this wait, so nothing could signal
  // the event. The host ends the run as Stuck instead of hanging the test.
  EXPECT_HOST_FAILURE(outcome = m.Run([&] { return Bs().WaitForEvent(1, events, &index); }), "can never end");
  EXPECT_EQ(outcome.kind, Outcome::Kind::Stuck);
}

// --- Pool ---

TEST(HostMachine, PoolIsAccountedUnzeroedAndFailsOnDemand) {
  Machine m;
  void* a = nullptr;
  void* b = nullptr;
  ASSERT_EQ(Bs().AllocatePool(efi::MemoryType::BootServicesData, 100, &a), EFI_SUCCESS);
  ASSERT_EQ(Bs().AllocatePool(efi::MemoryType::LoaderData, 28, &b), EFI_SUCCESS);
  // New pool reads 0xAF and not zero, so code that forgets to initialise a block doesn't pass by
  // luck.
  EXPECT_EQ(static_cast<uint8_t*>(a)[0], 0xAF);
  // The count is of bytes asked for, 100 + 28, with no rounding or overhead, so tests can compare
  // exact sizes.
  EXPECT_EQ(m.PoolInUse(), 128u);
  EXPECT_EQ(m.PoolInUse(efi::MemoryType::LoaderData), 28u);
  EXPECT_EQ(m.LiveBlocks(), 2u);
  EXPECT_EQ(Bs().FreePool(a), EFI_SUCCESS);
  EXPECT_EQ(m.PoolInUse(), 28u);
  // The peak keeps the 128 reached before the first block was freed, though 28 are in use now.
  EXPECT_EQ(m.PeakPoolInUse(), 128u);
  EXPECT_HOST_FAILURE(efi::Ignore(Bs().FreePool(a)), "not a live pool block");

  // The first argument is how many allocations still succeed, the second how many fail after them;
  // then normal service returns, as the fourth one shows.
  m.FailAllocations(1, 2);  // the second and third fail
  void* p[4] = {};
  efi::Status expected[4] = {EFI_SUCCESS, EFI_OUT_OF_RESOURCES, EFI_OUT_OF_RESOURCES, EFI_SUCCESS};
  for (int i = 0; i < 4; i++)
    EXPECT_EQ(Bs().AllocatePool(efi::MemoryType::BootServicesData, 8, &p[i]), expected[i])
        << "allocation " << i;
  EXPECT_EQ(p[1], nullptr);
  // Frees just the blocks that were handed out: the two failed allocations left nothing to give
  // back.
  for (void* block : {p[0], p[3], b}) EXPECT_EQ(Bs().FreePool(block), EFI_SUCCESS);
  EXPECT_EQ(m.PoolInUse(), 0u);
}

// --- Variables ---

TEST(HostMachine, VariablesKeepTheFirmwareRules) {
  Machine m;
  const char16_t* name = u"Setup";
  uint8_t value[3] = {1, 2, 3};
  ASSERT_EQ(Rt().SetVariable(name, &kTestGuid, kNvBsRt, 3, value), EFI_SUCCESS);

  uint8_t out[8] = {};
  // One byte short of the stored three: the call fails and puts the needed size in `size`.
  uint64_t size = 2;
  uint32_t attributes = 0;
  EXPECT_EQ(Rt().GetVariable(name, &kTestGuid, &attributes, &size, out), EFI_BUFFER_TOO_SMALL);
  EXPECT_EQ(size, 3u);
  size = sizeof out;
  EXPECT_EQ(Rt().GetVariable(name, &kTestGuid, &attributes, &size, out), EFI_SUCCESS);
  EXPECT_EQ(attributes, kNvBsRt);
  // A variable is found by name and GUID together, so the same name under another GUID is a
  // different variable.
  EXPECT_EQ(Rt().GetVariable(name, &kOtherGuid, nullptr, &size, out), EFI_NOT_FOUND);

  // Rewriting needs the same attributes; runtime access needs boot-service access; deleting needs neither.
  EXPECT_EQ(Rt().SetVariable(name, &kTestGuid, kBsOnly, 3, value), EFI_INVALID_PARAMETER);
  // 0x5 is non-volatile and runtime without the boot service bit, a mix the firmware rules forbid.
  EXPECT_EQ(Rt().SetVariable(u"X", &kTestGuid, 0x5, 1, value), EFI_INVALID_PARAMETER);
  // 34 KiB is over the host's limit for a single variable.
  std::vector<uint8_t> huge(34 * 1024);
  EXPECT_EQ(Rt().SetVariable(u"Huge", &kTestGuid, kNvBsRt, huge.size(), huge.data()), EFI_INVALID_PARAMETER);
  // 0x40 is the append bit. It doesn't count as a change of attributes, and the one byte written
  // goes after the stored three: 1, 2, 3, then 1.
  EXPECT_EQ(Rt().SetVariable(name, &kTestGuid, kNvBsRt | 0x40, 1, value), EFI_SUCCESS);  // append
  EXPECT_EQ(m.Variable(name, kTestGuid), (std::vector<uint8_t>{1, 2, 3, 1}));

  ASSERT_EQ(Rt().SetVariable(u"Volatile", &kTestGuid, kBsOnly, 1, value), EFI_SUCCESS);
  // GetNextVariableName walks the store once, in order.
  std::vector<std::u16string> names;
  // An empty name starts the walk. Each call reads the previous name and GUID from these same
  // buffers to find the next variable, so they must be left alone between calls.
  char16_t buffer[64] = {};
  efi::Guid guid{};
  for (;;) {
    // Set again on each round because the call overwrites it with the size of the name it
    // returned.
    uint64_t buffer_size = sizeof buffer;
    efi::Status status = Rt().GetNextVariableName(&buffer_size, buffer, &guid);
    if (status == EFI_NOT_FOUND) break;
    ASSERT_EQ(status, EFI_SUCCESS);
    names.push_back(buffer);
  }
  EXPECT_EQ(names, (std::vector<std::u16string>{u"Setup", u"Volatile"}));
  // Two bytes hold the terminator alone. The empty name asks for the first variable, "Setup",
  // which needs 6 characters of 2 bytes, so 12 comes back.
  uint64_t tiny = 2;
  char16_t empty[1] = {};
  EXPECT_EQ(Rt().GetNextVariableName(&tiny, empty, &guid), EFI_BUFFER_TOO_SMALL);
  EXPECT_EQ(tiny, sizeof(u"Setup"));

  // A write of no data deletes the variable, so the second one finds nothing to delete.
  EXPECT_EQ(Rt().SetVariable(name, &kTestGuid, 0, 0, nullptr), EFI_SUCCESS);
  EXPECT_EQ(Rt().SetVariable(name, &kTestGuid, 0, 0, nullptr), EFI_NOT_FOUND);
  EXPECT_FALSE(m.Variable(name, kTestGuid));
}

TEST(HostMachine, VariableWritesFailOnDemandAndNonVolatileOnesSurviveAReset) {
  Machine m;
  uint8_t one = 1;
  // The failure is tied to this name: the write to Timeout below still succeeds.
  m.FailVariableWrites(u"BootOrder");
  EXPECT_EQ(Rt().SetVariable(u"BootOrder", &efi::kGlobalVariableGuid, kNvBsRt, 1, &one), EFI_DEVICE_ERROR);
  EXPECT_EQ(Rt().SetVariable(u"Timeout", &efi::kGlobalVariableGuid, kNvBsRt, 1, &one), EFI_SUCCESS);
  m.StopFailingVariableWrites();
  EXPECT_EQ(Rt().SetVariable(u"BootOrder", &efi::kGlobalVariableGuid, kNvBsRt, 1, &one), EFI_SUCCESS);
  EXPECT_EQ(Rt().SetVariable(u"Flag", &kTestGuid, kBsOnly, 1, &one), EFI_SUCCESS);

  Outcome outcome = m.Run([&] {
    // A reset doesn't return to its caller: the host leaves the body here and Run reports how it
    // ended. The failure below would show that control came back.
    Rt().ResetSystem(efi::ResetType::Warm, EFI_SUCCESS, 0, nullptr);
    ADD_FAILURE() << "ResetSystem returned";
    return EFI_SUCCESS;
  });
  EXPECT_EQ(outcome.kind, Outcome::Kind::Reset);
  EXPECT_EQ(outcome.reset_type, efi::ResetType::Warm);
  EXPECT_EQ(m.reset_count(), 1);
  // BootOrder has the non-volatile bit and outlives the reset. Flag was written with boot service
  // access alone and is gone.
  EXPECT_TRUE(m.Variable(u"BootOrder", efi::kGlobalVariableGuid));
  EXPECT_FALSE(m.Variable(u"Flag", kTestGuid));
}

// --- Running as the firmware ---

TEST(HostMachine, RunEndsWithResetPortHaltAndOsStart) {
  Machine m;
  Outcome outcome = m.Run([&] {
    // Port writes are recorded, so this one can be read back after the run.
    platform::Hw().Out8(0x80, 0x42);
    // A write to the chipset's reset port ends the run just as ResetSystem does, here as a cold
    // reset, so the return below isn't reached.
    platform::Hw().Out8(0xCF9, 0x0E);
    return EFI_SUCCESS;
  });
  EXPECT_EQ(outcome.kind, Outcome::Kind::Reset);
  EXPECT_EQ(outcome.reset_type, efi::ResetType::Cold);
  EXPECT_EQ(m.hardware().WritesTo(0x80), std::vector<uint8_t>{0x42});

  // Halt doesn't come back, so the lambda has no return statement and must name its result type.
  outcome = m.Run([&]() -> efi::Status { m.Halt(); });
  EXPECT_EQ(outcome.kind, Outcome::Kind::Halted);

  // A reset from a timer's notification, inside an image that is waiting: the scenario ends there, the
  // timer's event is gone and the machine is back at TPL_APPLICATION.
  efi::Event timer;
  // Captures nothing, because CreateEvent takes a plain function pointer with the EFIAPI calling
  // convention.
  auto reset = [](efi::Event, void*)
                   EFIAPI { platform::Runtime().ResetSystem(efi::ResetType::Cold, EFI_SUCCESS, 0, nullptr); };
  ASSERT_EQ(Bs().CreateEvent(et::kTimer | et::kNotifySignal, efi::kTplNotify, reset, nullptr, &timer),
            EFI_SUCCESS);
  ASSERT_EQ(Bs().SetTimer(timer, efi::TimerDelay::Relative, 5 * kUnitsPerMs), EFI_SUCCESS);
  std::vector<uint8_t> app = host::DevicePathOf({host::FilePathNode(u"\\Wait.efi")});
  // The host runs this lambda as the entry point when an image with this device path is started.
  // It waits for one second, far past the timer's 5 ms.
  m.RegisterImage(app, [](efi::Handle, efi::SystemTable* st) { return st->boot_services->Stall(1000000); });
  outcome = m.Run([&] {
    efi::Handle image = nullptr;
    // No source buffer is given, so the image is looked up by its path, which has to match the
    // registered one. EFI_TRY leaves the body with the status if loading fails.
    EFI_TRY(Bs().LoadImage(false, m.driver_image(), reinterpret_cast<efi::DevicePath*>(app.data()), nullptr,
                           0, &image));
    return Bs().StartImage(image, nullptr, nullptr);
  });
  EXPECT_EQ(outcome.kind, Outcome::Kind::Reset);
  // The clock stopped at the timer's 5 ms and not at the end of the one second stall.
  EXPECT_EQ(m.now_us(), 5000u);

  // An armed watchdog resets the machine when it expires; switched off, it does not.
  outcome = m.Run([&] {
    EFI_TRY(Bs().SetWatchdogTimer(3, 0, 0, nullptr));
    return Bs().Stall(4 * 1000 * 1000);
  });
  EXPECT_EQ(outcome.kind, Outcome::Kind::Reset);
  // The status tells a watchdog reset from one that code asked for.
  EXPECT_EQ(outcome.status, EFI_TIMEOUT);
  // The clock runs on across resets: 5000 us from the last scenario plus the watchdog's 3 seconds,
  // one second before the stall would have ended.
  EXPECT_EQ(m.now_us(), 5000u + 3 * 1000 * 1000);
  outcome = m.Run([&] {
    EFI_TRY(Bs().SetWatchdogTimer(3, 0, 0, nullptr));
    // A timeout of zero disarms the watchdog, so the same stall runs to its end and the body
    // returns.
    EFI_TRY(Bs().SetWatchdogTimer(0, 0, 0, nullptr));
    return Bs().Stall(4 * 1000 * 1000);
  });
  EXPECT_EQ(outcome.kind, Outcome::Kind::Returned);
  // The test didn't close the timer event itself; the reset removed it.
  EXPECT_EQ(m.live_events(), 0u);
  EXPECT_EQ(m.tpl(), efi::kTplApplication);

  std::vector<uint8_t> loader = host::DevicePathOf({host::FilePathNode(u"\\EFI\\BOOT\\BOOTX64.EFI")});
  // Starting an image of kind OsLoader ends the run as OsStarted, although its entry point would
  // simply return success.
  m.RegisterImage(
      loader, [](efi::Handle, efi::SystemTable*) { return EFI_SUCCESS; }, host::ImageKind::OsLoader);
  // Declared outside the body because the handle is compared with the outcome after the run.
  efi::Handle image = nullptr;
  outcome = m.Run([&] {
    EFI_TRY(Bs().LoadImage(true, m.driver_image(), reinterpret_cast<efi::DevicePath*>(loader.data()), nullptr,
                           0, &image));
    return Bs().StartImage(image, nullptr, nullptr);
  });
  EXPECT_EQ(outcome.kind, Outcome::Kind::OsStarted);
  EXPECT_EQ(outcome.os_image, image);
}

TEST(HostMachine, StartedImagesReturnThroughExit) {
  Machine m;
  std::vector<uint8_t> path = host::DevicePathOf({host::FilePathNode(u"\\App.efi")});
  m.RegisterImage(path, [](efi::Handle self, efi::SystemTable* st) -> efi::Status {
    // Exit goes straight back to the StartImage call that started this image and hands it the
    // status, so the lines below it must not run.
    efi::Ignore(st->boot_services->Exit(self, EFI_ABORTED, 0, nullptr));
    ADD_FAILURE() << "Exit returned";
    return EFI_SUCCESS;
  });
  Outcome outcome = m.Run([&] {
    efi::Handle image = nullptr;
    EFI_TRY(Bs().LoadImage(false, m.driver_image(), reinterpret_cast<efi::DevicePath*>(path.data()), nullptr,
                           0, &image));
    // Returns EFI_ABORTED, the status given to Exit. By then the image handle is gone, so it may
    // be looked up but no longer used.
    efi::Status status = Bs().StartImage(image, nullptr, nullptr);
    EXPECT_FALSE(m.HandleExists(image));  // an application is unloaded when it ends
    return status;
  });
  EXPECT_EQ(outcome.kind, Outcome::Kind::Returned);
  EXPECT_EQ(outcome.status, EFI_ABORTED);
}

TEST(HostMachine, ImagesOnAVolumeAreMatchedByTheirBytes) {
  Machine m;
  const std::vector<uint8_t> kLoaderBytes = {'M', 'Z', 0x90, 0x00, 0x42};
  // With no options the volume gets the default stick path, which the path built below has to
  // match.
  host::Volume& stick = m.AddVolume({});
  ASSERT_TRUE(stick.WriteFile("\\EFI\\BOOT\\BOOTX64.EFI", kLoaderBytes));
  // Registered by content instead of by path: a file read from a volume with exactly these bytes
  // runs this entry point.
  m.RegisterImageFile(
      kLoaderBytes, [](efi::Handle, efi::SystemTable*) { return EFI_SUCCESS; }, host::ImageKind::OsLoader);
  // The stick's own path (UsbStickPath(1)) with the file's node; the name's case differs from the stored one.
  std::vector<uint8_t> stick_path =
      host::DevicePathOf({host::AcpiRootNode(), host::PciNode(0, 4), host::UsbNode(1),
                          host::FilePathNode(u"\\efi\\boot\\bootx64.efi")});
  // The right device but no such file, so the load fails with EFI_NOT_FOUND and starts nothing.
  std::vector<uint8_t> missing = host::DevicePathOf(
      {host::AcpiRootNode(), host::PciNode(0, 4), host::UsbNode(1), host::FilePathNode(u"\\NONE.EFI")});

  efi::Handle image = nullptr;
  Outcome outcome = m.Run([&] {
    EXPECT_EQ(Bs().LoadImage(true, m.driver_image(), reinterpret_cast<efi::DevicePath*>(missing.data()),
                             nullptr, 0, &image),
              EFI_NOT_FOUND);
    EFI_TRY(Bs().LoadImage(true, m.driver_image(), reinterpret_cast<efi::DevicePath*>(stick_path.data()),
                           nullptr, 0, &image));
    efi::LoadedImage* loaded = nullptr;
    EFI_TRY(Bs().HandleProtocol(image, &efi::kLoadedImageProtocolGuid, (void**)&loaded));
    // The loaded image points back to the volume it was read from, which lets a loader find its
    // other files.
    EXPECT_EQ(loaded->device_handle, stick.handle());
    return Bs().StartImage(image, nullptr, nullptr);
  });
  EXPECT_EQ(outcome.kind, Outcome::Kind::OsStarted);
  EXPECT_EQ(outcome.os_image, image);
  EXPECT_EQ(m.started_images(), 1u);
}

// --- Handles ---

TEST(HostMachine, RegistrationKeysYieldEachNewHandleOnce) {
  Machine m;
  std::vector<std::string> seen;
  trace = &seen;
  efi::Event event;
  void* key = nullptr;
  ASSERT_EQ(Bs().CreateEvent(et::kNotifySignal, efi::kTplCallback, &Record, (void*)"installed", &event),
            EFI_SUCCESS);
  // The key keeps a place in the list of new handles. Every search made with it moves that place
  // on by one.
  ASSERT_EQ(Bs().RegisterProtocolNotify(&kTestGuid, event, &key), EFI_SUCCESS);
  int first = 1, second = 2;
  // The test runs at application level, so each install runs the notification at once, giving two
  // calls for two handles.
  efi::Handle h1 = m.Install(nullptr, kTestGuid, &first);
  efi::Handle h2 = m.Install(nullptr, kTestGuid, &second);
  EXPECT_EQ(seen.size(), 2u);

  efi::Handle found = nullptr;
  uint64_t size = sizeof found;
  // The first search with the key yields h1.
  EXPECT_EQ(Bs().LocateHandle(efi::LocateSearch::ByRegisterNotify, nullptr, key, &size, &found), EFI_SUCCESS);
  EXPECT_EQ(found, h1);
  void* interface = nullptr;
  // LocateProtocol shares the key's place, so it goes on to h2 and returns the second interface.
  // After that, nothing new is left.
  EXPECT_EQ(Bs().LocateProtocol(&kTestGuid, key, &interface), EFI_SUCCESS);
  EXPECT_EQ(interface, &second);
  EXPECT_EQ(Bs().LocateProtocol(&kTestGuid, key, &interface), EFI_NOT_FOUND);
  // Without a key, the first handle's interface.
  EXPECT_EQ(Bs().LocateProtocol(&kTestGuid, nullptr, &interface), EFI_SUCCESS);
  EXPECT_EQ(interface, &first);

  efi::Handle* buffer = nullptr;
  uint64_t count = 0;
  ASSERT_EQ(Bs().LocateHandleBuffer(efi::LocateSearch::ByProtocol, &kTestGuid, nullptr, &count, &buffer),
            EFI_SUCCESS);
  EXPECT_EQ(count, 2u);
  // The handle array is a pool block that the caller must free.
  EXPECT_TRUE(m.IsLiveBlock(buffer));
  EXPECT_EQ(Bs().FreePool(buffer), EFI_SUCCESS);
  EXPECT_NE(h1, h2);
}

TEST(HostMachine, OpenProtocolByDriverConflictsAndBlocksUninstall) {
  Machine m;
  int interface = 0;
  efi::Handle controller = m.Install(nullptr, kTestGuid, &interface);
  efi::Handle driver_a = m.AddDriver({});
  efi::Handle driver_b = m.AddDriver({});
  void* got = nullptr;
  namespace op = efi::open_protocol;
  // Three tries at the same open: the first driver gets it, the same driver again is told that it
  // has already started, and another driver is refused while the first holds it.
  EXPECT_EQ(Bs().OpenProtocol(controller, &kTestGuid, &got, driver_a, controller, op::kByDriver),
            EFI_SUCCESS);
  EXPECT_EQ(Bs().OpenProtocol(controller, &kTestGuid, &got, driver_a, controller, op::kByDriver),
            EFI_ALREADY_STARTED);
  EXPECT_EQ(Bs().OpenProtocol(controller, &kTestGuid, &got, driver_b, controller, op::kByDriver),
            EFI_ACCESS_DENIED);
  EXPECT_EQ(Bs().UninstallProtocolInterface(controller, &kTestGuid, &interface), EFI_ACCESS_DENIED);

  efi::OpenProtocolInformationEntry* entries = nullptr;
  uint64_t count = 0;
  ASSERT_EQ(Bs().OpenProtocolInformation(controller, &kTestGuid, &entries, &count), EFI_SUCCESS);
  // The two refused opens leave no entry, so driver_a's is the only one.
  ASSERT_EQ(count, 1u);
  EXPECT_EQ(entries[0].agent_handle, driver_a);
  EXPECT_EQ(Bs().FreePool(entries), EFI_SUCCESS);

  // The uninstall refused above goes through once the driver's open is closed.
  EXPECT_EQ(Bs().CloseProtocol(controller, &kTestGuid, driver_a, controller), EFI_SUCCESS);
  EXPECT_EQ(Bs().UninstallProtocolInterface(controller, &kTestGuid, &interface), EFI_SUCCESS);
  EXPECT_FALSE(m.HandleExists(controller));  // its last protocol went
}

TEST(HostMachine, ConnectControllerRecursesIntoChildren) {
  Machine m;
  int bus_interface = 0, child_interface = 0;
  efi::Handle bus = m.Install(nullptr, kTestGuid, &bus_interface);
  // Declared before the drivers because their lambdas capture these by reference: `child` is set
  // when the bus starts, `bus_driver` when AddDriver returns.
  efi::Handle child = nullptr;
  efi::Handle bus_driver = nullptr;
  std::vector<std::string> calls;
  // The three functions are the driver's supported, start and stop steps.
  bus_driver = m.AddDriver({[&](efi::Handle h) { return h == bus; },
                            [&](efi::Handle h) {
                              calls.push_back("start bus");
                              child = m.Install(nullptr, kOtherGuid, &child_interface);
                              void* parent = nullptr;
                              // Opening the parent on behalf of the child records their link.
                              // ConnectController needs it to find the child when it recurses.
                              return Bs().OpenProtocol(h, &kTestGuid, &parent, bus_driver, child,
                                                       efi::open_protocol::kByChildController);
                            },
                            [&](efi::Handle) {
                              calls.push_back("stop bus");
                              return EFI_SUCCESS;
                            }});
  // Supports just the child. Until the bus has started, `child` is null and matches no handle.
  m.AddDriver({[&](efi::Handle h) { return h == child; },
               [&](efi::Handle) {
                 calls.push_back("start child");
                 return EFI_SUCCESS;
               },
               nullptr});
  // Without recursion the bus driver starts and the new child is left unconnected.
  EXPECT_EQ(Bs().ConnectController(bus, nullptr, nullptr, false), EFI_SUCCESS);
  EXPECT_EQ(calls, (std::vector<std::string>{"start bus"}));
  // The status speaks for the bus itself, where no further driver started; the recursion still
  // reaches the child and starts its driver.
  EXPECT_EQ(Bs().ConnectController(bus, nullptr, nullptr, true),
            EFI_NOT_FOUND);  // started already; child next
  EXPECT_EQ(calls, (std::vector<std::string>{"start bus", "start child"}));
  EXPECT_EQ(Bs().DisconnectController(bus, nullptr, nullptr), EFI_SUCCESS);
  EXPECT_EQ(calls.back(), "stop bus");
}

TEST(HostMachine, LocateDevicePathTakesTheLongestPrefix) {
  Machine m;
  std::vector<uint8_t> stick = host::UsbStickPath(3);
  // A competing match: the root's path is one node of the file's path, the volume's is three, so
  // the volume has to win.
  efi::Handle root = m.AddDevice(host::DevicePathOf({host::AcpiRootNode()}));
  host::Volume& volume = m.AddVolume({.device_path = stick});
  std::vector<uint8_t> file = host::DevicePathOf(
      {host::AcpiRootNode(), host::PciNode(0, 4), host::UsbNode(3), host::FilePathNode(u"\\A")});
  auto* path = reinterpret_cast<efi::DevicePath*>(file.data());
  efi::Handle device = nullptr;
  ASSERT_EQ(Bs().LocateDevicePath(&efi::kDevicePathProtocolGuid, &path, &device), EFI_SUCCESS);
  EXPECT_EQ(device, volume.handle());
  // The call moves `path` past the part that the device matched, leaving the file path node.
  EXPECT_EQ(path->type, efi::device_path::kMedia);
  EXPECT_NE(device, root);
}

// --- Consoles, graphics, files, firmware volumes ---

TEST(HostMachine, TextOutputWrapsScrollsAndKeepsAttributes) {
  Machine m;
  efi::SimpleTextOutput* out = m.table()->con_out;
  EXPECT_EQ(m.text_columns(), 100u);  // the VM's start mode
  uint64_t columns = 0, rows = 0;
  EXPECT_EQ(out->QueryMode(out, 1, &columns, &rows), EFI_UNSUPPORTED);
  // Mode 0 has 80 columns and 25 rows, so the last cell is column 79 of row 24. The positions
  // below depend on that.
  ASSERT_EQ(out->SetMode(out, 0), EFI_SUCCESS);
  ASSERT_EQ(out->SetAttribute(out, 0x1F), EFI_SUCCESS);
  ASSERT_EQ(out->SetCursorPosition(out, 78, 24), EFI_SUCCESS);
  // A and B fill columns 78 and 79 of the last row. C needs a new line, which scrolls the screen
  // up by one, so "AB" ends on row 23 and C starts row 24.
  ASSERT_EQ(out->OutputString(out, u"ABC"), EFI_SUCCESS);  // C wraps onto a new bottom line
  EXPECT_EQ(m.ScreenText(23), std::string(78, ' ') + "AB");
  EXPECT_EQ(m.ScreenText(24), "C");
  // The character after the wrap keeps the attribute set before the string was written.
  EXPECT_EQ(m.CellAttribute(0, 24), 0x1Fu);
  EXPECT_TRUE(m.ScreenContains("AB"));
}

TEST(HostMachine, PointerReportsGatheredMotionOnce) {
  Machine m;
  efi::SimplePointer* pointer = nullptr;
  ASSERT_EQ(Bs().HandleProtocol(m.console_in_handle(), &efi::kSimplePointerProtocolGuid, (void**)&pointer),
            EFI_SUCCESS);
  efi::SimplePointerState state{};
  EXPECT_EQ(pointer->GetState(pointer, &state), EFI_NOT_READY);
  // Motion adds up until it is read: 5 + 3 across and -2 + 0 down, with the left button from the
  // later move.
  m.MovePointer(5, -2);
  m.MovePointer(3, 0, true);
  uint64_t index = 9;
  EXPECT_EQ(Bs().WaitForEvent(1, &pointer->wait_for_input, &index), EFI_SUCCESS);
  ASSERT_EQ(pointer->GetState(pointer, &state), EFI_SUCCESS);
  EXPECT_EQ(state.relative_x, 8);
  EXPECT_EQ(state.relative_y, -2);
  EXPECT_TRUE(state.left_button);
  // Reading the state cleared the gathered motion, so there is nothing more to report.
  EXPECT_EQ(pointer->GetState(pointer, &state), EFI_NOT_READY);
}

TEST(HostMachine, BltChecksBoundsLogsRectanglesAndSavesPng) {
  Machine m;
  efi::GraphicsOutput* gop = nullptr;
  ASSERT_EQ(Bs().HandleProtocol(m.console_out_handle(), &efi::kGraphicsOutputProtocolGuid, (void**)&gop),
            EFI_SUCCESS);
  EXPECT_EQ(gop->mode->info->horizontal_resolution, 1280u);
  efi::GraphicsOutputModeInformation* info = nullptr;
  uint64_t size = 0;
  ASSERT_EQ(gop->QueryMode(gop, 5, &size, &info), EFI_SUCCESS);
  EXPECT_EQ(info->vertical_resolution, 600u);  // 1024 x 600 comes before 1024 x 768
  // QueryMode allocates the mode information and the caller frees it.
  EXPECT_EQ(Bs().FreePool(info), EFI_SUCCESS);
  // Switches to 1024 x 768. The bounds check and the PNG offsets below count on a width of 1024.
  ASSERT_EQ(gop->SetMode(gop, 6), EFI_SUCCESS);

  efi::BltPixel red{0, 0, 255, 0};
  m.ResetBltLog();
  // Fills 30 x 40 pixels from (10, 20), that is columns 10 to 39 and rows 20 to 59.
  ASSERT_EQ(gop->Blt(gop, &red, efi::BltOperation::VideoFill, 0, 0, 10, 20, 30, 40, 0), EFI_SUCCESS);
  // 1000 + 25 = 1025, one column past the right edge, so the whole fill is refused.
  EXPECT_EQ(gop->Blt(gop, &red, efi::BltOperation::VideoFill, 0, 0, 1000, 0, 25, 1, 0),
            EFI_INVALID_PARAMETER);
  std::vector<efi::BltPixel> copy(30 * 40);
  // A delta of 0 means that the rows of the buffer are exactly as wide as the rectangle.
  ASSERT_EQ(gop->Blt(gop, copy.data(), efi::BltOperation::VideoToBltBuffer, 10, 20, 0, 0, 30, 40, 0),
            EFI_SUCCESS);
  EXPECT_EQ(copy[0].red, 255);
  // The fill and the copy are logged; the refused fill leaves no entry.
  ASSERT_EQ(m.blts().size(), 2u);
  EXPECT_EQ(m.blts()[0].x, 10u);
  EXPECT_EQ(m.blts()[0].height, 40u);
  // (39, 59) is the last pixel of the rectangle and (40, 59) is just outside it.
  EXPECT_EQ(m.Pixel(39, 59).red, 255);
  EXPECT_EQ(m.Pixel(40, 59).red, 0);

  std::string path = ::testing::TempDir() + "host_machine_blt.png";
  ASSERT_TRUE(m.SavePng(path));
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_file(&image, path.c_str()));
  // Set after the header has been read, to make libpng convert the pixels to three bytes each in
  // the order red, green, blue.
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
  ASSERT_TRUE(png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr));
  EXPECT_EQ(image.width, 1024u);
  // The pixel at (15, 25), inside the red rectangle. Its bytes also show that the file doesn't
  // swap red and blue.
  size_t at = (size_t(25) * 1024 + 15) * 3;
  EXPECT_EQ((std::vector<uint8_t>{pixels[at], pixels[at + 1], pixels[at + 2]}),
            (std::vector<uint8_t>{255, 0, 0}));
  std::remove(path.c_str());
}

TEST(HostMachine, FilesFollowFatRulesAndFailOnDemand) {
  Machine m;
  // The capacity is in bytes, kept small so that a 100 byte write overflows it.
  host::Volume& stick = m.AddVolume({.label = "STICK", .capacity = 64});
  ASSERT_TRUE(stick.WriteText("\\Profiles\\Fast.CMO", "abc"));
  efi::SimpleFileSystem* fs = nullptr;
  ASSERT_EQ(Bs().HandleProtocol(stick.handle(), &efi::kSimpleFileSystemProtocolGuid, (void**)&fs),
            EFI_SUCCESS);
  efi::FileProtocol* root = nullptr;
  ASSERT_EQ(fs->OpenVolume(fs, &root), EFI_SUCCESS);
  efi::FileProtocol* file = nullptr;
  // Names match without case, in the folder as well as in the file.
  ASSERT_EQ(root->Open(root, &file, u"\\PROFILES\\fast.cmo", efi::file_mode::kRead, 0), EFI_SUCCESS);
  char text[8] = {};
  uint64_t size = sizeof text;
  ASSERT_EQ(file->Read(file, &size, text), EFI_SUCCESS);
  EXPECT_EQ(std::string(text, size), "abc");
  size = 1;
  EXPECT_EQ(file->Write(file, &size, "x"), EFI_ACCESS_DENIED);  // opened for reading
  EXPECT_EQ(file->Close(file), EFI_SUCCESS);

  const uint64_t kCreate = efi::file_mode::kRead | efi::file_mode::kWrite | efi::file_mode::kCreate;
  ASSERT_EQ(root->Open(root, &file, u"Shot.bmp", kCreate, 0), EFI_SUCCESS);
  std::vector<uint8_t> big(100, 7);
  size = big.size();
  // The volume has 61 bytes free after "abc", so 100 don't fit.
  EXPECT_EQ(file->Write(file, &size, big.data()), EFI_VOLUME_FULL);
  stick.FailFileWrites();
  size = 4;
  EXPECT_EQ(file->Write(file, &size, big.data()), EFI_DEVICE_ERROR);
  stick.StopFailingFileWrites();
  size = 4;
  EXPECT_EQ(file->Write(file, &size, big.data()), EFI_SUCCESS);
  EXPECT_EQ(file->Close(file), EFI_SUCCESS);
  // Four bytes in all: neither of the two failed writes left data behind or moved the file
  // position.
  EXPECT_EQ(stick.ReadFile("\\shot.BMP"), std::vector<uint8_t>(4, 7));

  std::vector<uint8_t> info_buffer(200);
  size = 10;
  EXPECT_EQ(root->GetInfo(root, &efi::kFileSystemInfoGuid, &size, info_buffer.data()), EFI_BUFFER_TOO_SMALL);
  size = info_buffer.size();
  ASSERT_EQ(root->GetInfo(root, &efi::kFileSystemInfoGuid, &size, info_buffer.data()), EFI_SUCCESS);
  auto* fs_info = reinterpret_cast<efi::FileSystemInfo*>(info_buffer.data());
  // In use are 3 bytes of "abc" and 4 of the shot.
  EXPECT_EQ(fs_info->free_space, 64u - 7u);
  EXPECT_EQ(std::u16string(fs_info->volume_label), u"STICK");

  // A file deleted (and its folder after it) while another handle holds it: the handle leads nowhere.
  efi::FileProtocol* held = nullptr;
  ASSERT_EQ(root->Open(root, &held, u"Profiles\\Fast.CMO", efi::file_mode::kRead, 0), EFI_SUCCESS);
  ASSERT_EQ(root->Open(root, &file, u"Profiles\\Fast.CMO", kCreate, 0), EFI_SUCCESS);
  // Delete also closes the handle, so `file` can be reused below without a Close.
  EXPECT_EQ(file->Delete(file), EFI_SUCCESS);
  ASSERT_EQ(root->Open(root, &file, u"Profiles", efi::file_mode::kRead | efi::file_mode::kWrite, 0),
            EFI_SUCCESS);
  // A folder can be deleted now that the file in it is gone.
  EXPECT_EQ(file->Delete(file), EFI_SUCCESS);
  efi::FileProtocol* stale = nullptr;
  EXPECT_EQ(held->Open(held, &stale, u"Other", efi::file_mode::kRead, 0), EFI_NOT_FOUND);
  EXPECT_EQ(held->Close(held), EFI_SUCCESS);
  EXPECT_FALSE(stick.Exists("\\Profiles"));

  stick.set_read_only(true);
  EXPECT_EQ(root->Open(root, &file, u"New.txt", kCreate, 0), EFI_WRITE_PROTECTED);
  EXPECT_EQ(root->Close(root), EFI_SUCCESS);
  // Every handle that was opened has ended in Close or Delete, and the failed opens added none.
  EXPECT_EQ(stick.open_files(), 0u);
}

TEST(HostMachine, DriverImageReadsItsOwnSectionThroughFirmwareVolume) {
  constexpr efi::Guid kDriverFile = efi::MakeGuid("5C3A9E71-2B84-4D6F-8E19-0A7B6C4D3E21");
  constexpr efi::Guid kDataGuid = kOtherGuid;
  // A freeform section's body starts with its 16 byte subtype GUID. The 5 bytes added below bring
  // it to 21.
  std::vector<uint8_t> freeform(reinterpret_cast<const uint8_t*>(&kDataGuid),
                                reinterpret_cast<const uint8_t*>(&kDataGuid) + sizeof kDataGuid);
  freeform.insert(freeform.end(), {0xDE, 0xAD, 0xBE, 0xEF, 0x01});
  host::Options options;
  options.driver_file = kDriverFile;
  options.driver_volume =
      host::BuildFirmwareVolume({{kDriverFile,
                                  efi::file_type::kDriver,
                                  {{efi::section_type::kDxeDepex, {0x06, 0x08}},
                                   {efi::section_type::kFreeformSubtypeGuid, freeform}}}});
  constexpr uint32_t kFlashUpdateBootMode = 0x12;
  options.boot_mode = kFlashUpdateBootMode;
  Machine m(options);

  // The boot mode sits in the hand-off block that starts the HOB list.
  auto* hobs = static_cast<const uint8_t*>(m.ConfigurationTable(efi::kHobListGuid));
  ASSERT_NE(hobs, nullptr);
  uint32_t boot_mode = 0;
  // The boot mode follows the 8 byte HOB header and the 4 byte version. It is copied out because
  // the list is reached as plain bytes.
  std::memcpy(&boot_mode, hobs + 12, sizeof boot_mode);
  EXPECT_EQ(boot_mode, kFlashUpdateBootMode);

  efi::LoadedImage* loaded = nullptr;
  ASSERT_EQ(Bs().HandleProtocol(m.driver_image(), &efi::kLoadedImageProtocolGuid, (void**)&loaded),
            EFI_SUCCESS);
  ASSERT_EQ(loaded->file_path->type, efi::device_path::kMedia);
  ASSERT_EQ(loaded->file_path->subtype, efi::device_path::kMediaFirmwareFile);
  efi::Guid file_name{};
  // The file's GUID follows the node's 4 byte header. This is how a driver learns the name to ask
  // its own volume for.
  std::memcpy(&file_name, reinterpret_cast<uint8_t*>(loaded->file_path) + 4, sizeof file_name);
  efi::FirmwareVolume2* fv = nullptr;
  ASSERT_EQ(Bs().HandleProtocol(loaded->device_handle, &efi::kFirmwareVolume2ProtocolGuid, (void**)&fv),
            EFI_SUCCESS);
  // A null pointer asks ReadSection to allocate the buffer, which the caller then frees.
  void* data = nullptr;
  uint64_t size = 0;
  uint32_t authentication = 0;
  ASSERT_EQ(fv->ReadSection(fv, &file_name, efi::section_type::kFreeformSubtypeGuid, 0, &data, &size,
                            &authentication),
            EFI_SUCCESS);
  ASSERT_EQ(size, freeform.size());  // the subtype GUID comes first
  EXPECT_EQ(std::vector<uint8_t>(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size), freeform);
  EXPECT_EQ(Bs().FreePool(data), EFI_SUCCESS);
  // Instances count from 0 among sections of this type, and the file has just one.
  EXPECT_EQ(fv->ReadSection(fv, &file_name, efi::section_type::kFreeformSubtypeGuid, 1, &data, &size,
                            &authentication),
            EFI_NOT_FOUND);

  // Zero starts the walk, and the call stores its place in the key for the next one.
  uint64_t key = 0;
  uint8_t type = 0;
  efi::Guid name{};
  uint32_t attributes = 0;
  EXPECT_EQ(fv->GetNextFile(fv, &key, &type, &name, &attributes, &size), EFI_SUCCESS);
  EXPECT_EQ(name, kDriverFile);
  // The type is both filter and result: 0 accepts any type, and the call replaced it with the type
  // it found. Left as it was, the second call would look for driver files alone.
  type = 0;
  EXPECT_EQ(fv->GetNextFile(fv, &key, &type, &name, &attributes, &size), EFI_NOT_FOUND);
}

}  // namespace

namespace {

TEST(HostMachine, ReadsTheVolumesThatTheBuildWrites) {
  // generated/host_test.fv: a driver file {depex, freeform (kTestGuid + payload), raw payload, UI} and a
  // freeform file {raw payload}, written by tools/mkfv.py.
  constexpr efi::Guid kDriverFile = kOtherGuid;
  constexpr efi::Guid kFreeformFile = efi::MakeGuid("2D7A6C3E-9F41-4A58-BCA3-E6125F4D8A79");
  std::vector<uint8_t> payload = host::ReadBuildFile(HOST_TEST_PAYLOAD);
  host::Options options;
  options.driver_volume = host::ReadBuildFile("generated/host_test.fv");
  options.driver_file = kDriverFile;
  Machine m(options);
  efi::LoadedImage* loaded = nullptr;
  ASSERT_EQ(Bs().HandleProtocol(m.driver_image(), &efi::kLoadedImageProtocolGuid, (void**)&loaded),
            EFI_SUCCESS);
  efi::FirmwareVolume2* fv = nullptr;
  ASSERT_EQ(Bs().HandleProtocol(loaded->device_handle, &efi::kFirmwareVolume2ProtocolGuid, (void**)&fv),
            EFI_SUCCESS);

  // Returns the section's bytes, or an empty vector if the read fails. `data` starts null on each
  // call so that a new buffer is allocated, and it is freed once copied.
  auto section = [&](const efi::Guid& file, uint8_t type, uint64_t instance) {
    void* data = nullptr;
    uint64_t size = 0;
    uint32_t authentication = 0;
    std::vector<uint8_t> bytes;
    if (fv->ReadSection(fv, &file, type, instance, &data, &size, &authentication) == EFI_SUCCESS) {
      bytes.assign(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
      EXPECT_EQ(Bs().FreePool(data), EFI_SUCCESS);
    }
    return bytes;
  };
  // Rebuilds the expected section body: the subtype GUID, then the payload as the build read it.
  std::vector<uint8_t> freeform(reinterpret_cast<const uint8_t*>(&kTestGuid),
                                reinterpret_cast<const uint8_t*>(&kTestGuid) + sizeof kTestGuid);
  freeform.insert(freeform.end(), payload.begin(), payload.end());
  EXPECT_EQ(section(kDriverFile, efi::section_type::kFreeformSubtypeGuid, 0), freeform);
  EXPECT_EQ(section(kDriverFile, efi::section_type::kRaw, 0), payload);
  EXPECT_EQ(section(kDriverFile, efi::section_type::kDxeDepex, 0), (std::vector<uint8_t>{0x06, 0x08}));
  EXPECT_EQ(section(kFreeformFile, efi::section_type::kRaw, 0), payload);
  EXPECT_TRUE(section(kFreeformFile, efi::section_type::kRaw, 1).empty());

  // The whole file, into a buffer that is too small: the first bytes and the warning, with the full size.
  uint8_t head[8];
  // Not null, so ReadFile fills this buffer instead of allocating one.
  void* buffer = head;
  uint64_t size = sizeof head;
  uint8_t type = 0;
  uint32_t attributes = 0, authentication = 0;
  // A warning code: the high bit is clear, so it isn't an error, yet it isn't EFI_SUCCESS either.
  constexpr efi::Status kWarnBufferTooSmall{4};
  EXPECT_EQ(fv->ReadFile(fv, &kFreeformFile, &buffer, &size, &type, &attributes, &authentication),
            kWarnBufferTooSmall);
  EXPECT_EQ(type, efi::file_type::kFreeform);
  // The file holds a single raw section: its 4 byte header and the payload.
  EXPECT_EQ(size, 4 + payload.size());
}

TEST(HostMachine, MalformedFirmwareVolumesAreRefusedWithAMessage) {
  Machine m;
  std::vector<uint8_t> good =
      host::BuildFirmwareVolume({{kTestGuid, efi::file_type::kDriver, {{0x19, {1, 2}}}}});
  // 40 bytes end inside the volume header, before the signature.
  std::vector<uint8_t> truncated(good.begin(), good.begin() + 40);
  std::vector<uint8_t> unsigned_volume = good;
  // The signature starts at offset 40, after 16 reserved bytes, a 16 byte GUID and an 8 byte
  // length.
  unsigned_volume[40] = 'X';
  std::vector<uint8_t> oversized_file = good;
  // The volume header takes 72 bytes. The file header's 3 byte size field starts at its offset 20,
  // so offset 22 is the top byte, and 0x7F there claims about 8 MB.
  oversized_file[72 + 22] = 0x7F;  // the first file's size reaches past the volume
  for (const auto* image : {&truncated, &unsigned_volume, &oversized_file}) {
    // Starts non-null, so the null checked below must come from the call.
    efi::Handle handle = reinterpret_cast<efi::Handle>(1);
    std::string failures = host::CaptureFailures([&] { handle = m.AddFirmwareVolume(*image); });
    EXPECT_EQ(handle, nullptr);
    EXPECT_NE(failures, "");
  }
  // The unchanged volume is accepted, which shows that the edits above caused the refusals.
  EXPECT_NE(m.AddFirmwareVolume(good), nullptr);
}

TEST(HostMachine, StatusCodeStringReportsFormTheDebugLog) {
  Machine m;
  efi::StatusCodeProtocol* sink = nullptr;
  ASSERT_EQ(Bs().LocateProtocol(&efi::kStatusCodeRuntimeProtocolGuid, nullptr, (void**)&sink), EFI_SUCCESS);
  // The string data follows the header directly: a 4 byte string type and an 8 byte pointer make
  // the 12 given as the size. The 20 byte header puts the pointer at offset 24, so there is no
  // padding.
  struct {
    efi::StatusCodeData header;
    uint32_t string_type;
    const char* text;
  } record{{sizeof(efi::StatusCodeData), 12, efi::kStatusCodeDataTypeStringGuid}, 0, "SetupCore: started\n"};
  constexpr uint32_t kDebugValue = 0x03000000;
  ASSERT_EQ(
      sink->ReportStatusCode(efi::status_code_type::kDebugCode, kDebugValue, 0, nullptr, &record.header),
      EFI_SUCCESS);
  // A progress code without data adds nothing to the debug log but is still recorded, as the
  // second entry.
  ASSERT_EQ(sink->ReportStatusCode(efi::status_code_type::kProgressCode, 0x03051001, 0, nullptr, nullptr),
            EFI_SUCCESS);
  EXPECT_EQ(m.DebugLog(), "SetupCore: started\n");
  EXPECT_TRUE(m.LogContains("started"));
  ASSERT_EQ(m.status_codes().size(), 2u);
  EXPECT_EQ(m.status_codes()[1].value, 0x03051001u);
}

}  // namespace
