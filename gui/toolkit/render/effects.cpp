#include "gui/toolkit/render/effects.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace gui {

namespace {
constexpr double kByteScale = 255.0;
constexpr double kSigmaPerRadius = 0.57735, kSigmaBase = 0.5;
constexpr double kReach = 3.0;  // a blur reaches about three standard deviations
constexpr int kBoxPasses = 3;   // three box blurs come close to a Gaussian
constexpr int32_t kLargestMask = 4096;

// Box widths whose three passes give the standard deviation `sigma`.
int32_t BoxRadius(double sigma) {
  double width = std::sqrt(12.0 * sigma * sigma / kBoxPasses + 1.0);
  return std::max(0, int32_t(std::lround((width - 1.0) / 2.0)));
}

// One running-sum box blur along a row or column of `count` values `step` apart.
void BoxLine(uint8_t* line, int32_t count, int32_t step, int32_t radius, std::vector<uint8_t>& scratch) {
  scratch.resize(size_t(count));
  for (int32_t i = 0; i < count; i++) scratch[size_t(i)] = line[std::ptrdiff_t(i) * step];
  int32_t window = 2 * radius + 1;
  int32_t sum = 0;
  for (int32_t i = -radius; i <= radius; i++) sum += (i >= 0 && i < count) ? scratch[size_t(i)] : 0;
  for (int32_t i = 0; i < count; i++) {
    line[std::ptrdiff_t(i) * step] = uint8_t(sum / window);
    int32_t leaving = i - radius, entering = i + radius + 1;
    if (leaving >= 0) sum -= scratch[size_t(leaving)];
    if (entering < count) sum += scratch[size_t(entering)];
  }
}

void BlurA8(uint8_t* data, int32_t width, int32_t height, int32_t stride, int32_t radius) {
  if (radius <= 0) return;
  std::vector<uint8_t> scratch;
  for (int pass = 0; pass < kBoxPasses; pass++) {
    for (int32_t y = 0; y < height; y++)
      BoxLine(data + std::ptrdiff_t(y) * stride, width, 1, radius, scratch);
    for (int32_t x = 0; x < width; x++) BoxLine(data + x, height, stride, radius, scratch);
  }
}

uint8_t Clamp(double v) { return uint8_t(std::min(kByteScale, std::clamp(v, 0.0, kByteScale) + 0.5)); }
}  // namespace

double CBlurMask::Sigma(double radius) { return radius > 0 ? kSigmaPerRadius * radius + kSigmaBase : 0; }

CBlurMask::CBlurMask(cairo_t* canvas, double radius) : canvas_(canvas), radius_(radius) {
  if (!canvas || radius <= 0) return;
  // The mask covers the clip in device pixels, grown by the blur's reach so that the edge fades fully.
  double x1, y1, x2, y2;
  cairo_clip_extents(canvas, &x1, &y1, &x2, &y2);
  double xs[] = {x1, x2, x1, x2}, ys[] = {y1, y1, y2, y2};
  double left = HUGE_VAL, top = HUGE_VAL, right = -HUGE_VAL, bottom = -HUGE_VAL;
  for (int i = 0; i < 4; i++) {
    cairo_user_to_device(canvas, &xs[i], &ys[i]);
    left = std::min(left, xs[i]), right = std::max(right, xs[i]);
    top = std::min(top, ys[i]), bottom = std::max(bottom, ys[i]);
  }
  double reach = std::ceil(kReach * Sigma(radius));
  left = std::floor(left - reach), top = std::floor(top - reach);
  right = std::ceil(right + reach), bottom = std::ceil(bottom + reach);
  if (!(right > left && bottom > top) || right - left > kLargestMask || bottom - top > kLargestMask) return;
  origin_x_ = int32_t(left), origin_y_ = int32_t(top);
  surface_ = cairo_image_surface_create(CAIRO_FORMAT_A8, int32_t(right - left), int32_t(bottom - top));
  if (cairo_surface_status(surface_) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface_);
    surface_ = nullptr;
    return;
  }
  mask_ = cairo_create(surface_);
  cairo_matrix_t matrix;
  cairo_get_matrix(canvas, &matrix);
  matrix.x0 -= origin_x_, matrix.y0 -= origin_y_;
  cairo_set_matrix(mask_, &matrix);
  cairo_set_source_rgba(mask_, 0, 0, 0, 1);
}

