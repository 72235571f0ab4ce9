// The Ventra fan page: the board's two fans, each with its five profiles (Standard, Silent, Turbo, Full
// Speed, Manual), the curve of the chosen profile and the fan's live speed. Choosing a profile applies it at
// once through the fan model, which programs the monitor and stores the choice in "Ventra" (saved with the
// setup's other changes). Up and Down choose the fan, Left and Right the profile, Enter applies, F6 or Esc
// leave the page.
#pragma once
#include <cstdint>
#include <string>

#include "frontend/board/fan_model.h"
#include "frontend/geometry.h"
#include "gui/toolkit/app/listeners.h"
#include "gui/toolkit/core/gui_context.h"
#include "gui/toolkit/core/widget.h"

namespace gui {
class CTextLabel;
}

namespace frontend {

class CFanCurveView;

class CVentraPage : public gui::IPeriodicTimer {
 public:
  static constexpr uint32_t kSpeedRefreshMs = 1000;

  CVentraPage(gui::CGuiContext& gui, const ScreenGeometry& geometry);
  ~CVentraPage();
  CVentraPage(const CVentraPage&) = delete;
  CVentraPage& operator=(const CVentraPage&) = delete;

  void Show();
  void Hide();
  bool shown() const { return shown_; }
  // The page's keys while it is shown; false for a key it leaves alone.
  bool OnAction(gui::ActionCode action);
  void Tick() override;

  size_t fan() const { return fan_; }
  board::FanProfile profile() const { return profile_; }

 private:
  void SelectFan(size_t fan);
  void SelectProfile(board::FanProfile profile);
  void Apply();
  void Paint();

  gui::CGuiContext& gui_;
  ScreenGeometry geometry_;
  gui::CRefPtr<gui::CWidget> root_;
  gui::CTextLabel* fan_labels_[board::kFanCount] = {};
  gui::CTextLabel* profile_labels_[board::kFanProfileCount] = {};
  gui::CTextLabel* speed_ = nullptr;
  gui::CTextLabel* status_ = nullptr;
  CFanCurveView* curve_ = nullptr;
  size_t fan_ = 0;
  board::FanProfile profile_ = board::FanProfile::kStandard;
  bool shown_ = false;
};

}  // namespace frontend
