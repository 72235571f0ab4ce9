// Launch and teardown of graphical setup on the host machine: the pointer requirement, the mode and scale,
// the post interface swap, a clean state across sessions, and the reset a session can ask for.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "boot/options/boot_options.h"
#include "driver/wiring.h"
#include "engine/context.h"
#include "engine/core/pool.h"
#include "engine/data/setup_data.h"
#include "engine/forms/forms.h"
#include "engine/hii/strings.h"
#include "engine/save/exit_commands.h"
#include "engine/vars/cache.h"
#include "frontend/blank_page.h"
#include "frontend/board/hardware_info.h"
#include "frontend/board/oc_profile.h"
#include "frontend/frame.h"
#include "frontend/hot_keys.h"
#include "frontend/launch.h"
#include "frontend/pages/form_page_sets.h"
#include "frontend/screens/board_screens.h"
#include "frontend/screens/boot_page.h"
#include "frontend/screens/dialogs.h"
#include "frontend/screens/exit_actions.h"
#include "frontend/screens/front_page.h"
#include "frontend/screens/modal_dialog.h"
#include "frontend/screens/ventra_tooltip.h"
#include "frontend/session.h"
#include "frontend/special_items.h"
#include "frontend/start.h"
#include "frontend/tree/item_event_handler.h"
#include "frontend/tree/item_tree.h"
#include "gui/controls/owner_events.h"
#include "gui/toolkit/render/compositor.h"
#include "gui/toolkit/text/label_box.h"
#include "platform/system.h"
#include "platform/uefi/board_hardware.h"
#include "platform/uefi/firmware_volume.h"
#include "platform/uefi/function.h"
#include "platform/uefi/image_resource.h"
#include "platform/uefi/pointer_protocol.h"
#include "platform/uefi/post_interface.h"
#include "platform/uefi/simple_text.h"
#include "resources/embedded.h"
#include "tests/board/storage_fixture.h"
#include "tests/frontend/bench.h"
#include "tests/host/hii/hii.h"
#include "tests/host/machine.h"

