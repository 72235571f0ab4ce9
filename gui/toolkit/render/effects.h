// Drawing effects that Cairo lacks: a blurred mask (soft glows, blurred text and halos), a source colour
// from an ARGB word, rounded rectangles built from arcs, and a 4 x 5 colour matrix applied to a surface's
// pixels.
#pragma once
#include <cairo.h>

#include <array>
#include <cstdint>

namespace gui {

// Where the blur lies relative to the shape: all of it, the shape kept sharp under it, only outside the
// shape, or only inside it.
enum class BlurStyle { Normal, Solid, Outer, Inner };

// Draw the shape into mask(), in the canvas's own coordinates, then Paint() blurs it and paints the colour
// through it. Without room (an empty clip, a radius of 0 or less) mask() is null and Paint() does nothing.
class CBlurMask {
 public:
  CBlurMask(cairo_t* canvas, double radius);
  ~CBlurMask();
  CBlurMask(const CBlurMask&) = delete;
  CBlurMask& operator=(const CBlurMask&) = delete;

  cairo_t* mask() const { return mask_; }
  void Paint(BlurStyle style, uint32_t argb);

  // The standard deviation of the blur for a radius; a blur reaches about three of them.
  static double Sigma(double radius);

 private:
  cairo_t* canvas_;
  double radius_;
  cairo_surface_t* surface_ = nullptr;
  cairo_t* mask_ = nullptr;
  int32_t origin_x_ = 0, origin_y_ = 0;
};

// Makes the colour `argb` (0xAARRGGBB) the canvas's source.
void SetSourceArgb(cairo_t* canvas, uint32_t argb);

// Adds a rectangle with corners of radius `r` (a plain one when r is 0 or less) as a closed sub-path.
void RoundedRectangle(cairo_t* canvas, double x, double y, double w, double h, double r);

// Rows for red, green, blue and alpha: four factors (red, green, blue, alpha) and an offset in 0 to 255
// units.
using ColourMatrix = std::array<float, 20>;
inline constexpr ColourMatrix kIdentityMatrix = {1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0};
// Applies the matrix to every pixel of an ARGB32 surface, on unpremultiplied values.
void ApplyColourMatrix(cairo_surface_t* surface, const ColourMatrix& matrix);

// Blurs a tightly packed ARGB image in place with a 21-pixel box along each axis (edges repeat the border
// pixels); red, green and blue are averaged and every pixel comes out opaque. What lies behind a frosted
// widget is blurred this way.
void BoxBlur21(uint32_t* image, int32_t width, int32_t height);

}  // namespace gui
