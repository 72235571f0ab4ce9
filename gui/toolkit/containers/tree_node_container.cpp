#include "gui/toolkit/containers/tree_node_container.h"

#include "gui/toolkit/containers/vertical_list_container.h"
#include "gui/toolkit/control/value_types.h"
#include "gui/toolkit/core/gui_context.h"
#include "gui/toolkit/core/widget.h"
#include "gui/toolkit/text/text_label.h"
#include "platform/byte_reader.h"

namespace gui {

const ContainerKind CTreeNodeContainer::kKind{"CTreeNodeContainer"};

namespace {
constexpr float kCaptionSizeAtScaleOne = 20;
constexpr uint32_t kCaptionColour = 0xFFFFFFFF, kFocusedHeader = 0x55FFFFFF, kHoveredHeader = 0x33FFFFFF;
constexpr uint32_t kTab = 0x900D, kUp = 0x9008, kDown = 0x9009, kCollapse = 0x900E, kExpand = 0x900F,
                   kRestoreOrder = 3, kRevealFocused = 0x900C;
// Layout parameters 342 to 345: start x, start y, horizontal gap, vertical gap.
constexpr size_t kStartX = 2, kStartY = 3, kHorizontalGap = 4, kVerticalGap = 5;
uint16_t U16(std::span<const uint8_t> v) { return platform::ByteReader(v).U16(); }
constexpr double kByteScale = 255.0;
}  // namespace

CTreeNodeContainer::CTreeNodeContainer(CWidget* parent, float vertical_scale, float horizontal_scale)
    : CControlContainer(parent), horizontal_scale_(horizontal_scale), vertical_scale_(vertical_scale) {
  SetKind(kKind);
  CWidget* content = new CWidget(client());
  content_ = content;
  auto* caption = new CTextLabel(content);
  caption_ = caption;
  caption->SetFontSize(int32_t(vertical_scale * kCaptionSizeAtScaleOne));
  caption->SetWrap(Lines::Single, BreakAt::Words);
  caption->widget()->SetForeground(kCaptionColour);
  caption->widget()->SetHeight(kHeaderHeight);
  layout_ = new CTreeLayout;
  content->SetLayout(layout_.get());
  client()->SetClipChildren(true);
  widget()->SetNeedsRender(true);
  Resize();
}

CTreeNodeContainer* CTreeNodeContainer::NodeOf(CWidget* widget) {
  CContainer* c = widget ? widget->container() : nullptr;
  return c && c->IsKind(kKind) ? static_cast<CTreeNodeContainer*>(c) : nullptr;
}

CTreeNodeContainer* CTreeNodeContainer::EnclosingNode() const {
  for (CWidget* w = widget()->parent(); w; w = w->parent())
    if (CTreeNodeContainer* node = NodeOf(w)) return node;
  return nullptr;
}

void CTreeNodeContainer::ApplyAttributes(std::span<const AttributeEntry> attributes) {
  CControlContainer::ApplyAttributes(attributes);
  for (const AttributeEntry& a : attributes) {
    if (a.value.empty()) continue;
    switch (a.id) {
      case kExpandableAttribute:
        expandable_ = a.value[0] != 0;
        break;
      case kExpandedIcon:
        expanded_icon_ = U16(a.value);
        break;
      case kCollapsedIcon:
        collapsed_icon_ = U16(a.value);
        break;
      case kSpareIcon:
        spare_icon_ = U16(a.value);
        break;
      case kHoverIcon:
        hover_icon_ = U16(a.value);
        break;
      case kHoverZoneIcon:
        zone_icon_ = U16(a.value);
        break;
      default:
        break;
    }
  }
  if (CTextLabel* caption = caption_.get()) {
    ApplyFont(caption);
    if (FontSize() != 0) caption->widget()->SetHeight(kHeaderHeight);
  }
  layout_->SetStartX(int32_t(float(LayoutParameter(kStartX)) * horizontal_scale_));
  layout_->SetStartY(int32_t(float(LayoutParameter(kStartY)) * vertical_scale_));
  layout_->SetHorizontalGap(int32_t(float(LayoutParameter(kHorizontalGap)) * horizontal_scale_));
  layout_->SetVerticalGap(int32_t(float(LayoutParameter(kVerticalGap)) * vertical_scale_));
  if (CWidget* content = content_.get()) content->Relayout();
  Resize();
}

void CTreeNodeContainer::SetValue(std::vector<uint8_t> value) {
  CControlContainer::SetValue(std::move(value));
  DisplayFlag display = constraints() ? constraints()->display : DisplayFlag::Signed;
  if (auto text = FormatValue(this->value(), valueType(), display)) SetCaption(*text);
}

void CTreeNodeContainer::SetCaption(std::u16string_view text) {
  if (CTextLabel* caption = caption_.get()) caption->SetText(text);
}

void CTreeNodeContainer::Resize() {
  // The node is as tall as the tree layout's extent: its header and its shown children, with the layout's
  // margins.
  CWidget* content = content_.get();
  if (!content) return;
  content->Relayout();
  int32_t extent = layout_->extent();
  if (extent == last_content_height_ && widget()->height() == std::max(0, extent)) return;
  last_content_height_ = extent;
  int32_t height = std::max(0, extent);
  content->SetHeight(height);
  client()->SetHeight(height);
  widget()->SetHeight(height);
  // Every enclosing node grows or shrinks with this one.
  if (CTreeNodeContainer* up = EnclosingNode()) up->Resize();
}

void CTreeNodeContainer::OnWidthChanged() {
  CControlContainer::OnWidthChanged();
  // Each level of the tree is one indent narrower than the one above it, the top level than its list.
  if (CWidget* parent = widget()->parent()) client()->SetWidth(parent->width() - kExpandZone);
  if (CWidget* content = content_.get()) content->SetWidth(client()->width());
  if (CTextLabel* caption = caption_.get()) caption->widget()->SetWidth(client()->width() - kExpandZone);
}

void CTreeNodeContainer::ShowChildren(bool show) {
  CWidget* content = content_.get();
  if (!content) return;
  std::vector<CRefPtr<CWidget>> children = content->children();
  for (auto& child : children) {
    CTreeNodeContainer* node = NodeOf(child.get());
    if (!node || node->hidden_) continue;
    child->SetAcceptsPointer(show);
    child->SetVisible(show);
  }
  expanded_ = show;
  Resize();
  widget()->RequestRender();
}

void CTreeNodeContainer::Expand() {
  if (expandable_) ShowChildren(true);
}

// Children left shown after the state was set again (which clears the flag) are hidden as well.
void CTreeNodeContainer::Collapse() { ShowChildren(false); }

void CTreeNodeContainer::SetState(ControlState state) {
  CControlContainer::SetState(state);
  CWidget* w = widget();
  bool top_level = !EnclosingNode();
  hidden_ = state != ControlState::Normal;
  bool shown = state == ControlState::Normal && top_level;
  w->SetVisible(shown);
  w->SetAcceptsPointer(shown);
  expanded_ = false;
  // A node shown or hidden changes the height of the node around it.
  if (CTreeNodeContainer* up = EnclosingNode()) up->Resize();
}

CWidget* CTreeNodeContainer::PreviousNode() {
  for (CWidget* s = widget()->PreviousSibling(); s; s = s->PreviousSibling()) {
    CTreeNodeContainer* node = NodeOf(s);
    if (!node || node->hidden_ || s->height() == 0 || !s->visible()) continue;
    // Onto an expanded sibling: its deepest last shown descendant.
    while (node->expanded_) {
      CTreeNodeContainer* last = nullptr;
      for (auto& child : node->content()->children())
        if (CTreeNodeContainer* c = NodeOf(child.get()); c && !c->hidden_ && child->visible()) last = c;
      if (!last) break;
      node = last;
    }
    return node->widget();
  }
  CTreeNodeContainer* up = EnclosingNode();
  return up ? up->widget() : nullptr;
}

CWidget* CTreeNodeContainer::NextNode() {
  if (expanded_)
    for (auto& child : content()->children())
      if (CTreeNodeContainer* c = NodeOf(child.get()); c && !c->hidden_ && child->visible())
        return child.get();
  for (CTreeNodeContainer* from = this; from; from = from->EnclosingNode())
    for (CWidget* s = from->widget()->NextSibling(); s; s = s->NextSibling())
      if (CTreeNodeContainer* node = NodeOf(s); node && !node->hidden_ && s->visible() && s->height() > 0)
        return s;
  return nullptr;
}

void CTreeNodeContainer::Activate() {
  uint32_t report = kActivateReport;
  if (widget()->FocusCandidate()) Report(kActivateEvent, &report);
}

void CTreeNodeContainer::OnClick(const PointerArgs& at) {
  if (at.x <= kExpandZone) {
    expanded_ ? Collapse() : Expand();
    return;
  }
  int32_t w = client()->width();
  if (at.x > w - kActivateZone && at.x <= w && at.y >= 1 && at.y <= kHeaderHeight) Activate();
}

bool CTreeNodeContainer::OnKey(ActionCode action) {
  CRefPtr<CWidget> self(widget());
  switch (action) {
    case action::kLeft:
      if (!expandable_) return CControlContainer::OnKey(action);
      Collapse();
      return true;
    case action::kRight:
      if (!expandable_) return CControlContainer::OnKey(action);
      Expand();
      return true;
    case action::kUp:
      FocusOn(PreviousNode());
      return true;
    case action::kDown:
      FocusOn(NextNode());
      return true;
    case action::kPageUp:
      PageUp();
      return true;
    case action::kPageDown:
      PageDown();
      return true;
    case action::kTab:
      self->MessageToContainerAncestor(kTab);
      return true;
    case action::kEnter:
      Activate();
      return true;
    default:
      return false;
  }
}

void CTreeNodeContainer::OnFocusIn() {
  CRefPtr<CWidget> self(widget());
  CControlContainer::OnFocusIn();
  KeepHeaderInView();
  self->RequestRender();
  uint32_t report = kHelpReport;
  if (self->FocusCandidate()) Report(kActivateEvent, &report);
}

void CTreeNodeContainer::OnFocusOut() {
  CControlContainer::OnFocusOut();
  widget()->RequestRender();
}

void CTreeNodeContainer::Draw(cairo_t* canvas) {
  CControlContainer::Draw(canvas);
  int32_t w = client()->width();
  if (uint32_t header = focused() ? kFocusedHeader : hovered() ? kHoveredHeader : 0) {
    cairo_set_source_rgba(canvas, 1, 1, 1, double(header >> 24) / kByteScale);
    cairo_rectangle(canvas, 0, 0, w, kHeaderHeight);
    cairo_fill(canvas);
  }
  if (hovered() && hover_icon_ && zone_icon_) DrawIcon(canvas, in_zone_ ? zone_icon_ : hover_icon_, w);
  if (expandable_) DrawIcon(canvas, expanded_ ? expanded_icon_ : collapsed_icon_, -1);
}

// An icon from the control's picture package at its own size on the header's middle line: right-aligned
// to `right_x`, or at the left edge when that is negative. Id 0, or a picture that is missing, draws nothing.
void CTreeNodeContainer::DrawIcon(cairo_t* canvas, uint16_t id, int32_t right_x) {
  CGuiContext* context = widget()->context();
  if (id == 0 || !context) return;
  CImage* image = context->images().ById(SlotGuid(size_t(Look::Normal)), id);
  if (!image || !image->bitmap() || image->width() <= 0 || image->height() <= 0) return;
  int32_t x = right_x < 0 ? 0 : right_x - kIconRightInset - image->width();
  int32_t y = kIconLine - image->height() / 2;
  cairo_save(canvas);
  cairo_set_source_surface(canvas, image->bitmap(), x, y);
  cairo_rectangle(canvas, x, y, image->width(), image->height());
  cairo_fill(canvas);
  cairo_restore(canvas);
}

bool CTreeNodeContainer::InZone(const PointerArgs& at) const {
  int32_t w = client()->width();
  return at.x > w - kZoneLeftFromRight && at.x <= w - kIconRightInset && at.y >= kZoneTop &&
         at.y <= kZoneBottom;
}

void CTreeNodeContainer::OnEnter(const PointerArgs& at) {
  if (state() != ControlState::Normal) return;
  // The dispatcher sends an enter on every move over the node: the zone icon follows the pointer.
  bool zone = InZone(at);
  if (zone == in_zone_ && hovered()) return;
  in_zone_ = zone;
  CControlContainer::OnEnter(at);
  widget()->RequestRender();
}

void CTreeNodeContainer::OnLeave(const PointerArgs& at) {
  if (state() != ControlState::Normal) return;
  in_zone_ = false;
  CControlContainer::OnLeave(at);
  widget()->RequestRender();
}

CVerticalListContainer* CTreeNodeContainer::EnclosingList() const {
  for (CWidget* w = widget()->parent(); w; w = w->parent())
    if (CContainer* c = w->container(); c && c->IsKind(CVerticalListContainer::kKind))
      return static_cast<CVerticalListContainer*>(c);
  return nullptr;
}

// A focused node keeps its header inside the list's view, moved at once.
void CTreeNodeContainer::KeepHeaderInView() {
  CVerticalListContainer* list = EnclosingList();
  CWidget* v = list ? list->client() : nullptr;
  CWidget* c = list ? list->content() : nullptr;
  if (!v || !c) return;
  int32_t y = widget()->AbsoluteY();
  if (v->AbsoluteY() + v->height() < y + kHeaderHeight)
    list->JumpScroll(c, v->height() + c->top() - y - kHeaderHeight + v->AbsoluteY());
  else if (y < v->AbsoluteY())
    list->JumpScroll(c, c->top() - y + v->AbsoluteY());
}

// Page keys move the focus node by node until the list has scrolled by a page (or can go no further).
void CTreeNodeContainer::PageUp() {
  CVerticalListContainer* list = EnclosingList();
  CWidget* v = list ? list->client() : nullptr;
  CWidget* c = list ? list->content() : nullptr;
  CGuiContext* context = widget()->context();
  if (!v || !c || !context) return;
  int32_t t0 = c->top();
  if (t0 == 0) return;
  int32_t p = std::min(-t0, v->height());
  CRefPtr<CWidget> at(widget());
  while (c->top() < t0 + p) {
    CTreeNodeContainer* node = NodeOf(at.get());
    CWidget* previous = node ? node->PreviousNode() : nullptr;
    if (!previous) return;
    at = previous;
    context->focus().SetFocus(previous);
    context->updates().Run();
  }
}

void CTreeNodeContainer::PageDown() {
  CVerticalListContainer* list = EnclosingList();
  CWidget* v = list ? list->client() : nullptr;
  CWidget* c = list ? list->content() : nullptr;
  CGuiContext* context = widget()->context();
  if (!v || !c || !context) return;
  int32_t e = c->height() + c->top() - v->height();
  if (e <= 0) return;
  e = std::min(e, v->height());
  int32_t t0 = c->top();
  CRefPtr<CWidget> at(widget());
  while (c->top() > t0 - e) {
    CTreeNodeContainer* node = NodeOf(at.get());
    CWidget* next = node ? node->NextNode() : nullptr;
    if (!next) return;
    at = next;
    context->focus().SetFocus(next);
    context->updates().Run();
  }
}

void CTreeNodeContainer::OnMessage(uint32_t code) {
  CRefPtr<CWidget> w(widget());
  CGuiContext* context = w->context();
  switch (code) {
    case kUp:
      OnKey(action::kUp);
      return;
    case kDown:
      OnKey(action::kDown);
      return;
    case kRestoreOrder:
      if (CWidget* parent = w->parent(); parent && parent->layout()) parent->layout()->RestoreOrder(*parent);
      w->MessageToContainerAncestor(kRestoreOrder);
      return;
    case kRevealFocused:
    case kTab:
      w->MessageToContainerAncestor(code);
      return;
    case kCollapse:
    case kExpand: {
      // The list's first shown row is given its focus look before the tree changes under it.
      CVerticalListContainer* list = EnclosingList();
      CWidget* content = list ? list->content() : nullptr;
      if (content)
        for (auto& child : content->children())
          if (child->visible()) {
            if (child.get() == w.get()) w->FocusIn();
            break;
          }
      code == kCollapse ? Collapse() : Expand();
      w->RequestRender();
      return;
    }
    case message::kFocusIn:
      if (context) layout_->SetFocusedChild(context->FocusRelay());
      if (context) context->TakeFocusRelay(*w);
      w->MessageToContainerAncestor(code);
      return;
    default:
      return;
  }
}

}  // namespace gui
