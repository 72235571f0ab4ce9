#include "tests/boot/jpeg_reference.h"

#include <cstdio>
#include <cstdlib>

#ifndef SETUP_HAVE_LIBJPEG
#define SETUP_HAVE_LIBJPEG 0
#endif
#ifndef SETUP_HAVE_STB_IMAGE
#define SETUP_HAVE_STB_IMAGE 0
#endif

#if SETUP_HAVE_LIBJPEG
#include <jpeglib.h>
#endif
#if SETUP_HAVE_STB_IMAGE
#define STB_IMAGE_IMPLEMENTATION
#define STBI_NO_SIMD
#define STBI_ONLY_JPEG
#define STBI_NO_STDIO
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-but-set-variable"
#include <stb_image.h>
#pragma GCC diagnostic pop
#endif

namespace jpeg_reference {

bool HaveLibjpeg() { return SETUP_HAVE_LIBJPEG; }
bool HaveStbImage() { return SETUP_HAVE_STB_IMAGE; }

Bytes Scene(uint32_t width, uint32_t height) {
  Bytes rgb(size_t(width) * height * 3);
  uint32_t seed = width * 7919u + height;
  for (uint32_t y = 0; y < height; y++)
    for (uint32_t x = 0; x < width; x++) {
      seed = seed * 1103515245u + 12345u;
      uint8_t noise = uint8_t(seed >> 27);
      uint8_t* p = &rgb[(size_t(y) * width + x) * 3];
      bool block = ((x / 13) + (y / 11)) % 3 == 0;
      p[0] = uint8_t(block ? 230 : x * 255 / (width ? width : 1));
      p[1] = uint8_t(y * 255 / (height ? height : 1) / 2 + noise);
      p[2] = uint8_t(block ? 20 : 255 - ((x + y) & 0xFF) / 2);
    }
  return rgb;
}

#if SETUP_HAVE_LIBJPEG
Bytes Encode(const Bytes& rgb, uint32_t width, uint32_t height, const Encoding& e) {
  jpeg_compress_struct c{};
  jpeg_error_mgr err{};
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&c, &out, &size);
  c.image_width = width;
  c.image_height = height;
  bool grey = e.sampling == Sampling::Grey;
  c.input_components = grey ? 1 : 3;
  c.in_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, e.quality, TRUE);
  c.optimize_coding = e.optimize;
  c.restart_in_rows = int(e.restart_rows);
  if (!grey) {
    int h = e.sampling == Sampling::Quarter || e.sampling == Sampling::HalfWide ? 2 : 1;
    int v = e.sampling == Sampling::Quarter ? 2 : 1;
    c.comp_info[0].h_samp_factor = h;
    c.comp_info[0].v_samp_factor = v;
    for (int i = 1; i < 3; i++) c.comp_info[i].h_samp_factor = c.comp_info[i].v_samp_factor = 1;
  }
  if (e.sampling == Sampling::Progressive) jpeg_simple_progression(&c);
  jpeg_start_compress(&c, TRUE);
  Bytes grey_row(width);
  while (c.next_scanline < c.image_height) {
    const uint8_t* row = &rgb[size_t(c.next_scanline) * width * 3];
    if (grey) {
      for (uint32_t x = 0; x < width; x++) grey_row[x] = row[x * 3 + 1];
      row = grey_row.data();
    }
    JSAMPROW rows[1] = {const_cast<JSAMPLE*>(row)};
    jpeg_write_scanlines(&c, rows, 1);
  }
  jpeg_finish_compress(&c);
  Bytes jpeg(out, out + size);
  jpeg_destroy_compress(&c);
  free(out);
  return jpeg;
}

Bytes DecodeLibjpeg(const Bytes& jpeg, uint32_t* width, uint32_t* height) {
  jpeg_decompress_struct d{};
  jpeg_error_mgr err{};
  d.err = jpeg_std_error(&err);
  jpeg_create_decompress(&d);
  jpeg_mem_src(&d, jpeg.data(), jpeg.size());
  if (jpeg_read_header(&d, TRUE) != JPEG_HEADER_OK) {
    jpeg_destroy_decompress(&d);
    return {};
  }
  d.out_color_space = JCS_RGB;
  d.dct_method = JDCT_ISLOW;
  d.do_fancy_upsampling = FALSE;
  jpeg_start_decompress(&d);
  *width = d.output_width;
  *height = d.output_height;
  Bytes rgb(size_t(d.output_width) * d.output_height * 3);
  while (d.output_scanline < d.output_height) {
    JSAMPROW rows[1] = {&rgb[size_t(d.output_scanline) * d.output_width * 3]};
    jpeg_read_scanlines(&d, rows, 1);
  }
  jpeg_finish_decompress(&d);
  jpeg_destroy_decompress(&d);
  return rgb;
}
#else
Bytes Encode(const Bytes&, uint32_t, uint32_t, const Encoding&) { return {}; }
Bytes DecodeLibjpeg(const Bytes&, uint32_t*, uint32_t*) { return {}; }
#endif

#if SETUP_HAVE_STB_IMAGE
Bytes DecodeStb(const Bytes& jpeg, uint32_t* width, uint32_t* height) {
  int w = 0, h = 0, n = 0;
  stbi_uc* p = stbi_load_from_memory(jpeg.data(), int(jpeg.size()), &w, &h, &n, 3);
  if (!p) return {};
  *width = uint32_t(w);
  *height = uint32_t(h);
  Bytes rgb(p, p + size_t(w) * h * 3);
  stbi_image_free(p);
  return rgb;
}
#else
Bytes DecodeStb(const Bytes&, uint32_t*, uint32_t*) { return {}; }
#endif

}  // namespace jpeg_reference
