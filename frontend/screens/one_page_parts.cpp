#include "frontend/screens/one_page_parts.h"

#include "gui/toolkit/core/widget.h"
#include "gui/toolkit/image/image_decoder.h"
#include "resources/embedded.h"

namespace frontend {
namespace {

namespace colour {
inline constexpr uint32_t kItem = 0xFF1D2630, kItemFocused = 0xFF263A4E, kItemText = 0xFFE6ECF2,
                          kItemFocusedText = 0xFF5FA8F0;
}
// The picture sits at the item's left, the text beside it.
constexpr int32_t kItemInset = 8, kItemGap = 10;

}  // namespace

gui::CImage* CViewPictures::Get(uint16_t id) {
  for (Entry& e : entries_)
    if (e.id == id) return e.image.get();
  resources::EmbeddedBlob blob = resources::EmbeddedPicture(id);
  if (!blob.size) return nullptr;
  gui::CRefPtr<gui::CImage> image = gui::DecodePng({blob.data, blob.size});
  if (!image) return nullptr;
  entries_.push_back({id, image});
  return entries_.back().image.get();
}

CViewButton::CViewButton(gui::CWidget* parent) : gui::CControlContainer(parent) {
  Enable(true);
  widget()->SetFocusCandidate(true);
}

void CViewButton::SetPicture(gui::CImage* image) {
  if (!picture_) {
    auto* layer = new gui::CWidget(widget());
    layer->SetAcceptsPointer(false);
    picture_ = layer;
  }
  picture_->SetImage(image);
  picture_->SetDrawImage(image != nullptr);
  Fit();
}

void CViewButton::SetCaption(std::u16string_view text, int32_t size, uint32_t colour) {
  if (!label_) {
    label_ = new gui::CTextLabel(widget());
    label_->widget()->SetAcceptsPointer(false);
    label_->SetAlignment(gui::HorizontalAlign::Centre, gui::VerticalAlign::Centre);
    label_->SetWrap(gui::Lines::Single, gui::BreakAt::Words);
  }
  caption_ = text;
  label_->SetText(text);
  label_->SetFontSize(size);
  label_->widget()->SetForeground(colour);
  Fit();
}

void CViewButton::Fit() {
  if (picture_) picture_->SetSize(widget()->width(), widget()->height());
  if (label_) label_->widget()->SetSize(widget()->width(), widget()->height());
}

void CViewButton::OnClick(const gui::PointerArgs&) { ReportToOwner(kViewButtonClicked); }
void CViewButton::OnWidthChanged() { Fit(); }
void CViewButton::OnHeightChanged() { Fit(); }

CBootPriorityItem::CBootPriorityItem(gui::CWidget* parent, uint16_t number, gui::CImage* kind,
                                     std::u16string_view text, int32_t width, int32_t height,
                                     int32_t text_size)
    : gui::CControlContainer(parent), number_(number), text_(text) {
  widget()->SetSize(width, height);
  widget()->SetBackground(colour::kItem);
  Enable(true);
  widget()->SetFocusCandidate(true);
  int32_t side = height - 2 * (height / 5);
  auto* icon = new gui::CWidget(widget());
  icon->SetAcceptsPointer(false);
  icon->SetPosition(kItemInset, (height - side) / 2);
  icon->SetSize(side, side);
  icon->SetImage(kind);
  icon->SetDrawImage(kind != nullptr);
  auto* label = new gui::CTextLabel(widget());
  label->widget()->SetAcceptsPointer(false);
  label->SetAlignment(gui::HorizontalAlign::Left, gui::VerticalAlign::Centre);
  label->SetWrap(gui::Lines::Single, gui::BreakAt::Characters);
  label->SetFontSize(text_size);
  label->SetText(text);
  int32_t left = kItemInset + side + kItemGap;
  label->widget()->SetPosition(left, 0);
  label->widget()->SetSize(width - left - kItemInset, height);
  label->widget()->SetForeground(colour::kItemText);
}

void CBootPriorityItem::UpdateStateLook() {
  gui::CControlContainer::UpdateStateLook();
  bool lit = focused() || hovered();
  widget()->SetBackground(lit ? colour::kItemFocused : colour::kItem);
  for (const gui::CRefPtr<gui::CWidget>& child : widget()->children())
    if (!child->image()) child->SetForeground(lit ? colour::kItemFocusedText : colour::kItemText);
}

}  // namespace frontend
