/*
 * Builds a hidden popup from nested widgets: an outer one in the accent colour, a panel inset on
 * each side so that the accent shows as a frame, and in the panel the picture and the wrapped
 * line. Only the outer widget and the label are handed back, which is enough to show the popup and
 * change its text.
 */
#include "frontend/screens/faq_popup.h"

#include "frontend/screens/one_page_style.h"
#include "frontend/static_widget.h"
#include "resources/string_ids.h"

namespace frontend {
namespace {
constexpr int32_t kInset = 10, kEmblemSide = 81, kBorder = 1, kTextSize = 13;
}

FaqPopup BuildFaqPopup(gui::CWidget* parent, const ScreenGeometry& geometry, int32_t x, int32_t y,
                       gui::CImage* emblem) {
  auto box = [&](gui::CWidget* in, int32_t bx, int32_t by, int32_t w, int32_t h) {
    auto* widget = new gui::CWidget(in);
    widget->SetPosition(geometry.X(bx), geometry.Y(by));
    widget->SetSize(geometry.X(w), geometry.Y(h));
    return widget;
  };
  FaqPopup faq;
  // An accent frame one pixel wide round the popup's panel.
  faq.popup = box(parent, x, y, kFaqPopupWidth, kFaqPopupHeight);
  faq.popup->SetBackground(one_page::colour::kAccent);
  gui::CWidget* panel =
      box(faq.popup, kBorder, kBorder, kFaqPopupWidth - 2 * kBorder, kFaqPopupHeight - 2 * kBorder);
  panel->SetBackground(one_page::colour::kButton);
  // The panel already starts 1 inside the popup, so 10 - 1 = 9 here puts the picture 10 from the
  // outer edge.
  gui::CWidget* picture = box(panel, kInset - kBorder, kInset - kBorder, kEmblemSide, kEmblemSide);
  picture->SetImage(emblem);
  picture->SetDrawImage(emblem != nullptr);
  // The text starts at 10 + 81 + 10 = 101 and is 300 - 101 - 10 = 189 wide, so it ends at 290 of
  // the panel's 298.
  int32_t text_x = kInset + kEmblemSide + kInset;
  faq.text = new gui::CTextLabel(panel);
  faq.text->SetText(OwnString(uint16_t(StringId::PimFaqText)));
  faq.text->SetFontSize(geometry.Y(kTextSize));
  faq.text->SetAlignment(gui::HorizontalAlign::Left, gui::VerticalAlign::Centre);
  faq.text->SetWrap(gui::Lines::Multiple, gui::BreakAt::Words);
  gui::CWidget* line = faq.text->widget();
  line->SetPosition(geometry.X(text_x), geometry.Y(kInset));
  line->SetSize(geometry.X(kFaqPopupWidth - text_x - kInset), geometry.Y(kEmblemSide));
  line->SetForeground(one_page::colour::kText);
  faq.popup->SetVisible(false);
  return faq;
}

}  // namespace frontend