namespace {

using frontend::test::Bench;
using frontend::test::FakePointer;
using frontend::test::Forms;
using frontend::test::SameOperations;

constexpr uint16_t kArrowCursorId = 2560;
constexpr int32_t kCursorSide = 32;

// The Exit page's "Exit Without Saving" control and its special record, which tests turn into other kinds.
struct ExitWithoutSaving {
  const engine::SetupControlRecord* control = nullptr;
  engine::SpecialControlRecord* special = nullptr;
};

ExitWithoutSaving FindExitWithoutSaving() {
  for (uint32_t n = 0; n < engine::forms::PageCount(); n++) {
    const engine::forms::ParsedPage* page = engine::forms::Page(n);
    for (uint32_t i = 0; page && page->controls && i < page->record.control_count; i++) {
      const engine::SpecialControlRecord* record = nullptr;
      if (page->record.form_id == 10018 && frontend::GetSpecialControlIndex(*page->controls[i], &record) ==
                                               engine::action_id::kExitWithoutSaving)
        return {page->controls[i], const_cast<engine::SpecialControlRecord*>(record)};
    }
  }
  return {};
}

// Without the pointer nothing of the front end is built and nothing is drawn; the mode switch, which comes
// before the pointer is looked for, is all that happens to the screen.
TEST(FrontEndLaunch, WithoutPointerProtocolSetupIsNotEntered) {
  host::Options options;
  options.graphics_modes = {{800, 600}, {1024, 768}};
  options.graphics_start_mode = 0;
  Bench bench(options, false);
  bench.m.ResetBltLog();
  host::Outcome outcome = bench.m.Run([] { return frontend::LaunchGraphicalSetup(nullptr, nullptr); });
  EXPECT_EQ(outcome.kind, host::Outcome::Kind::Returned);
  EXPECT_EQ(outcome.status, EFI_NOT_FOUND);
  EXPECT_EQ(bench.m.screen_width(), 1024u);
  EXPECT_EQ(bench.m.screen_height(), 768u);
  EXPECT_TRUE(bench.m.blts().empty());
  EXPECT_TRUE(SameOperations(bench.post, bench.original));
  EXPECT_EQ(frontend::CurrentSession(), nullptr);
}

TEST(FrontEndLaunch, EscEndsEachSessionCleanlyAndPoolStaysFlat) {
  Bench bench;
  FakePointer::releases = 0;
  size_t after_second = 0;
  for (int session = 1; session <= 10; session++) {
    bool swapped = false;
    host::Outcome outcome = bench.Session([&] {
      swapped = !SameOperations(bench.post, bench.original) && frontend::CurrentSession() != nullptr;
    });
    ASSERT_EQ(outcome.kind, host::Outcome::Kind::Returned) << "session " << session;
    EXPECT_EQ(outcome.status, EFI_SUCCESS);
    EXPECT_TRUE(swapped) << "session " << session;
    EXPECT_TRUE(SameOperations(bench.post, bench.original)) << "session " << session;
    EXPECT_EQ(frontend::CurrentSession(), nullptr);
    if (session == 2) after_second = bench.m.PoolInUse();
  }
  EXPECT_EQ(bench.m.PoolInUse(), after_second);
  EXPECT_EQ(FakePointer::releases, 10);
  // The setup-entry step runs at the first session of the boot only.
  constexpr uint32_t kUserSetupProgressCode = 0x03050007;
  size_t entries = 0;
  for (const host::StatusCodeRecord& code : bench.m.status_codes())
    entries += code.value == kUserSetupProgressCode;
  EXPECT_EQ(entries, 1u);
  // The screen is cleared when the session ends.
  EXPECT_EQ(bench.m.Pixel(bench.m.screen_width() / 2, 100).red, 0);
}

// A driver that writes to the text console from inside the session (the platform's popups do) draws over
// the graphical screen: the next pass draws the whole screen again. After the session the console has its
// own members back.
TEST(FrontEndLaunch, TextWrittenOnTheConsoleIsDrawnOverByTheWholeScreen) {
  Bench bench;
  efi::SimpleTextOutput* console = bench.m.table()->con_out;
  ASSERT_NE(console, nullptr);
  efi::SimpleTextOutput own = *console;
  auto whole_screen = [&] {
    for (const host::BltRecord& blt : bench.m.blts())
      if (blt.operation == efi::BltOperation::BufferToVideo && blt.x == 0 && blt.y == 0 &&
          blt.width == bench.m.screen_width() && blt.height == bench.m.screen_height())
        return true;
    return false;
  };
  bool quiet = true, redrawn = false;
  bench.m.Schedule(100'000, [&] { bench.m.ResetBltLog(); });
  bench.m.Schedule(150'000, [&] {
    quiet = !whole_screen();
    efi::Ignore(console->OutputString(console, u"File Explorer"));
  });
  host::Outcome outcome = bench.Session([&] { redrawn = whole_screen(); });
  ASSERT_EQ(outcome.kind, host::Outcome::Kind::Returned);
  EXPECT_TRUE(quiet);
  EXPECT_TRUE(redrawn);
  EXPECT_EQ(console->OutputString.pointer, own.OutputString.pointer);
  EXPECT_EQ(console->ClearScreen.pointer, own.ClearScreen.pointer);
}

// The board's picture package is opened before the session and closed after it.
struct FakeImages {
  static inline std::string calls;
  static efi::Status Open(const efi::Guid* package) {
    calls += *package == efi::kBoardImagePackageGuid ? "open " : "open-other ";
    return EFI_SUCCESS;
  }
  static efi::Status Close(const efi::Guid* package) {
    calls += *package == efi::kBoardImagePackageGuid ? "close " : "close-other ";
    return EFI_SUCCESS;
  }
  // It has no pictures: the session's own artwork stands in. The session asks it for the cursor.
  static inline int cursor_asked = 0;
  static efi::Status Get(const efi::Guid* package, uint64_t id, const void**, uint64_t*) {
    if (*package == efi::kBoardImagePackageGuid && id == efi::kArrowCursorImage) cursor_asked++;
    return EFI_NOT_FOUND;
  }
  static efi::Status GetInSeries(const efi::Guid*, uint64_t, uint64_t, uint64_t, const void**, uint64_t*) {
    return EFI_NOT_FOUND;
  }
};

TEST(FrontEndLaunch, ThePicturePackageIsOpenWhileTheSessionRuns) {
  Bench bench;
  efi::ImageResourceProtocol images{};
  images.Open = efi::kPublished<&FakeImages::Open>;
  images.Close = efi::kPublished<&FakeImages::Close>;
  images.GetImage = efi::kPublished<&FakeImages::Get>;
  images.GetSeriesImage = efi::kPublished<&FakeImages::GetInSeries>;
  bench.m.Install(nullptr, efi::kImageResourceProtocolGuid, &images);
  FakeImages::calls.clear();
  std::string during;
  host::Outcome outcome = bench.Session([&] { during = FakeImages::calls; });
  ASSERT_EQ(outcome.kind, host::Outcome::Kind::Returned);
  EXPECT_EQ(during, "open ");
  EXPECT_EQ(FakeImages::calls, "open close ");
  EXPECT_GT(FakeImages::cursor_asked, 0);
}

// What the board's forms driver hears at the start of a session, written into the launch's call log: whether
// the values were loaded yet, and whether the black page stood on the screen.
struct HeardForms {
  static inline std::string* log = nullptr;
  static inline const efi::HiiConfigAccess* driver = nullptr;
  static inline efi::HiiConfigAccess heard{};
  // Puts the copy that listens in place of the driver's own protocol on its handle (and back).
  static void Listen(bool on) {
    efi::Handle* handles = nullptr;
    uint64_t count = 0;
    ASSERT_EQ(
        platform::Boot().LocateHandleBuffer(efi::LocateSearch::ByProtocol, &efi::kHiiConfigAccessProtocolGuid,
                                            nullptr, &count, &handles),
        EFI_SUCCESS);
    for (uint64_t i = 0; i < count; i++) {
      void* found = nullptr;
      efi::Ignore(platform::Boot().HandleProtocol(handles[i], &efi::kHiiConfigAccessProtocolGuid, &found));
      void* from = on ? const_cast<efi::HiiConfigAccess*>(driver) : &heard;
      void* to = on ? &heard : const_cast<efi::HiiConfigAccess*>(driver);
      if (found != from) continue;
      EXPECT_EQ(platform::Boot().ReinstallProtocolInterface(handles[i], &efi::kHiiConfigAccessProtocolGuid,
                                                            from, to),
                EFI_SUCCESS);
    }
    efi::Ignore(platform::Boot().FreePool(handles));
  }
  static efi::Status Callback(const efi::HiiConfigAccess*, uint64_t action, efi::QuestionId question,
                              uint8_t type, efi::IfrTypeValue* value, uint64_t* request) {
    const char* heard = action == efi::browser_action::kFormOpen   ? "form-open"
                        : action == efi::browser_action::kRetrieve ? "retrieve"
                                                                   : nullptr;
    if (log && heard && log->find(heard) == std::string::npos) {
      frontend::CFrontEndSession* session = frontend::CurrentSession();
      bool black = session && session->blank_page() && session->blank_page()->shown();
      *log += std::string(heard) + (engine::VariableCaches().cache ? "(values" : "(no values") +
              (black ? ", black) " : ") ");
    }
    return driver->Callback(driver, action, question, type, value, request);
  }
};

// The launch through the driver's wiring, as the boot flow enters it: the mode, then the pointer (its area,
// input mask and cursor mode, then the provider's first state), then the board's picture package; the black
// page stands while the drivers hear that their forms open, before the values are loaded; at the end the
// package is closed before the pointer is released.
TEST(FrontEndLaunch, TheLaunchRunsItsStepsInOrder) {
  host::Options options;
  options.graphics_modes = {{800, 600}, {1024, 768}};
  options.graphics_start_mode = 0;
  Bench bench(options, true, Forms::Served);
  driver::WireSubsystems();
  // Esc then Enter leaves setup here, not for the front page.
  frontend::SetLeaveAdvancedModeHandler(nullptr);
  efi::ImageResourceProtocol images{};
  images.Open = efi::kPublished<&FakeImages::Open>;
  images.Close = efi::kPublished<&FakeImages::Close>;
  images.GetImage = efi::kPublished<&FakeImages::Get>;
  images.GetSeriesImage = efi::kPublished<&FakeImages::GetInSeries>;
  bench.m.Install(nullptr, efi::kImageResourceProtocolGuid, &images);
  HeardForms::driver = board_forms::ConfigAccess();
  ASSERT_NE(HeardForms::driver, nullptr);
  HeardForms::heard = *HeardForms::driver;
  HeardForms::heard.Callback = efi::kPublished<&HeardForms::Callback>;
  bench.m.Run([] {
    HeardForms::Listen(true);
    return EFI_SUCCESS;
  });
  FakeImages::calls.clear();
  HeardForms::log = &FakeImages::calls;
  FakePointer::Record(FakeImages::calls);
  bench.m.Schedule(frontend::test::kSessionTimeUs, [&] { bench.m.PressKey(efi::scan::kEsc); });
  bench.m.Schedule(frontend::test::kSessionTimeUs + 100'000, [&] { bench.m.PressKey(0, u'\r'); });
  host::Outcome outcome = bench.m.Run([] { return frontend::RunGraphicalSetup(); });
  FakePointer::calls = nullptr;
  HeardForms::log = nullptr;
  bench.m.Run([] {
    HeardForms::Listen(false);
    return EFI_SUCCESS;
  });
  ASSERT_EQ(outcome.kind, host::Outcome::Kind::Returned);
  const std::string& calls = FakeImages::calls;
  EXPECT_EQ(calls.rfind("p2 p8 p16 p1 p6 p9 open form-open(no values, black) retrieve(values, black) ", 0),
            0u)
      << calls;
  EXPECT_NE(calls.find("close p12 "), std::string::npos) << calls;
  EXPECT_EQ(calls.substr(calls.size() - std::string("close p12 ").size()), "close p12 ") << calls;
}

// The picture that stands in for every one that fails to load is a file on the program's volumes; the session
// decodes it through the file layer's stream (probed, rewound, then read as libpng asks), and a picture the
// board lacks is drawn with it.
TEST(FrontEndLaunch, TheStandInPictureComesFromAVolumeThroughTheFileStream) {
  Bench bench;
  resources::EmbeddedBlob cursor = resources::EmbeddedPicture(kArrowCursorId);
  ASSERT_GT(cursor.size, 0u);
  bench.m.AddVolume({}).WriteFile("\\invalid.png",
                                  std::vector<uint8_t>(cursor.data, cursor.data + cursor.size));
  int32_t width = 0, height = 0;
  bool missing_is_stand_in = false;
  host::Outcome outcome = bench.Session([&] {
    gui::CImageCache& images = frontend::CurrentSession()->gui().images();
    gui::CImage* stand_in = images.fallback();
    if (!stand_in) return;
    width = stand_in->width(), height = stand_in->height();
    missing_is_stand_in = images.ByName("file://no-such-picture.png") == stand_in;
  });
  ASSERT_EQ(outcome.kind, host::Outcome::Kind::Returned);
  EXPECT_EQ(width, kCursorSide);
  EXPECT_EQ(height, kCursorSide);
  EXPECT_TRUE(missing_is_stand_in);
}

// The board setup interface comes with the session's hooks; the hardware information is prepared after them,
// so the first session of a boot already has the storage port lines and the fan table interface.
TEST(FrontEndLaunch, TheFirstSessionPreparesTheHardwareInformation) {
  Bench bench;
  driver::WireSubsystems();
  // Esc then Enter leaves setup here, not for the front page.
  frontend::SetLeaveAdvancedModeHandler(nullptr);
  frontend::board::ResetStorageLines();
  bench.m.hardware().cpuid[{0x80000001, 0}] = {0x00660F10, 2u << 28, 0, 0};
  storage_test::RootBridge bridge;
  bench.m.Install(nullptr, efi::kPciRootBridgeIoProtocolGuid, &bridge.protocol);
  storage_test::Drive drive("SAMSUNG SSD 860", 976773168, 0);
  bench.m.Install(bench.m.AddDevice(storage_test::PciPath(0x11, 0)), efi::kDiskInfoProtocolGuid,
                  &drive.protocol);
  std::u16string line;
  bool fan_table = false;
  // The wired exit asks before it leaves: Enter says yes.
  bench.m.Schedule(frontend::test::kSessionTimeUs + 100'000, [&] { bench.m.PressKey(0, u'\r'); });
  host::Outcome outcome = bench.Session([&] {
    line = frontend::board::GetStorageLine(0);
    void* found = nullptr;
    fan_table = !efi::IsError(platform::Boot().LocateProtocol(&efi::kFanTableProtocolGuid, nullptr, &found));
  });
  ASSERT_EQ(outcome.kind, host::Outcome::Kind::Returned);
  EXPECT_EQ(line, std::u16string(frontend::board::kLabelColour) + u"SATA6G_1: " +
                      frontend::board::kValueColour + u"SAMSUNG SSD 860 (500.1GB)");
  EXPECT_TRUE(fan_table);
}

// A board's font files are the session's faces: the first one found is the default face, so a text that
// names a face the board does not carry (the frame's tabs name the first file) is drawn in the board's face,
// not the program's own.
TEST(FrontEndLaunch, TheFirstBoardFontFoundIsTheDefaultFace) {
  constexpr efi::Guid kThirdFontFile = efi::MakeGuid("F1D5B606-ABF8-4DD1-93F3-165EFB07C8A1");
  const std::string kBoardFace = "/usr/share/fonts/truetype/open-sans/OpenSans-Italic.ttf";
  ASSERT_TRUE(std::filesystem::exists(kBoardFace));
  std::ifstream in(kBoardFace, std::ios::binary);
  std::vector<uint8_t> face((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The tab bar's pixels, hashed.
  auto tab_bar = [](Bench& bench) {
    uint64_t hash = 1469598103934665603ull;
    for (uint32_t y = 81; y < 110; y++)
      for (uint32_t x = 44; x < 793; x++) {
        efi::BltPixel p = bench.m.Pixel(x, y);
        hash = (hash ^ (uint32_t(p.red) << 16 | uint32_t(p.green) << 8 | p.blue)) * 1099511628211ull;
      }
    return hash;
  };
  uint64_t drawn[2] = {};
  for (bool board_font : {false, true}) {
    Bench bench;
    driver::WireSubsystems();
    frontend::SetLeaveAdvancedModeHandler(nullptr);
    if (board_font)
      bench.m.AddFirmwareVolume(host::BuildFirmwareVolume(
          {{kThirdFontFile, efi::file_type::kRaw, {{efi::section_type::kRaw, face}}}}));
    bench.m.Schedule(frontend::test::kSessionTimeUs + 100'000, [&] { bench.m.PressKey(0, u'\r'); });
    host::Outcome outcome = bench.Session([&] {
      drawn[board_font] = tab_bar(bench);
      EXPECT_TRUE(
          bench.m.SavePng(board_font ? "frontend/frame_board_face.png" : "frontend/frame_own_face.png"));
    });
    ASSERT_EQ(outcome.kind, host::Outcome::Kind::Returned);
  }
  EXPECT_NE(drawn[0], drawn[1]);
}

TEST(FrontEndLaunch, ResetRequestedInSessionResetsAfterTeardown) {
  Bench bench;
  host::Outcome outcome = bench.Session([] { frontend::SetResetRequired(); });
  EXPECT_EQ(outcome.kind, host::Outcome::Kind::Reset);
  EXPECT_TRUE(SameOperations(bench.post, bench.original));
  EXPECT_EQ(frontend::CurrentSession(), nullptr);
}

struct ModeCase {
  std::vector<host::GraphicsMode> modes;
  uint32_t width, height;
  float scale_x, scale_y;
};

// The form a session opens at: the board's start form, in the first session and in a later one.
uint16_t ShownFormId() {
  frontend::CAdvancedFrame* frame = frontend::CurrentSession()->frame();
  const engine::forms::ParsedPage* page = engine::forms::Page(frame->shown_page());
  return page ? page->record.form_id : 0;
}
constexpr uint16_t kStartForm = 10004;

TEST(FrontEndLaunch, FirstWideModeAndScaledFrame) {
  const ModeCase cases[] = {
      {{{800, 600}, {1024, 768}, {1280, 720}}, 1024, 768, 1.0f, 1.0f},
      {{{800, 600}}, 800, 600, 0.78125f, 0.78125f},
      {{{1280, 720}}, 1280, 720, 1.25f, 0.9375f},
      {{{1280, 720}, {1024, 600}, {1024, 768}}, 1024, 600, 1.0f, 0.78125f},
  };
  std::filesystem::create_directories("frontend");
  for (const ModeCase& c : cases) {
    host::Options options;
    options.graphics_modes = c.modes;
    options.graphics_start_mode = 0;
    Bench bench(options);
    std::string png = "frontend/frame_" + std::to_string(c.width) + "x" + std::to_string(c.height) + ".png";
    uint16_t form = 0;
    host::Outcome outcome = bench.Session([&] {
      form = ShownFormId();
      EXPECT_TRUE(bench.m.SavePng(png));
    });
    ASSERT_EQ(outcome.kind, host::Outcome::Kind::Returned);
    EXPECT_EQ(bench.m.screen_width(), c.width);
    EXPECT_EQ(bench.m.screen_height(), c.height);
    EXPECT_FLOAT_EQ(frontend::LastGeometry().scale_x, c.scale_x);
    EXPECT_FLOAT_EQ(frontend::LastGeometry().scale_y, c.scale_y);
    EXPECT_EQ(form, kStartForm);
  }
}

TEST(FrontEndStart, NothingToShowEndsTheSessionWithTheError) {
  const struct {
    Forms forms;
    efi::Status status;
  } cases[] = {{Forms::Unloaded, EFI_NOT_READY}, {Forms::Unparsed, EFI_NOT_FOUND}};
  for (const auto& c : cases) {
    Bench bench({}, true, c.forms);
    host::Outcome outcome = bench.m.Run([] { return frontend::LaunchGraphicalSetup(nullptr, nullptr); });
    EXPECT_EQ(outcome.kind, host::Outcome::Kind::Returned);
    EXPECT_EQ(outcome.status, c.status);
    EXPECT_TRUE(SameOperations(bench.post, bench.original));
    EXPECT_EQ(frontend::CurrentSession(), nullptr);
  }
}

// A boot that runs the start screen in place of the setup (recovery, flash update) opens it even when there
// are no forms to parse; any other boot with nothing to parse opens nothing.
struct StartScreen {
  static inline bool replaces = false;
  static inline int opened = 0;
  static inline bool in_session = false;
  static bool Replaces() { return replaces; }
  static efi::Status Open() {
    opened++;
    in_session = frontend::CurrentSession() != nullptr;
    return EFI_SUCCESS;
  }
};

TEST(FrontEndStart, ABootThatNeedsTheStartScreenReachesItWithoutForms) {
  frontend::BindSessionStartScreen({&StartScreen::Open, &StartScreen::Replaces});
  for (bool replaces : {true, false}) {
    SCOPED_TRACE(replaces ? "in place of the setup" : "after the setup");
    StartScreen::replaces = replaces;
    StartScreen::opened = 0;
    StartScreen::in_session = false;
    Bench bench({}, true, Forms::Unparsed);
    host::Outcome outcome = bench.m.Run([] { return frontend::LaunchGraphicalSetup(nullptr, nullptr); });
    EXPECT_EQ(outcome.kind, host::Outcome::Kind::Returned);
    EXPECT_EQ(outcome.status, replaces ? EFI_SUCCESS : EFI_NOT_FOUND);
    EXPECT_EQ(StartScreen::opened, replaces ? 1 : 0);
    EXPECT_EQ(StartScreen::in_session, replaces);
    EXPECT_TRUE(SameOperations(bench.post, bench.original));
    EXPECT_EQ(frontend::CurrentSession(), nullptr);
  }
  frontend::BindSessionStartScreen({});
}

TEST(FrontEndStart, EverySessionOpensAtTheBoardsStartForm) {
  Bench bench;
  for (int session = 0; session < 2; session++) {
    uint16_t form = 0;
    bool defaults = false;
    host::Outcome outcome = bench.Session([&] {
      form = ShownFormId();
      // The defaults that F5 loads are there from the start.
      defaults = engine::VariableCaches().std_defaults && engine::VariableCaches().defaults_count > 0;
    });
    ASSERT_EQ(outcome.kind, host::Outcome::Kind::Returned);
    EXPECT_EQ(form, kStartForm) << "session " << session;
    EXPECT_TRUE(defaults) << "session " << session;
  }
}

// The session's start hook makes the board's main forms top-level pages; the tabs are those and the pages
// that stay under the root form, in the board's order, and the session still opens at Main.
TEST(FrontEndStart, TheStartHookLiftsTheBoardsMainFormsAndTheTabsKeepTheirOrder) {
  Bench bench;
  driver::WireSubsystems();
  frontend::SetLeaveAdvancedModeHandler(nullptr);
  constexpr uint16_t kRootForm = 10001, kSecurity = 10016;
  const std::vector<uint16_t> kTabForms = {10003, 10004, 10009, 10010, 10013, 10015, 10016, 10017, 10018};
  std::vector<uint16_t> tabs;
  std::map<uint16_t, uint16_t> parent_form;
  uint16_t form = 0;
  bench.m.Schedule(frontend::test::kSessionTimeUs + 100'000, [&] { bench.m.PressKey(0, u'\r'); });
  host::Outcome outcome = bench.Session([&] {
    form = ShownFormId();
    frontend::CAdvancedFrame* frame = frontend::CurrentSession()->frame();
    for (size_t t = 0; t < frame->tab_count(); t++)
      tabs.push_back(engine::forms::Page(frame->tab_page(t))->record.form_id);
    for (uint32_t p = 1; p < engine::forms::PageCount(); p++) {
      const engine::SetupPageRecord& r = engine::forms::Page(p)->record;
      const engine::forms::ParsedPage* parent = r.parent_page ? engine::forms::Page(r.parent_page) : nullptr;
      parent_form[r.form_id] = parent ? parent->record.form_id : 0;
    }
  });
  ASSERT_EQ(outcome.kind, host::Outcome::Kind::Returned);
  EXPECT_EQ(tabs, kTabForms);
  EXPECT_EQ(form, kStartForm);
  for (uint16_t tab : kTabForms) EXPECT_EQ(parent_form[tab], tab == kSecurity ? kRootForm : 0) << tab;
}

TEST(FrontEndFrame, ArrowKeysMoveBetweenTabsAndRows) {
  Bench bench;
  std::vector<size_t> seen;
  size_t last = 0, start = 0;
  bench.m.Schedule(50'000, [&] { start = frontend::CurrentSession()->frame()->current_tab(); });
  bench.m.Schedule(100'000, [&] { bench.m.PressKey(efi::scan::kRight); });
  size_t rows = 0, focused = 0, first_focused = 0;
  bench.m.Schedule(110'000, [&] { first_focused = frontend::CurrentSession()->frame()->focused_row(); });
  bench.m.Schedule(120'000, [&] { bench.m.PressKey(efi::scan::kDown); });
  bench.m.Schedule(150'000, [&] {
    frontend::CAdvancedFrame* frame = frontend::CurrentSession()->frame();
    seen.push_back(frame->current_tab());
    rows = frame->row_count();
    focused = frame->focused_row();
    EXPECT_TRUE(bench.m.SavePng("frontend/frame_second_tab.png"));
  });
  bench.m.Schedule(200'000, [&] { bench.m.PressKey(efi::scan::kLeft); });
  bench.m.Schedule(250'000, [&] {
    seen.push_back(frontend::CurrentSession()->frame()->current_tab());
    bench.m.PressKey(efi::scan::kLeft);
  });
  // The start form is the second tab: one more Left wraps to the last.
  bench.m.Schedule(280'000, [&] { bench.m.PressKey(efi::scan::kLeft); });
  host::Outcome outcome = bench.Session([&] {
    seen.push_back(frontend::CurrentSession()->frame()->current_tab());
    last = frontend::CurrentSession()->frame()->tab_count() - 1;
    EXPECT_TRUE(bench.m.SavePng("frontend/frame_last_tab.png"));
  });
  ASSERT_EQ(outcome.kind, host::Outcome::Kind::Returned);
  ASSERT_EQ(start, 1u);
  EXPECT_EQ(seen, (std::vector<size_t>{2, 1, last}));
  // The second tab's page has its questions as rows; Down moved the focus to a later one (past the rows that
  // the defaults gray out).
  EXPECT_GT(rows, 2u);
  EXPECT_GT(focused, first_focused);
}

TEST(FrontEndFrame, AClickSelectsATabAndThenARow) {
  Bench bench;
  // The third tab (design units: tabs from x 16 every 154 at y 60..104), then a click on the row that Down
  // would focus, after Up went back.
  auto click = [&](int32_t x, int32_t y) {
    FakePointer::x = x, FakePointer::y = y;
    FakePointer::event = efi::PointerEvent::kLeftHeld;
    bench.m.Schedule(20'000, [] { FakePointer::event = efi::PointerEvent::kMove; });
  };
  size_t tab = 0, row = 0, target = 0;
  bench.m.Schedule(100'000, [&] {
    const frontend::ScreenGeometry& geometry = frontend::LastGeometry();
    click(geometry.X(16 + 2 * 154 + 75), geometry.Y(84));
  });
  bench.m.Schedule(150'000, [&] { bench.m.PressKey(efi::scan::kDown); });
  bench.m.Schedule(180'000, [&] {
    target = frontend::CurrentSession()->frame()->focused_row();
    bench.m.PressKey(efi::scan::kUp);
  });
  bench.m.Schedule(210'000, [&] {
    const gui::CContainer* row =
        frontend::CurrentSession()->frame()->form_page()->row_node(target)->container.get();
    const gui::CWidget* w = row ? row->widget() : nullptr;
    // On the row's prompt, which starts 50 (design units) into the row.
    click(w->AbsoluteX() + frontend::LastGeometry().X(frontend::pages::page_metrics::kPromptLeft) + 20,
          w->AbsoluteY() + w->height() / 2);
  });
  host::Outcome outcome = bench.Session([&] {
    tab = frontend::CurrentSession()->frame()->current_tab();
    row = frontend::CurrentSession()->frame()->focused_row();
  });
  FakePointer::x = FakePointer::y = 10;
  ASSERT_EQ(outcome.kind, host::Outcome::Kind::Returned);
  EXPECT_EQ(tab, 2u);
  EXPECT_GT(target, 1u);
  EXPECT_EQ(row, target);
}

// The header's fan page button: under the pointer its tooltip hangs 32 pixels below the pointer, 115 wide;
// once the pointer has left, or a screen covers the frame, it is hidden.
TEST(FrontEndFrame, TheFanPageButtonShowsItsTooltipUnderThePointer) {
  Bench bench;
  constexpr int32_t kButtonX = 690, kButtonY = 56, kAwayY = 400;
  bool shown = false, hidden = false;
  int32_t x = 0, y = 0, width = 0;
  std::u16string text;
  auto tooltip = [] { return frontend::CurrentSession()->gui().compositor().tooltip(); };
  frontend::ScreenGeometry geometry;
  bench.m.Schedule(80'000, [&] {
    geometry = frontend::LastGeometry();
    FakePointer::x = geometry.X(kButtonX), FakePointer::y = geometry.Y(kButtonY);
  });
  bench.m.Schedule(120'000, [&] {
    gui::CWidget* tip = tooltip();
    shown = tip->visible();
    x = tip->AbsoluteX(), y = tip->AbsoluteY(), width = tip->width();
    text = static_cast<gui::CLabelBox*>(tip->container())->label()->text();
    EXPECT_TRUE(bench.m.SavePng("frontend/frame_fan_page_tooltip.png"));
    FakePointer::y = geometry.Y(kAwayY);
  });
  bench.m.Schedule(160'000, [&] {
    hidden = !tooltip()->visible();
    FakePointer::y = geometry.Y(kButtonY);
  });
  // Covered by the one-page view with the pointer still on the button, the frame lets its tooltip go.
  bool covered_shown = false, covered_hidden = false;
  bench.m.Schedule(200'000, [&] {
    covered_shown = tooltip()->visible();
    bench.m.PressKey(efi::scan::kF7);
  });
  bench.m.Schedule(240'000, [&] {
    covered_hidden = !tooltip()->visible();
    FakePointer::y = geometry.Y(kAwayY);
    bench.m.PressKey(efi::scan::kF7);
  });
  host::Outcome outcome = bench.Session();
  FakePointer::x = FakePointer::y = 10;
  ASSERT_EQ(outcome.kind, host::Outcome::Kind::Returned);
  EXPECT_TRUE(shown);
  EXPECT_EQ(x, geometry.X(kButtonX));
  EXPECT_EQ(y, geometry.Y(kButtonY) + geometry.Y(frontend::kVentraTooltipBelow));
  EXPECT_EQ(width, geometry.X(frontend::kVentraTooltipWidth));
  EXPECT_EQ(text, u"Adjust your CPU & chassis fan");
  EXPECT_TRUE(hidden);
  EXPECT_TRUE(covered_shown);
  EXPECT_TRUE(covered_hidden);
}

// More tabs than the bar holds: a click on the arrow at either end scrolls the bar one tab, never past the
// last tab; the selected tab may leave the view, and an arrow key brings the bar back to it.
TEST(FrontEndFrame, TheTabBarArrowsScrollOneTab) {
  Bench bench;
  auto click = [&](int32_t x, int32_t y) {
    const frontend::ScreenGeometry& geometry = frontend::LastGeometry();
    FakePointer::x = geometry.X(x), FakePointer::y = geometry.Y(y);
    FakePointer::event = efi::PointerEvent::kLeftHeld;
    bench.m.Schedule(20'000, [] { FakePointer::event = efi::PointerEvent::kMove; });
  };
  // Design units: the right arrow at x 801..825, the left one at 12..36, beside the bar at y 81..110.
  constexpr int32_t kRightArrowX = 813, kLeftArrowX = 24, kArrowY = 95;
  std::vector<size_t> first;
  size_t tabs = 0, selected = 0, selected_after_key = 0;
  auto record = [&] { first.push_back(frontend::CurrentSession()->frame()->first_shown_tab()); };
  bench.m.Schedule(80'000, [&] {
    tabs = frontend::CurrentSession()->frame()->tab_count();
    selected = frontend::CurrentSession()->frame()->current_tab();
    record();
    click(kRightArrowX, kArrowY);
  });
  bench.m.Schedule(120'000, [&] {
    record();
    EXPECT_TRUE(bench.m.SavePng("frontend/frame_tabs_scrolled.png"));
    click(kRightArrowX, kArrowY);
  });
  bench.m.Schedule(150'000, [&] { record(), click(kRightArrowX, kArrowY); });
  bench.m.Schedule(180'000, [&] { record(), click(kRightArrowX, kArrowY); });
  bench.m.Schedule(210'000, [&] { record(), click(kLeftArrowX, kArrowY); });
  bench.m.Schedule(240'000, [&] { record(), bench.m.PressKey(efi::scan::kLeft); });
  host::Outcome outcome = bench.Session([&] {
    record();
    selected_after_key = frontend::CurrentSession()->frame()->current_tab();
  });
  FakePointer::x = FakePointer::y = 10;
  ASSERT_EQ(outcome.kind, host::Outcome::Kind::Returned);
  // The bench's nine tabs, six in view: three clicks reach the end, the fourth finds no arrow; the Left key
  // selects the first tab, and the bar follows it.
  ASSERT_EQ(tabs, 9u);
  EXPECT_EQ(first, (std::vector<size_t>{0, 1, 2, 3, 3, 2, 0}));
  EXPECT_EQ(selected, 1u);
  EXPECT_EQ(selected_after_key, 0u);
}

TEST(FrontEndFrame, EnterOpensALinkAndEscGoesBackBeforeItLeaves) {
  Bench bench;
  // The board's Advanced tab (two right of the start form's) starts with a link to a page of its own.
  for (int i = 0; i < 2; i++)
    bench.m.Schedule(50'000 + i * 20'000, [&] { bench.m.PressKey(efi::scan::kRight); });
  uint16_t tab_page = 0, opened = 0, back = 0;
  size_t opened_rows = 0;
  bench.m.Schedule(150'000, [&] {
    tab_page = frontend::CurrentSession()->frame()->shown_page();
    bench.m.PressKey(0, u'\r');
  });
  bench.m.Schedule(200'000, [&] {
    opened = frontend::CurrentSession()->frame()->shown_page();
    opened_rows = frontend::CurrentSession()->frame()->row_count();
    EXPECT_TRUE(bench.m.SavePng("frontend/frame_link.png"));
    bench.m.PressKey(efi::scan::kEsc);
  });
  bench.m.Schedule(250'000, [&] { back = frontend::CurrentSession()->frame()->shown_page(); });
  host::Outcome outcome = bench.Session();
  ASSERT_EQ(outcome.kind, host::Outcome::Kind::Returned);
  EXPECT_NE(opened, tab_page);
  EXPECT_GT(opened_rows, 0u);
  EXPECT_EQ(back, tab_page);
}

// A cancel (code 13) that reaches the item event handler from the frame's root goes one page back by the
// frame's rule; one from the fan page's root, with no popup up, shows the main page again.
TEST(FrontEndFrame, ACancelFromTheFrameOrTheFanPageRootGoesBackThroughTheItemEvents) {
  Bench bench;
  auto cancel_from = [](const frontend::GuiItemNode* root) {
    ASSERT_NE(root, nullptr);
    frontend::CurrentItemEvents().OnControlEvent(frontend::OwnerValueOf(*root->record),
                                                 gui::owner_event::kDismissed, nullptr);
  };
  for (int i = 0; i < 2; i++)
    bench.m.Schedule(50'000 + i * 20'000, [&] { bench.m.PressKey(efi::scan::kRight); });
  uint16_t tab_page = 0, opened = 0, back = 0;
  bool fan_up = false, fan_after = true;
  bench.m.Schedule(150'000, [&] {
    tab_page = frontend::CurrentSession()->frame()->shown_page();
    bench.m.PressKey(0, u'\r');
  });
  bench.m.Schedule(200'000, [&] {
    opened = frontend::CurrentSession()->frame()->shown_page();
    cancel_from(&frontend::CurrentSession()->frame()->root());
    back = frontend::CurrentSession()->frame()->shown_page();
    bench.m.PressKey(efi::scan::kF6);
  });
  bench.m.Schedule(300'000, [&] {
    frontend::CVentraPage& fan = frontend::CurrentSession()->board_screens()->ventra_page();
    fan_up = fan.shown();
    cancel_from(fan.tree());
    fan_after = fan.shown();
  });
  host::Outcome outcome = bench.Session();
  ASSERT_EQ(outcome.kind, host::Outcome::Kind::Returned);
  EXPECT_NE(opened, tab_page);
  EXPECT_EQ(back, tab_page);
  EXPECT_TRUE(fan_up);
  EXPECT_FALSE(fan_after);
}

// A popup over the frame holds the chain below: the frame's rows offered again while it is up (their values
// reloaded) stay out of the popup's chain, and come back with the focus when it ends, without the frame's
// tool buttons.
TEST(FrontEndFrame, APopupHoldsTheFramesChainBelowIt) {
  Bench bench;
  bool popup_up = false;
  size_t outside = 0, inside = 0, after = 0;
  gui::CWidget* focused_before = nullptr;
  gui::CWidget* focused_after = nullptr;
  bench.m.Schedule(50'000, [&] {
    focused_before = frontend::CurrentSession()->gui().focus().current();
    bench.m.PressKey(efi::scan::kF1);
  });
  bench.m.Schedule(150'000, [&] {
    popup_up = frontend::ModalDialogActive();
    frontend::CurrentSession()->frame()->ValuesReloaded();
    gui::CFocusManager& focus = frontend::CurrentSession()->gui().focus();
    gui::CWidget* popup =
        frontend::CModalDialog::Newest() ? frontend::CModalDialog::Newest()->root() : nullptr;
    for (size_t i = 0; i < focus.size(); i++) {
      gui::CWidget* w = focus.At(i);
      (popup && (w == popup || w->IsInside(popup)) ? inside : outside)++;
    }
    bench.m.PressKey(efi::scan::kEsc);
  });
  size_t buttons_in_chain = 0;
  bench.m.Schedule(250'000, [&] {
    gui::CFocusManager& focus = frontend::CurrentSession()->gui().focus();
    after = focus.size();
    focused_after = focus.current();
    // The tool buttons answer the pointer and their keys only: the chain given back does not take them in.
    for (size_t b = 0; b < frontend::kFrameButtonCount; b++)
      for (size_t i = 0; i < focus.size(); i++)
        if (focus.At(i) == frontend::CurrentSession()->frame()->button_widget(frontend::FrameButton(b)))
          buttons_in_chain++;
  });
  host::Outcome outcome = bench.Session();
  ASSERT_EQ(outcome.kind, host::Outcome::Kind::Returned);
  EXPECT_TRUE(popup_up);
  EXPECT_GT(inside, 0u);
  EXPECT_EQ(outside, 0u);
  EXPECT_GT(after, 1u);
  EXPECT_NE(focused_before, nullptr);
  EXPECT_EQ(focused_after, focused_before);
  EXPECT_EQ(buttons_in_chain, 0u);
}

// A tab chosen again opens the page last shown under it, a sub-page too; Esc from there still climbs to the
// tab's own page.
TEST(FrontEndFrame, ATabChosenAgainOpensThePageLastShownUnderIt) {
  Bench bench;
  uint16_t tab_page = 0, opened = 0, elsewhere = 0, again = 0, back = 0;
  size_t tab = 0;
  bench.m.Schedule(50'000, [&] {
    frontend::CAdvancedFrame& frame = *frontend::CurrentSession()->frame();
    tab = frame.current_tab() + 2;  // the board's Advanced tab starts with a link to a page of its own
    frame.SelectTab(tab);
    tab_page = frame.shown_page();
    bench.m.PressKey(0, u'\r');
  });
  bench.m.Schedule(150'000, [&] {
    frontend::CAdvancedFrame& frame = *frontend::CurrentSession()->frame();
    opened = frame.shown_page();
    frame.SelectTab(tab - 1);
    elsewhere = frame.shown_page();
    frame.SelectTab(tab);
    again = frame.shown_page();
    bench.m.PressKey(efi::scan::kEsc);
  });
  bench.m.Schedule(250'000, [&] { back = frontend::CurrentSession()->frame()->shown_page(); });
  host::Outcome outcome = bench.Session();
  ASSERT_EQ(outcome.kind, host::Outcome::Kind::Returned);
  EXPECT_NE(opened, tab_page);
  EXPECT_NE(elsewhere, opened);
  EXPECT_EQ(again, opened);
  EXPECT_EQ(back, tab_page);
}

