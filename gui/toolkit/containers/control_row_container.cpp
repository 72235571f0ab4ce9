#include "gui/toolkit/containers/control_row_container.h"

#include "gui/toolkit/core/gui_context.h"
#include "gui/toolkit/core/widget.h"

namespace gui {

const ContainerKind CControlRowContainer::kKind{"CControlRowContainer"};

namespace {
constexpr uint32_t kLeft = 0x9006, kRight = 0x9007, kTab = 0x900D, kRestoreOrder = 3, kIgnored = 0x9001;
constexpr uint32_t kFocusLeftData = 3;
// Layout parameters 342 to 345: start x, start y, horizontal gap, vertical gap.
constexpr size_t kStartX = 2, kStartY = 3, kHorizontalGap = 4, kVerticalGap = 5;
}  // namespace

CControlRowContainer::CControlRowContainer(CWidget* parent, float horizontal_scale, float vertical_scale)
    : CControlContainer(parent), horizontal_scale_(horizontal_scale), vertical_scale_(vertical_scale) {
  SetKind(kKind);
  CWidget* highlight = new CWidget(client());
  highlight->SetNeedsRender(true);
  highlight_ = highlight;
  CWidget* content = new CWidget(client());
  content_ = content;
  layout_ = new RowPlacement(*this);
  content->SetLayout(layout_.get());
  client()->SetClipChildren(false);
}

CControlRowContainer::~CControlRowContainer() {
  layout_->Forget();
  if (!watch_) return;
  watch_->Forget();
  if (CWidget* content = content_.get()) content->RemoveObserver(watch_.get());
}

void CControlRowContainer::ApplyAttributes(std::span<const AttributeEntry> attributes) {
  CControlContainer::ApplyAttributes(attributes);
  for (const AttributeEntry& a : attributes)
    if (a.id == kPlacementAttribute && !a.value.empty()) {
      // One mode says both how the row's keys go and from which corner its controls are placed.
      keys_ = RowKeys(a.value[0]);
      bool from_corner = a.value[0] == uint8_t(PlacementOrigin::BottomRight);
      layout_->SetOrigin(from_corner ? PlacementOrigin::BottomRight : PlacementOrigin::TopLeft);
    }
  layout_->SetStartX(int32_t(float(LayoutParameter(kStartX)) * horizontal_scale_));
  layout_->SetStartY(int32_t(float(LayoutParameter(kStartY)) * vertical_scale_));
  layout_->SetHorizontalGap(int32_t(float(LayoutParameter(kHorizontalGap)) * horizontal_scale_));
  layout_->SetVerticalGap(int32_t(float(LayoutParameter(kVerticalGap)) * vertical_scale_));
  CWidget* content = content_.get();
  if (content) content->Relayout();
  if (content && widget()->AutoHeight() && !watch_) {
    content->SetAutoSize(content->AutoSize(), content->AutoWidth(), true);
    CGuiContext* context = widget()->context();
    watch_ = new ContentWatch(context ? &context->updates() : nullptr, *this);
    content->AddObserver(watch_.get(), observe::kLaidOut);
  }
  OnHeightChanged();
}

void CControlRowContainer::RowPlacement::Layout(CWidget& widget) {
  CPlacementLayout::Layout(widget);
  if (row_ && row_->widget()->AutoHeight()) row_->OnHeightChanged();
}

void CControlRowContainer::SetState(ControlState state) {
  CControlContainer::SetState(state);
  widget()->SetVisible(state != ControlState::Hidden);
}

void CControlRowContainer::OnWidthChanged() {
  CControlContainer::OnWidthChanged();
  int32_t width = client()->width();
  if (CWidget* content = content_.get()) content->SetWidth(width);
  if (CWidget* highlight = highlight_.get()) highlight->SetWidth(width);
}

void CControlRowContainer::OnHeightChanged() {
  CWidget* c = client();
  CWidget* content = content_.get();
  CWidget* highlight = highlight_.get();
  if (!c || !content || !highlight) return;
  if (widget()->AutoHeight()) {
    int32_t extent = layout_->extent();
    if (extent != last_extent_) {
      last_extent_ = extent;
      int32_t height = extent == CPlacementLayout::kNotLaidOut ? 0 : extent;
      c->SetHeight(height);
      content->SetHeight(height);
    }
  } else {
    c->SetHeight(widget()->height() - 2 * VerticalMargin());
    content->SetHeight(c->height());
  }
  int32_t room = c->height() - 2 * kHighlightInset;
  highlight->SetHeight(room > 0 ? room : 0);
  highlight->SetTop(kHighlightInset);
}

void CControlRowContainer::OnYChanged() {
  if (CWidget* highlight = highlight_.get()) highlight->SetTop(client()->top() + kHighlightInset);
}

void CControlRowContainer::Light(uint32_t colour) {
  if (CWidget* highlight = highlight_.get()) highlight->SetBackground(colour);
}

bool CControlRowContainer::HasFocusImage() const {
  return LookFile(Look::Focused) || SlotId(size_t(Look::Focused)) != 0;
}

// A row with a focus picture shows it over the whole row; otherwise the highlight strip takes the colour.
void CControlRowContainer::ShowHighlight() {
  if (ShowLookImage(widget(), Look::Focused)) return;
  if (uint32_t focused = BackgroundColour(Look::Focused)) Light(focused);
}

void CControlRowContainer::FocusAmong(bool forward) {
  CWidget* content = content_.get();
  CGuiContext* context = widget()->context();
  CWidget* current = context ? context->focus().current() : nullptr;
  if (!content || !current) return;
  // From the control that holds the focus, the next (or previous) shown control of the row that has
  // something focusable inside it, wrapping: one round at most.
  const auto& children = content->children();
  size_t n = children.size(), at = 0;
  auto holds = [](CWidget* outer, CWidget* inner) { return inner == outer || inner->IsInside(outer); };
  while (at < n && !holds(children[at].get(), current)) at++;
  if (at == n) return;
  for (size_t step = 1; step <= n; step++) {
    CWidget* child = children[(forward ? at + step : at + n - step) % n].get();
    if (!child->visible()) continue;
    CWidget* found = forward ? child->NextFocusable() : child->PreviousFocusable();
    if (found && holds(child, found)) return context->focus().SetFocus(found);
  }
}

void CControlRowContainer::OnMessage(uint32_t code) {
  CRefPtr<CWidget> w(widget());
  CGuiContext* context = w->context();
  switch (code) {
    case kRestoreOrder:
      if (CWidget* parent = w->parent(); parent && parent->layout()) parent->layout()->RestoreOrder(*parent);
      w->MessageToContainerAncestor(kRestoreOrder);
      return;
    case kIgnored:
      return;
    case kLeft:
    case kRight:
      if (keys_ == RowKeys::Page) return w->MessageToContainerAncestor(code);
      return FocusAmong(code == kRight);
    case kTab:
      if (keys_ != RowKeys::TabInRow) return w->MessageToContainerAncestor(code);
      return FocusAmong(true);
    case message::kFocusIn:
      if (context) context->TakeFocusRelay(*w);
      w->MessageToContainerAncestor(code);
      ReportToOwner(kFocusEvent);
      row_focused_ = true;
      ShowHighlight();
      return;
    case message::kFocusOut: {
      w->MessageToContainerAncestor(code);
      uint32_t left = kFocusLeftData;
      ReportToOwner(kFocusEvent, &left);
      row_focused_ = false;
      if (HasFocusImage()) w->SetDrawImage(false);
      Light(0);
      return;
    }
    case message::kPointerOver:
      row_hovered_ = true;
      if (HasFocusImage())
        ShowLookImage(w.get(), Look::Focused);
      else if (!row_focused_ && BackgroundColour(Look::Hover))
        Light(BackgroundColour(Look::Hover));
      else if (BackgroundColour(Look::Focused))
        Light(BackgroundColour(Look::Focused));
      return;
    case message::kPointerOut:
      row_hovered_ = false;
      if (row_focused_) return;
      if (HasFocusImage())
        w->SetDrawImage(false);
      else
        Light(0);
      return;
    default:
      w->MessageToContainerAncestor(code);
      return;
  }
}

}  // namespace gui
