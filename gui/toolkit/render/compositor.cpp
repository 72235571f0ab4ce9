#include "gui/toolkit/render/compositor.h"

#include <cmath>
#include <vector>

#include "gui/toolkit/app/gui_application.h"
#include "gui/toolkit/app/time_marks.h"
#include "gui/toolkit/core/gui_context.h"
#include "gui/toolkit/core/widget.h"
#include "gui/toolkit/render/effects.h"
#include "gui/toolkit/render/screen.h"

namespace gui {

namespace {

constexpr double kDegreesToRadians = M_PI / 180.0;
// A rotated widget's area is widened by this much beyond its rounded rotated bounds (anti-aliased edges).
constexpr int32_t kRotationSlack = 1;

// The bounding box of `r` rotated by `degrees` about (cx, cy), rounded outward.
Rect RotatedBounds(const Rect& r, int32_t degrees, double cx, double cy) {
  double a = degrees * kDegreesToRadians, c = std::cos(a), s = std::sin(a);
  double xs[4] = {double(r.left), double(r.right), double(r.right), double(r.left)};
  double ys[4] = {double(r.top), double(r.top), double(r.bottom), double(r.bottom)};
  double min_x = 1e18, min_y = 1e18, max_x = -1e18, max_y = -1e18;
  for (int i = 0; i < 4; i++) {
    double x = cx + (xs[i] - cx) * c - (ys[i] - cy) * s;
    double y = cy + (xs[i] - cx) * s + (ys[i] - cy) * c;
    min_x = std::min(min_x, x), max_x = std::max(max_x, x);
    min_y = std::min(min_y, y), max_y = std::max(max_y, y);
  }
  return Rect{int32_t(std::floor(min_x)), int32_t(std::floor(min_y)), int32_t(std::ceil(max_x)),
              int32_t(std::ceil(max_y))};
}

}  // namespace

CCompositor::CCompositor(CGuiContext& context, CScreen& screen) : context_(context), screen_(screen) {}

CCompositor::~CCompositor() {
  if (canvas_) cairo_destroy(canvas_);
  if (screen_image_) cairo_surface_destroy(screen_image_);
}

void CCompositor::SetRoot(CWidget* root) {
  root_ = root;
  if (canvas_) cairo_destroy(canvas_);
  if (screen_image_) cairo_surface_destroy(screen_image_);
  canvas_ = nullptr, screen_image_ = nullptr;
  dirty_count_ = 0;
  if (!root || root->width() <= 0 || root->height() <= 0) return;
  screen_rect_ = root->Bounds();
  screen_image_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, root->width(), root->height());
  canvas_ = cairo_create(screen_image_);
}

void CCompositor::RequestRender(CWidget& widget) {
  widget.ContentDirty();
  if (layout_requested_) return;
  layout_requested_ = true;
  context_.application().RequestPass(EventHookType::Layout);
}

void CCompositor::Invalidate(CWidget& widget) {
  if (!root_) return;
  Rect r = widget.Bounds();
  if (widget.glow()) r = r.Inflate(widget.GlowExtent());
  if (widget.angle() != 0) {
    double cx = widget.AbsoluteX() + widget.PivotX(), cy = widget.AbsoluteY() + widget.PivotY();
    r = r.Union(RotatedBounds(r, widget.angle(), cx, cy).Inflate(kRotationSlack));
  }
  InvalidateArea(r);
}

void CCompositor::InvalidateArea(Rect r) {
  if (!root_ || !r.Intersects(screen_rect_)) return;
  r = r.Intersect(screen_rect_);
  size_t j = 0;
  while (j < dirty_count_ && !dirty_[j].Intersects(r)) j++;
  if (j < dirty_count_) {
    dirty_[j] = dirty_[j].Union(r).Intersect(screen_rect_);
    for (size_t k = j + 1; k < dirty_count_; k++) {
      if (!dirty_[k].Intersects(dirty_[j])) continue;
      dirty_[j] = dirty_[j].Union(dirty_[k]);
      dirty_[k] = Rect{};
    }
  } else if (dirty_count_ == kDirtyRectLimit) {
    dirty_[0] = screen_rect_;
    dirty_count_ = 1;
  } else {
    dirty_[dirty_count_++] = r;
  }
  if (paint_requested_) return;
  paint_requested_ = true;
  context_.application().RequestPass(EventHookType::Paint);
}

