#include "gui/toolkit/containers/horizontal_list_container.h"

#include "gui/toolkit/core/gui_context.h"
#include "gui/toolkit/core/widget.h"

namespace gui {

const ContainerKind CHorizontalListContainer::kKind{"CHorizontalListContainer"};

namespace {
constexpr size_t kStartOffset = 6, kSpacing = 7;  // layout parameters 346 and 347
constexpr uint32_t kLeft = 0x9006, kRight = 0x9007;
}  // namespace

CHorizontalListContainer::CHorizontalListContainer(CWidget* parent, float scale)
    : CControlContainer(parent), scale_(scale) {
  SetKind(kKind);
  ScrolledList list = MakeScrolledList(client(), DragAxis::Both);
  view_ = list.view, content_ = list.content, layout_ = list.layout;
}

void CHorizontalListContainer::ApplyAttributes(std::span<const AttributeEntry> attributes) {
  CControlContainer::ApplyAttributes(attributes);
  for (const AttributeEntry& a : attributes) {
    if (a.value.empty()) continue;
    if (a.id == kActivateAttribute) on_focus_ = a.value[0] ? OnFocus::Activate : OnFocus::Nothing;
    if (a.id == kStopAttribute) ends_ = a.value[0] ? AtTheEnds::Stop : AtTheEnds::Wrap;
  }
  layout_->SetStartOffset(int32_t(float(LayoutParameter(kStartOffset)) * scale_));
  layout_->SetSpacing(int32_t(float(LayoutParameter(kSpacing)) * scale_));
  if (CWidget* content = content_.get()) content->Relayout();
}

void CHorizontalListContainer::OnWidthChanged() {
  CControlContainer::OnWidthChanged();
  if (CScrollViewContainer* view = view_.get()) view->widget()->SetWidth(client()->width());
}

void CHorizontalListContainer::OnHeightChanged() {
  CControlContainer::OnHeightChanged();
  CWidget* content = content_.get();
  if (content && !content->AutoHeight()) content->SetHeight(client()->height());
  if (CScrollViewContainer* view = view_.get()) view->widget()->SetHeight(client()->height());
}

bool CHorizontalListContainer::Inside(CWidget* w) const { return w && w->IsInside(content_.get()); }

void CHorizontalListContainer::ScrollTo(CWidget* target, ScrollAlign align) {
  AnimateScrollToChild(content_.get(), target, client(), int32_t(float(LayoutParameter(kSpacing)) * scale_),
                       ScrollAxis::Horizontal, align);
}

void CHorizontalListContainer::Focus(CWidget* target) {
  CGuiContext* context = widget()->context();
  if (!context || !target) return;
  CRefPtr<CWidget> hold(target);
  context->focus().SetFocus(target);
  if (on_focus_ == OnFocus::Activate) target->Key(action::kEnter);
}

bool CHorizontalListContainer::Step(bool forward) {
  CWidget* d = widget()->FocusDelegate();
  if (!d) return false;
  CWidget* from = forward ? d->NextSibling() : d->PreviousSibling();
  CWidget* t = from ? (forward ? from->NextFocusable() : from->PreviousFocusable()) : nullptr;
  bool wrapped = false;
  if (!t) {
    if (ends_ == AtTheEnds::Stop) {
      if (!forward) widget()->MessageToContainerAncestor(kLeft);
      return false;
    }
    // One wrap to the other end; nothing focusable there either means nothing to do.
    CWidget* parent = d->parent();
    if (!parent || parent->children().empty()) return false;
    CWidget* end = forward ? parent->children().front().get() : parent->children().back().get();
    t = forward ? end->NextFocusable() : end->PreviousFocusable();
    if (!t) return false;
    wrapped = true;
  }
  if (Inside(t)) {
    CWidget* v = client();
    bool past_end = v->AbsoluteX() + v->width() < t->AbsoluteX() + t->width();
    bool before_start = t->AbsoluteX() < v->AbsoluteX();
    if (forward != wrapped ? past_end : before_start)
      ScrollTo(t, forward != wrapped ? ScrollAlign::End : ScrollAlign::Start);
  }
  Focus(t);
  return true;
}

bool CHorizontalListContainer::OnKey(ActionCode action) {
  CRefPtr<CWidget> self(widget());
  CGuiContext* context = self->context();
  switch (action) {
    case action::kLeft:
    case action::kUp:
      return Step(false);
    case action::kRight:
    case action::kDown:
      return Step(true);
    case action::kHome:
    case action::kEnd: {
      CWidget* t = context ? context->focus().Find(action == action::kHome ? Navigate::OldestEnabled
                                                                           : Navigate::NewestEnabled)
                           : nullptr;
      if (!t) return false;
      Focus(t);
      CWidget* content = content_.get();
      CWidget* v = client();
      if (!content || !v) return true;
      if (action == action::kHome) {
        CWidget* first = content->children().empty() ? nullptr : content->children().front().get();
        if (first && first->AbsoluteX() < v->AbsoluteX()) ScrollTo(first, ScrollAlign::Start);
      } else if (Inside(t) && t->AbsoluteX() + t->width() > v->AbsoluteX() + v->width()) {
        ScrollTo(t, ScrollAlign::End);
      }
      return true;
    }
    default:
      return false;
  }
}

void CHorizontalListContainer::OnMessage(uint32_t code) {
  CRefPtr<CWidget> w(widget());
  CGuiContext* context = w->context();
  if (code == kLeft || code == kRight) {
    OnKey(code == kLeft ? action::kLeft : action::kRight);
    return;
  }
  if (code == message::kFocusIn && context) {
    context->TakeFocusRelay(*w);
    w->MessageToContainerAncestor(code);
    w->UpdateFocusPath();
    return;
  }
  w->MessageToContainerAncestor(code);
}

}  // namespace gui
