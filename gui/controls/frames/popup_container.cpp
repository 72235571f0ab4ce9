#include "gui/controls/frames/popup_container.h"

#include <algorithm>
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

// The focusable widgets inside `w` (itself included), in the order they are laid down; hidden widgets and
// what they hold are left out.
void CollectFocusable(CWidget* w, std::vector<CWidget*>& found) {
  if (!w->visible()) return;
  if (w->container() && w->FocusCandidate() && w->enabled()) found.push_back(w);
  for (auto& child : w->children()) CollectFocusable(child.get(), found);
}
}  // namespace

CPopupContainer::CPopupContainer(CWidget* parent) : CPageContainer(parent) {
  if (CGuiContext* context = widget()->context()) {
    popup_slide_ = std::make_unique<CAnimation>(context->animations(), slide_client_, 0, kPopupSlideMs);
    popup_slide_->SetEasing(Easing::EaseInCubic);
    popup_slide_->SetRepeat(Repeat::Once);
  }
}

// The timer table holds the popup weakly: its entry is free from the moment the popup goes.
CPopupContainer::~CPopupContainer() = default;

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

void CPopupContainer::StartPopupSlide() {
  if (!popup_slide_) return;
  popup_slide_->Stop();
  sliding_ = true;
  widget()->SetPosition(path_.start_left, path_.start_top);
  popup_slide_->Start();
}

void CPopupContainer::SlideClient::OnAnimationStep(uint32_t, double eased) {
  const SlidePath& p = popup_.path_;
  popup_.widget()->SetPosition(int32_t(p.start_left + (p.end_left - p.start_left) * eased),
                               int32_t(p.start_top + (p.end_top - p.start_top) * eased));
}

void CPopupContainer::SlideClient::OnAnimationFinished(uint32_t) {
  popup_.widget()->SetPosition(popup_.path_.rest_left, popup_.path_.rest_top);
  popup_.sliding_ = false;
}

bool CPopupContainer::CycleFocus(Cycle direction) {
  CGuiContext* context = widget()->context();
  if (!context) return false;
  // Every focusable widget of the popup in turn, however deep its rows hold it, wrapping at the ends.
  std::vector<CWidget*> focusable;
  for (auto& row : widget()->children()) CollectFocusable(row.get(), focusable);
  if (focusable.empty()) return false;
  size_t count = focusable.size();
  // Start from the widget that holds the focus, or the one that holds a widget that does.
  size_t at = direction == Cycle::Forward ? count - 1 : 0;
  for (CWidget* w = context->focus().current(); w; w = w->parent()) {
    auto found = std::find(focusable.begin(), focusable.end(), w);
    if (found != focusable.end()) {
      at = size_t(found - focusable.begin());
      break;
    }
  }
  size_t next = direction == Cycle::Forward ? (at + 1) % count : (at + count - 1) % count;
  CWidget* target = focusable[next];
  if (target == context->focus().current()) return false;
  CRefPtr<CContainer> keep(this);
  context->focus().SetFocus(target);
  widget()->SetFocusDelegate(target);
  return true;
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
