#include "gui/toolkit/containers/scroll_view_container.h"

#include "gui/toolkit/core/gui_context.h"
#include "gui/toolkit/core/widget.h"

namespace gui {

CScrollViewContainer::CScrollViewContainer(CWidget* parent, DragAxis axis)
    : CContainer(parent), vertical_thumb_(axis == DragAxis::Vertical) {
  CWidget* view = widget();
  view->SetClipChildren(true);
  view->SetAcceptsPointer(true);
  view->SetNeedsRender(true);
  fling_.SetAxis(axis);
}

void CScrollViewContainer::ShowVerticalThumb(bool shown) {
  if (vertical_thumb_ == shown) return;
  vertical_thumb_ = shown;
  PlaceThumb();
}

CScrollViewContainer::~CScrollViewContainer() {
  if (!watch_) return;
  watch_->Forget();
  if (CWidget* content = content_.get()) content->RemoveObserver(watch_.get());
}

void CScrollViewContainer::SetContent(CWidget* content) {
  if (CWidget* old = content_.get(); old && watch_) old->RemoveObserver(watch_.get());
  content_ = content;
  fling_.SetTarget(content);
  if (!content) return;
  if (!watch_) {
    CGuiContext* context = widget()->context();
    watch_ = new ContentWatch(context ? &context->updates() : nullptr, *this);
  }
  content->AddObserver(watch_.get(), observe::kY | observe::kWidth | observe::kHeight);
  UpdateBounds();
}

ScrolledList MakeScrolledList(CWidget* client, DragAxis axis) {
  bool column = axis == DragAxis::Vertical;
  auto* view = new CScrollViewContainer(client, axis);
  auto* content = new CWidget(view->widget());
  content->SetAutoSize(!column, !column, column);
  view->SetContent(content);
  auto* layout = new CListLayout;
  layout->SetVertical(column);
  content->SetLayout(layout);
  return {view, content, layout};
}

void CScrollViewContainer::ContentWatch::Run() {
  if (!view_) return;
  view_->UpdateBounds();
  if (CWidget* w = view_->widget()) w->RequestRender();
}

void CScrollViewContainer::UpdateBounds() {
  CWidget* content = content_.get();
  CWidget* view = widget();
  if (!content || !view) return;
  DragLimits limits;
  limits.min_x = view->width() - content->width(), limits.max_x = 0;
  limits.min_y = view->height() - content->height(), limits.max_y = 0;
  fling_.SetLimits(limits);
  PlaceThumb();
}

void CScrollViewContainer::PlaceThumb() {
  CWidget* view = widget();
  int32_t top = 0, length = 0;
  if (!Thumb(&top, &length)) {
    if (CWidget* thumb = thumb_.get()) thumb->SetVisible(false);
    return;
  }
  CWidget* thumb = thumb_.get();
  if (!thumb) {
    // A widget of its own, so that it stands over rows that fill the view's width; the pointer goes through
    // it to the row or the view below.
    thumb = new CWidget(view);
    thumb->SetBackground(kThumbColour);
    thumb->SetAcceptsPointer(false);
    thumb_ = thumb;
  }
  if (thumb->NextSibling()) thumb->BringToFront();
  thumb->SetPosition(view->width() - kThumbFromRight, top);
  thumb->SetSize(kThumbWidth, length);
  thumb->SetVisible(true);
}

bool CScrollViewContainer::Thumb(int32_t* top, int32_t* length) const {
  CWidget* content = content_.get();
  CWidget* view = widget();
  if (!vertical_thumb_ || !content || !view) return false;
  int64_t v = view->height(), c = content->height();
  if (c <= v || v <= 0) return false;
  int64_t l = v - ((c - v) * v) / c;
  if (l == 0) l = kShortestThumb;
  int64_t t = -(int64_t(content->top()) * v) / c;
  if (t + l > v) t = v - l;
  *top = int32_t(t), *length = int32_t(l);
  return true;
}

void CScrollViewContainer::OnPress(const PointerArgs& at) {
  UpdateBounds();
  fling_.tracker().SetScrollBarMapping(OnThumb());
  fling_.Press();
}

bool CScrollViewContainer::OnThumb() const {
  int32_t top = 0, length = 0;
  CWidget* view = widget();
  CGuiContext* context = view ? view->context() : nullptr;
  if (!context || !Thumb(&top, &length)) return false;
  // A press bubbles up with the coordinates of the widget it hit (a row of the content, mostly), so the
  // thumb test takes the pointer itself.
  int32_t x = context->application().PointerX() - view->AbsoluteX();
  int32_t y = context->application().PointerY() - view->AbsoluteY();
  int32_t strip = view->width() - kThumbFromRight;
  return x > strip && x <= strip + kThumbWidth && y > top && y <= top + length;
}

void CScrollViewContainer::OnRelease(const PointerArgs& at) {
  fling_.Release();
  CContainer::OnRelease(at);
}

void CScrollViewContainer::OnMessage(uint32_t code) {
  using namespace message;
  bool passed = code == kRestoreOrder || (code >= kLeft && code <= kDown) || code == kRevealFocused ||
                code == kTab || (code >= kPageUp && code <= kEnd) || code == kFocusIn || code == kFocusOut;
  if (passed && widget()) widget()->MessageToContainerAncestor(code);
}

}  // namespace gui
