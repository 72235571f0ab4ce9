#include "gui/toolkit/containers/page_container.h"

#include "gui/toolkit/core/gui_context.h"
#include "gui/toolkit/core/root_container.h"
#include "gui/toolkit/core/widget.h"

namespace gui {

const ContainerKind CPageContainer::kKind{"CPageContainer"};

namespace {
constexpr uint32_t kLeft = 0x9006, kRight = 0x9007, kUp = 0x9008, kDown = 0x9009, kTab = 0x900D;
constexpr double kFullAlpha = 255.0;
}  // namespace

CPageContainer::CPageContainer(CWidget* parent) : CControlContainer(parent), context_(parent->context()) {
  SetKind(kKind);
}

CPageContainer::~CPageContainer() {
  // The widget has let go of this page by now: the session is reached through the page's own pointer.
  CGuiContext* context = context_.get();
  if (!context) return;
  context->timers().CancelCallback(this);
  if (sliding()) context->SetPageTransitionIdle(true);
}

void CPageContainer::ApplyAttributes(std::span<const AttributeEntry> attributes) {
  CControlContainer::ApplyAttributes(attributes);
  CGuiContext* context = widget()->context();
  for (const AttributeEntry& a : attributes) {
    if (a.value.empty()) continue;
    if (a.id == kNavigationAttribute) SetNavigation(PageNavigation(a.value[0]));
    if (a.id == kPageTimerAttribute && context) {
      context->timers().Cancel(page_timer_);
      page_timer_ = context->timers().AddCallbackTimer(this, a.value[0]);
    }
    if (a.id == kClipAttribute) {
      widget()->SetClipChildren(true);
      client()->SetClipChildren(true);
    }
  }
}

void CPageContainer::StartSlide() {
  CWidget* w = widget();
  CGuiContext* context = w->context();
  if (!context) return;
  if (!slide_) slide_ = std::make_unique<CAnimation>(context->animations(), *this, 0, kSlideMs);
  slide_->Stop();
  // The first slide fixes where the page rests; every later one returns there.
  if (!rest_known_) remembered_x_ = w->left(), remembered_y_ = w->top(), rest_known_ = true;
  rest_x_ = remembered_x_, rest_y_ = remembered_y_;
  start_x_ = rest_x_ + w->width(), start_y_ = rest_y_;
  if (style_ == SlideStyle::FadeOut) w->SetVisible(true);
  slide_->Start();
  context->SetPageTransitionIdle(false);
}

void CPageContainer::StopSlide() {
  if (!sliding()) return;
  slide_->Stop();
  OnAnimationFinished(0);
}

void CPageContainer::OnAnimationStep(uint32_t id, double eased) {
  CWidget* w = widget();
  if (!w) return;
  if (style_ == SlideStyle::FadeOut) {
    w->SetAlpha(uint8_t((1.0 - eased) * kFullAlpha));
    return;
  }
  w->SetPosition(int32_t((rest_x_ - start_x_) * eased + start_x_),
                 int32_t((rest_y_ - start_y_) * eased + start_y_));
}

void CPageContainer::OnAnimationFinished(uint32_t id) {
  CWidget* w = widget();
  if (!w) return;
  if (style_ == SlideStyle::FadeOut) {
    w->SetAlpha(uint8_t(kFullAlpha));
    w->SetVisible(false);
    style_ = SlideStyle::Slide;
  } else {
    w->SetPosition(rest_x_, rest_y_);
  }
  if (CGuiContext* context = w->context()) context->SetPageTransitionIdle(true);
}

bool CPageContainer::OnKey(ActionCode action) {
  CRefPtr<CWidget> self(widget());
  CGuiContext* context = self->context();
  CWidget* found = nullptr;
  if (context) {
    CFocusManager& focus = context->focus();
    switch (action) {
      case action::kLeft:
      case action::kUp:
        found = focus.Find(Navigate::Previous);
        if (!found) found = focus.Find(Navigate::Newest);
        break;
      case action::kRight:
      case action::kDown:
      case action::kTab:
        found = focus.Find(Navigate::Next);
        if (!found) found = focus.Find(Navigate::Oldest);
        break;
      case action::kHome:
        focus.FocusFirst();
        return true;
      case action::kEnd:
        found = focus.Find(Navigate::NewestEnabled);
        if (!found) break;
        FocusOn(found);
        for (CRefPtr<CWidget> a(found->parent()); a; a = CRefPtr<CWidget>(a->parent()))
          if (a->Key(action::kEnd)) break;
        return true;
      default:
        break;
    }
  }
  if (found) {
    FocusOn(found);
    return true;
  }
  uint8_t handled = 0;
  Report(action, &handled);
  return handled != 0;
}

bool CPageContainer::TopLevel() const {
  CWidget* w = widget();
  for (CWidget* a = w->parent(); a; a = a->parent())
    if (CContainer* c = a->container()) return c->IsKind(CRootContainer::kKind);
  return false;
}

void CPageContainer::PassUp(uint32_t code) { widget()->MessageToContainerAncestor(code); }

CWidget* CPageContainer::Search(bool forward, bool wrap) {
  CWidget* w = widget();
  CWidget* d = w->FocusDelegate();
  if (!d || d->parent() != w) return nullptr;
  // Siblings after (or before) the delegate, then from the other end up to the delegate: one round at most.
  const auto& children = w->children();
  size_t n = children.size(), at = 0;
  while (at < n && children[at].get() != d) at++;
  if (at == n) return nullptr;
  for (size_t step = 1; step < (wrap ? n + 1 : n); step++) {
    ptrdiff_t i = forward ? ptrdiff_t(at + step) : ptrdiff_t(at) - ptrdiff_t(step);
    if (!wrap && (i < 0 || i >= ptrdiff_t(n))) return nullptr;
    CWidget* sibling = children[size_t((i % ptrdiff_t(n) + ptrdiff_t(n)) % ptrdiff_t(n))].get();
    if (!sibling->visible()) continue;
    // The delegate itself is reached last on a wrap: its other focusable widgets count too.
    // A search from a sibling runs on into the siblings after it: keep only what lies inside this one.
    CWidget* found = forward ? sibling->NextFocusable() : sibling->PreviousFocusable();
    if (found && (found == sibling || found->IsInside(sibling))) return found;
  }
  return nullptr;
}

void CPageContainer::OnMessage(uint32_t code) {
  CRefPtr<CWidget> w(widget());
  CGuiContext* context = w->context();
  if (!w->parent() || !context || w.get() == context->ContentLayer()) return;
  bool vertical = code == kUp || code == kDown;
  switch (navigation_) {
    case PageNavigation::AllUpward:
      return PassUp(code);
    case PageNavigation::DownUpward:
      if (code == kDown) return PassUp(code);
      if (code == kUp) return;
      break;
    case PageNavigation::UpUpward:
      if (code == kUp) return PassUp(code);
      if (code == kDown) return;
      break;
    case PageNavigation::VerticalUpward:
      if (vertical) return PassUp(code);
      break;
    case PageNavigation::NoVertical:
      if (vertical) return;
      break;
    default:
      break;
  }
  if (code == message::kFocusIn) {
    context->TakeFocusRelay(*w);
    PassUp(code);
    if (navigation_ != PageNavigation::Sideways) w->UpdateFocusPath();
    return;
  }
  if (code == kRepaint) {
    w->RequestRender();
    return PassUp(code);
  }
  if (navigation_ == PageNavigation::Sideways) {
    if (code == kLeft || code == kRight) {
      if (CWidget* t = Search(code == kRight, false)) return FocusOn(t);
      return PassUp(code);
    }
    if (code == kTab) return FocusOn(Search(true, true));
    return;
  }
  if (code == kTab) return PassUp(code);
  if (code != kLeft && code != kRight && code != kUp && code != kDown) return;
  bool forward = code == kRight || code == kDown;
  if (CWidget* t = Search(forward, false)) return FocusOn(t);
  bool wrap = TopLevel() || navigation_ == PageNavigation::WrapAll ||
              navigation_ == PageNavigation::DownUpward || navigation_ == PageNavigation::UpUpward ||
              navigation_ == PageNavigation::VerticalUpward;
  if (wrap) return FocusOn(Search(forward, true));
  if (navigation_ == PageNavigation::Standard) PassUp(code);
}

}  // namespace gui
