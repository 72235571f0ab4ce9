/*
 * Provides a picture cache, two kinds of captioned button, a graph of the fan curves and a boot
 * list row, all built on the toolkit's widgets. The buttons let their base class settle the hover
 * state first and then tell the owner about real changes. Captions are child widgets that refuse
 * the pointer, so that it reaches the button itself, and Fit lays them out again after a new
 * caption or size. The graph works in two stages: Refresh copies the live curves and asks for a
 * render when they differ, and Draw works from that copy.
 */
#include "frontend/screens/one_page_parts.h"

#include <cairo.h>

#include <algorithm>

#include "frontend/board/fan_model.h"
#include "gui/toolkit/core/widget.h"
#include "gui/toolkit/image/image_decoder.h"
#include "gui/toolkit/render/effects.h"
#include "resources/embedded.h"

namespace frontend {
namespace {

namespace colour {
inline constexpr uint32_t kItem = 0xFF1D2630, kItemFocused = 0xFF263A4E, kItemText = 0xFFE6ECF2,
                          kItemFocusedText = 0xFF5FA8F0, kGraphBack = 0xFF0F1318, kGraphGrid = 0xFF263240,
                          kGraphDim = 0xFF98A6B4, kCaption = 0xFFE6ECF2, kDisabledCaption = 0xFF5C6670;
}
// The picture sits at the item's left, the text beside it.
constexpr int32_t kItemInset = 8, kItemGap = 10;

}  // namespace

// Decodes a picture on its first request and answers later ones from the entries. The caller gets
// a plain pointer while the entry holds the counted reference. A missing or undecodable picture
// gives null and is not remembered, so the next request tries it again.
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

// The layer is made once, on the first call. A null image keeps the layer but turns its drawing
// off, so a later picture can reuse it.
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

// Either part may not exist yet, as each is made by its first setter. Both setters and both size
// handlers end here, so the caption and the size can be set in either order.
void CViewButton::Fit() {
  if (picture_) picture_->SetSize(widget()->width(), widget()->height());
  if (label_) label_->widget()->SetSize(widget()->width(), widget()->height());
}

void CViewButton::OnClick(const gui::PointerArgs&) { ReportToOwner(kViewButtonClicked); }

void CViewButton::OnEnter(const gui::PointerArgs& at) {
  // Taken before the base class updates the state: comparing the two values reports one entry per
  // visit, and none when the base class leaves the button not hovered.
  bool was = hovered();
  gui::CControlContainer::OnEnter(at);
  if (!was && hovered()) ReportToOwner(kViewButtonEntered);
}

void CViewButton::OnLeave(const gui::PointerArgs& at) {
  bool was = hovered();
  gui::CControlContainer::OnLeave(at);
  if (was && !hovered()) ReportToOwner(kViewButtonLeft);
}
void CViewButton::OnWidthChanged() { Fit(); }
void CViewButton::OnHeightChanged() { Fit(); }

CViewImageButton::CViewImageButton(gui::CWidget* parent, const ViewButtonPictures& pictures)
    : gui::CImageButtonContainer(parent) {
  SetSlot(size_t(gui::Look::Normal), gui::kImagePackageGuid, pictures.normal);
  SetSlot(size_t(gui::Look::Focused), gui::kImagePackageGuid, pictures.lit);
  SetSlot(size_t(gui::Look::Disabled), gui::kImagePackageGuid, pictures.disabled);
  // Ticked, the button shows its hover pictures: pressed, with the pointer over it or not.
  SetSlot(size_t(gui::Look::Hover), gui::kImagePackageGuid, pictures.pressed);
  SetSlot(size_t(gui::Look::HoverFocused), gui::kImagePackageGuid, pictures.pressed);
  widget()->SetDrawImage(false);
  Enable(true);
  // Comes after the slots are filled and the button enabled, since the look is chosen from both.
  UpdateStateLook();
}

void CViewImageButton::SetCaption(std::u16string_view text, int32_t size, int32_t left) {
  if (!label_) {
    label_ = new gui::CTextLabel(imageLayer());
    label_->widget()->SetAcceptsPointer(false);
    label_->SetAlignment(gui::HorizontalAlign::Left, gui::VerticalAlign::Centre);
    label_->SetWrap(gui::Lines::Single, gui::BreakAt::Characters);
    // A state set before the first caption had no label to colour, so the new label takes its
    // colour from the current state; later changes go through SetState.
    label_->widget()->SetForeground(state() == gui::ControlState::Disabled ? colour::kDisabledCaption
                                                                           : colour::kCaption);
  }
  caption_ = text;
  // Has to be stored before Fit, which places the label by it.
  caption_left_ = left;
  label_->SetText(text);
  label_->SetFontSize(size);
  Fit();
}

void CViewImageButton::SetState(gui::ControlState state) {
  gui::CImageButtonContainer::SetState(state);
  if (label_)
    label_->widget()->SetForeground(state == gui::ControlState::Disabled ? colour::kDisabledCaption
                                                                         : colour::kCaption);
}

void CViewImageButton::OnEnter(const gui::PointerArgs& at) {
  bool was = hovered();
  gui::CImageButtonContainer::OnEnter(at);
  if (!was && hovered()) ReportToOwner(kViewButtonEntered);
}

void CViewImageButton::OnLeave(const gui::PointerArgs& at) {
  bool was = hovered();
  gui::CImageButtonContainer::OnLeave(at);
  if (was && !hovered()) ReportToOwner(kViewButtonLeft);
}

void CViewImageButton::Fit() {
  if (!label_) return;
  int32_t w = imageLayer()->width(), h = imageLayer()->height();
  label_->widget()->SetPosition(caption_left_, 0);
  // The text keeps a margin of kItemInset at the right. On a layer 180 wide with the caption at
  // 34, the label gets 180 - 34 - 8 = 138; on a layer narrower than both offsets it gets 0 instead
  // of a negative width.
  label_->widget()->SetSize(std::max(0, w - caption_left_ - kItemInset), h);
}

void CViewImageButton::OnWidthChanged() {
  gui::CImageButtonContainer::OnWidthChanged();
  // The label is measured against the image layer, so this follows the base class's own handling
  // of the new size.
  Fit();
}

void CViewImageButton::OnHeightChanged() {
  gui::CImageButtonContainer::OnHeightChanged();
  Fit();
}

CFanGraph::CFanGraph(gui::CWidget* parent) : gui::CContainer(parent) { widget()->SetNeedsRender(true); }

void CFanGraph::Refresh() {
  // The order fixes the meaning of the curve index: Draw treats index 0 as the CPU fan, with the
  // accent colour, the thicker line and the dots.
  const uint32_t ids[board::kFanCount] = {board::kCpuFanId, board::kChassisFanId};
  Curve now[board::kFanCount];
  for (size_t i = 0; i < board::kFanCount; i++) {
    const board::FanCurveSet* record = board::LiveFanRecord(ids[i]);
    // A fan without a live record, or with a profile number out of range, keeps its freshly built
    // entry. The range check must precede the cast that picks the curve.
    if (!record || record->profile >= board::kFanProfileCount) continue;
    const board::FanCurve& c = record->curve(board::CurveOfProfile(board::FanProfile(record->profile)));
    now[i].shown = true;
    for (size_t p = 0; p < board::kCurvePoints; p++)
      now[i].t[p] = int32_t(c.t[p]), now[i].d[p] = int32_t(c.d[p]);
  }
  // Compares whole curves, so repeated calls with unchanged settings cost no redraw.
  bool same = true;
  for (size_t i = 0; i < board::kFanCount; i++) same = same && now[i] == curves_[i];
  if (same) return;
  for (size_t i = 0; i < board::kFanCount; i++) curves_[i] = now[i];
  widget()->RequestRender();
}

void CFanGraph::Draw(cairo_t* canvas) {
  constexpr int kGridLines = 5;
  constexpr double kMaxDegrees = 100.0, kMaxDuty = 255.0, kBackLine = 1.5, kFrontLine = 2.5, kDot = 3.0,
                   kFullTurn = 6.2832;
  auto rgb = [canvas](uint32_t argb) { gui::SetSourceArgb(canvas, argb); };
  double w = widget()->width(), h = widget()->height();
  rgb(colour::kGraphBack);
  cairo_paint(canvas);
  rgb(colour::kGraphGrid);
  cairo_set_line_width(canvas, 1);
  for (int i = 0; i <= kGridLines; i++) {
    // Six lines each way, edges included. The half-pixel offset centres a one-pixel line on a
    // pixel: at a width of 101 they stand at 0.5, 20.5 and so on up to 100.5.
    double x = 0.5 + (w - 1) * i / kGridLines, y = 0.5 + (h - 1) * i / kGridLines;
    cairo_move_to(canvas, x, 0);
    cairo_line_to(canvas, x, h);
    cairo_move_to(canvas, 0, y);
    cairo_line_to(canvas, w, y);
  }
  cairo_stroke(canvas);
  // The chassis fan first, so that the CPU fan's curve lies on top.
  for (size_t n = board::kFanCount; n-- > 0;) {
    const Curve& c = curves_[n];
    if (!c.shown) continue;
    auto x = [&](int32_t degrees) { return w * std::clamp(degrees / kMaxDegrees, 0.0, 1.0); };
    // Duty runs from 0 to 255 and grows upwards while the canvas grows downwards. At a height of
    // 100, duty 0 lies at 100, duty 51 at 80 and duty 255 at 0. Values beyond the scale are held
    // at the edge.
    auto y = [&](int32_t duty) { return h - h * std::clamp(duty / kMaxDuty, 0.0, 1.0); };
    rgb(n == 0 ? colour::kItemFocusedText : colour::kGraphDim);
    cairo_set_line_width(canvas, n == 0 ? kFrontLine : kBackLine);
    // The line runs level from the left edge at the first point's duty, and level again from the
    // last point to the right edge, so the curve spans the whole graph.
    cairo_move_to(canvas, 0, y(c.d[0]));
    for (size_t p = 0; p < board::kCurvePoints; p++) cairo_line_to(canvas, x(c.t[p]), y(c.d[p]));
    cairo_line_to(canvas, w, y(c.d[board::kCurvePoints - 1]));
    cairo_stroke(canvas);
    if (n != 0) continue;
    for (size_t p = 0; p < board::kCurvePoints; p++) {
      cairo_arc(canvas, x(c.t[p]), y(c.d[p]), kDot, 0, kFullTurn);
      // Filling clears the path, so each dot starts afresh and no line joins it to the next.
      cairo_fill(canvas);
    }
  }
}

CBootPriorityItem::CBootPriorityItem(gui::CWidget* parent, uint16_t number, gui::CImage* kind,
                                     std::u16string_view text, int32_t width, int32_t height,
                                     int32_t text_size)
    : gui::CControlContainer(parent), number_(number), text_(text) {
  widget()->SetSize(width, height);
  widget()->SetBackground(colour::kItem);
  Enable(true);
  widget()->SetFocusCandidate(true);
  // The icon is a square with a fifth of the height, rounded down, free above and below: a height
  // of 32 gives a margin of 6 and a side of 20.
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
  // A description longer than the row says so: it ends in an ellipsis.
  label->SetOverflow(gui::Overflow::Ellipsis);
  label->SetFontSize(text_size);
  label->SetText(text);
  // Counted from the icon's side even when there is no picture, so the texts of all rows line up.
  // With a side of 20 the text starts at 8 + 20 + 10 = 38.
  int32_t left = kItemInset + side + kItemGap;
  label->widget()->SetPosition(left, 0);
  label->widget()->SetSize(width - left - kItemInset, height);
  label->widget()->SetForeground(colour::kItemText);
}

void CBootPriorityItem::UpdateStateLook() {
  gui::CControlContainer::UpdateStateLook();
  bool lit = focused() || hovered();
  widget()->SetBackground(lit ? colour::kItemFocused : colour::kItem);
  // The label is recognised as a child without an image, so any child added later without one
  // takes the text colour as well.
  for (const gui::CRefPtr<gui::CWidget>& child : widget()->children())
    if (!child->image()) child->SetForeground(lit ? colour::kItemFocusedText : colour::kItemText);
}

}  // namespace frontend
