/*
 * Wires one session together and manages the life of its widget trees. The constructor hooks
 * compositor, focus manager and dispatcher into the application; BuildScreen then makes the screen
 * root and content layer and hands them to compositor and dispatcher. ReleaseTrees undoes that, at
 * the latest from the destructor.
 */
#include "gui/toolkit/core/gui_context.h"

#include "gui/toolkit/core/root_container.h"
#include "gui/toolkit/core/widget.h"

namespace gui {

CGuiContext::CGuiContext(IDisplay& display, IClock& clock)
    : application_(*this, clock),
      screen_(display),
      compositor_(*this, screen_),
      timers_(application_),
      animations_(application_),
      focus_(*this),
      dispatcher_(*this) {
  application_.AddEventHook(&compositor_, EventHookType::Layout, 0);
  application_.AddEventHook(&compositor_, EventHookType::Paint, 1);
  application_.AddKeyListener(&focus_);
  application_.AddPointerListener(&dispatcher_);
}

// The body runs before the members are destroyed, so focus, dispatcher and compositor can still
// let go of the trees.
CGuiContext::~CGuiContext() { ReleaseTrees(); }

void CGuiContext::BuildScreen() {
  screen_root_ = new CWidget(*this);
  screen_root_->SetSize(int32_t(screen_.width()), int32_t(screen_.height()));
  // The parent's child list takes the owning reference; this pointer is borrowed.
  CWidget* content = new CWidget(screen_root_.get());
  content->SetSize(int32_t(screen_.width()), int32_t(screen_.height()));
  root_container_ = new CRootContainer();
  content->SetContainer(root_container_.get());
  compositor_.SetRoot(screen_root_.get());
  dispatcher_.PushHitRoot();
  dispatcher_.SetHitRoot(content);
  compositor_.InvalidateArea(compositor_.ScreenRect());
}

CWidget* CGuiContext::ContentLayer() const { return root_container_ ? root_container_->widget() : nullptr; }

CWidget* CGuiContext::FocusRelay() const { return focus_relay_.get(); }

void CGuiContext::SetFocusRelay(CWidget* widget) { focus_relay_ = widget; }

void CGuiContext::TakeFocusRelay(CWidget& container) {
  // The old relay must be read before the next line replaces it.
  container.SetFocusDelegate(focus_relay_.get());
  focus_relay_ = &container;
}

void CGuiContext::ReleaseTrees() {
  focus_.Clear();
  dispatcher_.ClearHitRoots();
  compositor_.SetRoot(nullptr);
  screen_root_.Reset();
  root_container_.Reset();
}

}  // namespace gui
