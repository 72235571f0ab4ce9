// The frame's hardware monitor: the processor, memory and voltage readings of the board in three groups, in
// the column right of the form pages. The frame's table holds the column, its list and its title row; the
// groups' rows are hung under the list when the frame is built. The column's page timer steps the readings:
// each step reads one value into its string of the program's own package, so that a slow sensor never holds
// up a key, and the first step of each round of eleven draws what the round before read, at once, through
// the tree's redraw levels (nothing when the round read the texts already drawn).
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "frontend/geometry.h"
#include "frontend/tree/item_tree.h"
#include "frontend/tree/widget_factory.h"
#include "gui/toolkit/core/gui_context.h"

namespace frontend {

// Hangs the three groups' rows under the column's list (the frame node whose key is the list's set); nothing
// at all when the frame has no list. Their sets are the frame's.
void BuildHardwareMonitorPanel(GuiItemNode& frame, const ScreenGeometry& geometry, void* context);

// The column's row handler, called at each tick of its page timer: one step of the panel that its record
// belongs to.
void StepHardwareMonitor(GuiItemRecord& record, const void* data);

class CHwMonitorPanel final {
 public:
  static constexpr size_t kValueCount = 11;
  // Steps the column `panel` (the frame's node of the column, its rows built) of a tree that `host` shows.
  CHwMonitorPanel(gui::CGuiContext& gui, TreeHost& host, GuiItemNode& panel);
  ~CHwMonitorPanel();
  CHwMonitorPanel(const CHwMonitorPanel&) = delete;
  CHwMonitorPanel& operator=(const CHwMonitorPanel&) = delete;

  // The column steps only while the frame is the page shown (not under a popup).
  void Run(bool running) { running_ = running; }
  // One step: at the start of a round the column is drawn anew when the round before read a text that
  // differs; then the value at the refresh position is read into its string (when its text changed) and the
  // position moves on. Nothing while a pointer button is held.
  void Step();
  // After the frame's widgets were made: the pointer passes through the column to the frame, and the
  // column's page reports its timer.
  void Shown();
  size_t value_count() const { return kValueCount; }
  // The value of a refresh row as drawn (with its colour escapes).
  std::u16string_view value_text(size_t index) const;
  // 0 to 11: the refresh row read next, or 11 when the round is read and waits to be drawn.
  size_t position() const { return position_; }
  gui::CWidget* widget() const;

 private:
  void Redraw();
  void KeepTimerReporting();

  gui::CGuiContext& gui_;
  TreeHost& host_;
  GuiItemNode& panel_;
  std::array<GuiItemNode*, kValueCount> values_{};  // the value nodes, in refresh order
  size_t position_ = 0;
  std::array<std::u16string, kValueCount> read_;  // the text each row's string was last given
  bool round_changed_ = false;                    // a string of this round differs from the drawn one
  bool running_ = true;
  bool held_ = false;  // a pointer button was held at the last step
};

}  // namespace frontend
