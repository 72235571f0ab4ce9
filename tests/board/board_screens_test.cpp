#include "frontend/screens/board_screens.h"

#include "frontend/board/board_volumes.h"
#include "tests/host/volume.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

#include "boot/options/boot_options.h"
#include "engine/context.h"
#include "engine/hii/strings.h"
#include "frontend/board/dram_timing.h"
#include "frontend/board/hardware_info.h"
#include "frontend/board/pim_model.h"
#include "frontend/frame_table.h"
#include "frontend/palette.h"
#include "frontend/program_pictures.h"
#include "frontend/screens/hw_monitor_panel.h"
#include "frontend/screens/modal_dialog.h"
#include "frontend/screens/oc_profile_page.h"
#include "frontend/screens/oc_profile_table.h"
#include "frontend/screens/one_page_table.h"
#include "frontend/tree/item_event_handler.h"
#include "frontend/tree/item_payloads.h"
#include "gui/controls/choice/one_of_container.h"
#include "gui/controls/display/slideshow_container.h"
#include "gui/controls/display/spinner_container.h"
#include "gui/controls/entry/push_button_container.h"
#include "gui/toolkit/containers/scroll_stack_container.h"
#include "gui/toolkit/text/text_label.h"
#include "platform/uefi/board_hardware.h"
#include "platform/uefi/simple_text.h"
#include "refboard/common/modules.h"
#include "refboard/hwmonitor/hw_monitor.h"
#include "tests/board/board_screens_fixture.h"
#include "tests/host/hii/hii.h"
#include "tests/toolkit/fixture.h"

