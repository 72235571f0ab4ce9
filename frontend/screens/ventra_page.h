// The Ventra fan page: "Optimize All" and one button per fan on the left; on the right the chosen fan's
// curve editor over its grid, the mode switch of a fan with two control modes, the five profile buttons
// (Standard, Silent, Turbo, Full Speed, Manual), the Fan off option, Undo, Apply and Exit, and dials with the
// fan's speed and the processor's temperature. A profile button, the mode switch and Apply program the fan
// at once through the fan model; the "Ventra" bytes they change are saved with the setup's other changes.
// In Manual the curve's three inner points are dragged with the pointer; a point pointed at, dragged or
// focused shows its temperature and duty. Keys: the page's controls form one focus chain in their order on
// the page (Optimize All, the fans, the mode switch, the points, the profiles, Fan off, Undo, Apply, Exit);
// Tab, Down and Right go to the next control that can be pressed now, Shift+Tab, Up and Left to the one
// before, both round the ends, and Enter presses the focused one. While a fan button has the focus the
// right-hand panel rests, as it does with the pointer. F6 or Esc leave the page.
//
// The page is its layout table (ventra_table.h) built into an item tree, with a button and a curve editor
// per fan added to it, and shown through the widget factory; its controls report to the item event handler,
// whose rows' handlers call the page. The readings, the dials and the mode switch reach the screen through
// their nodes' redraw levels. What the fan model computes (the curves as pixels, the points) the page sets.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "frontend/board/fan_model.h"
#include "frontend/geometry.h"
#include "gui/controls/entry/push_button_container.h"
#include "gui/controls/graph/fan_curve_container.h"
#include "gui/toolkit/app/listeners.h"
#include "gui/toolkit/control/control_container.h"
#include "gui/toolkit/core/gui_context.h"
#include "gui/toolkit/core/widget.h"
#include "gui/toolkit/input/focus_manager.h"

namespace gui {
class CCaptionContainer;
class CGaugeContainer;
class CImageButtonContainer;
class CToggleSwitchContainer;
}  // namespace gui

namespace frontend {

class CAdvancedFrame;
class COnePageView;
class GuiItemNode;
struct TreeHost;

class CVentraPage final : public gui::IPeriodicTimer {
 public:
  static constexpr uint32_t kSpeedRefreshMs = 1000;
  // The dials' full scales: revolutions per minute and degrees.
  static constexpr double kSpeedScale = 3000, kTemperatureScale = 100;
  enum class Button : uint32_t { kOptimizeAll, kUndo, kApply, kExit, kFanOff };

  CVentraPage(gui::CGuiContext& gui, const ScreenGeometry& geometry);
  ~CVentraPage();
  CVentraPage(const CVentraPage&) = delete;
  CVentraPage& operator=(const CVentraPage&) = delete;

  void Show();
  void Hide();
  bool shown() const { return shown_; }
  // The page's item tree (null until the page was first shown).
  const GuiItemNode* tree() const { return tree_.get(); }
  // The view below the page, which shows what the page applies.
  void SetOnePageView(COnePageView* view) { one_page_view_ = view; }
  // The Advanced-mode frame below the page, whose rows Exit reads again.
  void SetFrame(CAdvancedFrame* frame) { frame_ = frame; }
  // The page's keys while it is shown; false for a key it leaves alone.
  bool OnAction(gui::ActionCode action);
  void Tick() override;

  // What the page's items report, through their rows' handlers: a fan button activated (no data) or its
  // focus gained or lost, the curve changed by the pointer, the pointer over a curve point or off it, a
  // button, a profile button, the mode switch's new value.
  void OnFanItem(size_t fan, const void* data);
  void OnCurveItem(size_t fan);
  void OnPointItem(size_t index, const void* data);
  void OnButtonItem(Button which);
  void OnProfileItem(board::FanProfile profile);
  void OnModeItem(bool on);

