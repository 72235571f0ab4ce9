// Pictures in JPEG form: the one baseline decoder behind the image cache and the power-on logo.
#include <cstdint>
#include <vector>

#include "boot/image/jpeg.h"
#include "gui/toolkit/image/image_decoder.h"

namespace {
constexpr size_t kLargestPixels = 64u << 20;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> bytes(data, data + size);
  (void)gui::DecodeJpeg(bytes);
  // The logo's form, into a buffer of the size it asks for.
  uint8_t probe[4];
  void* pixels = probe;
  size_t pixels_size = 0;
  uint32_t height = 0, width = 0, row = 0;
  if (boot::DecodeJpeg(bytes.data(), bytes.size(), &pixels, &pixels_size, &height, &width, &row) !=
          EFI_BUFFER_TOO_SMALL ||
      pixels_size > kLargestPixels)
    return 0;
  std::vector<uint8_t> buffer(pixels_size);
  pixels = buffer.data();
  efi::Ignore(boot::DecodeJpeg(bytes.data(), bytes.size(), &pixels, &pixels_size, &height, &width, &row));
  return 0;
}
