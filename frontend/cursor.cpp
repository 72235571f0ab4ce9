#include "frontend/cursor.h"

#include <cairo.h>

#include "gui/toolkit/control/control_container.h"
#include "gui/toolkit/core/gui_context.h"
#include "gui/toolkit/render/image.h"
#include "gui/toolkit/text/icon_control.h"

namespace frontend {
namespace {

inline constexpr int32_t kCursorWidth = 14, kCursorHeight = 22;

struct ArrowPoint {
  double x, y;
};
// The arrow's outline, tip at (1, 1).
constexpr ArrowPoint kArrow[] = {{1, 1}, {1, 18}, {5, 14}, {8, 21}, {11, 20}, {8, 13}, {13, 13}};

gui::CImage* DrawArrow() {
  cairo_surface_t* bitmap = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kCursorWidth, kCursorHeight);
  cairo_t* canvas = cairo_create(bitmap);
  cairo_move_to(canvas, kArrow[0].x, kArrow[0].y);
  for (const ArrowPoint& point : kArrow) cairo_line_to(canvas, point.x, point.y);
  cairo_close_path(canvas);
  cairo_set_source_rgb(canvas, 1, 1, 1);
  cairo_fill_preserve(canvas);
  cairo_set_source_rgb(canvas, 0, 0, 0);
  cairo_set_line_width(canvas, 1);
  cairo_stroke(canvas);
  cairo_destroy(canvas);
  cairo_surface_flush(bitmap);
  return new gui::CImage(bitmap);
}

}  // namespace

gui::CWidget* BuildCursor(gui::CWidget* screen_root) {
  auto* icon = new gui::CIconControl(screen_root);
  // The controls switch the cursor between the package's arrow and hand pictures: when the package has them
  // the cursor starts as its arrow, at the pictures' size; without them it is the arrow drawn here.
  gui::CGuiContext* context = screen_root->context();
  gui::CImage* picture =
      context ? context->images().ById(gui::kImagePackageGuid, gui::kArrowCursor) : nullptr;
  if (picture && picture->width() > 0 && picture->height() > 0) {
    icon->SetImage(picture);
    icon->widget()->SetSize(picture->width(), picture->height());
    return icon->widget();
  }
  gui::CRefPtr<gui::CImage> arrow = DrawArrow();
  icon->SetImage(arrow.get());
  icon->widget()->SetSize(kCursorWidth, kCursorHeight);
  return icon->widget();
}

}  // namespace frontend