// The keys that nothing on a page takes end in the hot-key table: the exit commands by their special action,
// the other screens' keys through what is bound; a shifted key is another key.
struct HotKeyCounts {
  static inline int save_dialog = 0, load_previous = 0, load_defaults = 0, exit_question = 0, boot_menu = 0;
};
void ExitQuestion() {
  HotKeyCounts::exit_question++;
  frontend::CurrentSession()->gui().application().Quit();
}

TEST(FrontEndHotKeys, FunctionKeysReachTheirCommandsAndEscAsksBeforeLeaving) {
  Bench bench;
  engine::SaveServices save;
  save.show_save_and_reset_dialog = [] { HotKeyCounts::save_dialog++; };
  save.confirm_load_previous = [] { HotKeyCounts::load_previous++; };
  save.confirm_load_defaults = [] { HotKeyCounts::load_defaults++; };
  save.confirm_exit_without_saving = &ExitQuestion;
  engine::BindSaveServices(save);
  frontend::HotKeyScreens screens;
  screens.boot_menu = [] { HotKeyCounts::boot_menu++; };
  screens.my_favorite = [] {};  // bound, so that F3 opens no page over the frame here
  frontend::BindHotKeyScreens(screens);
  const uint16_t keys[] = {efi::scan::kF10, efi::scan::kF2, efi::scan::kF5, efi::scan::kF8, efi::scan::kF3};
  for (size_t i = 0; i < std::size(keys); i++)
    bench.m.Schedule(50'000 + i * 20'000, [&, i] { bench.m.PressKey(keys[i]); });
  bench.m.Schedule(160'000, [&] {
    bench.m.PressKey(efi::scan::kF10, 0, efi::shift_state::kValid | efi::shift_state::kLeftShift);
  });
  host::Outcome outcome = bench.Session();
  frontend::BindHotKeyScreens({});
  FakePointer::x = FakePointer::y = 10;
  ASSERT_EQ(outcome.kind, host::Outcome::Kind::Returned);
  EXPECT_EQ(HotKeyCounts::save_dialog, 1);
  EXPECT_EQ(HotKeyCounts::load_previous, 1);
  EXPECT_EQ(HotKeyCounts::load_defaults, 1);
  EXPECT_EQ(HotKeyCounts::boot_menu, 1);
  // Esc on the start form's own page asked, and the question ended the session.
  EXPECT_EQ(HotKeyCounts::exit_question, 1);
}