CBlurMask::~CBlurMask() {
  if (mask_) cairo_destroy(mask_);
  if (surface_) cairo_surface_destroy(surface_);
}

void CBlurMask::Paint(BlurStyle style, uint32_t argb) {
  if (!mask_) return;
  cairo_surface_flush(surface_);
  uint8_t* data = cairo_image_surface_get_data(surface_);
  int32_t width = cairo_image_surface_get_width(surface_), height = cairo_image_surface_get_height(surface_);
  int32_t stride = cairo_image_surface_get_stride(surface_);
  std::vector<uint8_t> shape;
  if (style != BlurStyle::Normal) shape.assign(data, data + std::ptrdiff_t(stride) * height);
  BlurA8(data, width, height, stride, BoxRadius(Sigma(radius_)));
  if (style != BlurStyle::Normal) {
    for (size_t i = 0; i < shape.size(); i++) {
      uint32_t blurred = data[i], sharp = shape[i];
      switch (style) {
        case BlurStyle::Outer:  // the shape itself is cut out: only the glow around it remains
          data[i] = uint8_t(blurred * (255 - sharp) / 255);
          break;
        case BlurStyle::Inner:
          data[i] = uint8_t(blurred * sharp / 255);
          break;
        case BlurStyle::Solid:
          data[i] = uint8_t(std::max(blurred, sharp));
          break;
        case BlurStyle::Normal:
          break;
      }
    }
  }
  cairo_surface_mark_dirty(surface_);
  cairo_save(canvas_);
  cairo_identity_matrix(canvas_);
  SetSourceArgb(canvas_, argb);
  cairo_mask_surface(canvas_, surface_, origin_x_, origin_y_);
  cairo_restore(canvas_);
}

void SetSourceArgb(cairo_t* canvas, uint32_t argb) {
  cairo_set_source_rgba(canvas, double(argb >> 16 & 0xFF) / kByteScale, double(argb >> 8 & 0xFF) / kByteScale,
                        double(argb & 0xFF) / kByteScale, double(argb >> 24) / kByteScale);
}

void RoundedRectangle(cairo_t* canvas, double x, double y, double w, double h, double r) {
  if (r <= 0) {
    cairo_rectangle(canvas, x, y, w, h);
    return;
  }
  r = std::min({r, w / 2, h / 2});
  cairo_new_sub_path(canvas);
  cairo_arc(canvas, x + w - r, y + r, r, -M_PI / 2, 0);
  cairo_arc(canvas, x + w - r, y + h - r, r, 0, M_PI / 2);
  cairo_arc(canvas, x + r, y + h - r, r, M_PI / 2, M_PI);
  cairo_arc(canvas, x + r, y + r, r, M_PI, 3 * M_PI / 2);
  cairo_close_path(canvas);
}

