// CImageCache: every picture a widget shows, loaded once and shared. Pictures are found by file name, by
// firmware-file GUID or by an id of the board's image resource protocol, or stored from a caller's pixels
// under a GUID. A failed load leaves no entry (a later request tries again) and gives the fallback picture,
// or none: a widget without a picture draws nothing.
#pragma once
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "gui/toolkit/core/ref_counted.h"
#include "gui/toolkit/image/image_decoder.h"
#include "gui/toolkit/render/image.h"
#include "platform/uefi/base.h"

namespace gui {

// Where encoded pictures come from: the file layer, the firmware volumes and the image resource protocol.
class IImageSource {
 public:
  virtual ~IImageSource() = default;
  // The encoded bytes, or an empty vector when there is no such picture.
  virtual std::vector<uint8_t> ReadFile(std::string_view name) = 0;
  // The picture in the named file, or null; a source with streams of its own decodes through them.
  virtual CRefPtr<CImage> LoadFile(std::string_view name) { return DecodeImage(ReadFile(name)); }
  virtual std::vector<uint8_t> ReadVolumeFile(const efi::Guid& file) = 0;
  virtual std::vector<uint8_t> ReadResource(const efi::Guid& package, uint16_t id) = 0;
};

class CImageCache {
 public:
  // The file whose picture stands in for every one that fails to load.
  static constexpr std::string_view kFallbackName = "file://invalid.png";

  explicit CImageCache(IImageSource* source);
  ~CImageCache();
  CImageCache(const CImageCache&) = delete;
  CImageCache& operator=(const CImageCache&) = delete;

  CImage* ByName(std::string_view name);
  // Id 0 asks for the firmware file named by the GUID; any other id asks the image resource protocol (the
  // GUID takes no part in the key then).
  CImage* ById(const efi::Guid& guid, uint16_t id);
  // Stores a picture from ARGB pixels under the GUID, replacing what was there; widgets that show the old
  // picture keep it until they let go.
  CImage* FromMemory(std::span<const uint8_t> pixels, uint32_t width, uint32_t height, const efi::Guid& key);
  CImage* fallback() const { return fallback_.get(); }

 private:
  struct NameEntry;
  struct GuidEntry;
  struct IdEntry;
  CRefPtr<CImage> Load(std::vector<uint8_t> bytes);

  IImageSource* source_;
  CRefPtr<CImage> fallback_;
  NameEntry* by_name_ = nullptr;
  GuidEntry* by_guid_ = nullptr;
  IdEntry* by_id_ = nullptr;
};

}  // namespace gui
