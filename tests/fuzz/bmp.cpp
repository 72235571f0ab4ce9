// Logos and pictures in BMP form, as a board or a stick may carry them.
#include <cstdint>
#include <vector>

#include "boot/image/bmp.h"

namespace {
constexpr size_t kLargestPixels = 64u << 20;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> image(data, data + size);
  uint8_t probe[4];
  void* pixels = probe;
  size_t pixels_size = 0;
  uint64_t height = 0, width = 0;
  if (boot::DecodeBmp(image.data(), image.size(), &pixels, &pixels_size, &height, &width) !=
          EFI_BUFFER_TOO_SMALL ||
      pixels_size > kLargestPixels)
    return 0;
  std::vector<uint8_t> buffer(pixels_size);
  pixels = buffer.data();
  efi::Ignore(boot::DecodeBmp(image.data(), image.size(), &pixels, &pixels_size, &height, &width));
  return 0;
}
