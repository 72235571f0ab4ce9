// Pictures in JPEG form: the baseline and progressive decoder behind the image cache.
#include <cstdint>
#include <vector>

#include "gui/toolkit/image/image_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> bytes(data, data + size);
  (void)gui::DecodeJpeg(bytes);
  return 0;
}
