#include "gui/toolkit/image/image_cache.h"

#include <uthash.h>

#include <string>

namespace gui {

struct CImageCache::NameEntry {
  std::string name;
  CRefPtr<CImage> image;
  UT_hash_handle hh;
};
struct CImageCache::GuidEntry {
  efi::Guid guid;
  CRefPtr<CImage> image;
  UT_hash_handle hh;
};
struct CImageCache::IdEntry {
  uint32_t id;
  CRefPtr<CImage> image;
  UT_hash_handle hh;
};

namespace {
template <class Entry>
void FreeTable(Entry*& table) {
  Entry *entry, *next;
  HASH_ITER(hh, table, entry, next) {
    // The iteration macro keeps the next entry before this one goes.
    // NOLINTNEXTLINE(clang-analyzer-cplusplus.NewDelete)
    HASH_DEL(table, entry);
    delete entry;
  }
}
}  // namespace

CImageCache::CImageCache(IImageSource* source) : source_(source) {
  if (source_) fallback_ = source_->LoadFile(kFallbackName);
}

CImageCache::~CImageCache() {
  FreeTable(by_name_);
  FreeTable(by_guid_);
  FreeTable(by_id_);
}

CRefPtr<CImage> CImageCache::Load(std::vector<uint8_t> bytes) { return DecodeImage(bytes); }

CImage* CImageCache::ByName(std::string_view name) {
  NameEntry* entry = nullptr;
  HASH_FIND(hh, by_name_, name.data(), name.size(), entry);
  if (entry) return entry->image.get();
  CRefPtr<CImage> image = source_ ? source_->LoadFile(name) : nullptr;
  if (!image) return fallback_.get();
  entry = new NameEntry{std::string(name), image, {}};
  HASH_ADD_KEYPTR(hh, by_name_, entry->name.data(), entry->name.size(), entry);
  return image.get();
}

CImage* CImageCache::ById(const efi::Guid& guid, uint16_t id) {
  if (id != 0) {
    uint32_t key = id;
    IdEntry* entry = nullptr;
    HASH_FIND(hh, by_id_, &key, sizeof(key), entry);
    if (entry) return entry->image.get();
    CRefPtr<CImage> image = source_ ? Load(source_->ReadResource(guid, id)) : nullptr;
    if (!image) return fallback_.get();
    entry = new IdEntry{key, image, {}};
    HASH_ADD(hh, by_id_, id, sizeof(entry->id), entry);
    return image.get();
  }
  GuidEntry* entry = nullptr;
  HASH_FIND(hh, by_guid_, &guid, sizeof(guid), entry);
  if (entry) return entry->image.get();
  CRefPtr<CImage> image = source_ ? Load(source_->ReadVolumeFile(guid)) : nullptr;
  if (!image) return fallback_.get();
  entry = new GuidEntry{guid, image, {}};
  HASH_ADD(hh, by_guid_, guid, sizeof(entry->guid), entry);
  return image.get();
}

CImage* CImageCache::FromMemory(std::span<const uint8_t> pixels, uint32_t width, uint32_t height,
                                const efi::Guid& key) {
  if (pixels.empty()) return fallback_.get();
  CRefPtr<CImage> image = ImageFromPixels(pixels, width, height);
  if (!image) return fallback_.get();
  GuidEntry* entry = nullptr;
  HASH_FIND(hh, by_guid_, &key, sizeof(key), entry);
  if (entry) {
    entry->image = image;
  } else {
    entry = new GuidEntry{key, image, {}};
    HASH_ADD(hh, by_guid_, guid, sizeof(entry->guid), entry);
  }
  return image.get();
}

}  // namespace gui