void ApplyColourMatrix(cairo_surface_t* surface, const ColourMatrix& m) {
  if (!surface || cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE) return;
  cairo_format_t format = cairo_image_surface_get_format(surface);
  if (format != CAIRO_FORMAT_ARGB32 && format != CAIRO_FORMAT_RGB24) return;
  cairo_surface_flush(surface);
  uint8_t* data = cairo_image_surface_get_data(surface);
  if (!data) return;
  int32_t width = cairo_image_surface_get_width(surface), height = cairo_image_surface_get_height(surface);
  int32_t stride = cairo_image_surface_get_stride(surface);
  bool opaque = format == CAIRO_FORMAT_RGB24;
  for (int32_t y = 0; y < height; y++) {
    auto* row = reinterpret_cast<uint32_t*>(data + std::ptrdiff_t(y) * stride);
    for (int32_t x = 0; x < width; x++) {
      uint32_t p = row[x];
      double a = opaque ? kByteScale : double(p >> 24);
      if (a == 0) continue;
      // Pixels are stored premultiplied; the matrix works on the plain colour.
      double unpremultiply = kByteScale / a;
      double c[4] = {double(p >> 16 & 0xFF) * unpremultiply, double(p >> 8 & 0xFF) * unpremultiply,
                     double(p & 0xFF) * unpremultiply, a};
      double out[4];
      for (int k = 0; k < 4; k++)
        out[k] = m[size_t(k * 5)] * c[0] + m[size_t(k * 5 + 1)] * c[1] + m[size_t(k * 5 + 2)] * c[2] +
                 m[size_t(k * 5 + 3)] * c[3] + m[size_t(k * 5 + 4)];
      uint8_t na = opaque ? 255 : Clamp(out[3]);
      double premultiply = double(na) / kByteScale;
      auto channel = [&](int k) { return uint32_t(Clamp(double(Clamp(out[k])) * premultiply)); };
      row[x] = uint32_t(na) << 24 | channel(0) << 16 | channel(1) << 8 | channel(2);
    }
  }
  cairo_surface_mark_dirty(surface);
}

namespace {
constexpr int32_t kBoxRadius = 10;
constexpr int32_t kBoxWindow = 2 * kBoxRadius + 1;
constexpr int32_t kChannelValues = 256;
constexpr uint32_t kOpaque = 0xFF000000;

// One channel of a pixel (0 blue, 1 green, 2 red).
uint32_t ChannelOf(uint32_t pixel, int channel) { return pixel >> (8 * channel) & 0xFF; }
}  // namespace

void BoxBlur21(uint32_t* image, int32_t width, int32_t height) {
  if (!image || width <= 0 || height <= 0) return;
  // Window sums divided through a table: entry i is i / 21.
  std::vector<uint8_t> divide(size_t(kBoxWindow) * kChannelValues);
  for (size_t i = 0; i < divide.size(); i++) divide[i] = uint8_t(i / kBoxWindow);
  size_t area = size_t(width) * size_t(height);
  std::vector<uint8_t> planes[3];
  for (auto& plane : planes) plane.resize(area);
  auto clamp = [](int32_t v, int32_t last) { return std::clamp(v, 0, last); };
  // Rows into the three work planes.
  for (int32_t y = 0; y < height; y++) {
    const uint32_t* row = image + size_t(y) * size_t(width);
    uint32_t sum[3] = {};
    for (int32_t i = -kBoxRadius; i <= kBoxRadius; i++)
      for (int c = 0; c < 3; c++) sum[c] += ChannelOf(row[clamp(i, width - 1)], c);
    for (int32_t x = 0; x < width; x++) {
      for (int c = 0; c < 3; c++) planes[c][size_t(y) * size_t(width) + size_t(x)] = divide[sum[c]];
      uint32_t entering = row[std::min(x + kBoxRadius + 1, width - 1)];
      uint32_t leaving = row[std::max(x - kBoxRadius, 0)];
      for (int c = 0; c < 3; c++) sum[c] += ChannelOf(entering, c) - ChannelOf(leaving, c);
    }
  }
  // Columns of the planes back into the image.
  for (int32_t x = 0; x < width; x++) {
    auto at = [&](int c, int32_t y) -> uint32_t {
      return planes[c][size_t(clamp(y, height - 1)) * size_t(width) + size_t(x)];
    };
    uint32_t sum[3] = {};
    for (int32_t i = -kBoxRadius; i <= kBoxRadius; i++)
      for (int c = 0; c < 3; c++) sum[c] += at(c, i);
    for (int32_t y = 0; y < height; y++) {
      image[size_t(y) * size_t(width) + size_t(x)] =
          kOpaque | uint32_t(divide[sum[2]]) << 16 | uint32_t(divide[sum[1]]) << 8 | divide[sum[0]];
      for (int c = 0; c < 3; c++) sum[c] += at(c, y + kBoxRadius + 1) - at(c, y - kBoxRadius);
    }
  }
}

}  // namespace gui