void CCompositor::OnHook(EventHookType type, uint32_t value) {
  CRefPtr<CWidget> root(root_.get());
  if (type == EventHookType::Layout) {
    layout_requested_ = false;
    marks::Span span(marks::Stage::Render);
    if (root) root->Render();
  } else if (type == EventHookType::Paint) {
    paint_requested_ = false;
    if (root && canvas_) PaintDirtyRegion();
    dirty_count_ = 0;
  }
}

bool CCompositor::BlurBehind(cairo_t* canvas) {
  if (!screen_image_ || cairo_get_target(canvas) != screen_image_) return false;
  blur_seen_ = true;
  if (!whole_pass_) return false;
  cairo_surface_flush(screen_image_);
  auto* pixels = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(screen_image_));
  BoxBlur21(pixels, cairo_image_surface_get_width(screen_image_),
            cairo_image_surface_get_height(screen_image_));
  cairo_surface_mark_dirty(screen_image_);
  return true;
}

void CCompositor::PaintDirtyRegion() {
  // What a frosted widget blurs must be freshly composed everywhere beneath it: while one is shown, every
  // paint pass covers the whole screen, and a partial pass that meets one is composed again, whole.
  auto whole_screen = [this] {
    dirty_[0] = screen_rect_;
    dirty_count_ = 1;
  };
  if (blur_seen_) whole_screen();
  whole_pass_ = dirty_count_ == 1 && dirty_[0] == screen_rect_;
  blur_seen_ = false;
  ComposeAndBlit();
  if (blur_seen_ && !whole_pass_) {
    whole_screen();
    whole_pass_ = true;
    ComposeAndBlit();
  }
  whole_pass_ = false;
}

void CCompositor::ComposeAndBlit() {
  // The dirty rectangles may overlap: their union as disjoint bands is what is composed and copied, so
  // translucent pixels are blended once and no pixel is sent twice.
  cairo_region_t* region = cairo_region_create();
  for (size_t i = 0; i < dirty_count_; i++) {
    const Rect& r = dirty_[i];
    if (r.empty()) continue;
    cairo_rectangle_int_t band{r.left, r.top, r.width(), r.height()};
    cairo_region_union_rectangle(region, &band);
  }
  int bands = cairo_region_num_rectangles(region);
  if (bands > 0) {
    marks::Span compose(marks::Stage::Compose);
    std::vector<Rect> areas(static_cast<size_t>(bands));
    cairo_save(canvas_);
    for (int i = 0; i < bands; i++) {
      cairo_rectangle_int_t b;
      cairo_region_get_rectangle(region, i, &b);
      areas[size_t(i)] = Rect::At(b.x, b.y, b.width, b.height);
      cairo_rectangle(canvas_, b.x - screen_rect_.left, b.y - screen_rect_.top, b.width, b.height);
    }
    cairo_clip(canvas_);
    cairo_set_operator(canvas_, CAIRO_OPERATOR_CLEAR);
    cairo_paint(canvas_);
    cairo_set_operator(canvas_, CAIRO_OPERATOR_OVER);
    cairo_rectangle_int_t extents;
    cairo_region_get_extents(region, &extents);
    root_->Paint(canvas_, Rect::At(extents.x, extents.y, extents.width, extents.height), screen_rect_.left,
                 screen_rect_.top);
    cairo_restore(canvas_);
    cairo_surface_flush(screen_image_);
    auto* pixels = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(screen_image_));
    uint32_t stride = uint32_t(cairo_image_surface_get_stride(screen_image_)) / sizeof(uint32_t);
    // A partial pass that met a frosted widget is composed again, whole, before anything is sent.
    bool composed_again = blur_seen_ && !whole_pass_;
    if (!composed_again) {
      marks::Span blit(marks::Stage::Blit);
      screen_.BlitRects(areas, pixels, stride);
    }
  }
  cairo_region_destroy(region);
}

}  // namespace gui