// F7 through the hot-key table over the frame opens the one-page view once: the same key must not reach the
// view's listener as well and close it again.
TEST(FrontEndHotKeys, F7OverTheFrameOpensTheOnePageViewOnce) {
  Bench bench;
  bool opened = false;
  bench.m.Schedule(50'000, [&] { bench.m.PressKey(efi::scan::kF7); });
  bench.m.Schedule(250'000, [&] {
    opened = frontend::CurrentSession()->board_screens()->one_page_view().shown();
    frontend::CurrentSession()->gui().application().Quit();
  });
  host::Outcome outcome = bench.Session();
  frontend::BindHotKeyScreens({});
  ASSERT_EQ(outcome.kind, host::Outcome::Kind::Returned);
  EXPECT_TRUE(opened);
}

// The front page: shown in place of the frame, its first tile goes back into setup and Exit ends the session.
TEST(FrontEndFrontPage, TilesEnterSetupAndLeaveIt) {
  Bench bench;
  bool front_shown = false, frame_hidden = false, frame_back = false, ended_by_tile = false;
  bench.m.Schedule(50'000, [&] {
    frontend::CFrontEndSession* session = frontend::CurrentSession();
    session->ShowFrontPage();
    front_shown = session->front_page()->shown();
    frame_hidden = !session->frame()->shown();
  });
  bench.m.Schedule(80'000, [&] {
    EXPECT_TRUE(bench.m.SavePng("frontend/front_page.png"));
    bench.m.PressKey(0, u'\r');
  });
  bench.m.Schedule(120'000, [&] {
    frontend::CFrontEndSession* session = frontend::CurrentSession();
    frame_back = session->frame()->shown() && !session->front_page()->shown();
    session->ShowFrontPage();
    bench.m.PressKey(efi::scan::kRight);
  });
  bench.m.Schedule(150'000, [&] {
    ended_by_tile = frontend::CurrentSession()->front_page()->focused() == frontend::FrontTile::Exit;
    bench.m.PressKey(0, u'\r');
  });
  uint64_t before_esc = 0;
  host::Outcome outcome = bench.m.Run([&] {
    efi::Status status = frontend::LaunchGraphicalSetup(nullptr, nullptr);
    before_esc = bench.m.now_us();
    return status;
  });
  ASSERT_EQ(outcome.kind, host::Outcome::Kind::Returned);
  EXPECT_TRUE(front_shown);
  EXPECT_TRUE(frame_hidden);
  EXPECT_TRUE(frame_back);
  EXPECT_TRUE(ended_by_tile);
  EXPECT_LT(before_esc, frontend::test::kSessionTimeUs);
}

