#include "update/screens/text_list.h"

#include <algorithm>

namespace update {

CTextList::CTextList(gui::CWidget* parent, int32_t x, int32_t y, int32_t width, int32_t height,
                     const TextListStyle& style)
    : style_(style) {
  auto* panel = new gui::CWidget(parent);
  panel->SetPosition(x, y);
  panel->SetSize(width, height);
  panel->SetBackground(style.background);
  panel->SetClipChildren(true);
  panel_ = panel;
  int32_t row_count = std::max<int32_t>(1, height / style.row_height);
  for (int32_t i = 0; i < row_count; i++) {
    auto* label = new gui::CTextLabel(panel);
    label->SetFontSize(style.font_size);
    label->SetAlignment(gui::HorizontalAlign::Left, gui::VerticalAlign::Centre);
    label->SetInsets(style.inset, 0);
    gui::CWidget* row = label->widget();
    row->SetPosition(0, i * style.row_height);
    row->SetSize(width, style.row_height);
    rows_.push_back(row);
  }
  Paint();
}

void CTextList::SetLines(std::vector<std::u16string> lines) {
  lines_ = std::move(lines);
  focused_ = 0;
  first_ = 0;
  Paint();
}

void CTextList::Focus(size_t index) {
  if (lines_.empty()) return;
  focused_ = std::min(index, lines_.size() - 1);
  if (focused_ < first_) first_ = focused_;
  if (focused_ >= first_ + rows_.size()) first_ = focused_ + 1 - rows_.size();
  Paint();
}

void CTextList::Move(int64_t delta) {
  if (lines_.empty()) return;
  int64_t target = std::clamp<int64_t>(int64_t(focused_) + delta, 0, int64_t(lines_.size()) - 1);
  Focus(size_t(target));
}

bool CTextList::RowAt(int32_t x, int32_t y, size_t* index) const {
  if (!panel_ || !panel_->visible()) return false;
  for (size_t i = 0; i < rows_.size(); i++) {
    if (!rows_[i] || !rows_[i]->PointInside(x, y)) continue;
    if (first_ + i >= lines_.size()) return false;
    *index = first_ + i;
    return true;
  }
  return false;
}

void CTextList::SetActive(bool active) {
  active_ = active;
  Paint();
}

void CTextList::SetVisible(bool visible) {
  if (panel_) panel_->SetVisible(visible);
}

void CTextList::Paint() {
  for (size_t i = 0; i < rows_.size(); i++) {
    gui::CWidget* row = rows_[i].get();
    if (!row) continue;
    size_t line = first_ + i;
    auto* label = static_cast<gui::CTextLabel*>(row->container());
    label->SetText(line < lines_.size() ? std::u16string_view(lines_[line]) : std::u16string_view());
    bool focused = line == focused_ && line < lines_.size();
    row->SetBackground(focused ? (active_ ? style_.focused : style_.active_border) : 0);
    row->SetForeground(focused && active_ ? style_.focused_text : style_.text);
  }
}

}  // namespace update
