#include "gui/toolkit/containers/scroll_stack_container.h"

#include "gui/toolkit/core/gui_context.h"
#include "gui/toolkit/core/widget.h"

namespace gui {

const ContainerKind CScrollStackContainer::kKind{"CScrollStackContainer"};

namespace {
// Layout parameters: 340 the direction, 341 the extra size across the stack, 346 the start offset, 347 the
// spacing (also the scroll margin).
constexpr size_t kDirection = 0, kExtraAcross = 1, kStartOffset = 6, kSpacing = 7;
constexpr uint32_t kPreviousUp = 0x9006, kNextDown = 0x9007, kUp = 0x9008, kDown = 0x9009, kPageUp = 0x9010,
                   kPageDown = 0x9011, kHome = 0x9012, kEnd = 0x9013;
}  // namespace

CScrollStackContainer::CScrollStackContainer(CWidget* parent, float horizontal_scale, float vertical_scale)
    : CControlContainer(parent), horizontal_scale_(horizontal_scale), vertical_scale_(vertical_scale) {
  SetKind(kKind);
  auto* view = new CScrollViewContainer(client(), DragAxis::Both);
  view_ = view;
  CWidget* content = new CWidget(view->widget());
  content_ = content;
  layout_ = new CStackLayout;
  content->SetLayout(layout_.get());
  view->SetContent(content);
}

CScrollStackContainer::~CScrollStackContainer() {
  if (!watch_) return;
  watch_->Forget();
  if (CWidget* content = content_.get()) content->RemoveObserver(watch_.get());
}

StackDirection CScrollStackContainer::Direction() const {
  return StackDirection(LayoutParameter(kDirection));
}

bool CScrollStackContainer::Scrolls() const {
  return Direction() == StackDirection::Vertical || Direction() == StackDirection::Horizontal;
}

int32_t CScrollStackContainer::Margin() const {
  float scale = Direction() == StackDirection::Horizontal ? horizontal_scale_ : vertical_scale_;
  return int32_t(float(LayoutParameter(kSpacing)) * scale);
}

void CScrollStackContainer::ApplyAttributes(std::span<const AttributeEntry> attributes) {
  CControlContainer::ApplyAttributes(attributes);
  CWidget* w = widget();
  CWidget* v = client();
  CWidget* content = content_.get();
  CScrollViewContainer* view = view_.get();
  if (!content || !view || !v) return;
  int32_t extra = LayoutParameter(kExtraAcross);
  CWidget* sized[] = {v, view->widget(), content};
  if (!watch_) {
    CGuiContext* context = w->context();
    watch_ = new ContentWatch(context ? &context->updates() : nullptr, *this);
  }
  // A column that holds more than it shows says so with the thumb at its right edge.
  view->ShowVerticalThumb(Direction() == StackDirection::Vertical);
  switch (Direction()) {
    case StackDirection::Vertical:
      layout_->SetVertical(true);
      layout_->SetStartOffset(int32_t(float(LayoutParameter(kStartOffset)) * vertical_scale_));
      layout_->SetSpacing(int32_t(float(LayoutParameter(kSpacing)) * vertical_scale_));
      for (CWidget* s : sized) s->SetSize(w->width() + extra, w->height());
      content->RemoveObserver(watch_.get());
      content->AddObserver(watch_.get(), observe::kLaidOut);
      OnHeightChanged();
      break;
    case StackDirection::Horizontal:
      layout_->SetVertical(false);
      layout_->SetStartOffset(int32_t(float(LayoutParameter(kStartOffset)) * horizontal_scale_));
      layout_->SetSpacing(int32_t(float(LayoutParameter(kSpacing)) * horizontal_scale_));
      for (CWidget* s : sized) s->SetSize(w->width(), w->height() + extra);
      content->RemoveObserver(watch_.get());
      content->AddObserver(watch_.get(), observe::kLaidOut);
      OnWidthChanged();
      break;
  }
  content->Relayout();
}

void CScrollStackContainer::ContentWatch::Run() {
  if (!stack_) return;
  if (stack_->Direction() == StackDirection::Horizontal)
    stack_->OnWidthChanged();
  else
    stack_->OnHeightChanged();
}

void CScrollStackContainer::OnWidthChanged() {
  CControlContainer::OnWidthChanged();
  CWidget* v = client();
  CWidget* content = content_.get();
  CScrollViewContainer* view = view_.get();
  if (!v || !content || !view || Direction() != StackDirection::Horizontal) return;
  int32_t extent = layout_->extent();
  if (extent != last_horizontal_extent_) {
    last_horizontal_extent_ = extent;
    content->SetWidth(extent == CStackLayout::kNoExtent ? 0 : extent);
  }
  // No extent yet: the view stays empty until the items are laid out.
  if (extent == CStackLayout::kNoExtent) v->SetWidth(0);
  view->widget()->SetWidth(v->width());
}

void CScrollStackContainer::OnHeightChanged() {
  CControlContainer::OnHeightChanged();
  CWidget* v = client();
  CWidget* content = content_.get();
  CScrollViewContainer* view = view_.get();
  if (!v || !content || !view || Direction() != StackDirection::Vertical) return;
  int32_t extent = layout_->extent();
  if (extent != last_vertical_extent_) {
    last_vertical_extent_ = extent;
    content->SetHeight(extent == CStackLayout::kNoExtent ? 0 : extent);
  }
  if (extent == CStackLayout::kNoExtent) v->SetHeight(0);
  view->widget()->SetHeight(v->height());
}

void CScrollStackContainer::BindOrder(std::span<const uint16_t> ids) {
  CWidget* content = content_.get();
  if (!content) return;
  // Only as many ids as there are items: the rest have nothing to name.
  std::vector<CRefPtr<CWidget>> children = content->children();
  for (size_t i = 0; i < children.size() && i < ids.size(); i++) children[i]->SetId(ids[i]);
}

void CScrollStackContainer::Relayout() {
  CWidget* content = content_.get();
  if (!content) return;
  layout_->Layout(*content);
  content->SetPosition(0, 0);
}

void CScrollStackContainer::OnRelease(const PointerArgs& at) {
  CControlContainer::OnRelease(at);
  Drop();
}

void CScrollStackContainer::Drop() {
  CRefPtr<CWidget> self(widget());
  CWidget* content = content_.get();
  if (!content || content->children().empty()) return;
  // The dragged item goes to its place and the items are relinked in their new order, which the focus chain
  // follows.
  std::vector<CWidget*> order = layout_->FinishDrag();
  if (CGuiContext* context = self->context()) context->focus().Reorder(order);
  reported_.clear();
  for (CWidget* item : order) reported_.push_back(uint16_t(item->id()));
  if (OwnerValue() == kNoOwnerToo) return;
  StackOrder report{uint32_t(reported_.size()), reported_.data()};
  ReportToOwner(kReordered, &report);
}

bool CScrollStackContainer::Inside(CWidget* w) const { return w && w->IsInside(content_.get()); }

void CScrollStackContainer::ScrollTo(CWidget* target, ScrollAlign align) {
  if (!Scrolls()) return;
  ScrollAxis axis = Direction() == StackDirection::Horizontal ? ScrollAxis::Horizontal : ScrollAxis::Vertical;
  AnimateScrollToChild(content_.get(), target, client(), Margin(), axis, align);
}

bool CScrollStackContainer::BeginsBefore(CWidget* target) const {
  CWidget* v = client();
  if (Direction() == StackDirection::Horizontal) return target->AbsoluteX() < v->AbsoluteX();
  if (Direction() == StackDirection::Vertical) return target->AbsoluteY() < v->AbsoluteY();
  return false;
}

bool CScrollStackContainer::EndsAfter(CWidget* target) const {
  CWidget* v = client();
  if (Direction() == StackDirection::Horizontal)
    return target->AbsoluteX() + target->width() > v->AbsoluteX() + v->width();
  if (Direction() == StackDirection::Vertical)
    return target->AbsoluteY() + target->height() > v->AbsoluteY() + v->height();
  return false;
}

void CScrollStackContainer::Previous() {
  CWidget* d = widget()->FocusDelegate();
  // Without a focused item there is nowhere to move from.
  if (!d) return;
  CWidget* before = d->PreviousSibling();
  CWidget* t = before ? before->PreviousFocusable() : nullptr;
  if (!t) return widget()->MessageToContainerAncestor(kUp);
  if (Inside(t) && BeginsBefore(t)) ScrollTo(t, ScrollAlign::Start);
  FocusOn(t);
}

void CScrollStackContainer::Next() {
  CWidget* d = widget()->FocusDelegate();
  if (!d) return;
  CWidget* after = d->NextSibling();
  CWidget* t = after ? after->NextFocusable() : nullptr;
  if (!t) return widget()->MessageToContainerAncestor(kDown);
  if (Inside(t) && EndsAfter(t)) ScrollTo(t, ScrollAlign::End);
  FocusOn(t);
}

bool CScrollStackContainer::Home() {
  CWidget* t = FocusNavigate(Navigate::OldestEnabled);
  if (!t) return false;
  FocusOn(t);
  CWidget* content = content_.get();
  if (content && !content->children().empty()) {
    CWidget* first = content->children().front().get();
    if (BeginsBefore(first)) ScrollTo(first, ScrollAlign::Start);
  }
  return true;
}

bool CScrollStackContainer::End() {
  CWidget* t = FocusNavigate(Navigate::NewestEnabled);
  if (!t) return false;
  FocusOn(t);
  if (Inside(t) && EndsAfter(t)) ScrollTo(t, ScrollAlign::End);
  return true;
}

bool CScrollStackContainer::OnKey(ActionCode action) {
  CRefPtr<CWidget> self(widget());
  switch (action) {
    case action::kLeft:
    case action::kUp:
      Previous();
      return true;
    case action::kRight:
    case action::kDown:
      Next();
      return true;
    case action::kHome:
      return Home();
    case action::kEnd:
      return End();
    default:
      return false;
  }
}

void CScrollStackContainer::OnMessage(uint32_t code) {
  CRefPtr<CWidget> w(widget());
  CGuiContext* context = w->context();
  bool vertical = Direction() == StackDirection::Vertical;
  switch (code) {
    case kPreviousUp:
    case kNextDown:
      if (vertical) return w->MessageToContainerAncestor(code);
      OnKey(code == kPreviousUp ? action::kLeft : action::kRight);
      return;
    case kUp:
    case kDown:
    case kPageUp:
    case kPageDown:
    case kHome:
    case kEnd: {
      if (!vertical) return w->MessageToContainerAncestor(code);
      static constexpr ActionCode kActions[] = {action::kUp,       action::kDown, action::kPageUp,
                                                action::kPageDown, action::kHome, action::kEnd};
      OnKey(kActions[code == kUp ? 0 : code == kDown ? 1 : code - kPageUp + 2]);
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
