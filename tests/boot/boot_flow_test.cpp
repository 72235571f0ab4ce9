// The boot flow on the host machine: what the variables of a boot make the machine start, and the byte
// forms of those variables.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "boot/context.h"
#include "boot/options/boot_list.h"
#include "boot/options/load_option.h"
#include "boot/post/boot_checks.h"
#include "boot/post/flow.h"
#include "boot/post/hot_keys.h"
#include "boot/post/post_event.h"
#include "boot/post/post_interface.h"
#include "boot/post/power_on_screen.h"
#include "boot/services.h"
#include "driver/wiring.h"
#include "engine/context.h"
#include "engine/core/hooks.h"
#include "engine/hii/strings.h"
#include "engine/hii/version_strings.h"
#include "engine/text/screen.h"
#include "platform/system.h"
#include "platform/uefi/board_services.h"
#include "platform/uefi/console_control.h"
#include "platform/uefi/loaded_image.h"
#include "platform/uefi/status_code.h"
#include "tests/boot/boot_machine.h"
#include "tests/host/hii/hii.h"
#include "tests/host/machine.h"

namespace {

using Bytes = std::vector<uint8_t>;

void Put16(Bytes& b, uint16_t v) { b.insert(b.end(), {uint8_t(v), uint8_t(v >> 8)}); }
void Put32(Bytes& b, uint32_t v) {
  Put16(b, uint16_t(v));
  Put16(b, uint16_t(v >> 16));
}
Bytes Join(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}
const Bytes kEnd{0x7F, 0xFF, 4, 0};

Bytes LoadOption(uint32_t attributes, const std::u16string& description, const Bytes& path,
                 const Bytes& data = {}) {
  Bytes b;
  Put32(b, attributes);
  Put16(b, uint16_t(path.size()));
  for (char16_t c : description) Put16(b, c);
  Put16(b, 0);
  return Join({b, path, data});
}

uint32_t Crc32(const Bytes& bytes) {
  uint32_t crc = ~0u;
  for (uint8_t byte : bytes) {
    crc ^= byte;
    for (int i = 0; i < 8; i++) crc = crc >> 1 ^ (0xEDB88320u & -(crc & 1));
  }
  return ~crc;
}

Bytes KeyOption(uint32_t key_data, uint32_t crc, uint16_t option, std::initializer_list<uint16_t> keys) {
  Bytes b;
  Put32(b, key_data);
  Put32(b, crc);
  Put16(b, option);
  for (uint16_t k : keys) Put16(b, k);
  return b;
}

TEST(LoadOptionBytes, RefusesWhatDoesNotHold) {
  Bytes path = Join({host::FilePathNode(u"\\a.efi"), kEnd});
  Bytes good = LoadOption(1, u"A", path, {'a', 'b', 'c'});
  boot::LoadOptionView view;
  ASSERT_TRUE(boot::ParseLoadOption(good, &view));
  EXPECT_EQ(view.attributes, 1u);
  EXPECT_EQ(Bytes(view.optional_data.begin(), view.optional_data.end()), (Bytes{'a', 'b', 'c'}));
  EXPECT_EQ(view.file_path.size(), path.size());

  Bytes unterminated{1, 0, 0, 0, 4, 0, 'A', 0};
  Bytes path_too_long = good;
  path_too_long[4] = 0xF0;
  Bytes short_node = LoadOption(1, u"A", Bytes{4, 4, 2, 0, 0x7F, 0xFF, 4, 0});
  Bytes no_end = LoadOption(1, u"A", host::FilePathNode(u"\\a.efi"));
  for (const Bytes& bad : {Bytes{1, 0, 0, 0, 4}, unterminated, path_too_long, short_node, no_end})
    EXPECT_FALSE(boot::ParseLoadOption(bad, &view));
}

TEST(LoadOptionBytes, OrderTakesEachNumberOnce) {
  uint16_t numbers[8];
  Bytes order{2, 0, 1, 0, 2, 0, 3};  // 0002 0001 0002 and a stray byte
  ASSERT_EQ(boot::ParseOrder(order, numbers), 2u);
  EXPECT_EQ(numbers[0], 2);
  EXPECT_EQ(numbers[1], 1);
}

TEST(LoadOptionBytes, KeysFromByteTenUnlessTheVariableHasTheLateLayout) {
  constexpr uint32_t kOneKey = 1u << 30, kShift = 1u << 8;
  boot::KeyOptionEntry entry;
  ASSERT_TRUE(boot::ParseKeyOption(KeyOption(kOneKey | kShift, 7, 1, {efi::scan::kF5, 0}), &entry));
  EXPECT_EQ(entry.scan_code, efi::scan::kF5);
  EXPECT_EQ(entry.shift_state, 0x80000003u);
  EXPECT_EQ(entry.boot_option, 1);
  // 12 + 4 bytes: the keys begin at byte 12.
  ASSERT_TRUE(boot::ParseKeyOption(KeyOption(kOneKey, 7, 1, {0, efi::scan::kF6, 0}), &entry));
  EXPECT_EQ(entry.scan_code, efi::scan::kF6);
  // Two keys announced, one there.
  EXPECT_FALSE(boot::ParseKeyOption(KeyOption(2u << 30, 7, 1, {efi::scan::kF5, 0}), &entry));
  EXPECT_FALSE(boot::ParseKeyOption(Bytes{0, 0, 0, 0x40, 1, 2}, &entry));
}

TEST(HotKeys, ShiftPatternsAndKeyMap) {
  efi::KeyCodeRecord key{};
  key.key.unicode_char = u'\t';
  key.shift_state = efi::shift_state::kValid | efi::shift_state::kLeftShift;
  EXPECT_EQ(boot::MapKeyToAction(key), boot::ActionCode::ShiftTab);
  key.shift_state = efi::shift_state::kValid | efi::shift_state::kLeftControl;
  EXPECT_EQ(boot::MapKeyToAction(key), boot::ActionCode::None);
  key = {};
  key.key.unicode_char = u'K';
  EXPECT_EQ(boot::MapKeyToAction(key), boot::ActionCode::Letter);
  EXPECT_EQ(boot::TimeoutTenths(6553), 65534u);
  EXPECT_EQ(boot::TimeoutTenths(6552), 65520u);
  EXPECT_EQ(boot::TimeoutTenths(0xFFFF), 0xFFFFu);
}

// A machine whose BootOrder names images registered at their file paths.
class BootFlow : public boot_test::BootMachine {
 protected:
  Bytes PathOf(const std::u16string& file) { return Join({host::FilePathNode(file), kEnd}); }
  void AddOption(uint16_t number, const Bytes& option) {
    char16_t name[9];
    const char16_t digits[] = u"0123456789ABCDEF";
    std::u16string text = u"Boot";
    for (int shift = 12; shift >= 0; shift -= 4) text += digits[(number >> shift) & 0xF];
    std::copy(text.begin(), text.end(), name);
    m.SetVariable(text, efi::kGlobalVariableGuid, option);
  }
  // The image halts the machine when it runs, after noting what it saw.
  struct Seen {
    int runs = 0;
    uint64_t at_us = 0;
    std::optional<Bytes> boot_current, boot_next;
    Bytes load_options;
  };
  void AddImage(const std::u16string& file, Seen* seen) {
    m.RegisterImage(PathOf(file), [this, seen](efi::Handle image, efi::SystemTable*) {
      seen->runs++;
      seen->at_us = m.now_us();
      seen->boot_current = m.Variable(u"BootCurrent", efi::kGlobalVariableGuid);
      seen->boot_next = m.Variable(u"BootNext", efi::kGlobalVariableGuid);
      efi::LoadedImage* loaded =
          static_cast<efi::LoadedImage*>(m.Protocol(image, efi::kLoadedImageProtocolGuid));
      auto* bytes = static_cast<const uint8_t*>(loaded->load_options);
      seen->load_options.assign(bytes, bytes + loaded->load_options_size);
      m.Halt();
      return EFI_SUCCESS;
    });
  }
  host::Outcome RunFlow() {
    return m.Run([] { return boot::PostToBootFlow(); });
  }
};

TEST_F(BootFlow, PlainBootWritesTheTimeoutAndPassesTheOptionalData) {
  Seen seen;
  AddImage(u"\\a.efi", &seen);
  AddOption(1, LoadOption(1, u"A", PathOf(u"\\a.efi"), {'a', 'b', 'c'}));
  m.SetVariable(u"BootOrder", efi::kGlobalVariableGuid, Bytes{1, 0});
  EXPECT_EQ(RunFlow().kind, host::Outcome::Kind::Halted);
  EXPECT_EQ(m.Variable(u"Timeout", efi::kGlobalVariableGuid), (Bytes{10, 0}));
  EXPECT_EQ(seen.runs, 1);
  EXPECT_GE(seen.at_us, 10'000'000u);
  EXPECT_EQ(seen.boot_current, (Bytes{1, 0}));
  EXPECT_EQ(seen.load_options, (Bytes{'a', 'b', 'c'}));
}

TEST_F(BootFlow, BootNextIsDeletedBeforeItRunsAndMalformedOptionsArePassedOver) {
  Seen next, good;
  AddImage(u"\\next.efi", &next);
  AddImage(u"\\good.efi", &good);
  m.SetVariable(u"Timeout", efi::kGlobalVariableGuid, Bytes{0, 0});
  AddOption(2, LoadOption(1, u"Next", PathOf(u"\\next.efi")));
  m.SetVariable(u"BootNext", efi::kGlobalVariableGuid, Bytes{2, 0});
  EXPECT_EQ(RunFlow().kind, host::Outcome::Kind::Halted);
  EXPECT_EQ(next.runs, 1);
  EXPECT_EQ(next.boot_next, std::nullopt);
  EXPECT_EQ(next.boot_current, (Bytes{2, 0}));

  // A damaged first option leaves the order: the good one behind it boots.
  boot::ResetBootContext();
  AddOption(3, Bytes{1, 0, 0, 0, 0xF0, 0, 'x', 0});
  AddOption(4, LoadOption(1, u"Good", PathOf(u"\\good.efi")));
  m.SetVariable(u"BootOrder", efi::kGlobalVariableGuid, Bytes{3, 0, 4, 0, 4});
  m.DeleteVariable(u"Boot0002", efi::kGlobalVariableGuid);
  EXPECT_EQ(RunFlow().kind, host::Outcome::Kind::Halted);
  EXPECT_EQ(good.runs, 1);
  EXPECT_EQ(m.Variable(u"BootOrder", efi::kGlobalVariableGuid), (Bytes{4, 0}));
}

TEST_F(BootFlow, KeyOptionBootsItsOptionBeforeTheTimeout) {
  Seen first, hot;
  AddImage(u"\\first.efi", &first);
  AddImage(u"\\hot.efi", &hot);
  AddOption(1, LoadOption(1, u"First", PathOf(u"\\first.efi")));
  Bytes hot_option = LoadOption(1, u"Hot", PathOf(u"\\hot.efi"));
  AddOption(2, hot_option);
  m.SetVariable(u"BootOrder", efi::kGlobalVariableGuid, Bytes{1, 0, 2, 0});
  constexpr uint32_t kOneKey = 1u << 30;
  m.SetVariable(u"Key0001", efi::kGlobalVariableGuid,
                KeyOption(kOneKey, Crc32(hot_option), 2, {efi::scan::kF5, 0}));
  // A stale key (wrong CRC) and a short one are ignored.
  m.SetVariable(u"Key0002", efi::kGlobalVariableGuid, KeyOption(kOneKey, 1, 1, {efi::scan::kF6, 0}));
  m.SetVariable(u"Key0003", efi::kGlobalVariableGuid, Bytes{0, 0, 0, 0x40});
  m.Schedule(1'000'000, [&] { m.PressKey(efi::scan::kF5); });
  EXPECT_EQ(RunFlow().kind, host::Outcome::Kind::Halted);
  EXPECT_EQ(first.runs, 0);
  EXPECT_EQ(hot.runs, 1);
  EXPECT_LT(hot.at_us, 2'000'000u);
}

// The progress and error codes reported so far (the debug log left out).
std::vector<std::pair<uint32_t, uint32_t>> ReportedCodes(const host::Machine& m) {
  std::vector<std::pair<uint32_t, uint32_t>> codes;
  for (const host::StatusCodeRecord& r : m.status_codes())
    if ((r.type & 0xFF) != efi::status_code_type::kDebugCode) codes.push_back({r.type, r.value});
  return codes;
}

TEST_F(BootFlow, AMissingDiskFailsItsOptionAndAVolumePathStartsTheRemovableMediaFile) {
  // A short-form path: the partition node of a disk that is not there, then the file.
  Bytes partition{4, 1, 42, 0, 1, 0, 0, 0};
  partition.resize(42, 0x5A);
  partition[40] = 2;  // GPT partition table
  partition[41] = 2;  // GUID signature
  AddOption(1,
            LoadOption(1, u"Gone", Join({partition, host::FilePathNode(u"\\EFI\\BOOT\\BOOTX64.EFI"), kEnd})));
  // A path that ends at a FAT volume.
  host::Volume& stick = m.AddVolume({.label = "STICK"});
  Bytes loader{'M', 'Z', 'b', 'o', 'o', 't'};
  stick.WriteFile("\\EFI\\BOOT\\BOOTX64.EFI", loader);
  int started = 0;
  std::vector<std::pair<uint32_t, uint32_t>> codes_at_start;
  m.RegisterImageFile(loader, [&](efi::Handle, efi::SystemTable*) {
    started++;
    codes_at_start = ReportedCodes(m);
    m.Halt();
    return EFI_SUCCESS;
  });
  Bytes volume_path = host::UsbStickPath(1);
  AddOption(2, LoadOption(1, u"Stick", Join({volume_path, kEnd})));
  m.SetVariable(u"BootOrder", efi::kGlobalVariableGuid, Bytes{1, 0, 2, 0});
  m.SetVariable(u"Timeout", efi::kGlobalVariableGuid, Bytes{0, 0});

  EXPECT_EQ(RunFlow().kind, host::Outcome::Kind::Halted);
  EXPECT_EQ(started, 1);
  constexpr uint32_t kLoadError = 0x03051002, kReadyToBoot = 0x03051001;
  const std::vector<std::pair<uint32_t, uint32_t>> expected{
      {efi::status_code_type::kProgressCode, kReadyToBoot},
      {efi::status_code_type::kErrorCode | efi::status_code_type::kErrorMajor, kLoadError},
      {efi::status_code_type::kProgressCode, kReadyToBoot}};
  EXPECT_EQ(codes_at_start, expected);
}

efi::ScreenMode last_screen_mode = efi::ScreenMode::kGraphics;
efi::Status SetScreenModeOf(efi::ConsoleControl*, efi::ScreenMode mode) {
  last_screen_mode = mode;
  return EFI_SUCCESS;
}

TEST_F(BootFlow, ThePowerOnScreenStartsOnceTheFourthConsoleArrives) {
  efi::Handle console_in = m.table()->console_in_handle;
  ASSERT_EQ(boot::RegisterConsoleNotifies(), EFI_SUCCESS);
  using boot::console_bit::kConsoleControl;
  EXPECT_EQ(boot::ConsoleBits() & boot::console_bit::kScreenConsoles,
            boot::console_bit::kScreenConsoles & ~kConsoleControl);
  EXPECT_FALSE(boot::PostScreenStartedOnce());

  efi::ConsoleControl control{};
  control.SetMode = efi::kPublished<&SetScreenModeOf>;
  m.Run([&] {
    m.Install(nullptr, efi::kConsoleControlProtocolGuid, &control);
    return EFI_SUCCESS;
  });
  EXPECT_TRUE(boot::PostScreenStartedOnce());
  EXPECT_EQ(boot::GetPostStatus(), boot::PostStatus::TextScreen);
  EXPECT_EQ(last_screen_mode, efi::ScreenMode::kText);
  // The console-input handle stays the one the firmware gave.
  EXPECT_EQ(m.table()->console_in_handle, console_in);
  // The hot keys are polled from the 0.5 s timer.
  m.PressKey(efi::scan::kDelete);
  m.Advance(600'000);
  EXPECT_EQ(boot::BootCtx().enter_setup_request, 1);
}

// The power-on password prompt draws on a text screen that already has the console's size.
uint16_t columns_at_prompt = 0, rows_at_prompt = 0;
uint64_t NoteTextScreenAtPrompt(void*, uint64_t) {
  columns_at_prompt = engine::TextScreen().columns;
  rows_at_prompt = engine::TextScreen().rows;
  return 0;
}
constexpr engine::HookEntry kPromptNotingTable[] = {
    engine::HookMarker(engine::HookId::PostPassword),
    engine::HookMember(NoteTextScreenAtPrompt),
    engine::HookTableEnd(),
};

TEST_F(BootFlow, ThePowerOnPasswordIsAskedOnATextScreenOfTheConsolesSize) {
  engine::HookTableView view{kPromptNotingTable, engine::Ctx().hooks.fallbacks};
  engine::BindHookTable(view);
  // A console smaller than the text screen: the screen is repacked to it.
  efi::SimpleTextOutput* out = m.table()->con_out;
  ASSERT_EQ(out->SetMode(out, 0), EFI_SUCCESS);
  ASSERT_EQ(boot::RegisterConsoleNotifies(), EFI_SUCCESS);
  efi::ConsoleControl control{};
  control.SetMode = efi::kPublished<&SetScreenModeOf>;
  m.Run([&] {
    m.Install(nullptr, efi::kConsoleControlProtocolGuid, &control);
    return EFI_SUCCESS;
  });
  ASSERT_TRUE(boot::PostScreenStartedOnce());
  ASSERT_LT(m.text_columns(), uint32_t(engine::kDefaultTextColumns));
  EXPECT_EQ(columns_at_prompt, m.text_columns());
  EXPECT_EQ(rows_at_prompt, m.text_rows());
}

int setup_sessions = 0;
boot::PostStatus status_in_setup = boot::PostStatus::Start;
uint8_t active_in_setup = 0;
efi::Status CountSetupSession() {
  setup_sessions++;
  status_in_setup = boot::GetPostStatus();
  active_in_setup = boot::BootCtx().setup_active;
  return EFI_SUCCESS;
}

TEST_F(BootFlow, DeleteDuringTheWaitEntersSetupThenTheOrderBoots) {
  setup_sessions = 0;
  boot::BindBootFlowServices({.run_setup = &CountSetupSession});
  Seen seen;
  AddImage(u"\\a.efi", &seen);
  AddOption(1, LoadOption(1, u"A", PathOf(u"\\a.efi")));
  m.SetVariable(u"BootOrder", efi::kGlobalVariableGuid, Bytes{1, 0});
  m.SetVariable(u"Timeout", efi::kGlobalVariableGuid, Bytes{5, 0});
  m.Schedule(2'000'000, [&] { m.PressKey(efi::scan::kDelete); });
  EXPECT_EQ(RunFlow().kind, host::Outcome::Kind::Halted);
  boot::BindBootFlowServices({});
  EXPECT_EQ(setup_sessions, 1);
  EXPECT_EQ(status_in_setup, boot::PostStatus::InSetup);
  EXPECT_EQ(active_in_setup, 1);
  EXPECT_EQ(seen.runs, 1);
  EXPECT_LT(seen.at_us, 3'000'000u);
}

TEST_F(BootFlow, WhenNothingBootsAndSetupCannotOpenTheMachineSaysSoAndWaitsForAKey) {
  // An option that cannot be loaded: the order is exhausted, setup is refused, the flow boots again.
  AddOption(1, LoadOption(1, u"Nothing", PathOf(u"\\missing.efi")));
  m.SetVariable(u"BootOrder", efi::kGlobalVariableGuid, Bytes{1, 0});
  m.SetVariable(u"Timeout", efi::kGlobalVariableGuid, Bytes{0, 0});
  size_t writes_at_start = 0;
  m.Schedule(0, [&] { writes_at_start = m.variable_writes(); });
  m.Schedule(30'000'000, [&] { m.Halt(); });
  EXPECT_EQ(RunFlow().kind, host::Outcome::Kind::Halted);
  // Without a key the flow waits rather than spinning through the order (each round sets BootCurrent).
  EXPECT_LT(m.variable_writes() - writes_at_start, 12u);
}

TEST_F(BootFlow, TheBootMenuBootsTheItemItNamedInTheBootOrder) {
  std::vector<std::string> runs;
  for (const char16_t* file : {u"\\a.efi", u"\\b.efi"})
    m.RegisterImage(PathOf(file), [&runs, file](efi::Handle, efi::SystemTable*) {
      runs.push_back(file[1] == u'a' ? "A" : "B");
      return EFI_SUCCESS;
    });
  AddOption(1, LoadOption(1, u"A", PathOf(u"\\a.efi")));
  AddOption(2, LoadOption(1, u"B", PathOf(u"\\b.efi")));
  m.SetVariable(u"BootOrder", efi::kGlobalVariableGuid, Bytes{2, 0, 1, 0});
  m.Run([&] {
    EXPECT_EQ(boot::BuildOptionLists(), EFI_SUCCESS);
    EXPECT_EQ(boot::PrepareBootMenuList(), EFI_SUCCESS);
    const boot::BootNowList& items = boot::BootNow();
    EXPECT_EQ(items.count, 2u);
    EXPECT_EQ(std::u16string(items.items[0].text), u"B");
    EXPECT_EQ(std::u16string(items.items[1].text), u"A");
    boot::SetBootMenuSelection(0);
    engine::RunHook(engine::HookId::BootPopup);
    return EFI_SUCCESS;
  });
  // The chosen item first, then the other enabled one.
  EXPECT_EQ(runs, (std::vector<std::string>{"B", "A"}));
  EXPECT_EQ(m.Variable(u"BbsPopupCalled", boot::kBootMenuStateGuid), (Bytes{0xAA, 0x55, 0xAA, 0x55}));
  EXPECT_EQ(m.Variable(u"BootNowCount", boot::vars::kBootNowCountGuid), (Bytes{2, 0}));
}

TEST_F(BootFlow, TheFastFlowLeavesBootNextForTheFullBootThatFollows) {
  Seen next;
  AddImage(u"\\next.efi", &next);
  AddOption(2, LoadOption(1, u"Next", PathOf(u"\\next.efi")));
  m.SetVariable(u"BootNext", efi::kGlobalVariableGuid, Bytes{2, 0});
  m.SetVariable(u"BootFlow", boot::vars::kBootFlowGuid, Bytes{7, 0, 0, 0}, boot::vars::kBootService);
  host::Outcome outcome = RunFlow();
  EXPECT_EQ(outcome.kind, host::Outcome::Kind::Returned);
  EXPECT_EQ(next.runs, 0);
  EXPECT_EQ(m.Variable(u"BootNext", efi::kGlobalVariableGuid), (Bytes{2, 0}));
  EXPECT_EQ(m.Variable(u"BootFlow", boot::vars::kBootFlowGuid), (Bytes{0, 0, 0, 0}));
  EXPECT_EQ(boot::BootCtx().post_flow_depth, 0u);
}

TEST_F(BootFlow, OnlyGlobalVariablesMakeOptionsAndEachNumberOnce) {
  constexpr efi::Guid kOtherVendor = efi::MakeGuid("0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0");
  m.SetVariable(u"Boot0001", efi::kGlobalVariableGuid, LoadOption(1, u"A", PathOf(u"\\a.efi")));
  m.SetVariable(u"boot0001", efi::kGlobalVariableGuid, LoadOption(1, u"a again", PathOf(u"\\a.efi")));
  m.SetVariable(u"Boot0002", kOtherVendor, LoadOption(1, u"Not ours", PathOf(u"\\b.efi")));
  m.SetVariable(u"Boot001", efi::kGlobalVariableGuid, LoadOption(1, u"Short name", PathOf(u"\\c.efi")));
  m.Run([] { return boot::BuildOptionLists(); });
  ASSERT_EQ(boot::BootCtx().boot_options.count, 1u);
  EXPECT_EQ(boot::BootCtx().boot_options.entries[0].number, 1);
  EXPECT_EQ(boot::FindBootOption(2), nullptr);
  EXPECT_EQ(m.Variable(u"BootOrder", efi::kGlobalVariableGuid), (Bytes{1, 0}));
  EXPECT_EQ(boot::DisabledBootOptionNumber(), 0xFFFF);
}

TEST_F(BootFlow, OsIndicationsAsksForSetupOnce) {
  m.SetVariable(u"OsIndications", efi::kGlobalVariableGuid, Bytes{1, 0, 0, 0, 0, 0, 0, 0});
  EXPECT_EQ(boot::ApplyOsIndications(), EFI_SUCCESS);
  EXPECT_EQ(m.Variable(u"OsIndications", efi::kGlobalVariableGuid), (Bytes{0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(m.Variable(u"BootFlow", boot::vars::kBootFlowGuid), (Bytes{4, 0, 0, 0}));
}

TEST_F(BootFlow, F8DuringTheWaitSaysSoOnceAndAsksForTheBootMenu) {
  ASSERT_NO_FATAL_FAILURE(RegisterOwnStrings());
  Seen seen;
  AddImage(u"\\a.efi", &seen);
  AddOption(1, LoadOption(1, u"A", PathOf(u"\\a.efi")));
  m.SetVariable(u"BootOrder", efi::kGlobalVariableGuid, Bytes{1, 0});
  m.SetVariable(u"Timeout", efi::kGlobalVariableGuid, Bytes{5, 0});
  m.Schedule(1'000'000, [&] { m.PressKey(efi::scan::kF8); });
  m.Schedule(1'100'000, [&] { m.PressKey(efi::scan::kF8); });
  m.Schedule(1'500'000, [&] {
    int lines = 0;
    for (uint32_t row = 0; row < 31; row++)
      if (m.ScreenText(row).find("Entering Boot Menu...") != std::string::npos) lines++;
    EXPECT_EQ(lines, 1);
    EXPECT_EQ(boot::BootCtx().pending_boot_flow, 6u);
    m.Halt();
  });
  EXPECT_EQ(RunFlow().kind, host::Outcome::Kind::Halted);
}

// By the wait for the hot keys the version line carries the firmware's numbers (the board's built-in ones
// without a version provider), in the other languages too.
TEST_F(BootFlow, TheWaitFindsTheVersionLineFilled) {
  ASSERT_NO_FATAL_FAILURE(RegisterOwnStrings());
  m.SetVariable(u"Timeout", efi::kGlobalVariableGuid, Bytes{5, 0});
  std::u16string english, french;
  m.Schedule(1'000'000, [&] {
    auto line = [](const char* language) {
      efi::HiiString* strings = engine::Hii().string;
      efi::Char16 text[128] = {};
      uint64_t size = sizeof text;
      efi::Status s = strings->GetString(strings, language, engine::Ctx().startup.own_hii,
                                         engine::kVersionLineString, text, &size, nullptr);
      return s == EFI_SUCCESS ? std::u16string(text) : std::u16string();
    };
    english = line("en-US");
    french = line("fr-FR");
    m.Halt();
  });
  EXPECT_EQ(RunFlow().kind, host::Outcome::Kind::Halted);
  EXPECT_EQ(english, u"Version 1.00.0000. Copyright (C) 2019");
  EXPECT_FALSE(french.empty());
  EXPECT_EQ(french.find(u'%'), std::u16string::npos);
}

TEST_F(BootFlow, TabLeavesTheQuietLogoForTheTextScreen) {
  boot::SetPostStatus(boot::PostStatus::QuietLogo);
  boot::BootCtx().quiet_boot_active = 1;
  m.PressKey(0, u'\t');
  m.Run([] { return boot::PollPostKeys(); });
  EXPECT_EQ(boot::BootCtx().quiet_boot_active, 0);
  EXPECT_EQ(boot::PostQueryStatus(), uint64_t(boot::PostStatus::TextScreen));
  // Once on the text screen a second TAB changes nothing.
  m.PressKey(0, u'\t');
  m.Run([] { return boot::PollPostKeys(); });
  EXPECT_EQ(boot::PostQueryStatus(), uint64_t(boot::PostStatus::TextScreen));
}

bool boot_current_in_setup = true;
efi::Status NoteBootCurrentInSetup() {
  setup_sessions++;
  uint64_t size = 0;
  boot_current_in_setup = platform::Runtime().GetVariable(u"BootCurrent", &efi::kGlobalVariableGuid, nullptr,
                                                          &size, nullptr) != EFI_NOT_FOUND;
  return EFI_SUCCESS;
}

TEST_F(BootFlow, AnImageThatReturnsLeavesNoBootCurrentAndSetupOpens) {
  setup_sessions = 0;
  boot::BindBootFlowServices({.run_setup = &NoteBootCurrentInSetup});
  int runs = 0;
  m.RegisterImage(PathOf(u"\\a.efi"), [&](efi::Handle, efi::SystemTable*) {
    // The second round, after setup, ends the machine.
    if (++runs == 2) m.Halt();
    return EFI_SUCCESS;
  });
  AddOption(1, LoadOption(1, u"A", PathOf(u"\\a.efi")));
  m.SetVariable(u"BootOrder", efi::kGlobalVariableGuid, Bytes{1, 0});
  m.SetVariable(u"Timeout", efi::kGlobalVariableGuid, Bytes{0, 0});
  EXPECT_EQ(RunFlow().kind, host::Outcome::Kind::Halted);
  boot::BindBootFlowServices({});
  EXPECT_EQ(runs, 2);
  EXPECT_EQ(setup_sessions, 1);
  EXPECT_FALSE(boot_current_in_setup);
}

TEST_F(BootFlow, DeleteF2AndTheFullStopAskForSetupAndOtherKeysDoNot) {
  const struct {
    uint16_t scan;
    char16_t character;
    uint8_t request;
  } keys[] = {
      {efi::scan::kDelete, 0, 1}, {efi::scan::kF2, 0, 1}, {0, u'.', 1}, {0, u',', 0}, {efi::scan::kF3, 0, 0}};
  for (const auto& key : keys) {
    boot::BootCtx().enter_setup_request = 0;
    m.PressKey(key.scan, key.character);
    m.Run([] { return boot::PollPostKeys(); });
    EXPECT_EQ(boot::BootCtx().enter_setup_request, key.request) << key.scan << " " << char(key.character);
  }
}

}  // namespace

namespace hot_key_test {
int runs = 0;
efi::Status BootFlowOfF9(const boot::BootFlowEntry& row) {
  runs++;
  EXPECT_EQ(row.id, boot::boot_flow::kHotKeyHandler);
  return EFI_SUCCESS;
}
boot::BootFlowCallback TakesF9(const efi::KeyCodeRecord& key) {
  return key.key.scan_code == efi::scan::kF9 ? &BootFlowOfF9 : nullptr;
}
boot::BootFlowCallback TakesNothing(const efi::KeyCodeRecord&) { return nullptr; }
}  // namespace hot_key_test

// A board module's hot key: its handler's answer runs as the entry of the flow, once the wait is over, and
// the boot goes on; a key that no handler takes does nothing.
TEST_F(BootFlow, AHotKeyHandlersAnswerRunsAsTheFlowsEntry) {
  hot_key_test::runs = 0;
  ASSERT_EQ(boot::RegisterHotKeyHandler(&hot_key_test::TakesNothing), EFI_SUCCESS);
  ASSERT_EQ(boot::RegisterHotKeyHandler(&hot_key_test::TakesF9), EFI_SUCCESS);
  EXPECT_EQ(boot::RegisterHotKeyHandler(nullptr), EFI_INVALID_PARAMETER);
  m.PressKey(efi::scan::kF3);
  m.Run([] { return boot::PollPostKeys(); });
  EXPECT_EQ(boot::BootCtx().pending_boot_flow, 0u);

  Seen seen;
  AddImage(u"\\a.efi", &seen);
  AddOption(1, LoadOption(1, u"A", PathOf(u"\\a.efi")));
  m.SetVariable(u"BootOrder", efi::kGlobalVariableGuid, Bytes{1, 0});
  m.SetVariable(u"Timeout", efi::kGlobalVariableGuid, Bytes{3, 0});
  m.Schedule(1'000'000, [&] { m.PressKey(efi::scan::kF9); });
  EXPECT_EQ(RunFlow().kind, host::Outcome::Kind::Halted);
  EXPECT_EQ(hot_key_test::runs, 1);
  EXPECT_EQ(seen.runs, 1);
}

TEST_F(BootFlow, HotKeyHandlerListIsBounded) {
  for (size_t i = 0; i < boot::kMostHotKeyHandlers; i++)
    EXPECT_EQ(boot::RegisterHotKeyHandler(&hot_key_test::TakesNothing), EFI_SUCCESS);
  EXPECT_EQ(boot::RegisterHotKeyHandler(&hot_key_test::TakesF9), EFI_OUT_OF_RESOURCES);
  // A flow stored by an earlier boot finds no answer to run.
  boot::ClearHotKeyHandlers();
  m.SetVariable(u"BootFlow", boot::vars::kBootFlowGuid, Bytes{0x05, 0x10, 0, 0});
  EXPECT_EQ(boot::RunBootFlowEntry().status, EFI_NOT_FOUND);
}

void EFIAPI IgnoreTimer(efi::Event, void*) {}

// A POST event left armed is cancelled and closed before the image starts, not while it runs.
TEST_F(BootFlow, ARecordedPostEventIsClosedBeforeTheImageStarts) {
  efi::Event event = nullptr;
  m.Run([&] {
    return platform::Boot().CreateEvent(efi::event_type::kTimer | efi::event_type::kNotifySignal,
                                        efi::kTplCallback, &IgnoreTimer, nullptr, &event);
  });
  ASSERT_TRUE(event);
  m.Run([&] { return platform::Boot().SetTimer(event, efi::TimerDelay::Periodic, 1'000'000); });
  boot::RecordPostEvent(event);
  bool closed_at_start = false;
  m.RegisterImage(PathOf(u"\\a.efi"), [&](efi::Handle, efi::SystemTable*) {
    // A closed event is no event any more: the firmware refuses it.
    closed_at_start = !boot::RecordedPostEvent() &&
                      platform::Boot().SetTimer(event, efi::TimerDelay::Cancel, 0) == EFI_INVALID_PARAMETER;
    m.Halt();
    return EFI_SUCCESS;
  });
  AddOption(1, LoadOption(1, u"A", PathOf(u"\\a.efi")));
  m.SetVariable(u"BootOrder", efi::kGlobalVariableGuid, Bytes{1, 0});
  m.SetVariable(u"Timeout", efi::kGlobalVariableGuid, Bytes{0, 0});
  EXPECT_EQ(RunFlow().kind, host::Outcome::Kind::Halted);
  EXPECT_TRUE(closed_at_start);
  // Nothing recorded: the hook does nothing.
  EXPECT_EQ(boot::CancelPostEventHook(nullptr, 0), 0u);
}

namespace {

// The board's boot checks: a stand-in that counts its runs and answers its query as the case says.
struct BootChecks {
  static inline int runs = 0, queries = 0;
  static inline uint8_t answer = 0;
  static inline efi::Status verdict = EFI_SUCCESS;
  static efi::Status Run() {
    runs++;
    return EFI_SUCCESS;
  }
  static efi::Status Query(uint8_t* enter) {
    queries++;
    *enter = answer;
    return EFI_SUCCESS;
  }
  static efi::Status Validate(efi::BootCheckInterface*) { return verdict; }
};

TEST_F(BootFlow, TheBoardsBootChecksMayAskForSetupAndClearTheCmosFailure) {
  constexpr efi::Guid kCmosFailGuid = efi::MakeGuid("C89DC9C7-5105-472C-A743-B1621E142B41");
  const struct {
    const char* name;
    uint8_t forced;
    efi::Status verdict;
    uint8_t answer;
    int queries;
    uint8_t setup;
  } cases[] = {
      {"due and agreed", 1, EFI_SUCCESS, 1, 1, 1},
      {"due, answered no", 1, EFI_SUCCESS, 0, 1, 0},
      {"validator refuses", 1, EFI_ACCESS_DENIED, 1, 0, 0},
      {"nothing due", 0, EFI_SUCCESS, 1, 0, 0},
  };
  efi::BootCheckInterface checks{};
  checks.Run = efi::kPublished<&BootChecks::Run>;
  checks.Query = efi::kPublished<&BootChecks::Query>;
  efi::BootCheckValidator validator{};
  validator.Validate = efi::kPublished<&BootChecks::Validate>;
  m.Install(nullptr, efi::kBootCheckInterfaceGuid, &checks);
  m.Install(nullptr, efi::kBootCheckValidatorGuid, &validator);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    boot::ResetBootContext();
    BootChecks::runs = BootChecks::queries = 0;
    BootChecks::answer = c.answer;
    BootChecks::verdict = c.verdict;
    checks.check_forced = c.forced;
    m.SetVariable(u"CMOSfailflag", kCmosFailGuid, Bytes{0, 1});
    m.Run([] {
      boot::RunBootChecks();
      return EFI_SUCCESS;
    });
    EXPECT_EQ(BootChecks::runs, 1);
    EXPECT_EQ(BootChecks::queries, c.queries);
    EXPECT_EQ(boot::BootCtx().enter_setup_request, c.setup);
    EXPECT_EQ(m.Variable(u"CMOSfailflag", kCmosFailGuid), (Bytes{0, 0}));
  }
}

}  // namespace
