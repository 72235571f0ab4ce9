// CCompositor: turns widget changes into screen updates. Invalidations collect a bounded list of dirty
// rectangles; the paint pass composes the tree once, clipped to their union in screen space, and copies only
// that region to the display.
#pragma once
#include <cairo.h>

#include <array>
#include <cstdint>
#include <span>

#include "gui/toolkit/app/event_hook.h"
#include "gui/toolkit/core/geometry.h"
#include "gui/toolkit/core/ref_counted.h"

namespace gui {

class CGuiContext;
class CScreen;
class CWidget;

// Between two paint passes at most this many separate areas are kept; one more repaints the whole screen.
inline constexpr size_t kDirtyRectLimit = 40;

class CCompositor : public IEventHook {
 public:
  CCompositor(CGuiContext& context, CScreen& screen);
  ~CCompositor();
  CCompositor(const CCompositor&) = delete;
  CCompositor& operator=(const CCompositor&) = delete;

  // The screen root: the screen image is made as large as it, and its bounds become the screen rectangle.
  void SetRoot(CWidget* root);
  CWidget* root() const { return root_.get(); }
  void SetCursor(CWidget* cursor) { cursor_ = cursor; }
  CWidget* cursor() const { return cursor_.get(); }
  void SetTooltip(CWidget* tooltip) { tooltip_ = tooltip; }
  CWidget* tooltip() const { return tooltip_.get(); }
  void SetDefaultKeyTarget(CWidget* target) { default_key_target_ = target; }
  CWidget* DefaultKeyTarget() const { return default_key_target_.get(); }

  // The widget's content changed: it is rendered on the next layout pass.
  void RequestRender(CWidget& widget);
  // The widget's screen area must be composed again.
  void Invalidate(CWidget& widget);
  void InvalidateArea(Rect area);
  void OnHook(EventHookType type, uint32_t value) override;
  // Called by a widget that blurs what lies behind it, as it is painted onto `canvas`: blurs the screen image
  // as composed so far and returns true. False when the canvas is not the screen's, or when this pass covers
  // less than the whole screen (the pass is then composed again, whole, with the blur).
  bool BlurBehind(cairo_t* canvas);

  std::span<const Rect> DirtyRects() const { return {dirty_.data(), dirty_count_}; }
  const Rect& ScreenRect() const { return screen_rect_; }
  cairo_surface_t* ScreenImage() const { return screen_image_; }

 private:
  void PaintDirtyRegion();
  void ComposeAndBlit();

  CGuiContext& context_;
  CScreen& screen_;
  CWeakPtr<CWidget> root_, cursor_, tooltip_, default_key_target_;
  cairo_surface_t* screen_image_ = nullptr;
  cairo_t* canvas_ = nullptr;
  std::array<Rect, kDirtyRectLimit> dirty_{};
  size_t dirty_count_ = 0;
  Rect screen_rect_;
  bool paint_requested_ = false, layout_requested_ = false;
  // A widget blurred what lay behind it in the last pass; this pass covers the whole screen.
  bool blur_seen_ = false, whole_pass_ = false;
};

}  // namespace gui
