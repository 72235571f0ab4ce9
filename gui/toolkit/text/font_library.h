// Faces made from font bytes in memory. A label names its face by a key (compared by value); an unknown key,
// or none, falls back to the first face added (the board's first font), then to the embedded face, and
// without any face text simply draws nothing.
#pragma once
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdint>
#include <span>
#include <unordered_map>
#include <vector>

#include "gui/toolkit/core/ref_counted.h"
#include "platform/uefi/base.h"

namespace gui {

// Per-glyph metrics at one pixel size: the advance in 16.16 and the hinting deltas (26.6).
struct GlyphMetrics {
  uint32_t index;
  int64_t advance;
  int32_t lsb_delta, rsb_delta;
};

class CFontFace : public CRefCounted {
 public:
  // Null when the bytes are not a face FreeType can open (they are copied and kept).
  static CRefPtr<CFontFace> FromMemory(std::span<const uint8_t> bytes);

  cairo_font_face_t* cairo_face() const { return cairo_face_; }
  // Glyph metrics at a pixel size, cached per size and code point.
  const GlyphMetrics& Metrics(uint32_t code_point, int32_t pixel_size);
  // The distance from the top of a line to its baseline at a pixel size.
  double Ascent(int32_t pixel_size);

 protected:
  ~CFontFace() override;

 private:
  CFontFace() = default;
  void SelectSize(int32_t pixel_size);

  // Cairo keeps the scale it last gave its own face and does not set it again before it loads a glyph, so
  // the measurements here use a face of their own over the same bytes: changing the size of cairo's face
  // behind its back would make it draw glyphs of one size at the advances of another.
  FT_Face face_ = nullptr;  // ours; its bytes are kept alive by the cairo face
  cairo_font_face_t* cairo_face_ = nullptr;
  int32_t selected_size_ = 0;
  std::unordered_map<uint64_t, GlyphMetrics> metrics_;
};

// A face's key: the GUID of the firmware file it came from.
using FontKey = efi::Guid;

class CFontLibrary {
 public:
  CFontLibrary();
  ~CFontLibrary();
  CFontLibrary(const CFontLibrary&) = delete;
  CFontLibrary& operator=(const CFontLibrary&) = delete;

  // The face every lookup falls back to; false (and no face) when the bytes do not open.
  bool SetEmbedded(std::span<const uint8_t> bytes);
  bool Add(const FontKey& key, std::span<const uint8_t> bytes);
  // The face of the key, else the first face added, else the embedded face, else null.
  CFontFace* Find(const FontKey* key) const;
  void Clear();
  static FT_Library Library();

 private:
  struct Entry {
    FontKey key;
    CRefPtr<CFontFace> face;
  };
  CRefPtr<CFontFace> embedded_;
  std::vector<Entry> faces_;
};

}  // namespace gui
