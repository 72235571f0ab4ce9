#include "gui/toolkit/containers/vertical_list_container.h"

#include <algorithm>

#include "gui/toolkit/core/gui_context.h"
#include "gui/toolkit/core/widget.h"

namespace gui {

const ContainerKind CVerticalListContainer::kKind{"CVerticalListContainer"};

namespace {
constexpr size_t kStartOffset = 6, kSpacing = 7;  // layout parameters 346 and 347
}

CVerticalListContainer::CVerticalListContainer(CWidget* parent, float scale)
    : CControlContainer(parent), scale_(scale) {
  SetKind(kKind);
  ScrolledList list = MakeScrolledList(client(), DragAxis::Vertical);
  view_ = list.view, content_ = list.content, layout_ = list.layout;
}

void CVerticalListContainer::ApplyAttributes(std::span<const AttributeEntry> attributes) {
  CControlContainer::ApplyAttributes(attributes);
  layout_->SetStartOffset(int32_t(float(LayoutParameter(kStartOffset)) * scale_));
  layout_->SetSpacing(int32_t(float(LayoutParameter(kSpacing)) * scale_));
  if (CWidget* content = content_.get()) content->Relayout();
}

int32_t CVerticalListContainer::Margin() const { return int32_t(float(LayoutParameter(kSpacing)) * scale_); }

void CVerticalListContainer::OnWidthChanged() {
  CControlContainer::OnWidthChanged();
  CWidget* v = client();
  CWidget* content = content_.get();
  if (!v || !content) return;
  if (!content->AutoWidth()) content->SetWidth(v->width());
  if (CScrollViewContainer* view = view_.get()) view->widget()->SetWidth(v->width());
}

void CVerticalListContainer::OnHeightChanged() {
  CControlContainer::OnHeightChanged();
  CWidget* v = client();
  CWidget* content = content_.get();
  if (!v || !content) return;
  if (!content->AutoHeight()) content->SetHeight(v->height());
  if (CScrollViewContainer* view = view_.get()) view->widget()->SetHeight(v->height());
}

bool CVerticalListContainer::Inside(CWidget* w) const { return w && w->IsInside(content_.get()); }

void CVerticalListContainer::ScrollTo(CWidget* target, ScrollAlign align) {
  AnimateScrollToChild(content_.get(), target, client(), Margin(), ScrollAxis::Vertical, align);
}

void CVerticalListContainer::Up() {
  CWidget* d = widget()->FocusDelegate();
  if (!d) return;
  CWidget* before = d->PreviousSibling();
  CWidget* t = before ? before->PreviousFocusable() : nullptr;
  if (!t) return Home();
  if (Inside(t) && t->AbsoluteY() < client()->AbsoluteY()) ScrollTo(t, ScrollAlign::Start);
  FocusOn(t);
}

void CVerticalListContainer::Down() {
  CWidget* d = widget()->FocusDelegate();
  if (!d) return;
  CWidget* after = d->NextSibling();
  CWidget* t = after ? after->NextFocusable() : nullptr;
  if (!t) return End();
  CWidget* v = client();
  if (Inside(t) && v->AbsoluteY() + v->height() < t->AbsoluteY() + t->height()) ScrollTo(t, ScrollAlign::End);
  FocusOn(t);
}

void CVerticalListContainer::Home() {
  CWidget* content = content_.get();
  if (!content) return;
  CWidget* first = nullptr;
  for (auto& child : content->children())
    if (child->visible()) {
      first = child.get();
      break;
    }
  if (!first) return;
  if (content->height() > client()->height()) ScrollTo(first, ScrollAlign::Start);
  FocusOn(first->NextFocusable());
}

void CVerticalListContainer::End(EndFocus focus) {
  CWidget* content = content_.get();
  if (!content) return;
  CWidget* last = nullptr;
  for (auto& child : content->children())
    if (child->visible()) last = child.get();
  if (!last) return;
  if (content->height() > client()->height()) ScrollTo(last, ScrollAlign::End);
  CWidget* t = last->PreviousFocusable();
  if (focus == EndFocus::Take) return FocusOn(t);
  if (!t) return;
  CRefPtr<CWidget> keep(t);
  t->FocusIn();
  t->FocusOut();
}

void CVerticalListContainer::FocusFirstVisibleRow() {
  CWidget* w = widget();
  std::vector<CRefPtr<CWidget>> rows = content_.get()->children();
  for (auto& row : rows) {
    CWidget* t = row->NextFocusable();
    if (t && t->AbsoluteY() > w->AbsoluteY() && t->AbsoluteY() < w->AbsoluteY() + w->height())
      return FocusOn(t);
  }
}

void CVerticalListContainer::PageUp() {
  CWidget* w = widget();
  CWidget* content = content_.get();
  if (!content || content->height() < w->height()) return;
  int32_t p = w->height();
  for (auto& e : content->children()) {
    if (e->AbsoluteY() >= w->AbsoluteY()) break;
    if (e->AbsoluteY() + e->height() > w->AbsoluteY()) {
      p += w->AbsoluteY() - (e->AbsoluteY() + e->height());
      break;
    }
  }
  if (content->top() == 0) return;
  int32_t s = std::min(p, -content->top());
  content->SetTop(content->top() + s);
  if (s != 0) FocusFirstVisibleRow();
}

void CVerticalListContainer::PageDown() {
  CWidget* w = widget();
  CWidget* content = content_.get();
  if (!content || content->height() < w->height()) return;
  int32_t p = w->height(), bottom = w->AbsoluteY() + w->height();
  for (auto& e : content->children()) {
    if (e->AbsoluteY() > bottom) break;
    if (e->AbsoluteY() + e->height() > bottom) {
      p = e->AbsoluteY() - w->AbsoluteY();
      break;
    }
  }
  int32_t r = content->height() + content->top() - p;
  if (r <= 0) return;
  if (p >= r) p = content->height() + content->top() - w->height();
  content->SetTop(content->top() - p);
  if (p != 0) FocusFirstVisibleRow();
}

bool CVerticalListContainer::OnKey(ActionCode action) {
  CRefPtr<CWidget> self(widget());
  switch (action) {
    case action::kUp:
      Up();
      return true;
    case action::kDown:
      Down();
      return true;
    case action::kPageUp:
      PageUp();
      return true;
    case action::kPageDown:
      PageDown();
      return true;
    case action::kHome:
      Home();
      return true;
    case action::kEnd:
      End();
      return true;
    case action::kShowEnd:
      End(EndFocus::Touch);
      return true;
    default:
      return false;
  }
}

void CVerticalListContainer::OnMessage(uint32_t code) {
  CRefPtr<CWidget> w(widget());
  CGuiContext* context = w->context();
  switch (code) {
    case kRestoreOrder:
      if (CWidget* parent = w->parent(); parent && parent->layout()) parent->layout()->RestoreOrder(*parent);
      w->MessageToContainerAncestor(kRestoreOrder);
      w->RequestRender();
      return;
    case message::kUp:
      Up();
      return;
    case message::kDown:
      Down();
      return;
    case message::kPageUp:
      PageUp();
      return;
    case message::kPageDown:
      PageDown();
      return;
    case message::kHome:
      Home();
      return;
    case message::kEnd:
      End();
      return;
    case kRevealFocused: {
      CWidget* t = context ? context->FocusRelay() : nullptr;
      CWidget* v = client();
      if (!t || !Inside(t)) return;
      bool below = t->AbsoluteY() + t->height() > v->AbsoluteY() + v->height();
      bool above = t->AbsoluteY() < v->AbsoluteY();
      if (above || below)
        ScrollToChild(content_.get(), t, v, Margin(), above ? ScrollAlign::Start : ScrollAlign::End);
      return;
    }
    case message::kFocusIn:
      if (context) context->TakeFocusRelay(*w);
      w->MessageToContainerAncestor(message::kFocusIn);
      w->UpdateFocusPath();
      return;
    case message::kFocusOut:
      return;
    default:
      w->MessageToContainerAncestor(code);
      return;
  }
}

}  // namespace gui
