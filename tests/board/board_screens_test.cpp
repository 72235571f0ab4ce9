#include "frontend/screens/board_screens.h"

#include "frontend/board/board_volumes.h"
#include "tests/host/volume.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/context.h"
#include "engine/hii/strings.h"
#include "frontend/board/hardware_info.h"
#include "frontend/screens/modal_dialog.h"
#include "frontend/screens/oc_profile_page.h"
#include "platform/uefi/simple_text.h"
#include "refboard/common/modules.h"
#include "refboard/hwmonitor/hw_monitor.h"
#include "tests/board/board_fixture.h"
#include "tests/host/hii/hii.h"
#include "tests/toolkit/fixture.h"

namespace {

namespace fb = frontend::board;

class BoardScreens : public board_test::BoardTest {
 protected:
  void SetUp() override {
#ifdef BOARD_TEST_FONT
    std::ifstream in(BOARD_TEST_FONT, std::ios::binary);
    font_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
#endif
    if (font_.empty()) GTEST_SKIP() << "no test font";
    Cached(u"Setup", 451);
    auto& ventra = Cached(u"Ventra", fb::ventra::kSize);
    ventra[fb::ventra::kMode] = ventra[fb::ventra::kFanStride + fb::ventra::kMode] =
        fb::ventra::kMode0Template;
    Cached(u"VentraConfig", fb::kVentraConfigSize);
    fb::ResetHardwareInfo();
    // The processor's brand string, 16 bytes per leaf.
    const char brand[48] = "AMD Ryzen 7 2700X Eight-Core Processor";
    for (uint32_t leaf = 0; leaf < 3; leaf++) {
      uint32_t w[4];
      std::memcpy(w, brand + 16 * leaf, 16);
      m.hardware().cpuid[{0x80000002 + leaf, 0}] = {w[0], w[1], w[2], w[3]};
    }
    if (with_monitor_) {
      ASSERT_EQ(board::StartHwMonitor(m.driver_image(), m.table()), EFI_SUCCESS);
    }
    context_ = new gui::CGuiContext(display_, clock_);
    ASSERT_TRUE(context_->fonts().SetEmbedded(font_));
    context_->application().SetKeySource(&keys_);
    context_->application().SetKeyMapper(&mapper_);
    context_->application().SetPointerProvider(&pointer_);
    context_->BuildScreen();
    screens_ = std::make_unique<frontend::CBoardScreens>(*context_, frontend::MakeGeometry(1024, 768),
                                                         nullptr, nullptr);
    // F12's drive choice and its messages are the front end's popups.
    frontend::SetDialogContext(context_.get(), frontend::MakeGeometry(1024, 768));
    view_ = &screens_->one_page_view();
  }
  void TearDown() override {
    frontend::ClearDialogContext();
    screens_.reset();
    if (context_)
      context_->application().SetKeySource(nullptr), context_->application().SetKeyMapper(nullptr),
          context_->application().SetPointerProvider(nullptr);
    context_.Reset();
  }
  void Passes(int n) {
    for (int i = 0; i < n; i++) context_->application().RunPass(gui::LoopKind::Main);
  }
  // One refresh step later.
  void Step() {
    clock_.now += frontend::COnePageView::kStepMs;
    Passes(1);
  }
  size_t Find(const std::u16string& text) {
    for (size_t i = 0; i < view_->value_count(); i++)
      if (view_->ValueText(i) == text) return i;
    return SIZE_MAX;
  }

