// CGuiContext: one session of the toolkit. It owns the session's trees, timers, animations, input state and
// screen, and is the only way to reach them: nothing survives it, so every session (and every host test)
// starts clean. Widgets reach it weakly through their tree.
#pragma once
#include <memory>

#include "gui/toolkit/app/animation_manager.h"
#include "gui/toolkit/app/gui_application.h"
#include "gui/toolkit/app/timer_manager.h"
#include "gui/toolkit/core/ref_counted.h"
#include "gui/toolkit/core/update_list.h"
#include "gui/toolkit/image/image_cache.h"
#include "gui/toolkit/input/focus_manager.h"
#include "gui/toolkit/input/pointer_dispatcher.h"
#include "gui/toolkit/render/compositor.h"
#include "gui/toolkit/render/screen.h"
#include "gui/toolkit/text/font_library.h"

namespace gui {

class CRootContainer;
class CWidget;
class IDisplay;

class CGuiContext : public CRefCounted {
 public:
  CGuiContext(IDisplay& display, IClock& clock);

  CGuiApplication& application() { return application_; }
  CUpdateList& updates() { return updates_; }
  CScreen& screen() { return screen_; }
  CCompositor& compositor() { return compositor_; }
  CTimerManager& timers() { return timers_; }
  CAnimationManager& animations() { return animations_; }
  CFocusManager& focus() { return focus_; }
  CPointerDispatcher& pointer() { return dispatcher_; }
  CFontLibrary& fonts() { return fonts_; }
  CImageCache& images() { return *images_; }
  // Where the pictures come from (null: nowhere); the cache starts again empty.
  void SetImageSource(IImageSource* source) { images_ = std::make_unique<CImageCache>(source); }

  // Builds the screen root (as large as the display) with the content layer in it, gives it to the
  // compositor and makes the content layer the hit root.
  void BuildScreen();
  CWidget* ScreenRoot() const { return screen_root_.get(); }
  CWidget* ContentLayer() const;
  CRootContainer* RootContainer() const { return root_container_.get(); }
  // The widget of the control that took the focus last (lists bring it into view).
  // False while a page slides in (the front end's timed refresh waits for it).
  bool PageTransitionIdle() const { return page_transition_idle_; }
  void SetPageTransitionIdle(bool idle) { page_transition_idle_ = idle; }
  CWidget* FocusRelay() const;
  void SetFocusRelay(CWidget* widget);
  // A container takes the focus on its way in: its focus delegate becomes the widget that held the relay
  // (the one focused inside it), and the container holds the relay for its own ancestors.
  void TakeFocusRelay(CWidget& container);
  // Releases the trees now (the rest goes with the context).
  void ReleaseTrees();

 protected:
  ~CGuiContext() override;

 private:
  CFontLibrary fonts_;
  std::unique_ptr<CImageCache> images_ = std::make_unique<CImageCache>(nullptr);
  CGuiApplication application_;
  CUpdateList updates_;
  CScreen screen_;
  CCompositor compositor_;
  CTimerManager timers_;
  CAnimationManager animations_;
  CFocusManager focus_;
  CPointerDispatcher dispatcher_;
  CRefPtr<CRootContainer> root_container_;
  CRefPtr<CWidget> screen_root_;
  CWeakPtr<CWidget> focus_relay_;
  bool page_transition_idle_ = true;
};

}  // namespace gui