  // What the page shows, for tests and the scenarios' log.
  size_t fan() const { return fan_; }
  // The current fan's profile in use.
  board::FanProfile profile() const { return profile_; }
  gui::CFanCurveContainer* editor(size_t fan) const {
    return fan < board::kFanCount ? fans_[fan].editor : nullptr;
  }
  gui::CControlContainer* button(Button which) const;
  gui::CControlContainer* profile_button(board::FanProfile profile) const;
  gui::CControlContainer* fan_button(size_t fan) const {
    return fan < board::kFanCount ? fans_[fan].button : nullptr;
  }
  gui::CControlContainer* mode_switch() const;
  bool mode_switch_shown() const;
  bool mode_switch_on() const;
  bool fan_off_shown() const;
  bool fan_off_ticked() const { return fan_off_ticked_; }
  bool undo_apply_enabled() const { return undo_apply_enabled_; }
  // The control with the keyboard focus, and the controls that the keys reach now, in chain order.
  gui::CControlContainer* focused() const;
  std::vector<gui::CControlContainer*> FocusChain() const;
  // False while a fan button has the focus: the right-hand controls rest until the focus moves on.
  bool panel_active() const { return panel_active_; }
  gui::CGaugeContainer* speed_gauge() const { return speed_gauge_; }
  const std::u16string& speed_text() const { return shown_rpm_; }
  // The control built for a row of the page's table (null before the page is built).
  gui::CControlContainer* Control(uint32_t row_id) const;
  // The editor's points of the current fan in degrees and duty (T0-T4, D0-D4).
  std::array<uint32_t, 2 * board::kCurvePoints> EditedPoints() const;

 private:
  struct Fan {
    gui::CPushButtonContainer* button = nullptr;
    gui::CFanCurveContainer* editor = nullptr;
    GuiItemNode* curve = nullptr;
    uint32_t mode = board::kFanMode0;
  };

  // Builds the page's tree from its table, with a button and a curve editor per fan, and shows it.
  void Build();
  // What the sets do not say (the dials' scales, the curve editors' pixel boxes), and the controls found.
  void Complete();
  void DropTree();
  gui::CWidget* root() const;
  void SetGridResting(bool resting);
  // After a refresh of the whole tree: the page's own states and looks again.
  void RestoreStates();
  // The editor takes the fan's live record (raised to its minimums when asked) as pixels.
  void LoadEditor(size_t fan, bool raise_to_minimum);
  void SelectFan(size_t fan);
  void SetUpModeSwitch();
  void UpdateFanOffOption();
  void UpdateUndoApply();
  void SetUndoApplyEnabled(bool enabled);
  void MarkSelected();
  // Every control of the chain in its order, and whether the keys reach it now.
  std::vector<gui::CControlContainer*> ChainControls() const;
  bool Reachable(gui::CControlContainer* control) const;
  // Gives the chain its entries' states; a focused control that can no longer be pressed hands the focus to
  // the current profile's button.
  void UpdateChain();
  void MoveFocus(int32_t step);
  void FocusControl(gui::CControlContainer* control);
  // The control's name in the log.
  std::string FocusName(gui::CControlContainer* control) const;
  void SetPanelActive(bool active);

  void PressProfile(board::FanProfile profile);
  void SwitchMode(bool on);
  void ToggleFanOff();
  void ApplyCurrentFan();
  void ApplyChanges();
  void Undo();
  void OptimizeAll();
  // Leaves the page by its Exit button: the main page below reads its items again.
  void Exit();
  // The view below shows the fans' profiles and curves as they are now.
  void RefreshViewBelow();
  void LogCurves() const;

  gui::CGuiContext& gui_;
  ScreenGeometry geometry_;
  std::unique_ptr<TreeHost> host_;
  std::unique_ptr<GuiItemNode> tree_;
  Fan fans_[board::kFanCount];
  gui::CPushButtonContainer* profile_buttons_[board::kFanProfileCount] = {};
  gui::CPushButtonContainer* optimize_ = nullptr;
  gui::CPushButtonContainer* undo_ = nullptr;
  gui::CPushButtonContainer* apply_ = nullptr;
  gui::CPushButtonContainer* exit_ = nullptr;
  gui::CImageButtonContainer* fan_off_ = nullptr;
  gui::CCaptionContainer* fan_off_caption_ = nullptr;
  gui::CToggleSwitchContainer* mode_switch_ = nullptr;
  gui::CWidget* mode_row_ = nullptr;
  gui::CGaugeContainer* speed_gauge_ = nullptr;
  gui::CGaugeContainer* temperature_gauge_ = nullptr;
  std::u16string shown_rpm_, shown_degrees_;
  // The focus chain of the screen below, given back when the page is left.
  gui::CSavedFocusChain saved_chain_;
  size_t fan_ = 0;
  board::FanProfile profile_ = board::FanProfile::kStandard;  // the current fan's
  bool fan_off_ticked_ = false, undo_apply_enabled_ = false, panel_active_ = true;
  bool shown_ = false;
  // The language the page's tree was built in.
  std::string built_language_;
  COnePageView* one_page_view_ = nullptr;
  CAdvancedFrame* frame_ = nullptr;
};

}  // namespace frontend