  bool with_monitor_ = true;
  std::vector<uint8_t> font_;
  gui::test::FakeDisplay display_{1024, 768};
  gui::test::ManualClock clock_;
  gui::test::ScriptedKeys keys_{gui::KeyBurst::KeepQueued};  // F12 and the drive choice's Enter in one go
  gui::test::TestKeyMapper mapper_;
  gui::test::ScriptedPointer pointer_;
  gui::CRefPtr<gui::CGuiContext> context_;
  std::unique_ptr<frontend::CBoardScreens> screens_;
  frontend::COnePageView* view_ = nullptr;
};

TEST_F(BoardScreens, ShowsTheMachineAndFollowsItsReadings) {
  keys_.Press(efi::scan::kF7);
  Passes(2);
  ASSERT_TRUE(view_->shown());
  std::filesystem::create_directories("board");
  display_.SavePng("board/one_page_view.png");
  EXPECT_NE(Find(u"45\u00B0C"), SIZE_MAX);
  EXPECT_NE(Find(u"1.350 V"), SIZE_MAX);
  EXPECT_NE(Find(u"K770T-LYNXES    BIOS Ver. 4801"), SIZE_MAX);
  board::MonitorChip& chip = board::TheMonitorChip();
  chip.cpu_mv = 1700;     // above the normal range
  chip.cpu_tenths = 520;  // the fans speed up with it
  for (uint32_t i = 0; i < frontend::COnePageView::kRotatingReadings; i++) Step();
  EXPECT_NE(Find(u"1.700 V"), SIZE_MAX);
  EXPECT_NE(Find(u"52\u00B0C"), SIZE_MAX);
  chip.full_rpm[1] = 0;
  for (uint32_t i = 0; i < frontend::COnePageView::kRotatingReadings; i++) Step();
  EXPECT_NE(Find(u"N/A"), SIZE_MAX);
  display_.SavePng("board/one_page_view_warning.png");
  keys_.Press(efi::scan::kF7);
  Passes(1);
  EXPECT_FALSE(view_->shown());
}

TEST_F(BoardScreens, TheRefreshRepaintsOnlyWhatChangedAndIdleGrowsNothing) {
  view_->Show();
  Passes(2);
  for (uint32_t i = 0; i < 2 * frontend::COnePageView::kRotatingReadings; i++) Step();
  display_.blits.clear();
  size_t pool = m.PoolInUse();
  // An hour of unchanged readings: nothing is drawn and no memory is kept.
  for (uint32_t i = 0; i < 3600'000 / frontend::COnePageView::kStepMs; i++) Step();
  EXPECT_EQ(display_.BlittedPixels(), 0u);
  EXPECT_EQ(m.PoolInUse(), pool);
  // One reading changes: only its label is drawn again, fast.
  board::TheMonitorChip().cpu_mv = 1351;
  double slowest_ms = 0;
  for (uint32_t i = 0; i < frontend::COnePageView::kRotatingReadings; i++) {
    auto start = std::chrono::steady_clock::now();
    Step();
    slowest_ms =
        std::max(slowest_ms,
                 std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  EXPECT_GT(display_.BlittedPixels(), 0u);
  EXPECT_LT(display_.BlittedPixels(), 200u * 40u);  // the voltage label's box, not the screen
  EXPECT_LT(slowest_ms, 3.0 * 4);  // the sanitizers' build; the optimised benchmark holds 3 ms
  RecordProperty("slowest_step_ms", std::to_string(slowest_ms));
  view_->Hide();
}

class VentraPage : public BoardScreens {
 protected:
  void SetUp() override {
    with_monitor_ = false;  // the recording monitor stands in for the chip
    m.Install(nullptr, efi::kHwMonitorRegisterProtocolGuid, &monitor_.protocol);
    // The program's own strings, as the driver's start-up registers them: the page is built from them.
    engine::ResetContext();
    host::HiiServices& hii = host::InstallHii(m);
    ASSERT_EQ(engine::LocateHiiProtocols(), EFI_SUCCESS);
    own_strings_ = host::ReadBuildFile("generated/strings.hii");
    efi::HiiDatabase* db = hii.database();
    ASSERT_EQ(db->NewPackageList(db, reinterpret_cast<const efi::HiiPackageListHeader*>(own_strings_.data()),
                                 nullptr, &engine::Ctx().startup.own_hii),
              EFI_SUCCESS);
    BoardScreens::SetUp();
    // The chassis fan's stored manual curve in mode 0: 30/20 %, 50/40 %, 70/80 %.
    auto& ventra = board_test::CachedVariables::Map()[u"Ventra"];
    uint8_t* fan = ventra.data() + fb::ventra::kFanStride;
    fan[fb::ventra::kManualT1] = 30, fan[fb::ventra::kManualD1] = 20;
    fan[fb::ventra::kManualT2] = 50, fan[fb::ventra::kManualD2] = 40;
    fan[fb::ventra::kManualT3] = 70, fan[fb::ventra::kManualD3] = 80;
  }
  void TearDown() override {
    BoardScreens::TearDown();
    engine::ResetContext();  // the string services die with this machine
  }
  frontend::CVentraPage& page() { return screens_->ventra_page(); }
  void Settle() {
    for (int i = 0; i < 200 && !(keys_.queue.empty() && pointer_.queue.empty()); i++) Passes(1);
    Passes(2);
  }
  // A click in the middle of a control.
  void Click(gui::CControlContainer* control) {
    gui::CWidget* w = control->widget();
    int32_t x = w->AbsoluteX() + w->width() / 2, y = w->AbsoluteY() + w->height() / 2;
    pointer_.Move(x, y);
    pointer_.Left(x, y);
    pointer_.Move(x, y);
    Settle();
  }
  // Drags a point of the current editor by (dx, dy) pixels, in small steps as a hand would.
  void Drag(size_t point, int32_t dx, int32_t dy) {
    gui::CWidget* p = page().editor(page().fan())->pointLayout()->point(point);
    int32_t x = p->AbsoluteX() + p->width() / 2, y = p->AbsoluteY() + p->height() / 2;
    pointer_.Move(x, y);
    pointer_.Left(x, y);
    constexpr int kSteps = 10;
    for (int s = 1; s <= kSteps; s++) pointer_.Left(x + dx * s / kSteps, y + dy * s / kSteps);
    pointer_.Move(x + dx, y + dy);
    Settle();
  }
  uint8_t Register(uint8_t bank, uint8_t index) { return monitor_.registers[bank][index]; }
  board_test::RecordingMonitor monitor_;
  std::vector<uint8_t> own_strings_;
};

TEST_F(VentraPage, FullSpeedOnTheChassisFanIsFiveWritesAndStaysInVentra) {
  auto& ventra = board_test::CachedVariables::Map()[u"Ventra"];
  ventra[fb::ventra::kFanStride + fb::ventra::kProfile] = 1;  // Silent
  keys_.Press(efi::scan::kF6);
  Passes(2);
  ASSERT_TRUE(screens_->ventra_page().shown());
  keys_.Press(efi::scan::kDown);  // CHA1 FAN
  Passes(2);
  EXPECT_EQ(screens_->ventra_page().fan(), 1u);
  EXPECT_EQ(screens_->ventra_page().profile(), fb::FanProfile::kSilent);
  keys_.Press(efi::scan::kRight);  // Silent -> Turbo -> Full Speed
  Passes(2);
  keys_.Press(efi::scan::kRight);
  Passes(2);
  EXPECT_EQ(screens_->ventra_page().profile(), fb::FanProfile::kFullSpeed);
  std::filesystem::create_directories("board");
  display_.SavePng("board/ventra_page.png");
  EXPECT_TRUE(monitor_.writes.empty());  // choosing is not applying
  keys_.Press(0, u'\r');
  Passes(2);
  EXPECT_EQ(monitor_.writes,
            (std::vector<board_test::RegisterWrite>{
                {0, 0x68, 0x80}, {0, 0x6B, 0xFF}, {2, 0x21, 0}, {2, 0x25, 0}, {2, 0x29, 0}}));
  EXPECT_EQ(ventra[fb::ventra::kFanStride + fb::ventra::kMode], fb::ventra::kFullSpeed);
  EXPECT_EQ(ventra[fb::ventra::kFanStride + fb::ventra::kProfile], 1);
  keys_.Press(efi::scan::kF7);  // not while the fan page is up
  Passes(2);
  EXPECT_FALSE(view_->shown());
  keys_.Press(efi::scan::kEsc);
  Passes(2);
  EXPECT_FALSE(screens_->ventra_page().shown());
}

TEST_F(VentraPage, ADraggedManualPointIsAppliedToTheChipAndUndoPutsItBack) {
  auto& ventra = board_test::CachedVariables::Map()[u"Ventra"];
  keys_.Press(efi::scan::kF6);
  Passes(2);
  ASSERT_TRUE(page().shown());
  // The CPU fan has one mode: no switch. The chassis fan shows its mode 0 as the switch's "on" side.
  EXPECT_FALSE(page().mode_switch_shown());
  Click(page().fan_button(1));
  ASSERT_EQ(page().fan(), 1u);
  EXPECT_TRUE(page().mode_switch_shown());
  EXPECT_TRUE(page().mode_switch_on());
  EXPECT_FALSE(page().fan_off_shown());  // only the mode-1 template offers it

  monitor_.writes.clear();
  Click(page().profile_button(fb::FanProfile::kManual));
  EXPECT_EQ(page().profile(), fb::FanProfile::kManual);
  EXPECT_FALSE(monitor_.writes.empty());  // a profile button applies at once
  EXPECT_FALSE(page().undo_apply_enabled());
  auto before = page().EditedPoints();

  // Point 2 up by a fifth of the box: a higher middle duty.
  Drag(2, 0, -49);
  EXPECT_TRUE(page().undo_apply_enabled());
  auto dragged = page().EditedPoints();
  EXPECT_GT(dragged[fb::kCurvePoints + 2], before[fb::kCurvePoints + 2]);
  std::filesystem::create_directories("board");
  display_.SavePng("board/ventra_page_manual.png");

  Click(page().button(frontend::CVentraPage::Button::kUndo));
  EXPECT_EQ(page().EditedPoints(), before);
  EXPECT_FALSE(page().undo_apply_enabled());

  Drag(2, 0, -49);
  monitor_.writes.clear();
  Click(page().button(frontend::CVentraPage::Button::kApply));
  EXPECT_FALSE(page().undo_apply_enabled());
  auto applied = page().EditedPoints();
  // Fan 2's middle point went to bank 2 0x20, its duty into "Ventra" as a percent.
  EXPECT_EQ(Register(2, 0x20), applied[2]);
  EXPECT_EQ(Register(0, 0x69), applied[1]);
  EXPECT_EQ(ventra[fb::ventra::kFanStride + fb::ventra::kManualD2],
            fb::DutyToPercent(applied[fb::kCurvePoints + 2]));
  EXPECT_EQ(ventra[fb::ventra::kFanStride + fb::ventra::kProfile], uint8_t(fb::FanProfile::kManual));
  EXPECT_EQ(ventra[fb::ventra::kFanStride + fb::ventra::kMode], fb::ventra::kMode0Template);

  // The next opening builds the curve from "Ventra" again: the dragged point is where it was left.
  keys_.Press(efi::scan::kEsc);
  Passes(2);
  keys_.Press(efi::scan::kF6);
  Passes(2);
  Click(page().fan_button(1));
  EXPECT_EQ(page().profile(), fb::FanProfile::kManual);
  EXPECT_EQ(page().EditedPoints()[2], applied[2]);
  EXPECT_NEAR(double(page().EditedPoints()[fb::kCurvePoints + 2]), double(applied[fb::kCurvePoints + 2]),
              3.0);
}

TEST_F(VentraPage, ModeOneOffersFanOffAndOptimizeAllRebuildsFromTheVariables) {
  auto& ventra = board_test::CachedVariables::Map()[u"Ventra"];
  keys_.Press(efi::scan::kF6);
  Passes(2);
  Click(page().fan_button(1));
  ASSERT_TRUE(page().mode_switch_shown());
  // The switch to mode 1 is applied at once, and that template offers Fan off, disabled outside Manual.
  monitor_.writes.clear();
  Click(page().mode_switch());
  EXPECT_FALSE(page().mode_switch_on());
  EXPECT_FALSE(monitor_.writes.empty());
  EXPECT_EQ(ventra[fb::ventra::kFanStride + fb::ventra::kMode], fb::ventra::kMode1Template);
  gui::CControlContainer* fan_off = page().button(frontend::CVentraPage::Button::kFanOff);
  ASSERT_TRUE(page().fan_off_shown());
  EXPECT_EQ(fan_off->state(), gui::ControlState::Disabled);
  Click(page().profile_button(fb::FanProfile::kManual));
  EXPECT_EQ(fan_off->state(), gui::ControlState::Normal);
  Click(fan_off);
  EXPECT_TRUE(page().fan_off_ticked());
  EXPECT_TRUE(page().undo_apply_enabled());
  Click(page().button(frontend::CVentraPage::Button::kApply));
  // Fan off in Manual: register 0x68 gets the start temperature in place of the enable value.
  EXPECT_EQ(ventra[fb::ventra::kFanOff], 1);
  EXPECT_EQ(Register(0, 0x68), page().EditedPoints()[1]);
  std::filesystem::create_directories("board");
  display_.SavePng("board/ventra_page_fan_off.png");

  // Optimize All signals the board's tuning and builds the table again from the variables.
  size_t signals = m.HandlesWith(efi::kFanOptimizeSignalGuid).size();
  ventra[fb::ventra::kFanStride + fb::ventra::kMode] = fb::ventra::kMode0Template;
  ventra[fb::ventra::kFanStride + fb::ventra::kProfile] = uint8_t(fb::FanProfile::kTurbo);
  Click(page().button(frontend::CVentraPage::Button::kOptimizeAll));
  EXPECT_EQ(m.HandlesWith(efi::kFanOptimizeSignalGuid).size(), signals + 1);
  EXPECT_EQ(page().profile(), fb::FanProfile::kTurbo);
  EXPECT_TRUE(page().mode_switch_on());
  EXPECT_FALSE(page().fan_off_shown());
  // Leaving by the Exit button.
  Click(page().button(frontend::CVentraPage::Button::kExit));
  EXPECT_FALSE(page().shown());
}

TEST_F(VentraPage, TabReachesThePagesOtherButtonsFromTheKeyboard) {
  auto& ventra = board_test::CachedVariables::Map()[u"Ventra"];
  keys_.Press(efi::scan::kF6);
  Passes(2);
  keys_.Press(efi::scan::kDown);  // CHA1 FAN, with its mode switch
  Passes(2);
  keys_.Press(0, u'\t');
  Passes(2);
  EXPECT_EQ(page().key_target(), page().button(frontend::CVentraPage::Button::kOptimizeAll));
  keys_.Press(efi::scan::kRight);
  Passes(2);
  ASSERT_EQ(page().key_target(), page().mode_switch());
  keys_.Press(0, u'\r');
  Passes(2);
  EXPECT_FALSE(page().mode_switch_on());
  EXPECT_EQ(ventra[fb::ventra::kFanStride + fb::ventra::kMode], fb::ventra::kMode1Template);
  // Undo and Apply are not in the row while there is nothing to undo; Left from the first wraps to Exit.
  keys_.Press(efi::scan::kLeft);
  Passes(2);
  keys_.Press(efi::scan::kLeft);
  Passes(2);
  EXPECT_EQ(page().key_target(), page().button(frontend::CVentraPage::Button::kExit));
  keys_.Press(0, u'\t');  // back to the fans and profiles
  Passes(2);
  EXPECT_EQ(page().key_target(), nullptr);
  keys_.Press(0, u'\t');
  Passes(2);
  keys_.Press(efi::scan::kLeft);
  Passes(2);
  keys_.Press(0, u'\r');
  Passes(2);
  EXPECT_FALSE(page().shown());
}

host::Volume* g_stick = nullptr;
efi::FileProtocol* OpenStickRoot(size_t ordinal, char16_t* name, size_t chars) {
  if (!g_stick || ordinal != 0) return nullptr;
  auto* fs = static_cast<efi::SimpleFileSystem*>(
      host::Machine::Current().Protocol(g_stick->handle(), efi::kSimpleFileSystemProtocolGuid));
  efi::FileProtocol* root = nullptr;
  if (!fs || efi::IsError(fs->OpenVolume(fs, &root))) return nullptr;
  std::u16string volume = u"fs1:\\";
  volume.copy(name, chars - 1);
  name[std::min(volume.size(), chars - 1)] = 0;
  return root;
}

TEST_F(BoardScreens, F12SavesTheScreenAsItIsToTheStick) {
  keys_.Press(efi::scan::kF12);  // no drive yet: the message, and nothing is written
  keys_.Press(0, u'\r');
  Passes(2);
  host::Volume& stick = m.AddVolume({.label = "STICK"});
  g_stick = &stick;
  fb::BindBoardVolumes({&OpenStickRoot});
  efi::Time t{.year = 2019, .month = 4, .day = 25, .hour = 13, .minute = 45, .second = 2};
  m.SetCalendar(t);
  keys_.Press(efi::scan::kF7);
  Passes(3);
  keys_.Press(efi::scan::kF12);
  keys_.Press(0, u'\r');  // the stick, the only line of the drive choice
  Passes(1);
  Passes(2);  // the dialog's place drawn again: the screen as it was before F12
  fb::BindBoardVolumes({});
  g_stick = nullptr;
  std::vector<std::string> files = stick.List("\\");
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0], "190425134502.BMP");
  std::vector<uint8_t> bmp = *stick.ReadFile("\\" + files[0]);
  ASSERT_EQ(bmp.size(), 3145782u);
  // Rows bottom-up, 4-byte pixels: the display's pixels exactly (the fourth byte aside).
  size_t mismatches = 0;
  for (int32_t y = 0; y < 768; y++)
    for (int32_t x = 0; x < 1024; x++) {
      uint32_t stored;
      std::memcpy(&stored, &bmp[54 + (size_t(767 - y) * 1024 + size_t(x)) * 4], 4);
      if ((stored & 0xFFFFFF) != (display_.Pixel(x, y) & 0xFFFFFF)) mismatches++;
    }
  EXPECT_EQ(mismatches, 0u);
}

}  // namespace

// The profile module's side, as a test plays it: the bytes it exports and the last file it was handed.
int64_t g_profile_answer = 0;
std::vector<uint8_t> g_exported = {'P', 'R', 'O', 'F', 1, 2, 3};
std::vector<uint8_t> g_imported;
int64_t EFIAPI PlayProfileModule(uint32_t mode, uint64_t* size, void** buffer) {
  if (mode == uint32_t(fb::ProfileMode::kExport)) {
    *buffer = g_exported.data();
    *size = g_exported.size();
    return 0;
  }
  const uint8_t* bytes = static_cast<const uint8_t*>(*buffer);
  if (g_profile_answer == 0) g_imported.assign(bytes, bytes + *size);
  return g_profile_answer;
}

TEST_F(BoardScreens, TheProfilePageWalksFoldersAndSavesAndLoadsOnlyInsideThem) {
  host::Volume& stick = m.AddVolume({.label = "STICK"});
  ASSERT_TRUE(stick.MakeFolder("PROFILES"));
  ASSERT_TRUE(stick.WriteFile("PROFILES\\OLD.CMO", {9, 9}));
  ASSERT_TRUE(stick.WriteFile("oc.txt", {1}));
  g_stick = &stick;
  fb::BindBoardVolumes({&OpenStickRoot});
  fb::ProfileCallback module{&PlayProfileModule};
  frontend::COcProfilePage page(frontend::CurrentDialogContext(), module);
  ASSERT_TRUE(page.Open());
  EXPECT_EQ(page.drive_lines(), (std::vector<std::u16string>{u"fs0:\\"}));
  EXPECT_EQ(page.path(), u"fs1:\\");
  ASSERT_EQ(page.file_lines().size(), 1u);  // the folder; oc.txt is no profile
  page.ChooseEntry(0);
  EXPECT_EQ(page.path(), u"fs1:\\PROFILES\\");
  auto line_of = [&](std::u16string_view name) {
    for (size_t i = 0; i < page.file_lines().size(); i++)
      if (page.file_lines()[i].ends_with(name)) return i;
    return SIZE_MAX;
  };
  ASSERT_NE(line_of(u"OLD.CMO"), SIZE_MAX);

  keys_.Press(0, u'\r');  // the message's Ok
  page.SaveProfileAs(u"OC1");
  EXPECT_EQ(stick.ReadFile("PROFILES\\OC1.CMO"), g_exported);
  // A typed name that would leave the folder writes nothing anywhere.
  keys_.Press(0, u'\r');
  page.SaveProfileAs(u"..\\OC2");
  EXPECT_FALSE(stick.Exists("OC2.CMO"));
  EXPECT_FALSE(stick.Exists("PROFILES\\OC2.CMO"));

  // Loading: the question's Yes, then the message's Ok. The module gets the file's bytes as they are.
  size_t oc1 = line_of(u"OC1.CMO");
  ASSERT_NE(oc1, SIZE_MAX);
  keys_.Press(0, u'\r');
  keys_.Press(0, u'\r');
  page.ChooseEntry(oc1);
  EXPECT_EQ(g_imported, g_exported);
  // A refused file changes nothing on the module's side.
  g_imported.clear();
  g_profile_answer = -2;
  keys_.Press(0, u'\r');
  keys_.Press(0, u'\r');
  page.ChooseEntry(line_of(u"OLD.CMO"));
  EXPECT_TRUE(g_imported.empty());
  g_profile_answer = 0;
  fb::BindBoardVolumes({});
  g_stick = nullptr;
}