// A language saved in the Advanced mode is the front page's too when the user goes back to it.
TEST(FrontEndFrontPage, ItsTextsFollowTheLanguageSavedInTheAdvancedMode) {
  Bench bench;
  std::u16string english, french;
  bench.m.Schedule(50'000, [&] {
    frontend::CFrontEndSession* session = frontend::CurrentSession();
    session->ShowFrontPage();
    english = session->front_page()->title();
    session->OnFrontTile(frontend::FrontTile::EnterSetup);
    engine::SetCurrentLanguage("fr-FR");
    frontend::KeepSessionLanguage();  // what a save does
    session->ShowFrontPage();
    french = session->front_page()->title();
    engine::SetCurrentLanguage("en-US");
    frontend::KeepSessionLanguage();
    session->gui().application().Quit();
  });
  host::Outcome outcome = bench.m.Run([] { return frontend::LaunchGraphicalSetup(nullptr, nullptr); });
  ASSERT_EQ(outcome.kind, host::Outcome::Kind::Returned);
  EXPECT_FALSE(english.empty());
  EXPECT_FALSE(french.empty());
  EXPECT_NE(french, english);
}

// The board's Exit form: each action stands under "SetupActionSelector == N", whose variable has the GUID
// of the board-action special record, so N is the special action it runs; a plain question is not special.
TEST(FrontEndSpecialItems, ExitFormActionsRunTheSpecialActionTheirConditionNames) {
  Bench bench;
  static int exit_questions = 0;
  engine::SaveServices save;
  save.confirm_exit_without_saving = [] {
    if (++exit_questions == 2) frontend::CurrentSession()->gui().application().Quit();
  };
  engine::BindSaveServices(save);
  std::vector<uint16_t> indexes;
  uint16_t plain = 0;
  bool handled = false;
  host::Outcome outcome = bench.Session([&] {
    for (uint32_t n = 0; n < engine::forms::PageCount(); n++) {
      const engine::forms::ParsedPage* page = engine::forms::Page(n);
      if (!page || !page->controls) continue;
      for (uint32_t i = 0; i < page->record.control_count; i++) {
        const engine::SetupControlRecord* q = page->controls[i];
        if (!q) continue;
        const engine::SpecialControlRecord* special = nullptr;
        uint16_t index = frontend::GetSpecialControlIndex(*q, &special);
        auto type = engine::forms::ControlType(q->control_type & engine::forms::kControlTypeMask);
        if (page->record.form_id == 10018 && type == engine::forms::ControlType::Action) {
          indexes.push_back(index);
          if (index == engine::action_id::kExitWithoutSaving) handled = frontend::ActivateSpecialItem(*q);
        }
        if (page->record.form_id == 10015 && type == engine::forms::ControlType::CheckBox) plain = index;
      }
    }
  });
  ASSERT_EQ(outcome.kind, host::Outcome::Kind::Returned);
  // The exit actions, then the template of the boot-now rows.
  EXPECT_EQ(indexes, (std::vector<uint16_t>{1, 2, 3, 4, 5, 6, 7, frontend::kListTemplate}));
  EXPECT_EQ(plain, frontend::kNotSpecial);
  EXPECT_TRUE(handled);
  EXPECT_EQ(exit_questions, 2);  // the action, then Esc at the end of the session
}

