// CTextList: a panel of single-line rows with one focused row, scrolled so that the focused row stays in
// view. The flash page's drive and folder lists are two of them.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "gui/toolkit/core/ref_counted.h"
#include "gui/toolkit/core/widget.h"
#include "gui/toolkit/text/text_label.h"

namespace update {

struct TextListStyle {
  int32_t row_height;
  int32_t font_size;
  int32_t inset;
  uint32_t background, text, focused, focused_text, active_border;
};

class CTextList {
 public:
  // `parent` holds the list's panel at the given place, in pixels.
  CTextList(gui::CWidget* parent, int32_t x, int32_t y, int32_t width, int32_t height,
            const TextListStyle& style);

  void SetLines(std::vector<std::u16string> lines);
  size_t count() const { return lines_.size(); }
  size_t focused() const { return focused_; }
  // Moves the focus by `delta` rows, clamped to the list; scrolls when it leaves the view.
  void Move(int64_t delta);
  void FocusFirst() { Move(-int64_t(lines_.size())); }
  void FocusLast() { Move(int64_t(lines_.size())); }
  void Focus(size_t index);
  size_t visible_rows() const { return rows_.size(); }
  // The row under a point on the screen; false outside the rows that show a line.
  bool RowAt(int32_t x, int32_t y, size_t* index) const;
  // The list that takes the keys shows its focused row in the bright colour.
  void SetActive(bool active);
  void SetVisible(bool visible);
  bool visible() const { return panel_->visible(); }
  gui::CWidget* panel() const { return panel_.get(); }

 private:
  void Paint();

  TextListStyle style_;
  gui::CWeakPtr<gui::CWidget> panel_;
  std::vector<gui::CWeakPtr<gui::CWidget>> rows_;
  std::vector<std::u16string> lines_;
  size_t focused_ = 0, first_ = 0;
  bool active_ = false;
};

}  // namespace update