namespace {

namespace fb = frontend::board;
using board_test::BoardScreens;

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

// The board leaves the boot menu switch off: F8 on the view opens nothing, but the view's own button does
// (here the box that says no device can boot).
TEST_F(BoardScreens, TheBootMenuButtonOpensTheMenuWhileTheKeyWaitsForTheSwitch) {
  keys_.Press(efi::scan::kF7);
  Passes(2);
  ASSERT_TRUE(view_->shown());
  keys_.Press(efi::scan::kF8);
  Passes(2);
  EXPECT_FALSE(m.LogContains("Setup: popup up"));
  // Enter once the box is up, so that a box never shown cannot hang the test.
  struct OkWhenUp : gui::IKeySource {
    host::Machine* machine;
    bool pressed = false;
    bool ReadKey(gui::KeyRecord& key) override {
      if (pressed || !machine->LogContains("Setup: popup up")) return false;
      key = {};
      key.character = u'\r';
      return pressed = true;
    }
    gui::KeyBurst burst() const override { return gui::KeyBurst::KeepQueued; }
  } ok;
  ok.machine = &m;
  context_->application().SetKeySource(&ok);
  gui::CWidget* button = view_->ContainerOf(frontend::one_page::row::kBootMenu)->widget();
  const int32_t bx = button->AbsoluteX() + button->width() / 2,
                by = button->AbsoluteY() + button->height() / 2;
  pointer_.Left(bx, by);
  pointer_.Move(bx, by);
  Passes(3);
  context_->application().SetKeySource(&keys_);
  EXPECT_TRUE(ok.pressed);
  EXPECT_TRUE(view_->shown());
  // F7 after the popup leaves the view once: the key reaches no control of the view on its way.
  keys_.Press(efi::scan::kF7);
  Passes(3);
  EXPECT_FALSE(view_->shown());
}

// A language chosen on the advanced pages while the view was away is the view's when it comes back.
TEST_F(BoardScreens, TheViewComesBackInTheLanguageChosenWhileItWasAway) {
  keys_.Press(efi::scan::kF7);
  Passes(2);
  ASSERT_TRUE(view_->shown());
  EXPECT_EQ(view_->faq_button()->caption(), u"Search on FAQ");
  view_->Hide();
  engine::SetCurrentLanguage("fr-FR");
  view_->Show();
  Passes(1);
  EXPECT_EQ(view_->faq_button()->caption(), u"Consulter la FAQ");
  EXPECT_EQ(view_->language_button()->caption(), u"Français");
  view_->Hide();
  engine::SetCurrentLanguage("en-US");
}

TEST_F(BoardScreens, TheSetupStartOptionOpensTheViewFirst) {
  EXPECT_FALSE(view_->shown());
  screens_.reset();
  Cached(u"Setup", 451)[448] = 1;
  screens_ = std::make_unique<frontend::CBoardScreens>(*context_, frontend::MakeGeometry(1024, 768), nullptr,
                                                       nullptr);
  view_ = &screens_->one_page_view();
  clock_.now += 1;  // the loop's next pass
  Passes(2);
  EXPECT_TRUE(view_->shown());
}

static double ThreadMilliseconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

TEST_F(BoardScreens, TheRefreshRepaintsOnlyWhatChangedAndIdleGrowsNothing) {
  view_->Show();
  Passes(2);
  for (uint32_t i = 0; i < 2 * frontend::COnePageView::kRotatingReadings; i++) Step();
  // While the readings stay, a pass draws only what moves: the two turning fans (their spinners' boxes), the
  // two corners' trace loops and, once a round, the temperature chart's new sample.
  constexpr size_t kFanBox = 31 * 31, kChart = 200 * 80, kTraces = 2 * 370 * 80,
                   kMoving = 2 * kFanBox + kChart + kTraces;
  size_t pool = m.PoolInUse();
  size_t most = 0;
  // An hour of unchanged readings: no memory is kept.
  // The most a pass of the loop sends, over one step of the view's page timer.
  // The thread's own processor time of the slowest pass: a loaded host that takes the processor away is no
  // slow step.
  double slowest_ms = 0;
  auto step_measured = [&] {
    size_t pass_most = 0;
    for (uint32_t tick = 0; tick < frontend::COnePageView::kStepTicks; tick++) {
      display_.blits.clear();
      clock_.now += gui::kTimerTickMs;
      double start = ThreadMilliseconds();
      Passes(1);
      slowest_ms = std::max(slowest_ms, ThreadMilliseconds() - start);
      pass_most = std::max<size_t>(pass_most, display_.BlittedPixels());
    }
    return pass_most;
  };
  for (uint32_t i = 0; i < 3600'000 / frontend::COnePageView::kStepMs; i++)
    most = std::max(most, step_measured());
  EXPECT_LE(most, kMoving);
  EXPECT_GT(most, 0u);  // the fans do turn
  EXPECT_EQ(m.PoolInUse(), pool);
  // One reading changes: only its label is drawn again besides what moves, fast.
  board::TheMonitorChip().cpu_mv = 1351;
  slowest_ms = 0;
  size_t changed = 0;
  for (uint32_t i = 0; i < frontend::COnePageView::kRotatingReadings; i++)
    changed = std::max(changed, step_measured());
  EXPECT_GT(changed, 0u);
  EXPECT_LT(changed, kMoving + 200u * 40u);  // the voltage label's box, not the screen
  EXPECT_LT(slowest_ms, 3.0 * 4);            // the sanitizers' build; the optimised benchmark holds 3 ms
  RecordProperty("slowest_step_ms", std::to_string(slowest_ms));
  view_->Hide();
}

// Boot options in NVRAM as the boot list reads them: active ones, a hidden one and a disabled one.
constexpr uint32_t kActive = 0x1, kHidden = 0x9;
constexpr uint16_t kHiddenOption = 0x20, kDisabledOption = 0x21;
void PutBootOption(host::Machine& m, uint16_t number, uint32_t attributes, std::u16string name = {}) {
  std::vector<uint8_t> b = {uint8_t(attributes),
                            uint8_t(attributes >> 8),
                            uint8_t(attributes >> 16),
                            uint8_t(attributes >> 24),
                            4,
                            0};
  if (name.empty()) name = u"Disk " + std::u16string(1, char16_t(u'A' + number % 26));
  for (char16_t c : name) b.push_back(uint8_t(c)), b.push_back(uint8_t(c >> 8));
  b.insert(b.end(), {0, 0, 0x7F, 0xFF, 4, 0});
  char16_t var[9];
  const char16_t* hex = u"0123456789ABCDEF";
  std::u16string v = u"Boot";
  for (int shift = 12; shift >= 0; shift -= 4) v.push_back(hex[number >> shift & 0xF]);
  v.copy(var, 8);
  m.SetVariable(std::u16string_view(var, 8), efi::kGlobalVariableGuid, b);
}

TEST_F(BoardScreens, ABootOptionTooLongForItsRowEndsInAnEllipsisInsideTheRow) {
  PutBootOption(m, 1, kActive, u"UEFI QEMU QEMU HARDDISK QM00001 on the second controller, first port");
  ASSERT_EQ(boot::BuildOptionLists(), EFI_SUCCESS);
  const uint16_t order[] = {1};
  auto& cached = Cached(u"BootOrder", sizeof(order));
  std::memcpy(cached.data(), order, sizeof(order));
  keys_.Press(efi::scan::kF7);
  Passes(3);
  ASSERT_EQ(view_->boot_entries().size(), 1u);
  gui::CWidget* item = view_->boot_list()->content()->children().front().get();
  display_.SavePng("board/one_page_boot_long_name.png");
  // The text drawn ends inside its label (the label counts a font size of room past the last advance), and
  // what ends it is the ellipsis: the last inked columns hold dots on the baseline, not a letter's height.
  // Each item is a push button of the list's table: its caption's label.
  ASSERT_TRUE(item->container());
  gui::CTextLabel* label = static_cast<gui::CPushButtonContainer*>(item->container())->label();
  ASSERT_TRUE(label);
  std::optional<gui::Rect> drawn = label->DrawnArea();
  ASSERT_TRUE(drawn && !drawn->empty());
  EXPECT_LE(drawn->right, label->widget()->width() + label->FontSize()) << drawn->right;
  // The row lies on its picture: the text's ink is what differs from the same row drawn without a text.
  gui::CWidget* text = label->widget();
  // (The label's box, taken before it shrinks with its text.)
  const int32_t lx = text->AbsoluteX(), ly = text->AbsoluteY(), lw = text->width(), lh = text->height();
  std::vector<uint32_t> with_text;
  for (int32_t y = 0; y < lh; y++)
    for (int32_t x = 0; x < lw; x++) with_text.push_back(display_.Pixel(lx + x, ly + y));
  label->SetText(u"");
  clock_.now += gui::kTimerTickMs;
  Passes(2);
  auto inked = [&](int32_t x) {
    int32_t top = -1, bottom = -1;
    for (int32_t y = 0; y < lh; y++)
      if (display_.Pixel(lx + x, ly + y) != with_text[size_t(y * lw + x)])
        bottom = y, top = top < 0 ? y : top;
    return top < 0 ? 0 : bottom - top + 1;
  };
  int32_t last = lw - 1;
  while (last > 0 && inked(last) == 0) last--;
  ASSERT_GT(last, 0);
  const int32_t dot = 4;
  for (int32_t x = last; x > last - 4; x--) EXPECT_LE(inked(x), dot) << "column " << x;
}

TEST_F(BoardScreens, ADraggedBootPriorityGoesIntoBootOrderAroundTheEntriesNotShown) {
  // Three options, then twelve (more than the list shows at once).
  for (uint16_t shown : {uint16_t(3), uint16_t(12)}) {
    std::vector<uint16_t> order = {kHiddenOption, 1, kDisabledOption};
    for (uint16_t n = 2; n <= shown; n++) order.push_back(n);
    for (uint16_t n = 1; n <= shown; n++) PutBootOption(m, n, kActive);
    PutBootOption(m, kHiddenOption, kHidden);
    PutBootOption(m, kDisabledOption, 0);
    ASSERT_EQ(boot::BuildOptionLists(), EFI_SUCCESS);
    auto& cached = Cached(u"BootOrder", order.size() * 2);
    std::memcpy(cached.data(), order.data(), cached.size());
    keys_.Press(efi::scan::kF7);
    Passes(3);
    ASSERT_TRUE(view_->shown());
    ASSERT_EQ(view_->boot_entries().size(), size_t(shown));
    EXPECT_EQ(view_->boot_entries()[0], 1);
    // The first entry, pressed and moved a pixel at a time past the second, let go.
    gui::CWidget* list = view_->boot_list()->widget();
    int32_t x = list->AbsoluteX() + 50, y0 = list->AbsoluteY() + 10, y1 = y0 + 40;
    pointer_.Left(x, y0);
    Passes(1);
    for (int32_t y = y0; y <= y1; y++) {
      pointer_.Left(x, y);
      Passes(1);
    }
    pointer_.Move(x, y1);
    Passes(3);
    display_.SavePng(shown == 3 ? "board/one_page_boot_dragged.png" : "board/one_page_boot_twelve.png");
    ASSERT_GE(view_->boot_entries().size(), 2u);
    EXPECT_EQ(view_->boot_entries()[0], 2);
    EXPECT_EQ(view_->boot_entries()[1], 1);
    EXPECT_TRUE(fb::PimBootOrder().held());
    // "Switch all" gives the list the tuning panel's room; twice, the first layout again.
    gui::CWidget* panel = view_->boot_panel();
    const int32_t top = panel->top(), height = panel->height(), list_height = list->height();
    view_->SwitchAllBootPriority();
    Passes(1);
    EXPECT_LT(panel->top(), top);
    EXPECT_GT(list->height(), list_height);
    if (shown == 12) display_.SavePng("board/one_page_boot_switched.png");
    view_->SwitchAllBootPriority();
    Passes(1);
    EXPECT_EQ(panel->top(), top);
    EXPECT_EQ(panel->height(), height);
    EXPECT_EQ(list->height(), list_height);
    // Leaving the view puts the new order in the cached BootOrder; the hidden and the disabled option keep
    // their places, and the held order is gone.
    keys_.Press(efi::scan::kF7);
    Passes(2);
    std::vector<uint16_t> expected = order;
    std::swap(expected[1], expected[3]);  // 1 and 2
    std::vector<uint16_t> now(order.size());
    std::memcpy(now.data(), cached.data(), cached.size());
    EXPECT_EQ(now, expected);
    EXPECT_FALSE(fb::PimBootOrder().held());
    boot::FreeOptionLists();
  }
}

// A memory module with both stored profiles; it remembers which one was applied.
struct FakeDramProfiles {
  static efi::Status State(efi::DramProfileProtocol*, uint8_t* state) {
    *state = 3;
    return EFI_SUCCESS;
  }
  static efi::Status Apply(efi::DramProfileProtocol*, uint8_t index) {
    applied = index;
    return EFI_SUCCESS;
  }
  static efi::Status Current(efi::DramProfileProtocol*, uint8_t* index) {
    *index = applied;
    return EFI_SUCCESS;
  }
  static inline uint8_t applied = efi::kNoDramProfile;
  efi::DramProfileProtocol protocol{efi::kPublished<&State>, efi::kPublished<&Apply>,
                                    efi::kPublished<&Current>, u"DDR4-3200 16-18-18-38"};
};

// The view's choices, with no board modules but the ones a test installs.
class ViewChoices : public BoardScreens {
 protected:
  void SetUp() override {
    with_monitor_ = false;
    BoardScreens::SetUp();
  }
  // What the M.P.R.S. choice shows.
  std::u16string DramChoice() {
    gui::COneOfContainer* choice = view_->dram_choice();
    return choice ? choice->text() : std::u16string();
  }
};

TEST_F(ViewChoices, TheDramProfileAndTheTuningArrowsChooseAndLeavingKeepsTheProfile) {
  // Without the module the choice is "Disabled" alone, and the line says so once, by the choice.
  view_->Show();
  Passes(1);
  EXPECT_EQ(view_->dram_profile().count, 1);
  EXPECT_EQ(DramChoice(), u"Disabled");
  EXPECT_EQ(Find(u"Disabled"), SIZE_MAX);
  view_->Hide();
  FakeDramProfiles dram;
  FakeDramProfiles::applied = efi::kNoDramProfile;
  m.Install(nullptr, efi::kDramProfileProtocolGuid, &dram.protocol);
  Cached(u"Setup", 451)[449] = 1;  // Normal
  keys_.Press(efi::scan::kF7);
  Passes(2);
  EXPECT_EQ(view_->dram_profile().count, 3);
  EXPECT_EQ(view_->dram_profile().current, 2);  // none in use: "Disabled"
  EXPECT_EQ(DramChoice(), u"Disabled");
  EXPECT_EQ(Find(u"Disabled"), SIZE_MAX);
  keys_.Press(0, u'+');
  Passes(2);
  EXPECT_EQ(FakeDramProfiles::applied, 0);
  EXPECT_EQ(view_->dram_profile().current, 0);
  EXPECT_NE(Find(u"DDR4-3200 16-18-18-38"), SIZE_MAX);
  EXPECT_EQ(DramChoice(), u"Profile#1");
  // The arrows cycle the first three profiles; "Customized" is out of their reach.
  EXPECT_EQ(view_->tuning_profile(), 1);
  const uint16_t scans[] = {efi::scan::kRight, efi::scan::kRight, efi::scan::kRight, efi::scan::kLeft};
  const uint8_t after[] = {2, 0, 1, 0};
  for (size_t i = 0; i < std::size(scans); i++) {
    keys_.Press(scans[i]);
    Passes(2);
    EXPECT_EQ(view_->tuning_profile(), after[i]) << i;
  }
  display_.SavePng("board/one_page_tuning.png");
  // Leaving by the "Advanced Mode(F7)" button stores the profile.
  gui::CWidget* advanced = view_->ContainerOf(frontend::one_page::row::kAdvancedMode)->widget();
  const int32_t ax = advanced->AbsoluteX() + advanced->width() / 2,
                ay = advanced->AbsoluteY() + advanced->height() / 2;
  pointer_.Left(ax, ay);
  pointer_.Move(ax, ay);
  Passes(3);
  EXPECT_FALSE(view_->shown());
  uint8_t mode = 0, count = 0;
  ASSERT_EQ(fb::GetOcModeSetting(&mode, &count), EFI_SUCCESS);
  EXPECT_EQ(mode, 0);
  // A family 17h model 08h processor leaves the first profile out.
  m.hardware().cpuid[{0x80000001, 0}] = {0x00800F82, 0, 0, 0};
  view_->Show();
  Passes(1);
  EXPECT_EQ(view_->tuning_profile(), 0);
  view_->NextTuningProfile();
  EXPECT_EQ(view_->tuning_profile(), 1);
  view_->NextTuningProfile();
  view_->NextTuningProfile();
  EXPECT_EQ(view_->tuning_profile(), 1);
  view_->PreviousTuningProfile();
  EXPECT_EQ(view_->tuning_profile(), 2);
  view_->Hide();
}

// The header's buttons light under the pointer; the FAQ popup shows once its button was clicked and then
// follows the pointer over it; a new tuning profile slides its pictures in; the corners' traces play while
// the view is shown; and every text is read again in another language.
TEST_F(BoardScreens, HeaderButtonsTuningPicturesAndLanguage) {
  keys_.Press(efi::scan::kF7);
  Passes(2);
  ASSERT_TRUE(view_->shown());
  auto middle = [](gui::CControlContainer* c) {
    gui::CWidget* w = c->widget();
    return std::pair{w->AbsoluteX() + w->width() / 2, w->AbsoluteY() + w->height() / 2};
  };
  gui::CPushButtonContainer* language = view_->language_button();
  gui::CPushButtonContainer* faq = view_->faq_button();
  ASSERT_TRUE(language && faq);
  // One platform language: nothing to choose.
  EXPECT_EQ(language->state(), gui::ControlState::Disabled);
  auto [fx, fy] = middle(faq);
  const int32_t away = fy - 300;
  pointer_.Move(fx, fy);
  Passes(3);
  EXPECT_TRUE(m.LogContains("Setup: one-page view FAQ button lit"));
  EXPECT_FALSE(view_->faq_shown());  // not before a click
  pointer_.Left(fx, fy);
  pointer_.Move(fx, fy);
  Passes(3);
  EXPECT_TRUE(view_->faq_shown());
  std::filesystem::create_directories("board");
  display_.SavePng("board/one_page_faq.png");
  pointer_.Move(fx, away);
  Passes(3);
  EXPECT_FALSE(view_->faq_shown());
  pointer_.Move(fx, fy);
  Passes(3);
  EXPECT_TRUE(view_->faq_shown());
  pointer_.Move(fx, away);
  Passes(3);

  // The first profile shows at once; the next one slides in over 400 ms and both layers end at home.
  gui::CSlideShowContainer* gauge = view_->tuning_picture();
  gui::CSlideShowContainer* badge = view_->tuning_badge();
  EXPECT_FALSE(gauge->running());
  uint8_t before = view_->tuning_profile();
  int32_t home = gauge->incoming()->left(), full = badge->incoming()->width();
  // The new pictures' layout and their first step run in the pass that takes the key, after it.
  struct : gui::IEventHook {
    void OnHook(gui::EventHookType type, uint32_t) override {
      if (gauge->running()) after_key.push_back(type);
    }
    gui::CSlideShowContainer* gauge = nullptr;
    std::vector<gui::EventHookType> after_key;
  } hooks;
  hooks.gauge = gauge;
  context_->application().AddEventHook(&hooks, gui::EventHookType::Layout, 0);
  context_->application().AddEventHook(&hooks, gui::EventHookType::Animation, 0);
  keys_.Press(efi::scan::kRight);
  Passes(1);
  context_->application().RemoveEventHooks(&hooks);
  EXPECT_EQ(hooks.after_key, (std::vector{gui::EventHookType::Layout, gui::EventHookType::Animation}));
  Passes(1);
  ASSERT_NE(view_->tuning_profile(), before);
  EXPECT_TRUE(gauge->running());
  EXPECT_TRUE(badge->running());
  clock_.now += gui::CSlideShowContainer::kTransitionMs / 2;
  Passes(1);
  EXPECT_GT(gauge->incoming()->left(), home);   // still coming in from the right
  EXPECT_LT(badge->incoming()->width(), full);  // still being uncovered
  clock_.now += gui::CSlideShowContainer::kTransitionMs;
  Passes(2);
  EXPECT_FALSE(gauge->running());
  EXPECT_EQ(gauge->incoming()->left(), home);
  EXPECT_EQ(badge->incoming()->width(), full);
  EXPECT_EQ(gauge->outgoing()->alpha(), 0);

  // The traces: frames of the two loops in step while shown, back to their first frame when left.
  gui::CSpinnerContainer* corner = view_->decoration(1);
  for (int i = 0; i < 3; i++) {
    clock_.now += gui::CSpinnerContainer::kMediumMs;
    Passes(1);
  }
  uint16_t frame = corner->ImageId();
  EXPECT_GT(frame, 2415);
  EXPECT_LT(frame, 2415 + 28);
  EXPECT_EQ(view_->decoration(0)->ImageId(), frame - 2415 + 2385);
  display_.SavePng("board/one_page_header.png");

  // Another language: the fixed texts, the buttons and the tool buttons' captions follow.
  engine::SetCurrentLanguage("de-DE");
  view_->ShowLanguage();
  Passes(1);
  EXPECT_EQ(faq->caption(), u"In den FAQ suchen");
  EXPECT_EQ(language->caption(), u"Deutsch");
  display_.SavePng("board/one_page_german.png");
  engine::SetCurrentLanguage("en-US");
  view_->ShowLanguage();
  EXPECT_EQ(faq->caption(), u"Search on FAQ");
  view_->Hide();
  EXPECT_EQ(corner->ImageId(), 2415);
}

// The frame's hardware monitor column, taken off a frame built from its table and shown by itself, its
// page timer reporting to the item event handler as on the frame.
class FrameMonitor : public BoardScreens {
 protected:
  void SetUp() override {
    BoardScreens::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    host_.gui = context_.get();
    host_.geometry = frontend::MakeGeometry(1024, 768);
    host_.content_layer = context_->ContentLayer();
    host_.owner = &frontend::CurrentItemEvents();
    frame_ = frontend::frame_table::BuildFrameTree(host_.geometry, nullptr);
    ASSERT_TRUE(frame_);
    frontend::BuildHardwareMonitorPanel(*frame_, host_.geometry, nullptr);
    column_ = frontend::RemoveChildNode(*frame_, FindNodeById(frame_.get(), frontend::frame_table::kMonitor));
    ASSERT_TRUE(column_);
    panel_ = std::make_unique<frontend::CHwMonitorPanel>(*context_, host_, *column_);
    frontend::ShowTree(host_, *column_, context_->ContentLayer());
    panel_->Shown();
  }
  void TearDown() override {
    if (column_) {
      frontend::CurrentItemEvents().UnregisterTree(column_.get());
      frontend::DetachTreeWidgets(*column_);
    }
    panel_.reset();
    BoardScreens::TearDown();
  }
  // One tick of the column's page timer (two of the timer service's).
  void Tick() {
    for (int i = 0; i < 2; i++) {
      clock_.now += gui::kTimerTickMs;
      Passes(1);
    }
  }
  std::u16string Shown(size_t index) { return std::u16string(panel_->value_text(index)); }

  frontend::TreeHost host_;
  std::unique_ptr<frontend::GuiItemNode> frame_, column_;
  std::unique_ptr<frontend::CHwMonitorPanel> panel_;
};

using frontend::GuiItemNode;
namespace ft = frontend::frame_table;

// The groups fill the column's list: the title row, then per group its header row and its readings two to a
// line, the odd last one across the whole line, with a rule between the groups. A frame without the list gets
// no rows at all.
TEST_F(FrameMonitor, TheGroupsFillTheListTwoToALineAndAFrameWithoutItsListGetsNone) {
  GuiItemNode* list = FindNodeById(column_.get(), ft::kMonitorList);
  ASSERT_NE(list, nullptr);
  std::vector<uint32_t> keys;
  for (GuiItemNode* row = list->first_child(); row; row = row->next()) keys.push_back(row->set_key);
  constexpr uint32_t H = ft::kMonitorHeaderRowSet, C = ft::kMonitorCellSet, W = ft::kMonitorWideCellSet,
                     R = ft::kMonitorRuleSet;
  EXPECT_EQ(keys, (std::vector<uint32_t>{H, H, C, C, C, C, W, R, H, C, C, W, R, H, C, C, W}));
  // The fifth processor reading is as wide as the two before it, and so are its caption and value.
  auto box = [](const GuiItemNode* node) {
    gui::CWidget* w = node->container->widget();
    return std::array<int32_t, 3>{w->AbsoluteX(), w->AbsoluteY(), w->width()};
  };
  GuiItemNode* first = list->first_child()->next()->next();
  GuiItemNode* second = first->next();
  GuiItemNode* fifth = second->next()->next()->next();
  EXPECT_EQ(box(second)[1], box(first)[1]);
  EXPECT_GT(box(second)[0], box(first)[0] + box(first)[2] - 1);
  EXPECT_EQ(box(fifth)[0], box(first)[0]);
  EXPECT_EQ(box(fifth)[2], 156);
  EXPECT_EQ(box(fifth->first_child())[2], 156);
  EXPECT_EQ(box(fifth->first_child()->next())[2], 156);
  EXPECT_LE(box(list->last_child())[1] + 40, box(column_.get())[1] + 608);
  std::filesystem::create_directories("board");
  Passes(1);
  display_.SavePng("board/frame_monitor.png");

  auto bare = frontend::frame_table::BuildFrameTree(host_.geometry, nullptr);
  GuiItemNode* bare_column = FindNodeById(bare.get(), ft::kMonitor);
  frontend::RemoveChildNode(*bare_column, bare_column->first_child());
  size_t before = 0, after = 0;
  frontend::ForEachNode(bare.get(), [&](GuiItemNode&) { before++; });
  frontend::BuildHardwareMonitorPanel(*bare, host_.geometry, nullptr);
  frontend::ForEachNode(bare.get(), [&](GuiItemNode&) { after++; });
  EXPECT_EQ(after, before);
}

// Each tick of the column's timer reads one value into its string; the screen shows what a round read only
// at the start of the next one, all at once. A reading outside its normal range is drawn in the warning
// colour: the processor warns from 85 degrees on.
TEST_F(FrameMonitor, EachTickReadsOneValueAndTheRoundIsDrawnAtTheStartOfTheNext) {
  const std::u16string none = u"N/A";
  for (size_t i = 0; i < panel_->value_count(); i++) {
    Tick();
    EXPECT_EQ(panel_->position(), i + 1);
  }
  // Every value is read, none drawn yet.
  for (size_t i = 0; i < panel_->value_count(); i++) EXPECT_EQ(Shown(i), none) << i;
  Tick();
  EXPECT_EQ(panel_->position(), 1u);
  EXPECT_NE(Shown(0).find(u"MHz"), std::u16string::npos);
  EXPECT_EQ(Shown(1), u"45\u00B0C");
  EXPECT_NE(Shown(10).find(u" V"), std::u16string::npos);
  board::MonitorChip& chip = board::TheMonitorChip();
  const struct {
    int32_t tenths;
    std::u16string shown;
  } cases[] = {
      {850, std::u16string(fb::kWarningColour) + u"85\u00B0C"},
      {849, u"84\u00B0C"},
  };
  for (const auto& c : cases) {
    chip.cpu_tenths = c.tenths;
    std::u16string drawn = Shown(1);
    // The temperature is read at the round's second tick and waits until the round is over.
    for (size_t i = 1; i < panel_->value_count(); i++) {
      Tick();
      EXPECT_EQ(Shown(1), drawn) << c.tenths;
    }
    Tick();
    EXPECT_EQ(Shown(1), c.shown) << c.tenths;
  }
  chip.cpu_tenths = 850;
  for (size_t i = 0; i < panel_->value_count(); i++) Tick();
  Passes(1);
  display_.SavePng("board/frame_monitor_warning.png");
  // Its page keeps its timer without ever taking the focus, also when a page shown anew registers it.
  host_.showing_new_page = true;
  frontend::RefreshItemTree(host_, *column_);
  host_.showing_new_page = false;
  context_->focus().SetFocus(panel_->widget());
  EXPECT_NE(context_->focus().current(), panel_->widget());
  Tick();
  EXPECT_EQ(panel_->position(), 2u);
}

// A round that reads the texts already drawn sends nothing to the screen; one whose reading changed is drawn
// at the start of the next.
TEST_F(FrameMonitor, ARoundThatReadsWhatIsDrawnSendsNothing) {
  for (size_t i = 0; i <= panel_->value_count(); i++) Tick();
  ASSERT_EQ(Shown(1), u"45\u00B0C");
  for (size_t i = 1; i < panel_->value_count(); i++) Tick();
  Passes(1);
  display_.blits.clear();
  Tick();
  Passes(1);
  EXPECT_EQ(display_.BlittedPixels(), 0u);
  board::TheMonitorChip().cpu_tenths = 500;
  for (size_t i = 1; i < panel_->value_count(); i++) Tick();
  Passes(1);
  display_.blits.clear();
  Tick();
  Passes(1);
  EXPECT_EQ(Shown(1), u"50\u00B0C");
  EXPECT_GT(display_.BlittedPixels(), 0u);
}

// While the pointer device has a button held (a drag over the frame), the column stands still; it does not
// step either while the frame is not the page shown.
TEST_F(FrameMonitor, TheColumnStandsStillWhileAButtonIsHeldOrTheFrameIsAway) {
  struct HeldPointer : gui::IPointerProvider {
    efi::Status Poll(gui::PointerState&) override { return EFI_NOT_READY; }
    bool ButtonHeld() override { return held; }
    bool held = true;
  } pointer;
  context_->application().SetPointerProvider(&pointer);
  Tick();
  EXPECT_EQ(panel_->position(), 0u);
  pointer.held = false;
  Tick();
  EXPECT_EQ(panel_->position(), 1u);
  panel_->Run(false);
  Tick();
  EXPECT_EQ(panel_->position(), 1u);
  panel_->Run(true);
  Tick();
  EXPECT_EQ(panel_->position(), 2u);
  context_->application().SetPointerProvider(nullptr);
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
  keys_.Press(0, u'\r');  // Ok on "Screen Capture Successfully"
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
  // The drive list and the path line both name the drive by its volume's own name.
  EXPECT_EQ(page.drive_lines(), (std::vector<std::u16string>{u"fs1:\\"}));
  EXPECT_EQ(page.path(), u"fs1:\\");
  auto path_line = [&] {
    const frontend::GuiItemNode* line =
        frontend::FindNodeById(page.tree(), frontend::oc_profile_table::kPath);
    return line ? frontend::OwnText(line->record->static_payload()->string_id) : std::u16string();
  };
  EXPECT_EQ(path_line(), u"File Path: fs1:\\");
  ASSERT_EQ(page.file_lines().size(), 1u);  // the folder; oc.txt is no profile
  page.ChooseEntry(0);
  EXPECT_EQ(page.path(), u"fs1:\\PROFILES\\");
  EXPECT_EQ(path_line(), u"File Path: fs1:\\PROFILES\\");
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
  // A profile gone from the drive since the listing: the read failure is told and the page stays.
  ASSERT_TRUE(stick.Remove("PROFILES\\OC1.CMO"));
  keys_.Press(0, u'\r');
  keys_.Press(0, u'\r');
  page.ChooseEntry(oc1);
  EXPECT_TRUE(g_imported.empty());
  EXPECT_FALSE(page.ended());
  // A drive that takes no file at all: its message, then the page ends, with nothing written.
  stick.set_read_only(true);
  keys_.Press(0, u'\r');
  page.SaveProfileAs(u"OC3");
  EXPECT_TRUE(page.ended());
  stick.set_read_only(false);
  EXPECT_FALSE(stick.Exists("PROFILES\\OC3.CMO"));
  fb::BindBoardVolumes({});
  g_stick = nullptr;
}
