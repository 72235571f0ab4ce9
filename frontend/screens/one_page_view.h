// The one-page view: the machine's state on one screen (system information, CPU temperature, voltage and
// board temperature, DRAM modules, storage ports, fan speeds, the tuning profile). A periodic step refreshes
// one reading at a time; a label is drawn again only when its text changed. Building it prepares the
// session's hardware information.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "frontend/geometry.h"
#include "gui/toolkit/app/listeners.h"
#include "gui/toolkit/core/gui_context.h"
#include "gui/toolkit/core/widget.h"

namespace gui {
class CTextLabel;
}

namespace frontend {

class COnePageView : public gui::IPeriodicTimer {
 public:
  // One refresh step every this many milliseconds: the four rotating readings take two seconds.
  static constexpr uint32_t kStepMs = 500;
  static constexpr uint32_t kRotatingReadings = 4;

  COnePageView(gui::CGuiContext& gui, const ScreenGeometry& geometry);
  ~COnePageView();
  COnePageView(const COnePageView&) = delete;
  COnePageView& operator=(const COnePageView&) = delete;

  // Shows the view over the frame (texts read afresh) and starts its refresh; Hide stops it.
  void Show();
  void Hide();
  bool shown() const { return shown_; }
  void Tick() override;

  // What a label shows now, by its place in the build order (tests).
  const std::u16string& ValueText(size_t index) const { return values_[index].text; }
  size_t value_count() const { return values_.size(); }

 private:
  struct Value {
    gui::CTextLabel* label;
    uint32_t item;  // the hardware item it shows, or kStatic
    std::u16string prefix;
    std::u16string text;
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

  gui::CGuiContext& gui_;
  ScreenGeometry geometry_;
  gui::CRefPtr<gui::CWidget> root_;
  std::vector<Value> values_;
  std::vector<size_t> rotating_;  // values refreshed one per step
  size_t cpu_temperature_ = 0;
  size_t fan_profiles_[2] = {};
  size_t position_ = 0;
  bool shown_ = false;
};

}  // namespace frontend
