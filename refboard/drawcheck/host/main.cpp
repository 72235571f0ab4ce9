// The drawing check on the host: draws the scene, prints its checksum as the firmware image logs it, and
// writes the frame as a PNG when given a path.
#include <png.h>

#include <cstdio>
#include <vector>

#include "refboard/drawcheck/scene.h"

using namespace board::drawcheck;

int main(int argc, char** argv) {
  std::vector<uint32_t> pixels(size_t(kWidth) * kHeight);
  if (!DrawScene(pixels.data())) {
    fprintf(stderr, "drawcheck: the scene could not be drawn\n");
    return 1;
  }
  printf("drawcheck: checksum %08x\n", Checksum(pixels.data()));
  if (argc > 1) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = kWidth;
    image.height = kHeight;
    image.format = PNG_FORMAT_BGRA;
    for (uint32_t& p : pixels) p |= 0xFF000000u;  // the fourth byte of the frame is not alpha
    if (!png_image_write_to_file(&image, argv[1], 0, pixels.data(), kWidth * 4, nullptr)) return 1;
  }
  return 0;
}
