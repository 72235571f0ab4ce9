#include "frontend/static_widget.h"

#include "engine/hii/strings.h"
#include "gui/toolkit/text/text_label.h"
#include "platform/system.h"

namespace frontend {

gui::CWidget* BuildStaticWidget(GuiItemNode& node, gui::CWidget* parent, std::u16string_view text,
                                const ScreenGeometry& geometry) {
  const LayoutRow& row = node.row();
  gui::CWidget* widget;
  if (row.type == LayoutType::Label) {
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

std::u16string OwnString(uint16_t id) {
  efi::Char16* text = engine::GetHiiString(engine::kOwnPackage, id);
  if (!text) return {};
  std::u16string copy(reinterpret_cast<const char16_t*>(text));
  efi::Ignore(platform::Boot().FreePool(text));
  return copy;
}

}  // namespace frontend
