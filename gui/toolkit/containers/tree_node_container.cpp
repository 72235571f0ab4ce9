#include "gui/toolkit/containers/tree_node_container.h"

#include "gui/toolkit/core/gui_context.h"
#include "gui/toolkit/core/widget.h"
#include "gui/toolkit/text/text_label.h"

namespace gui {

const ContainerKind CTreeNodeContainer::kKind{"CTreeNodeContainer"};

namespace {
constexpr float kCaptionSizeAtScaleOne = 20;
constexpr uint32_t kCaptionColour = 0xFFFFFFFF, kFocusedHeader = 0x55FFFFFF, kHoveredHeader = 0x33FFFFFF;
constexpr uint32_t kTab = 0x900D, kUp = 0x9008, kDown = 0x9009, kCollapse = 0x900E, kExpand = 0x900F;
constexpr double kByteScale = 255.0;
}  // namespace

CTreeNodeContainer::CTreeNodeContainer(CWidget* parent, float vertical_scale) : CControlContainer(parent) {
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

void CTreeNodeContainer::SetCaption(std::u16string_view text) {
  if (CTextLabel* caption = caption_.get()) caption->SetText(text);
}

void CTreeNodeContainer::Resize() {
  // The node is as tall as its header and its shown children.
  CWidget* content = content_.get();
  if (!content) return;
  int32_t height = 0;
  for (auto& child : content->children())
    if (child->visible()) height = std::max(height, child->top() + child->height());
  content->SetHeight(height);
  client()->SetHeight(height);
  widget()->SetHeight(height);
}

void CTreeNodeContainer::OnWidthChanged() {
  CControlContainer::OnWidthChanged();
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
    if (!show) node->Collapse();
  }
  expanded_ = show;
  Resize();
  // Every enclosing node grows or shrinks with this one.
  for (CTreeNodeContainer* up = EnclosingNode(); up; up = up->EnclosingNode()) up->Resize();
  widget()->RequestRender();
}

void CTreeNodeContainer::Expand() {
  if (expandable_) ShowChildren(true);
}

void CTreeNodeContainer::Collapse() {
  if (expanded_) ShowChildren(false);
}

void CTreeNodeContainer::SetState(ControlState state) {
  CControlContainer::SetState(state);
  CWidget* w = widget();
  bool top_level = !EnclosingNode();
  hidden_ = state != ControlState::Normal;
  bool shown = state == ControlState::Normal && top_level;
  w->SetVisible(shown);
  w->SetAcceptsPointer(shown);
  expanded_ = false;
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
  uint32_t zero = 0;
  if (widget()->FocusCandidate()) Report(kActivateEvent, &zero);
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
  CGuiContext* context = self->context();
  auto focus = [&](CWidget* target) {
    if (context && target) context->focus().SetFocus(target);
  };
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
      focus(PreviousNode());
      return true;
    case action::kDown:
      focus(NextNode());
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
  CControlContainer::OnFocusIn();
  widget()->RequestRender();
}

void CTreeNodeContainer::OnFocusOut() {
  CControlContainer::OnFocusOut();
  widget()->RequestRender();
}

void CTreeNodeContainer::Draw(cairo_t* canvas) {
  CControlContainer::Draw(canvas);
  uint32_t header = focused() ? kFocusedHeader : hovered() ? kHoveredHeader : 0;
  if (!header) return;
  cairo_set_source_rgba(canvas, 1, 1, 1, double(header >> 24) / kByteScale);
  cairo_rectangle(canvas, 0, 0, widget()->width(), kHeaderHeight);
  cairo_fill(canvas);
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
    case 0x900C:
    case kTab:
      w->MessageToContainerAncestor(code);
      return;
    case kCollapse:
      Collapse();
      return;
    case kExpand:
      Expand();
      return;
    case message::kFocusIn:
      if (context) context->TakeFocusRelay(*w);
      w->MessageToContainerAncestor(code);
      return;
    default:
      return;
  }
}

}  // namespace gui
