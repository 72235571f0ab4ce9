// The package's pictures decode as PNG at their drawn sizes; they are laid out on pictures_sheet.png (in the
// working folder) for looking at, on the page colour of the setup.
#include <cairo.h>
#include <gtest/gtest.h>

#include <cstring>

#include "resources/embedded.h"

namespace {

struct Reader {
  const uint8_t* data;
  size_t size, at = 0;
};

cairo_status_t Read(void* closure, unsigned char* out, unsigned int length) {
  auto* r = static_cast<Reader*>(closure);
  if (r->size - r->at < length) return CAIRO_STATUS_READ_ERROR;
  std::memcpy(out, r->data + r->at, length);
  r->at += length;
  return CAIRO_STATUS_SUCCESS;
}

constexpr uint16_t kArrowCursor = 2560, kHandCursor = 2561, kGraphFill = 1838, kFirstFrame = 1839,
                   kLastFrame = 1854;
constexpr int kCell = 72;
constexpr uint32_t kPage = 0x1B2230;

TEST(Pictures, EveryPackagePictureDecodes) {
  std::vector<uint16_t> ids{kArrowCursor, kHandCursor, kGraphFill};
  for (uint16_t id = kFirstFrame; id <= kLastFrame; id++) ids.push_back(id);
  cairo_surface_t* sheet = cairo_image_surface_create(CAIRO_FORMAT_RGB24, int(ids.size()) * kCell, kCell);
  cairo_t* canvas = cairo_create(sheet);
  cairo_set_source_rgb(canvas, (kPage >> 16) / 255.0, (kPage >> 8 & 0xFF) / 255.0, (kPage & 0xFF) / 255.0);
  cairo_paint(canvas);
  for (size_t i = 0; i < ids.size(); i++) {
    resources::EmbeddedBlob blob = resources::EmbeddedPicture(ids[i]);
    ASSERT_NE(blob.size, 0u) << ids[i];
    Reader reader{blob.data, blob.size};
    cairo_surface_t* picture = cairo_image_surface_create_from_png_stream(Read, &reader);
    ASSERT_EQ(cairo_surface_status(picture), CAIRO_STATUS_SUCCESS) << ids[i];
    EXPECT_GE(cairo_image_surface_get_width(picture), 24) << ids[i];
    cairo_set_source_surface(canvas, picture, double(i * kCell + 4), 4);
    cairo_paint(canvas);
    cairo_surface_destroy(picture);
  }
  EXPECT_EQ(resources::EmbeddedPicture(3).size, 0u);  // no picture has id 3
  cairo_destroy(canvas);
  cairo_surface_write_to_png(sheet, "pictures_sheet.png");
  cairo_surface_destroy(sheet);
}

}  // namespace