// The settings text lists settings only: a question that stands for a board action or a whole list (a boot
// order row) holds no setting of its own, so none of the board's special questions has a line.
TEST(FrontEndSettingsText, SpecialQuestionsHaveNoLine) {
  Bench bench;
  engine::SaveServices save;
  save.confirm_exit_without_saving = [] { frontend::CurrentSession()->gui().application().Quit(); };
  engine::BindSaveServices(save);
  std::vector<std::u16string> special_lines;
  std::u16string text;
  host::Outcome outcome = bench.Session([&] {
    using Type = engine::forms::ControlType;
    for (uint32_t n = 0; n < engine::forms::PageCount(); n++) {
      const engine::forms::ParsedPage* page = engine::forms::Page(n);
      if (!page || !page->controls) continue;
      for (uint32_t i = 0; i < page->record.control_count; i++) {
        const engine::SetupControlRecord* q = page->controls[i];
        if (!q) continue;
        auto type = Type(q->control_type & engine::forms::kControlTypeMask);
        if (type != Type::OneOf && type != Type::CheckBox && type != Type::Numeric && type != Type::String)
          continue;
        const engine::SpecialControlRecord* special = nullptr;
        if (frontend::GetSpecialControlIndex(*q, &special) == frontend::kNotSpecial) continue;
        efi::StringId prompt = engine::forms::GetPromptToken(engine::forms::QuestionOpcode(q));
        engine::PoolPtr<efi::Char16> s(
            engine::GetHiiString(reinterpret_cast<efi::HiiHandle>(uintptr_t(q->hii_handle)), prompt));
        if (s && s.get()[0]) special_lines.push_back(std::u16string(s.get()) + u" [");
      }
    }
    frontend::board::SettingsText settings(efi::Time{.year = 2026, .month = 12, .day = 18});
    if (frontend::board::BuildChangedSettingsText(&settings))
      text.assign(reinterpret_cast<const char16_t*>(settings.bytes()), settings.size() / sizeof(char16_t));
  });
  ASSERT_EQ(outcome.kind, host::Outcome::Kind::Returned);
  ASSERT_FALSE(special_lines.empty());  // the board's forms have such questions (the boot order rows)
  ASSERT_FALSE(text.empty());
  for (const std::u16string& line : special_lines)
    EXPECT_EQ(text.find(u"\n" + line), std::u16string::npos) << std::string(line.begin(), line.end());
}

