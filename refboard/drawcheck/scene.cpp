/*
 * Paints a fixed picture with cairo straight into the caller's pixel words and hashes the result.
 * DrawScene loads the font and the PNG once into statics, then makes a new context for each frame
 * and runs Background, TextRows, Pictures and Shapes in that order, later ones painting over
 * earlier ones. Checksum needs only the finished frame.
 */
#include "refboard/drawcheck/scene.h"

#include <cairo-ft.h>
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <png.h>

#include <cmath>

#include "resources/embedded.h"

#pragma GCC visibility push(hidden)
extern "C" {
extern const uint8_t drawcheck_picture[], drawcheck_picture_end[];
}
#pragma GCC visibility pop

namespace board::drawcheck {
namespace {

constexpr int kStride = kWidth * 4;
constexpr double kPi = 3.14159265358979323846;
constexpr int kOpaque = 255;

struct Row {
  const char* text;
  double size;
};
// Every character here is in the embedded face: its Latin and Cyrillic ranges, and the language names.
constexpr Row kRows[] = {
    {"The quick brown fox jumps over the lazy dog 0123456789", 23},
    {"English · Français · Deutsch · Español — «¿Qué?» ÄÖÜß œ Ł", 22},
    {"Русский: Съешь же ещё этих мягких французских булок", 24},
    {"简体中文 · 繁體中文", 30},
    {"日本語 · 한국어", 30},
};

// Decodes the PNG into a premultiplied ARGB surface (null when libpng refuses it).
cairo_surface_t* DecodePicture(const uint8_t* data, size_t size) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, data, size)) return nullptr;
  // Set after the header is read, so libpng converts the file's own format to four bytes a pixel,
  // blue first, as cairo's ARGB32 lies in little-endian memory.
  image.format = PNG_FORMAT_BGRA;
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(image.width), int(image.height));
  uint8_t* pixels = cairo_image_surface_get_data(s);
  int stride = cairo_image_surface_get_stride(s);
  if (!png_image_finish_read(&image, nullptr, pixels, stride, nullptr)) {
    png_image_free(&image);
    cairo_surface_destroy(s);
    return nullptr;
  }
  for (uint32_t y = 0; y < image.height; y++)
    for (uint32_t x = 0; x < image.width; x++) {
      uint8_t* p = pixels + y * stride + x * 4;
      // libpng gives straight alpha here, while cairo expects colours already multiplied by it:
      // 200 at alpha 128 becomes 200 * 128 / 255 = 100, rounded down.
      for (int c = 0; c < 3; c++) p[c] = uint8_t(p[c] * p[3] / kOpaque);
    }
  cairo_surface_mark_dirty(s);
  return s;
}

void RoundedRectangle(cairo_t* c, double x, double y, double w, double h, double r) {
  // Without a new sub-path the first arc would be joined by a line to the current point, which the
  // previous row's text leaves behind. The arcs run clockwise from the top right, and cairo adds
  // the straight sides.
  cairo_new_sub_path(c);
  cairo_arc(c, x + w - r, y + r, r, -kPi / 2, 0);
  cairo_arc(c, x + w - r, y + h - r, r, 0, kPi / 2);
  cairo_arc(c, x + r, y + h - r, r, kPi / 2, kPi);
  cairo_arc(c, x + r, y + r, r, kPi, 1.5 * kPi);
  cairo_close_path(c);
}

void Background(cairo_t* c) {
  cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, kHeight);
  cairo_pattern_add_color_stop_rgb(g, 0, 0.05, 0.10, 0.30);
  cairo_pattern_add_color_stop_rgb(g, 1, 0.10, 0.50, 0.45);
  cairo_set_source(c, g);
  cairo_paint(c);
  cairo_pattern_destroy(g);
}

void TextRows(cairo_t* c, cairo_font_face_t* face) {
  cairo_set_font_face(c, face);
  for (size_t i = 0; i < sizeof kRows / sizeof kRows[0]; i++) {
    // Boxes 64 high on a step of 84 leave gaps of 20; the fifth runs from 376.5 to 440.5.
    double top = 40.5 + 84 * double(i);
    RoundedRectangle(c, 30.5, top, 680, 64, 14);
    cairo_set_source_rgba(c, 0, 0, 0, 0.4);
    cairo_fill_preserve(c);
    cairo_set_source_rgb(c, 0.3, 0.8, 0.9);
    cairo_set_line_width(c, 1.5);
    cairo_stroke(c);
    cairo_set_source_rgb(c, 1, 1, 1);
    cairo_set_font_size(c, kRows[i].size);
    cairo_move_to(c, 48, top + 43);
    cairo_show_text(c, kRows[i].text);
  }
}

