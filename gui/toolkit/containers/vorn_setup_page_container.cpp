#include "gui/toolkit/containers/vorn_setup_page_container.h"

#include "gui/toolkit/containers/horizontal_list_container.h"
#include "gui/toolkit/core/gui_context.h"
#include "gui/toolkit/core/widget.h"

namespace gui {

const ContainerKind CVornSetupPageContainer::kKind{"CVornSetupPageContainer"};

namespace {
constexpr uint32_t kLeft = 0x9006, kRight = 0x9007, kTab = 0x900D;
constexpr int kMaxDepth = 64;  // deeper than any tree of pages
}  // namespace

CVornSetupPageContainer::CVornSetupPageContainer(CWidget* parent) : CPageContainer(parent) { SetKind(kKind); }

CContainer* CVornSetupPageContainer::TabBar() const {
  // The tab bar sits on the page itself or, as the factory builds pages, in its client area.
  for (CWidget* parent : {widget(), client()}) {
    if (!parent) continue;
    for (auto& child : parent->children())
      if (CContainer* c = child->container(); c && c->IsKind(CHorizontalListContainer::kKind)) return c;
  }
  return nullptr;
}

void CVornSetupPageContainer::OnMessage(uint32_t code) {
  CRefPtr<CWidget> w(widget());
  CGuiContext* context = w->context();
  if (!w->parent() || !context || w.get() == context->ContentLayer()) return;
  switch (code) {
    case kLeft:
    case kRight:
      if (CContainer* tabs = TabBar()) tabs->OnKey(code == kLeft ? action::kLeft : action::kRight);
      return;
    case kTab:
      w->MessageToContainerAncestor(code);
      return;
    case message::kFocusIn: {
      CWidget* d = context->FocusRelay();
      context->TakeFocusRelay(*w);
      w->MessageToContainerAncestor(message::kFocusIn);
      w->UpdateFocusPath();
      // Focus came through an inner page: follow its delegates down to the control that holds the focus.
      CContainer* c = d ? d->container() : nullptr;
      if (!c || !c->IsKind(CPageContainer::kKind)) return;
      CWidget* end = d->FocusDelegate();
      if (!end) return;
      // A chain of delegates can only be as long as the tree is deep; a loop in it ends the walk.
      for (int guard = 0; end->FocusDelegate() && end->FocusDelegate() != end && guard < kMaxDepth; guard++)
        end = end->FocusDelegate();
      CContainer* focused = end->container();
      CControlContainer* control = focused ? focused->AsControl() : nullptr;
      uint64_t value = control ? control->OwnerValue() : CControlContainer::kNoOwner;
      ReportToOwner(kFocusEntered, &value);
      return;
    }
    default:
      return;
  }
}

}  // namespace gui