// The same Exit action with its special record turned into the other kinds: a function that only prepares a
// link's page (the legacy group) runs and lets the page open; a file that does not start is reported in a
// WARNING box and the item counts as handled; neither runs the board action.
TEST(FrontEndSpecialItems, PreparingFunctionsLetThePageOpenAndAFileThatDoesNotStartWarns) {
  Bench bench;
  static int exit_questions = 0;
  exit_questions = 0;
  engine::SaveServices save;
  save.confirm_exit_without_saving = [] {
    exit_questions++;
    frontend::CurrentSession()->gui().application().Quit();
  };
  engine::BindSaveServices(save);
  bool prepared = true, file_handled = false;
  uint16_t group_count = 0;
  std::string pointer_calls;
  host::Outcome outcome = bench.Session([&] {
    auto [exit, special] = FindExitWithoutSaving();
    ASSERT_TRUE(exit && special);
    const engine::SpecialControlRecord kept = *special;
    constexpr uint16_t kStale = 0xAAAA;
    ASSERT_EQ(
        engine::SetCachedVariableBytes(engine::variable_id::kLegacyGroupCount, 0, sizeof kStale, &kStale),
        EFI_SUCCESS);
    special->function_code = engine::forms::special_function::kLegacyGroup;
    prepared = frontend::ActivateSpecialItem(*exit);
    size_t size = 0;
    engine::PoolPtr<uint8_t> count(
        static_cast<uint8_t*>(engine::GetCachedVariableCopy(engine::variable_id::kLegacyGroupCount, &size)));
    if (count && size >= sizeof group_count) std::memcpy(&group_count, count.get(), sizeof group_count);

    *special = kept;
    special->flags = engine::special_flag::kBootFilePath;
    constexpr char16_t kPaths[] = u"\\none.efi|\\gone.efi";
    std::memcpy(special->file_paths, kPaths, sizeof kPaths);
    bench.m.Schedule(frontend::test::kSessionTimeUs / 4, [&] { bench.m.PressKey(efi::scan::kEsc); });
    FakePointer::Record(pointer_calls);
    file_handled = frontend::ActivateSpecialItem(*exit);
    FakePointer::calls = nullptr;
    *special = kept;
  });
  ASSERT_EQ(outcome.kind, host::Outcome::Kind::Returned);
  EXPECT_FALSE(prepared);
  EXPECT_EQ(group_count, 0u);  // no legacy group on this machine: no devices
  EXPECT_TRUE(file_handled);
  // The pointer is switched off (hidden, released) before each path tried, and on again after the last.
  EXPECT_EQ(pointer_calls, "p4 p12 p4 p12 p8 p3 ");
  EXPECT_NE(bench.m.DebugLog().find("Setup: no file of special item"), std::string::npos);
  EXPECT_EQ(exit_questions, 1);  // only Esc at the end of the session
}

// A boot item chosen while a change waits for a reset boots nothing: the "Save & reset" question comes up
// (the confirm box, not the list of changes), and Esc there leaves everything as it was.
TEST(FrontEndSpecialItems, ABootItemWithAResetPendingAsksToSaveAndReset) {
  Bench bench;
  bool handled = false;
  std::string pointer_calls;
  size_t list_logs = 0, popups = 0;
  host::Outcome outcome = bench.Session([&] {
    auto [exit, special] = FindExitWithoutSaving();
    ASSERT_TRUE(exit && special);
    const engine::SpecialControlRecord kept = *special;
    special->function_code = engine::forms::special_function::kBootListItem;
    frontend::SetResetRequired();
    std::string before = bench.m.DebugLog();
    bench.m.Schedule(frontend::test::kSessionTimeUs / 4, [&] { bench.m.PressKey(efi::scan::kEsc); });
    FakePointer::Record(pointer_calls);
    handled = frontend::ActivateSpecialItem(*exit);
    FakePointer::calls = nullptr;
    *special = kept;
    std::string during = bench.m.DebugLog().substr(before.size());
    for (size_t at = during.find("popup up"); at != std::string::npos; at = during.find("popup up", at + 1))
      popups++;
    list_logs = during.find("save and reset lists") != std::string::npos;
    engine::ResetRequiredFlag() = 0;
  });
  ASSERT_EQ(outcome.kind, host::Outcome::Kind::Returned);
  EXPECT_TRUE(handled);
  EXPECT_EQ(popups, 1u);
  EXPECT_EQ(list_logs, 0u);
  EXPECT_EQ(pointer_calls, "");  // nothing was started
}

// Drivers hear that their forms open, then give the values that only they hold.
TEST(FrontEndStart, DriversHearFormOpenThenRetrieve) {
  Bench bench({}, true, Forms::Served);
  testing::internal::CaptureStderr();
  host::Outcome outcome = bench.Session();
  std::string log = testing::internal::GetCapturedStderr();
  ASSERT_EQ(outcome.kind, host::Outcome::Kind::Returned);
  size_t open = log.find("callback form-open "), retrieve = log.find("callback retrieve ");
  ASSERT_NE(open, std::string::npos) << log;
  ASSERT_NE(retrieve, std::string::npos) << log;
  EXPECT_LT(open, retrieve);
}

// A driver's form-exit request: on a page opened inside a tab it goes back to the parent; on the tab's own
// page it asks whether to leave setup.
TEST(FrontEndStart, AFormExitRequestGoesUpThenAsksToLeave) {
  Bench bench;
  static int exit_questions = 0;
  engine::SaveServices save;
  save.leave_current_form = &frontend::LeaveCurrentForm;
  save.current_page = &frontend::CurrentFormPage;
  save.confirm_exit_without_saving = [] {
    exit_questions++;
    frontend::CurrentSession()->gui().application().Quit();
  };
  engine::BindSaveServices(save);
  // The board's Advanced tab (two right of the start form's) starts with a link to a page of its own.
  for (int i = 0; i < 2; i++)
    bench.m.Schedule(50'000 + i * 20'000, [&] { bench.m.PressKey(efi::scan::kRight); });
  uint16_t tab_page = 0, opened = 0, back = 0;
  uint32_t reported = 0;
  bench.m.Schedule(150'000, [&] {
    tab_page = frontend::CurrentSession()->frame()->shown_page();
    bench.m.PressKey(0, u'\r');
  });
  bench.m.Schedule(200'000, [&] {
    opened = frontend::CurrentSession()->frame()->shown_page();
    EXPECT_TRUE(frontend::CurrentFormPage(&reported));
    efi::Ignore(engine::HandleActionRequest(engine::browser_action_request::kFormSubmitExit));
    back = frontend::CurrentSession()->frame()->shown_page();
    EXPECT_EQ(frontend::LeaveCurrentForm(), EFI_SUCCESS);
  });
  host::Outcome outcome = bench.m.Run([] { return frontend::LaunchGraphicalSetup(nullptr, nullptr); });
  ASSERT_EQ(outcome.kind, host::Outcome::Kind::Returned);
  EXPECT_NE(opened, tab_page);
  EXPECT_EQ(reported, opened);
  EXPECT_EQ(back, tab_page);
  EXPECT_EQ(exit_questions, 1);
  EXPECT_EQ(frontend::LeaveCurrentForm(), EFI_UNSUPPORTED);  // no session
}

