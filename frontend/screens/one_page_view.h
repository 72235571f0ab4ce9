// The one-page view: the machine's state on one screen (system information, CPU temperature with its running
// chart, voltage and board temperature, DRAM modules and their stored profile, storage ports, turning fans,
// the system tuning profile) and a boot priority list that the user drags into a new order. A periodic step
// refreshes one reading at a time; a label is drawn again only when its text changed. Building it prepares
// the session's hardware information.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "frontend/board/pim_model.h"
#include "frontend/geometry.h"
#include "frontend/screens/one_page_parts.h"
#include "gui/toolkit/app/listeners.h"
#include "gui/toolkit/core/gui_context.h"
#include "gui/toolkit/core/widget.h"

namespace gui {
class CTextLabel;
class CCurveChartContainer;
class CScrollStackContainer;
}  // namespace gui

namespace frontend {

class COnePageView : public gui::IPeriodicTimer, public gui::IControlOwner {
 public:
  // One refresh step every this many milliseconds: the four rotating readings take two seconds.
  static constexpr uint32_t kStepMs = 500;
  static constexpr uint32_t kRotatingReadings = 4;

  COnePageView(gui::CGuiContext& gui, const ScreenGeometry& geometry);
  ~COnePageView();
  COnePageView(const COnePageView&) = delete;
  COnePageView& operator=(const COnePageView&) = delete;

  // Shows the view over the frame (texts read afresh) and starts its refresh; Hide stops it.
  // Leaving hands the dragged boot order and the chosen tuning profile to the setup's values.
  void Show();
  void Hide();
  bool shown() const { return shown_; }
  void Tick() override;
  void OnControlEvent(uint64_t owner_value, uint32_t code, const void* data) override;

  // Before a save from the view: the dragged order goes into the cached BootOrder, the tuning profile
  // into its setting.
  void CommitChoices();
  // After the values were loaded again (defaults, a discard): the boot list, the DRAM profile and the
  // tuning profile as the setup has them now.
  void Reload();

  // The tuning arrows and the DRAM profile choice (the buttons' clicks and the view's keys).
  void NextTuningProfile();
  void PreviousTuningProfile();
  void ChooseNextDramProfile();
  uint8_t tuning_profile() const { return tuning_selected_; }
  const board::DramProfileOptions& dram_profile() const { return dram_; }
  // The boot options the list shows, in their order now.
  const std::vector<uint16_t>& boot_entries() const { return boot_shown_; }
  gui::CScrollStackContainer* boot_list() const { return boot_list_; }

  // What a label shows now, by its place in the build order (tests).
  const std::u16string& ValueText(size_t index) const { return values_[index].text; }
  size_t value_count() const { return values_.size(); }

 private:
  struct Value {
    gui::CTextLabel* label;
    uint32_t item;  // the hardware item it shows, or kStatic
    std::u16string prefix;
    std::u16string text;
    int64_t reading = 0;  // a fan's last speed
  };
  static constexpr uint32_t kStatic = 0xFFFFFFFF;
  gui::CWidget* Panel(gui::CWidget* parent, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour);
  gui::CTextLabel* Label(gui::CWidget* parent, int32_t x, int32_t y, int32_t w, int32_t h, int32_t size,
                         uint32_t colour, std::u16string_view text);
  size_t AddValue(gui::CWidget* parent, int32_t x, int32_t y, int32_t w, int32_t h, int32_t size,
                  uint32_t item, std::u16string_view prefix = {});
  // Sets a label's text (without colour escapes; the warning colour when the text asks for it), only when
  // it differs from what it shows.
  void SetValue(Value& value, const char16_t* text);
  void RefreshItem(size_t index);
  void RefreshAll();
  gui::CWidget* Picture(gui::CWidget* parent, int32_t x, int32_t y, int32_t w, int32_t h, uint16_t id);
  CViewButton* Button(gui::CWidget* parent, int32_t x, int32_t y, int32_t w, int32_t h, uint64_t value);
  void BuildCpuPanel(gui::CWidget* root);
  void BuildTuningPanel(gui::CWidget* root);
  void BuildBootPanel(gui::CWidget* root);
  void NewBootList();
  void RebuildBootList();
  void ShowTuningProfile();
  void ShowDramProfile(bool force_disabled);
  void TurnFans();

  gui::CGuiContext& gui_;
  ScreenGeometry geometry_;
  CViewPictures pictures_;
  gui::CRefPtr<gui::CWidget> root_;
  std::vector<Value> values_;
  std::vector<size_t> rotating_;  // values refreshed one per step
  size_t cpu_temperature_ = 0;
  size_t fan_profiles_[2] = {};
  size_t position_ = 0;
  bool shown_ = false;
  gui::CCurveChartContainer* chart_ = nullptr;
  bool chart_started_ = false;
  gui::CWidget* fan_icons_[2] = {};
  int32_t fan_angle_ = 0;
  CViewButton* dram_button_ = nullptr;
  size_t dram_name_ = 0;
  board::DramProfileOptions dram_{};
  gui::CWidget* tuning_picture_ = nullptr;
  CViewButton* tuning_name_ = nullptr;
  uint8_t tuning_selected_ = 0, tuning_count_ = 0;
  gui::CWidget* boot_panel_ = nullptr;
  gui::CScrollStackContainer* boot_list_ = nullptr;
  std::vector<uint16_t> boot_shown_;
};

}  // namespace frontend
