#include "gui/toolkit/text/font_library.h"

#include <cairo-ft.h>

namespace gui {

namespace {
constexpr int32_t k26Dot6To16Dot16 = 10;
constexpr double k26Dot6 = 64.0;

// The font bytes and the FreeType face over them. Cairo's caches may keep a face after we let go of it, so
// this storage belongs to the cairo face and goes when cairo destroys it.
struct FaceStorage {
  std::vector<uint8_t> bytes;
  FT_Face face = nullptr;
};
const cairo_user_data_key_t kStorageKey{};

void DestroyStorage(void* data) {
  auto* storage = static_cast<FaceStorage*>(data);
  if (storage->face) FT_Done_Face(storage->face);
  delete storage;
}
}  // namespace

FT_Library CFontLibrary::Library() {
  // One library for the life of the driver: faces that cairo still caches refer to it.
  static FT_Library library = [] {
    FT_Library l = nullptr;
    return FT_Init_FreeType(&l) == 0 ? l : nullptr;
  }();
  return library;
}

CRefPtr<CFontFace> CFontFace::FromMemory(std::span<const uint8_t> bytes) {
  FT_Library library = CFontLibrary::Library();
  if (!library || bytes.empty()) return nullptr;
  auto* storage = new FaceStorage{{bytes.begin(), bytes.end()}, nullptr};
  if (FT_New_Memory_Face(library, storage->bytes.data(), FT_Long(storage->bytes.size()), 0, &storage->face) !=
          0 ||
      !FT_IS_SCALABLE(storage->face)) {
    if (storage->face) FT_Done_Face(storage->face);
    delete storage;
    return nullptr;
  }
  cairo_font_face_t* cairo_face = cairo_ft_font_face_create_for_ft_face(storage->face, 0);
  if (cairo_font_face_set_user_data(cairo_face, &kStorageKey, storage, DestroyStorage) !=
      CAIRO_STATUS_SUCCESS) {
    cairo_font_face_destroy(cairo_face);
    DestroyStorage(storage);
    return nullptr;
  }
  FT_Face measuring = nullptr;
  if (FT_New_Memory_Face(library, storage->bytes.data(), FT_Long(storage->bytes.size()), 0, &measuring) !=
      0) {
    cairo_font_face_destroy(cairo_face);
    return nullptr;
  }
  CRefPtr<CFontFace> face(new CFontFace);
  face->face_ = measuring;
  face->cairo_face_ = cairo_face;
  return face;
}

CFontFace::~CFontFace() {
  // Our face reads the bytes that the cairo face keeps: it goes first.
  if (face_) FT_Done_Face(face_);
  cairo_font_face_destroy(cairo_face_);
}

void CFontFace::SelectSize(int32_t pixel_size) {
  if (selected_size_ == pixel_size) return;
  if (FT_Set_Pixel_Sizes(face_, 0, FT_UInt(pixel_size)) == 0) selected_size_ = pixel_size;
}

const GlyphMetrics& CFontFace::Metrics(uint32_t code_point, int32_t pixel_size) {
  uint64_t key = uint64_t(uint32_t(pixel_size)) << 32 | code_point;
  auto found = metrics_.find(key);
  if (found != metrics_.end()) return found->second;
  GlyphMetrics m{FT_Get_Char_Index(face_, code_point), 0, 0, 0};
  SelectSize(pixel_size);
  if (selected_size_ == pixel_size && FT_Load_Glyph(face_, m.index, FT_LOAD_DEFAULT) == 0) {
    m.advance = int64_t(face_->glyph->advance.x) << k26Dot6To16Dot16;
    m.lsb_delta = int32_t(face_->glyph->lsb_delta);
    m.rsb_delta = int32_t(face_->glyph->rsb_delta);
  }
  return metrics_.emplace(key, m).first->second;
}

double CFontFace::Ascent(int32_t pixel_size) {
  SelectSize(pixel_size);
  return face_->size ? double(face_->size->metrics.ascender) / k26Dot6 : 0;
}

CFontLibrary::CFontLibrary() = default;

CFontLibrary::~CFontLibrary() { Clear(); }

void CFontLibrary::Clear() {
  faces_.clear();
  embedded_.Reset();
}

bool CFontLibrary::SetEmbedded(std::span<const uint8_t> bytes) {
  embedded_ = CFontFace::FromMemory(bytes);
  return bool(embedded_);
}

bool CFontLibrary::Add(const FontKey& key, std::span<const uint8_t> bytes) {
  CRefPtr<CFontFace> face = CFontFace::FromMemory(bytes);
  if (!face) return false;
  faces_.push_back({key, face});
  return true;
}

CFontFace* CFontLibrary::Find(const FontKey* key) const {
  if (key)
    for (const Entry& e : faces_)
      if (e.key == *key) return e.face.get();
  // The first board face found is the default of every label that names none (or one that is not there).
  return faces_.empty() ? embedded_.get() : faces_.front().face.get();
}

}  // namespace gui
