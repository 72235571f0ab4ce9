#include "gui/controls/frames/popup_container.h"

#include <vector>

#include "gui/toolkit/core/gui_context.h"
#include "gui/toolkit/core/widget.h"

namespace gui {

namespace {
constexpr uint32_t kPrevious[] = {0x9006, 0x9008};
constexpr uint32_t kNext[] = {0x9007, 0x9009, 0x900D};

bool Contains(std::span<const uint32_t> codes, uint32_t code) {
  for (uint32_t c : codes)
    if (c == code) return true;
  return false;
}

// The focusable widget inside `w` (itself included) nearest its start or its end.
CWidget* FocusableIn(CWidget* w, Cycle direction) {
  if (!w->visible()) return nullptr;
  if (direction == Cycle::Backward) {
    for (size_t i = w->children().size(); i-- > 0;)
      if (CWidget* found = FocusableIn(w->children()[i].get(), direction)) return found;
  } else {
    for (auto& child : w->children())
      if (CWidget* found = FocusableIn(child.get(), direction)) return found;
  }
  if (w->container() && w->FocusCandidate() && w->enabled()) return w;
  return nullptr;
}
}  // namespace

CPopupContainer::CPopupContainer(CWidget* parent) : CPageContainer(parent) {}

// The timer table holds the popup weakly: its entry is free from the moment the popup goes.
CPopupContainer::~CPopupContainer() = default;

CWidget* CPopupContainer::Rows() const { return client(); }

void CPopupContainer::ApplyAttributes(std::span<const AttributeEntry> attributes) {
  CPageContainer::ApplyAttributes(attributes);
  CGuiContext* context = widget()->context();
  for (const AttributeEntry& a : attributes) {
    if (a.id != attribute::kPopupTimer || a.value.empty() || !context) continue;
    // A popup hears its timer through its own registration as well as the page's.
    context->timers().Cancel(timer_);
    timer_ = context->timers().AddCallbackTimer(this, a.value[0]);
  }
}

bool CPopupContainer::CycleFocus(Cycle direction) {
  CWidget* rows = Rows();
  CGuiContext* context = widget()->context();
  if (!rows || !context || rows->children().empty()) return false;
  const auto& children = rows->children();
  size_t count = children.size();
  // Start after the row that holds the focus (or held it last).
  size_t start = direction == Cycle::Forward ? count - 1 : 0;
  CWidget* current = context->focus().current();
  for (size_t i = 0; i < count; i++) {
    CWidget* row = children[i].get();
    for (CWidget* w = current; w; w = w->parent())
      if (w == row) start = i;
  }
  // One full pass at most: a popup without a focusable row keeps the focus where it is.
  for (size_t step = 1; step <= count; step++) {
    size_t i = direction == Cycle::Forward ? (start + step) % count : (start + count - step) % count;
    if (CWidget* target = FocusableIn(children[i].get(), direction)) {
      CRefPtr<CContainer> keep(this);
      context->focus().SetFocus(target);
      widget()->SetFocusDelegate(target);
      return true;
    }
  }
  return false;
}

void CPopupContainer::OnMessage(uint32_t code) {
  if (Contains(kPrevious, code)) {
    CycleFocus(Cycle::Backward);
  } else if (Contains(kNext, code)) {
    CycleFocus(Cycle::Forward);
  } else if (code == message::kFocusIn) {
    // A row took the focus: the popup remembers it and tells the tree above.
    CRefPtr<CWidget> self(widget());
    if (CGuiContext* context = self->context())
      if (CWidget* focused = context->focus().current()) self->SetFocusDelegate(focused);
    self->MessageToContainerAncestor(code);
    self->UpdateFocusPath();
  }
}

}  // namespace gui
