// The frame's hardware monitor: the processor, memory and voltage readings of the board in three groups, in
// a column beside the form pages, built from its layout table. One reading is read again per step of its
// timer, so that a slow sensor read never holds up a key press and the column keeps moving while the frame
// is shown; a new reading reaches the screen through the tree's redraw levels.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "frontend/geometry.h"
#include "frontend/tree/item_tree.h"
#include "frontend/tree/widget_factory.h"
#include "gui/toolkit/app/listeners.h"
#include "gui/toolkit/core/gui_context.h"

namespace frontend {

class CHwMonitorPanel final : public gui::IPeriodicTimer {
 public:
  // The step period: eleven steps read every value once.
  static constexpr uint32_t kStepMs = 250;
  static constexpr size_t kValueCount = 11;
  // Builds the column at (x, y) of `parent`, design pixels; every value reads "N/A" until its first step.
  CHwMonitorPanel(gui::CGuiContext& gui, const ScreenGeometry& geometry, gui::CWidget* parent, int32_t x,
                  int32_t y);
  ~CHwMonitorPanel();
  CHwMonitorPanel(const CHwMonitorPanel&) = delete;
  CHwMonitorPanel& operator=(const CHwMonitorPanel&) = delete;

  // Runs the steps while the frame is shown.
  void Run(bool running);
  // Reads the value at the refresh position again and moves the position on, round the values; nothing
  // while a pointer button is held.
  void Step();
  void Tick() override { Step(); }
  // Every caption in the session's language, and "N/A" for a value not yet read.
  void ShowLanguage();
  size_t value_count() const { return kValueCount; }
  // The value in refresh order, as shown.
  std::u16string_view value_text(size_t index) const;
  // Its colour: the warning colour while the reading is outside its normal range.
  uint32_t value_colour(size_t index) const;
  size_t position() const { return position_; }
  gui::CWidget* widget() const;
  // Below the column, design pixels from the parent's top.
  int32_t bottom() const { return bottom_; }

 private:
  struct Value {
    GuiItemNode* node = nullptr;
    uint16_t kept = 0;  // the string of the program's own package that holds the reading
  };

  gui::CGuiContext& gui_;
  TreeHost host_;
  std::unique_ptr<GuiItemNode> tree_;
  std::array<Value, kValueCount> values_;  // in refresh order
  size_t position_ = 0;
  int32_t bottom_ = 0;
  bool running_ = false;
  bool held_ = false;  // a pointer button was held at the last step
};

}  // namespace frontend
