// The fan page over the board's screens: where its tooltip goes, the view's button that opens it, the
// profiles and the manual curve as the monitor chip receives them, fan off and Optimize All, and the order
// in which Tab walks the page.
#include <gtest/gtest.h>

#include "gui/controls/graph/curve_chart_container.h"

#include <algorithm>
#include <filesystem>
#include <tuple>

#include "engine/hii/strings.h"
#include "frontend/screens/ventra_page.h"
#include "frontend/screens/ventra_table.h"
#include "frontend/screens/ventra_tooltip.h"
#include "gui/controls/choice/toggle_switch_container.h"
#include "gui/controls/display/caption_container.h"
#include "gui/controls/display/image_button_container.h"
#include "gui/controls/display/picture_container.h"
#include "gui/toolkit/image/image_cache.h"
#include "gui/toolkit/render/compositor.h"
#include "gui/toolkit/text/label_box.h"
#include "platform/uefi/board_hardware.h"
#include "platform/uefi/simple_text.h"
#include "tests/board/board_screens_fixture.h"

namespace {

namespace fb = frontend::board;
using board_test::BoardScreens;

// The fan page buttons' tooltip hangs under the pointer only where its far corner stays on the screen; a
// text that wraps to more lines counts with its real height.
TEST(VentraTooltip, PlacedUnderThePointerOnlyWhereItFitsWhole) {
  const frontend::ScreenGeometry design = frontend::MakeGeometry(1024, 768),
                                 wide = frontend::MakeGeometry(1280, 720);
  const struct {
    const frontend::ScreenGeometry& geometry;
    int32_t x, y, height;
    bool fits;
    frontend::TooltipPlace place;
  } cases[] = {
      {design, 500, 600, 0, true, {500, 632, 115, 25}},  // the design height at the least
      {design, 908, 100, 25, true, {908, 132, 115, 25}},
      {design, 909, 100, 25, false, {}},  // its right edge would reach past the screen
      {design, 100, 710, 25, true, {100, 742, 115, 25}},
      {design, 100, 711, 25, false, {}},
      {design, 100, 700, 40, false, {}},  // two lines no longer fit where one would
      {design, -1, 100, 25, false, {}},
      {wide, 1136, 100, 23, true, {1136, 130, 143, 23}},
      {wide, 1137, 100, 23, false, {}},
  };
  for (const auto& c : cases) {
    frontend::TooltipPlace place{};
    EXPECT_EQ(frontend::PlaceVentraTooltip(c.x, c.y, c.height, int32_t(c.geometry.width),
                                           int32_t(c.geometry.height), c.geometry, &place),
              c.fits)
        << c.x << "," << c.y;
    if (!c.fits) continue;
    EXPECT_EQ(std::tuple(place.x, place.y, place.width, place.height),
              std::tuple(c.place.x, c.place.y, c.place.width, c.place.height))
        << c.x << "," << c.y;
  }  // The hot keys button's box moves left instead, 125 pixels short of the right edge; the bottom edge
     // still
  // holds.
  frontend::TooltipPlace slid{};
  EXPECT_TRUE(
      frontend::PlaceVentraTooltip(950, 100, 25, 1024, 768, design, &slid, frontend::TooltipEdge::kSlide));
  EXPECT_EQ(std::tuple(slid.x, slid.y), std::tuple(1024 - 125, 132));
  EXPECT_TRUE(
      frontend::PlaceVentraTooltip(500, 100, 25, 1024, 768, design, &slid, frontend::TooltipEdge::kSlide));
  EXPECT_EQ(slid.x, 500);
  EXPECT_FALSE(
      frontend::PlaceVentraTooltip(950, 720, 25, 1024, 768, design, &slid, frontend::TooltipEdge::kSlide));
}

// The view's fan page button: its tooltip shows on the pointer's arrival, goes when it leaves, and a click
// opens the fan page over the view.
TEST_F(BoardScreens, TheFanPageButtonShowsItsTooltipAndOpensThePage) {
  auto* box = new gui::CLabelBox(context_->ScreenRoot(), 1.0f);
  context_->compositor().SetTooltip(box->widget());
  keys_.Press(efi::scan::kF7);
  Passes(2);
  ASSERT_TRUE(view_->shown());
  gui::CWidget* button = view_->fan_page_button()->widget();
  int32_t x = button->AbsoluteX() + button->width() / 2, y = button->AbsoluteY() + button->height() / 2;
  pointer_.Move(x, y);
  Passes(3);
  gui::CWidget* tip = box->widget();
  ASSERT_TRUE(tip->visible());
  EXPECT_EQ(std::pair(tip->AbsoluteX(), tip->AbsoluteY()), std::pair(x, y + frontend::kVentraTooltipBelow));
  EXPECT_EQ(tip->width(), frontend::kVentraTooltipWidth);
  EXPECT_EQ(box->label()->text(), u"Adjust your CPU & chassis fan");
  // The whole text lies inside the box.
  EXPECT_LE(box->label()->widget()->height(), tip->height());
  std::filesystem::create_directories("board");
  display_.SavePng("board/one_page_fan_tooltip.png");
  pointer_.Move(x, 300);
  Passes(3);
  EXPECT_FALSE(tip->visible());
  // F6 with the pointer resting on the button: the page covers it, and its tooltip goes.
  pointer_.Move(x, y);
  Passes(3);
  ASSERT_TRUE(tip->visible());
  keys_.Press(efi::scan::kF6);
  clock_.now += 1;
  Passes(3);
  ASSERT_TRUE(screens_->ventra_page().shown());
  EXPECT_FALSE(tip->visible());
  screens_->ventra_page().Hide();
  pointer_.Move(x, 300);
  Passes(3);
  pointer_.Move(x, y);
  pointer_.Left(x, y);
  pointer_.Move(x, y);
  Passes(4);
  EXPECT_TRUE(screens_->ventra_page().shown());
  EXPECT_FALSE(tip->visible());
}

class VentraPage : public BoardScreens {
 protected:
  void SetUp() override {
    with_monitor_ = false;  // the recording monitor stands in for the chip
    m.Install(nullptr, efi::kHwMonitorRegisterProtocolGuid, &monitor_.protocol);
    BoardScreens::SetUp();  // with the program's own strings, from which the page is built
    // The screen's tooltip, as the session makes it.
    auto* tooltip = new gui::CLabelBox(context_->ScreenRoot(), 1.0f);
    context_->compositor().SetTooltip(tooltip->widget());
    // The chassis fan's stored manual curve in mode 0: 30/20 %, 50/40 %, 70/80 %.
    auto& ventra = board_test::CachedVariables::Map()[u"Ventra"];
    uint8_t* fan = ventra.data() + fb::ventra::kFanStride;
    fan[fb::ventra::kManualT1] = 30, fan[fb::ventra::kManualD1] = 20;
    fan[fb::ventra::kManualT2] = 50, fan[fb::ventra::kManualD2] = 40;
    fan[fb::ventra::kManualT3] = 70, fan[fb::ventra::kManualD3] = 80;
  }
  frontend::CVentraPage& page() { return screens_->ventra_page(); }
  void Settle() {
    for (int i = 0; i < 200 && !(keys_.queue.empty() && pointer_.queue.empty()); i++) Passes(1);
    Passes(2);
  }
  // A click on a control, in its middle unless `across` (a fraction of its width) says where.
  void Click(gui::CControlContainer* control, double across = 0.5) {
    gui::CWidget* w = control->widget();
    int32_t x = w->AbsoluteX() + int32_t(w->width() * across), y = w->AbsoluteY() + w->height() / 2;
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
  // Tab until the control has the focus.
  void FocusTo(gui::CControlContainer* control) {
    for (size_t i = 0; i < 30 && page().focused() != control; i++) {
      keys_.Press(0, u'\t');
      Passes(2);
    }
    ASSERT_EQ(page().focused(), control);
  }
  board_test::RecordingMonitor monitor_;
};

// The page comes up in the language chosen since it was built, and every button reads whole: the two fans
// are told apart, and no profile or action caption runs past its button, in English and in French.
TEST_F(VentraPage, ComesUpInTheChosenLanguageWithEveryButtonReadingWhole) {
  using Button = frontend::CVentraPage::Button;
  auto text = [](gui::CControlContainer* c) {
    return static_cast<gui::CPushButtonContainer*>(c)->label()->text();
  };
  std::filesystem::create_directories("board");
  for (const char* language : {"fr-FR", "en-US"}) {
    engine::SetCurrentLanguage(language);
    keys_.Press(efi::scan::kF6);
    Passes(2);
    ASSERT_TRUE(page().shown()) << language;
    std::vector<gui::CControlContainer*> buttons = {
        page().button(Button::kOptimizeAll), page().fan_button(0),          page().fan_button(1),
        page().button(Button::kUndo),        page().button(Button::kApply), page().button(Button::kExit)};
    for (fb::FanProfile p : {fb::FanProfile::kStandard, fb::FanProfile::kSilent, fb::FanProfile::kTurbo,
                             fb::FanProfile::kFullSpeed, fb::FanProfile::kManual})
      buttons.push_back(page().profile_button(p));
    for (gui::CControlContainer* c : buttons) {
      auto* button = static_cast<gui::CPushButtonContainer*>(c);
      const std::u16string caption = text(c);
      EXPECT_FALSE(caption.empty()) << language;
      // Clear of the button's frame on both sides.
      constexpr int32_t kClearOfFrame = 2;
      EXPECT_LE(button->label()->SingleLineWidth() + 2 * kClearOfFrame, button->widget()->width())
          << language << ": " << std::string(caption.begin(), caption.end());
    }
    EXPECT_NE(text(page().fan_button(0)), text(page().fan_button(1))) << language;
    if (std::string_view(language) == "fr-FR") {
      EXPECT_EQ(text(page().button(Button::kApply)), u"Appliquer");
      EXPECT_EQ(text(page().profile_button(fb::FanProfile::kSilent)), u"Silencieux");
    } else {
      EXPECT_EQ(text(page().button(Button::kApply)), u"Apply");
    }
    display_.SavePng(std::string("board/ventra_page_") + language + ".png");
    keys_.Press(efi::scan::kEsc);
    Passes(2);
    ASSERT_FALSE(page().shown());
  }
}

TEST_F(VentraPage, FullSpeedOnTheChassisFanIsFiveWritesAndStaysInVentra) {
  auto& ventra = board_test::CachedVariables::Map()[u"Ventra"];
  ventra[fb::ventra::kFanStride + fb::ventra::kProfile] = 1;  // Silent
  keys_.Press(efi::scan::kF6);
  Passes(2);
  ASSERT_TRUE(screens_->ventra_page().shown());
  EXPECT_EQ(page().focused(), page().profile_button(fb::FanProfile::kStandard));  // the CPU fan's profile
  keys_.Press(efi::scan::kUp);  // back along the chain: CHA1 FAN
  Passes(2);
  EXPECT_EQ(page().focused(), page().fan_button(1));
  keys_.Press(0, u'\r');
  Passes(2);
  EXPECT_EQ(screens_->ventra_page().fan(), 1u);
  EXPECT_EQ(screens_->ventra_page().profile(), fb::FanProfile::kSilent);
  EXPECT_EQ(page().focused(), page().profile_button(fb::FanProfile::kSilent));
  keys_.Press(efi::scan::kRight);  // Silent -> Turbo -> Full Speed
  Passes(2);
  keys_.Press(efi::scan::kRight);
  Passes(2);
  EXPECT_EQ(page().focused(), page().profile_button(fb::FanProfile::kFullSpeed));
  std::filesystem::create_directories("board");
  display_.SavePng("board/ventra_page.png");
  EXPECT_TRUE(monitor_.writes.empty());  // moving the focus is not applying
  keys_.Press(0, u'\r');
  Passes(2);
  EXPECT_EQ(screens_->ventra_page().profile(), fb::FanProfile::kFullSpeed);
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

// The one-page view stays up below the fan page; the curve of what the page applies shows in its fan profile
// graph when it is left.
TEST_F(VentraPage, TheViewBelowShowsTheProfileTheFanPageApplied) {
  keys_.Press(efi::scan::kF7);
  Passes(2);
  ASSERT_TRUE(view_->shown());
  gui::CCurveChartContainer* graph = view_->fan_graph();
  ASSERT_TRUE(graph);
  auto profile = [&] { return graph->curves().word(gui::FanCurveSet::kProfile); };
  ASSERT_FALSE(graph->drawn().empty());
  ASSERT_EQ(profile(), uint32_t(fb::FanProfile::kStandard));
  keys_.Press(efi::scan::kF6);
  Passes(2);
  ASSERT_TRUE(page().shown());
  Click(page().profile_button(fb::FanProfile::kFullSpeed));
  ASSERT_EQ(page().profile(), fb::FanProfile::kFullSpeed);
  keys_.Press(efi::scan::kEsc);
  Passes(2);
  ASSERT_FALSE(page().shown());
  EXPECT_TRUE(view_->shown());
  EXPECT_EQ(profile(), uint32_t(fb::FanProfile::kFullSpeed));
  std::filesystem::create_directories("board");
  display_.SavePng("board/view_after_fan_page.png");
  // Optimize All rebuilds the table from what the board's tuning left while the page was up: here the CPU
  // fan on Silent.
  keys_.Press(efi::scan::kF6);
  Passes(2);
  ASSERT_TRUE(page().shown());
  auto& ventra = board_test::CachedVariables::Map()[u"Ventra"];
  ventra[fb::ventra::kMode] = fb::ventra::kMode0Template;
  ventra[fb::ventra::kProfile] = uint8_t(fb::FanProfile::kSilent);
  ASSERT_NE(profile(), uint32_t(fb::FanProfile::kSilent));
  Click(page().button(frontend::CVentraPage::Button::kOptimizeAll));
  keys_.Press(efi::scan::kEsc);
  Passes(2);
  ASSERT_FALSE(page().shown());
  EXPECT_EQ(profile(), uint32_t(fb::FanProfile::kSilent));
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
  Click(page().mode_switch(), 0.75);  // on the knob, which stands on the right half while the switch is on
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

// What the page draws are its tables' pictures: the profile slider's rail, stops and knob, the divider, the
// mode switch by state, Fan off's box clear and ticked, the curve points, Optimize All's icon.
TEST_F(VentraPage, ThePicturesAndImageControlsAreTheTablesOwn) {
  namespace v = frontend::ventra;
  using Button = frontend::CVentraPage::Button;
  keys_.Press(efi::scan::kF6);
  Passes(2);
  ASSERT_TRUE(page().shown());
  auto shows = [&](gui::CWidget* w, uint16_t id) {
    gui::CImage* picture = context_->images().ById(gui::kImagePackageGuid, id);
    return picture && w && w->DrawsImage() && w->image() == picture;
  };
  for (auto [row, id] : {std::pair{v::kProfileRail, 1033}, {v::kDivider, 768}, {v::kGrid, 1031}}) {
    auto* picture = static_cast<gui::CPictureContainer*>(page().Control(row));
    ASSERT_TRUE(picture) << row;
    EXPECT_TRUE(shows(picture->imageLayer(), uint16_t(id))) << row;
  }
  // The slider's knob stands on the focused profile, the stops elsewhere.
  auto* standard = static_cast<gui::CPushButtonContainer*>(page().profile_button(fb::FanProfile::kStandard));
  auto* silent = static_cast<gui::CPushButtonContainer*>(page().profile_button(fb::FanProfile::kSilent));
  ASSERT_EQ(page().focused(), standard);
  EXPECT_TRUE(shows(standard->holder(), 1036));
  EXPECT_TRUE(shows(silent->holder(), 1034));
  auto* optimize = static_cast<gui::CPushButtonContainer*>(page().button(Button::kOptimizeAll));
  EXPECT_TRUE(shows(optimize->icon(), 1037));

  // CHA1 FAN in mode 0: the switch on, in its picture; Fan off, offered in mode 1's template, is a clear box
  // and ticked in Manual.
  Click(page().fan_button(1));
  auto* mode = static_cast<gui::CToggleSwitchContainer*>(page().mode_switch());
  ASSERT_TRUE(page().mode_switch_shown());
  EXPECT_TRUE(shows(mode->SwitchWidget(), 256));
  Click(page().mode_switch(), 0.75);
  ASSERT_FALSE(page().mode_switch_on());
  EXPECT_TRUE(shows(mode->SwitchWidget(), 257) || shows(mode->SwitchWidget(), 263) ||
              shows(mode->SwitchWidget(), 265) || shows(mode->SwitchWidget(), 261));
  Click(page().profile_button(fb::FanProfile::kManual));
  auto* fan_off = static_cast<gui::CImageButtonContainer*>(page().button(Button::kFanOff));
  ASSERT_TRUE(page().fan_off_shown());
  pointer_.Move(0, 0);
  Settle();
  EXPECT_EQ(fan_off->shownId(), 275);
  Click(fan_off);
  ASSERT_TRUE(page().fan_off_ticked());
  pointer_.Move(0, 0);
  Settle();
  EXPECT_EQ(fan_off->shownId(), 273);
  // The inner points in Manual: 21 x 21 knobs, as their sets give them.
  gui::CWidget* point = page().editor(1)->pointLayout()->point(2);
  ASSERT_TRUE(point->visible());
  EXPECT_EQ(point->width(), 21);
  EXPECT_TRUE(
      shows(static_cast<gui::CPushButtonContainer*>(point->container()->AsControl())->holder(), 1027));
  std::filesystem::create_directories("board");
  display_.SavePng("board/ventra_page_pictures.png");
}

// The page stands where its table places it: the band from 81 (over the frame's whole tab bar) to 704, the
// parts at their design places.
TEST_F(VentraPage, ThePartsStandAtTheirTablesPlaces) {
  namespace v = frontend::ventra;
  keys_.Press(efi::scan::kF6);
  Passes(2);
  ASSERT_TRUE(page().shown());
  struct Place {
    uint32_t row;
    int32_t x, y, w, h;
  };
  // The left column reaches from 83 to the divider, 178 wide, so that longer languages read whole.
  for (Place p : {Place{v::kGrid, 304, 233, 546, 289},
                  {v::kLeftColumn, 83, 239, 178, 332},
                  {v::kOptimizeAll, 83, 239, 178, 30},
                  {v::kDivider, 269, 230, 4, 390},
                  {v::kCurveArea, 325, 244, 515, 266},
                  {v::kProfileRail, 285 + 4 + 39, 555 + 4 + 17, 341, 15},
                  {v::kStandard, 289, 570, 80, 47},
                  {v::kExit, 289 + 476, 640 + 19, 130, 35}}) {
    gui::CControlContainer* c = page().Control(p.row);
    ASSERT_TRUE(c) << p.row;
    gui::CWidget* w = c->widget();
    EXPECT_EQ(std::tuple(w->AbsoluteX(), w->AbsoluteY(), w->width(), w->height()),
              std::tuple(p.x, p.y, p.w, p.h))
        << p.row;
  }
  // The band is the second of the two backdrop rows (the look-up by id finds the first, the dimmed screen).
  gui::CWidget* band = nullptr;
  for (const auto& child : page().Control(v::kGrid)->widget()->parent()->children())
    if (child->width() == 1024 && child->height() < 768) band = child.get();
  ASSERT_TRUE(band);
  EXPECT_EQ(std::tuple(band->AbsoluteY(), band->height()), std::tuple(81, 623));
  // One set for both fan buttons: the list stacks them.
  gui::CWidget* cpu = page().fan_button(0)->widget();
  gui::CWidget* chassis = page().fan_button(1)->widget();
  EXPECT_EQ(std::tuple(cpu->AbsoluteX(), cpu->AbsoluteY(), cpu->width()), std::tuple(83, 284, 178));
  EXPECT_EQ(chassis->AbsoluteY(), cpu->AbsoluteY() + cpu->height());
  // The editor's box and its points come from their sets: 515 x 266, points 21 x 21.
  gui::CWidget* editor = page().editor(0)->widget();
  EXPECT_EQ(std::tuple(editor->width(), editor->height()), std::tuple(515, 266));
  // The title and the help under it, their last lines' descenders whole.
  EXPECT_EQ(page().Control(v::kTitle)->widget()->AbsoluteY(), 100);
  EXPECT_EQ(page().Control(v::kHelp)->widget()->AbsoluteY(), 125);
}

// Exit reads the items of the view below again (a text changed while the page was up shows); Esc leaves it
// as it was.
TEST_F(VentraPage, ExitReadsTheItemsOfTheViewBelowAgain) {
  keys_.Press(efi::scan::kF7);
  Passes(2);
  ASSERT_TRUE(view_->shown());
  // A caption of the view with a string of the program's own.
  gui::CCaptionContainer* caption = nullptr;
  uint16_t string_id = 0;
  frontend::ForEachNode(view_->tree(), [&](frontend::GuiItemNode& node) {
    if (caption || node.layout != frontend::LayoutType::Caption || !node.record || !node.record->payload ||
        node.record->payload->string_id == frontend::StaticItemPayload::kNoString || !node.control())
      return;
    auto* c = static_cast<gui::CCaptionContainer*>(node.control());
    if (c->text().empty()) return;
    caption = c, string_id = node.record->payload->string_id;
  });
  ASSERT_TRUE(caption);
  const std::u16string before = caption->text();
  auto rewrite = [&](const char16_t* text) {
    ASSERT_EQ(engine::SetTokenAllLanguages(engine::kOwnPackage, efi::StringId(string_id),
                                           reinterpret_cast<const efi::Char16*>(text)),
              string_id);
  };
  for (bool by_exit : {false, true}) {
    keys_.Press(efi::scan::kF6);
    Passes(2);
    ASSERT_TRUE(page().shown());
    rewrite(by_exit ? u"read again on Exit" : u"left alone by Esc");
    if (by_exit)
      Click(page().button(frontend::CVentraPage::Button::kExit));
    else
      keys_.Press(efi::scan::kEsc), Passes(2);
    ASSERT_FALSE(page().shown());
    EXPECT_EQ(caption->text(), by_exit ? u"read again on Exit" : before) << by_exit;
  }
}

// Tab walks every control that can be pressed now in the order of the page, round the ends, and the focused
// one always shows the focused look. On a fan button the right-hand panel rests; a focused curve point shows
// its tooltip, whole on the screen.
TEST_F(VentraPage, TabWalksTheControlsInTheirOrderAndTheFocusShows) {
  using Button = frontend::CVentraPage::Button;
  keys_.Press(efi::scan::kF6);
  Passes(2);
  Click(page().fan_button(1));  // CHA1 FAN, with its mode switch
  ASSERT_EQ(page().focused(), page().profile_button(fb::FanProfile::kStandard));
  auto walk = [&](size_t steps, uint16_t scan, char16_t character) {
    std::vector<gui::CControlContainer*> seen;
    for (size_t i = 0; i < steps; i++) {
      keys_.Press(scan, character);
      Passes(2);
      gui::CControlContainer* now = page().focused();
      seen.push_back(now);
      if (!now) continue;
      gui::Look look = now->CurrentLook();
      EXPECT_TRUE(look == gui::Look::Focused || look == gui::Look::HoverFocused) << "step " << i;
      bool on_fan = now == page().fan_button(0) || now == page().fan_button(1);
      EXPECT_EQ(page().panel_active(), !on_fan) << "step " << i;
    }
    return seen;
  };
  std::vector<gui::CControlContainer*> expected = {page().profile_button(fb::FanProfile::kSilent),
                                                   page().profile_button(fb::FanProfile::kTurbo),
                                                   page().profile_button(fb::FanProfile::kFullSpeed),
                                                   page().profile_button(fb::FanProfile::kManual),
                                                   page().button(Button::kExit),
                                                   page().button(Button::kOptimizeAll),
                                                   page().fan_button(0),
                                                   page().fan_button(1),
                                                   page().mode_switch(),
                                                   page().profile_button(fb::FanProfile::kStandard)};
  EXPECT_EQ(walk(expected.size(), 0, u'\t'), expected);
  EXPECT_EQ(page().FocusChain().size(), expected.size());
  // Up goes back the same way; on CHA1 FAN the profiles rest and cannot be pressed.
  EXPECT_EQ(walk(2, efi::scan::kUp, 0),
            (std::vector<gui::CControlContainer*>{page().mode_switch(), page().fan_button(1)}));
  EXPECT_EQ(page().profile_button(fb::FanProfile::kManual)->state(), gui::ControlState::Disabled);

  Click(page().profile_button(fb::FanProfile::kManual));
  EXPECT_EQ(page().profile(), fb::FanProfile::kStandard);
  EXPECT_EQ(walk(1, efi::scan::kDown, 0), (std::vector<gui::CControlContainer*>{page().mode_switch()}));

  // Manual brings the three inner points into the chain, between the mode switch and the profiles.
  Click(page().profile_button(fb::FanProfile::kManual));
  ASSERT_EQ(page().profile(), fb::FanProfile::kManual);
  EXPECT_EQ(page().FocusChain().size(), expected.size() + 3);
  for (int i = 0; i < 5; i++) {  // Manual -> Full Speed ... -> Standard -> point 3
    keys_.Press(efi::scan::kUp);
    Passes(2);
  }
  gui::CWidget* point3 = page().editor(1)->pointLayout()->point(3);
  ASSERT_EQ(page().focused()->widget(), point3);
  gui::CWidget* tip = context_->compositor().tooltip();
  ASSERT_TRUE(tip->visible());
  gui::CWidget* screen = context_->compositor().root();
  EXPECT_GE(tip->left(), 0);
  EXPECT_LE(tip->left() + tip->width(), screen->width());
  EXPECT_LE(tip->top() + tip->height(), screen->height());
  EXPECT_GE(tip->top(), point3->AbsoluteY() + point3->height());  // under the point, not over it
  std::filesystem::create_directories("board");
  display_.SavePng("board/ventra_page_point_focus.png");
  keys_.Press(efi::scan::kUp);
  Passes(2);
  EXPECT_EQ(page().focused()->widget(), page().editor(1)->pointLayout()->point(2));
  for (int i = 0; i < 2; i++) {  // past point 3 to Standard: the tooltip goes
    keys_.Press(efi::scan::kDown);
    Passes(2);
  }
  EXPECT_FALSE(tip->visible());

  // Enter presses the focused control: the Exit button leaves the page.
  FocusTo(page().button(Button::kExit));
  keys_.Press(0, u'\r');
  Passes(2);
  EXPECT_FALSE(page().shown());
}

// The view below keeps offering its controls to the focus manager while the fan page is up (a row that its
// timer redraws registers again); none of them joins the page's chain, so Tab goes round the page's own
// controls, and the view gets its chain back when the page is left.
TEST_F(VentraPage, ControlsBelowOfferedAgainStayOutOfThePagesChain) {
  gui::CFocusManager& focus = context_->focus();
  std::vector<gui::CControlContainer*> below;
  for (size_t i = 0; i < focus.size(); i++)
    if (gui::CContainer* c = focus.At(i)->container(); c && c->AsControl()) below.push_back(c->AsControl());
  ASSERT_FALSE(below.empty());
  size_t below_chain = focus.size();
  keys_.Press(efi::scan::kF6);
  Passes(2);
  ASSERT_TRUE(page().shown());
  for (gui::CControlContainer* c : below) c->RegisterFocus();
  std::vector<gui::CControlContainer*> own = page().FocusChain();
  for (size_t i = 0; i < focus.size(); i++)
    EXPECT_EQ(std::find(below.begin(), below.end(), focus.At(i)->container()), below.end()) << "entry " << i;
  for (size_t i = 0; i < 2 * own.size(); i++) {
    keys_.Press(0, u'\t');
    Passes(2);
    ASSERT_NE(std::find(own.begin(), own.end(), page().focused()), own.end()) << "step " << i;
  }
  page().Hide();
  EXPECT_EQ(focus.size(), below_chain);
}

}  // namespace
