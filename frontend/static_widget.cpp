#include "frontend/static_widget.h"

#include "engine/hii/strings.h"
#include "frontend/tree/item_model.h"
#include "gui/toolkit/text/text_label.h"
#include "platform/system.h"

namespace frontend {

gui::CWidget* BuildStaticWidget(PageItemNode& node, gui::CWidget* parent, std::u16string_view text,
                                const ScreenGeometry& geometry) {
  const PageNodeRow& row = node.row();
  gui::CWidget* widget;
  if (row.type == PageNodeType::Label) {
    auto* label = new gui::CTextLabel(parent);
    label->SetText(text);
    label->SetFontSize(geometry.Y(row.font_size));
    label->SetAlignment(gui::HorizontalAlign::Left, gui::VerticalAlign::Centre);
    widget = label->widget();
  } else {
    widget = new gui::CWidget(parent);
  }
  widget->SetPosition(geometry.X(row.x), geometry.Y(row.y));
  widget->SetSize(geometry.X(row.width), geometry.Y(row.height));
  widget->SetBackground(row.background);
  if (row.foreground) widget->SetForeground(row.foreground);
  node.SetWidget(widget);
  return widget;
}

gui::CTextLabel* AddLabel(gui::CWidget* parent, const ScreenGeometry& geometry, int32_t x, int32_t y,
                          int32_t width, int32_t height, int32_t font_size, uint32_t colour,
                          std::u16string_view text) {
  auto* label = new gui::CTextLabel(parent);
  label->SetText(text);
  label->SetFontSize(geometry.Y(font_size));
  label->SetAlignment(gui::HorizontalAlign::Left, gui::VerticalAlign::Centre);
  gui::CWidget* widget = label->widget();
  widget->SetPosition(geometry.X(x), geometry.Y(y));
  widget->SetSize(geometry.X(width), geometry.Y(height));
  widget->SetForeground(colour);
  return label;
}

std::u16string OwnString(uint16_t id) { return ProgramString(id); }

}  // namespace frontend