// The Boot page from the front page: the options in BootOrder; + moves the focused one up; leaving with Yes
// stores the order shown in "BootOrder". An empty place (0xFFFF) is never stored.
TEST(FrontEndFrontPage, TheBootPageReordersAndStoresTheBootOrder) {
  Bench bench;
  auto option = [](const std::u16string& description) {
    std::vector<uint8_t> b{1, 0, 0, 0, 4, 0};  // active; a 4-byte path: the end node
    for (char16_t c : description + u'\0') b.push_back(uint8_t(c)), b.push_back(uint8_t(c >> 8));
    for (uint8_t end : {0x7F, 0xFF, 4, 0}) b.push_back(end);
    return b;
  };
  bench.m.SetVariable(u"Boot0000", efi::kGlobalVariableGuid, option(u"Zero"));
  bench.m.SetVariable(u"Boot0001", efi::kGlobalVariableGuid, option(u"One"));
  bench.m.SetVariable(u"BootOrder", efi::kGlobalVariableGuid, std::vector<uint8_t>{0, 0, 1, 0});
  std::vector<uint16_t> held;
  bool back_on_front = false;
  bench.m.Schedule(40'000, [&] {
    frontend::CFrontEndSession* session = frontend::CurrentSession();
    session->ShowFrontPage();
    session->OnFrontTile(frontend::FrontTile::BootPage);
    bench.m.PressKey(efi::scan::kDown);
  });
  bench.m.Schedule(100'000, [&] { bench.m.PressKey(0, u'+'); });  // One before Zero
  bench.m.Schedule(130'000, [&] {
    held = frontend::CurrentSession()->boot_page()->held_order();
    EXPECT_TRUE(bench.m.SavePng("frontend/boot_page.png"));
    bench.m.PressKey(efi::scan::kEsc);
  });
  bench.m.Schedule(145'000, [&] { EXPECT_TRUE(bench.m.SavePng("frontend/boot_page_question.png")); });
  bench.m.Schedule(150'000, [&] { bench.m.PressKey(0, u'\r'); });  // Yes
  std::vector<uint8_t> stored;
  bench.m.Schedule(180'000, [&] {
    back_on_front = frontend::CurrentSession()->front_page()->shown();
    stored = bench.m.Variable(u"BootOrder", efi::kGlobalVariableGuid).value_or(std::vector<uint8_t>{});
    const uint16_t with_empty_place[] = {1, 0xFFFF, 0};
    EXPECT_EQ(frontend::StoreBootOrder(with_empty_place), EFI_SUCCESS);
    frontend::CurrentSession()->gui().application().Quit();
  });
  host::Outcome outcome = bench.m.Run([] {
    efi::Status status = boot::BuildOptionLists();
    if (efi::IsError(status)) return status;
    return frontend::LaunchGraphicalSetup(nullptr, nullptr);
  });
  ASSERT_EQ(outcome.kind, host::Outcome::Kind::Returned);
  EXPECT_EQ(held, (std::vector<uint16_t>{1, 0}));
  EXPECT_TRUE(back_on_front);
  EXPECT_EQ(stored, (std::vector<uint8_t>{1, 0, 0, 0}));
  EXPECT_EQ(bench.m.Variable(u"BootOrder", efi::kGlobalVariableGuid), (std::vector<uint8_t>{1, 0, 0, 0}));
}

// An order that cannot be stored is not taken for saved: the failure box comes up over the Boot page, which
// stays for another try.
TEST(FrontEndFrontPage, ABootOrderThatCannotBeStoredSaysSoAndTheBootPageStays) {
  Bench bench;
  bench.m.SetVariable(u"BootOrder", efi::kGlobalVariableGuid, std::vector<uint8_t>{0, 0});
  bool box_up = false, page_kept = false, front_shown = true;
  bench.m.Schedule(40'000, [&] {
    frontend::CFrontEndSession* session = frontend::CurrentSession();
    session->ShowFrontPage();
    session->OnFrontTile(frontend::FrontTile::BootPage);
    bench.m.FailVariableWrites(u"BootOrder");
    bench.m.PressKey(efi::scan::kEsc);
  });
  bench.m.Schedule(80'000, [&] { bench.m.PressKey(0, u'\r'); });  // Yes
  bench.m.Schedule(150'000, [&] {
    box_up = frontend::ModalDialogActive();
    bench.m.PressKey(0, u'\r');  // Ok on the failure box
  });
  bench.m.Schedule(250'000, [&] {
    frontend::CFrontEndSession* session = frontend::CurrentSession();
    page_kept = !frontend::ModalDialogActive() && session->boot_page()->shown();
    front_shown = session->front_page()->shown();
    session->gui().application().Quit();
  });
  host::Outcome outcome = bench.m.Run([] { return frontend::LaunchGraphicalSetup(nullptr, nullptr); });
  bench.m.StopFailingVariableWrites();
  ASSERT_EQ(outcome.kind, host::Outcome::Kind::Returned);
  EXPECT_TRUE(box_up);
  EXPECT_TRUE(page_kept);
  EXPECT_FALSE(front_shown);
}

}  // namespace

// A "Setup" variable whose byte 448 is set opens the one-page view as the first screen; 0, or a variable
// too short to have that byte, leaves the frame.
TEST(FrontEndStart, ByteOfSetupChoosesTheOnePageViewFirst) {
  constexpr size_t kSetupSize = 452, kFirstScreenByte = 448;
  const struct {
    size_t size;
    uint8_t byte;
    bool one_page;
  } cases[] = {{kSetupSize, 1, true}, {kSetupSize, 0, false}, {kFirstScreenByte, 0, false}};
  for (const auto& c : cases) {
    std::vector<uint8_t> setup(c.size, 0);
    if (c.size > kFirstScreenByte) setup[kFirstScreenByte] = c.byte;
    host::Options options;
    options.nvram.push_back({u"Setup", efi::MakeGuid("EC87D643-EBA4-4BB5-A1E5-3F3E36B20DA9"),
                             efi::variable_attribute::kNonVolatile |
                                 efi::variable_attribute::kBootServiceAccess |
                                 efi::variable_attribute::kRuntimeAccess,
                             setup});
    // The board's driver serves "Setup" from storage.
    Bench bench(options, true, Forms::Served);
    bool shown = false;
    bench.m.Schedule(50'000, [&] {
      shown = frontend::CurrentSession()->board_screens()->one_page_view().shown();
      frontend::CurrentSession()->gui().application().Quit();
    });
    host::Outcome outcome = bench.Session();
    ASSERT_EQ(outcome.kind, host::Outcome::Kind::Returned);
    EXPECT_EQ(shown, c.one_page) << c.size << " bytes, " << int(c.byte);
  }
}

// A tab whose form set was withdrawn while the frame stood opens nothing: the page shown stays.
TEST(FrontEndFrame, ATabWhoseFormSetWentOpensNothing) {
  Bench bench;
  size_t before = 0, after = 0;
  uint16_t shown = 0, shown_after = 0;
  bench.m.Schedule(50'000, [&] {
    frontend::CAdvancedFrame* frame = frontend::CurrentSession()->frame();
    before = frame->current_tab();
    size_t other = before + 1 < frame->tab_count() ? before + 1 : 0;
    engine::forms::ParsedPage* page = engine::forms::Page(frame->tab_page(other));
    ASSERT_NE(page, nullptr);
    uint64_t handle = page->record.hii_handle;
    page->record.hii_handle = engine::kRemovedPageHandle;
    shown = frame->shown_page();
    frame->SelectTab(other);
    after = frame->current_tab();
    shown_after = frame->shown_page();
    page->record.hii_handle = handle;
    frontend::CurrentSession()->gui().application().Quit();
  });
  host::Outcome outcome = bench.Session();
  ASSERT_EQ(outcome.kind, host::Outcome::Kind::Returned);
  EXPECT_EQ(after, before);
  EXPECT_EQ(shown_after, shown);
}