void Pictures(cairo_t* c, cairo_surface_t* picture) {
  cairo_set_source_surface(c, picture, 760, 50);
  cairo_paint(c);
  cairo_save(c);
  // The transform set last acts first: the picture is scaled, turned, then moved, so its top left
  // corner lands on (900, 60). The source must be set after these calls, because a pattern is
  // fixed to the transform in force at that moment.
  cairo_translate(c, 900, 60);
  cairo_rotate(c, 0.6);
  cairo_scale(c, 0.8, 0.8);
  cairo_set_source_surface(c, picture, 0, 0);
  cairo_pattern_set_filter(cairo_get_source(c), CAIRO_FILTER_BILINEAR);
  cairo_paint_with_alpha(c, 0.75);
  cairo_restore(c);
}

void Shapes(cairo_t* c) {
  cairo_pattern_t* g = cairo_pattern_create_radial(820, 560, 5, 840, 580, 110);
  cairo_pattern_add_color_stop_rgba(g, 0, 1, 1, 0.6, 1);
  cairo_pattern_add_color_stop_rgba(g, 1, 1, 0.2, 0, 0.6);
  cairo_set_source(c, g);
  cairo_arc(c, 840, 580, 110, 0, 2 * kPi);
  cairo_fill(c);
  cairo_pattern_destroy(g);

  cairo_set_source_rgb(c, 0.95, 0.75, 0.2);
  cairo_set_line_width(c, 4);
  cairo_move_to(c, 40, 700);
  cairo_curve_to(c, 200, 560, 420, 760, 700, 620);
  cairo_stroke(c);

  const double dashes[] = {12, 6};
  cairo_set_dash(c, dashes, 2, 0);
  cairo_set_source_rgb(c, 0.9, 0.3, 0.4);
  cairo_set_line_width(c, 2);
  cairo_rectangle(c, 760.5, 250.5, 220, 120);
  cairo_stroke(c);
  cairo_set_dash(c, nullptr, 0, 0);

  cairo_move_to(c, 790, 350);
  cairo_line_to(c, 870, 270);
  cairo_line_to(c, 950, 350);
  cairo_close_path(c);
  cairo_set_source_rgba(c, 0.2, 0.9, 0.5, 0.7);
  cairo_fill(c);
}

}  // namespace

bool DrawScene(uint32_t* pixels) {
  static FT_Library library;
  static FT_Face ft_face;
  static cairo_font_face_t* face;
  static cairo_surface_t* picture;
  // FreeType reads the font from the given memory without copying it, so that memory must last as
  // long as the face. If the face fails to load, library is already set and picture stays null, so
  // later calls return false too.
  if (!library) {
    resources::EmbeddedBlob font = resources::EmbeddedFont();
    if (FT_Init_FreeType(&library) || FT_New_Memory_Face(library, font.data, FT_Long(font.size), 0, &ft_face))
      return false;
    face = cairo_ft_font_face_create_for_ft_face(ft_face, FT_LOAD_NO_HINTING);
    picture = DecodePicture(drawcheck_picture, size_t(drawcheck_picture_end - drawcheck_picture));
  }
  if (!picture) return false;
  cairo_surface_t* screen = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(pixels),
                                                                CAIRO_FORMAT_RGB24, kWidth, kHeight, kStride);
  cairo_t* c = cairo_create(screen);
  Background(c);
  TextRows(c, face);
  Pictures(c, picture);
  Shapes(c);
  // A cairo error sticks to its context, so one check after the last shape covers all the drawing
  // calls. It has to come before the context is destroyed.
  bool ok = cairo_status(c) == CAIRO_STATUS_SUCCESS;
  cairo_destroy(c);
  cairo_surface_flush(screen);
  cairo_surface_destroy(screen);
  return ok;
}

uint32_t Checksum(const uint32_t* pixels) {
  constexpr uint32_t kOffset = 2166136261u, kPrime = 16777619u, kColourMask = 0xFFFFFF;
  uint32_t h = kOffset;
  for (int i = 0; i < kWidth * kHeight; i++) {
    h = (h ^ (pixels[i] & kColourMask)) * kPrime;
    // Multiplying carries a change only towards higher bits; this folds the high bits back into
    // the low ones.
    h ^= h >> 15;
  }
  return h;
}

}  // namespace board::drawcheck
