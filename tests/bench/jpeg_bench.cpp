// JPEG decoding speed at 1024 x 768 (4:2:0 and 4:4:4, quality 90, as an ordinary tool writes them): our
// decoder against stb_image built without SIMD, in the same run and with the same compiler flags. Prints
// megapixels per second for both, and fails when ours falls below the yardstick.
#include <chrono>
#include <cstdio>
#include <vector>

#include "boot/image/jpeg.h"
#include "tests/boot/jpeg_reference.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr uint32_t kWidth = 1024, kHeight = 768;
constexpr int kRounds = 5, kBatches = 5;

// The best of a few batches: the machine's other work only ever slows a batch down.
template <class Decode>
double MegapixelsPerSecond(Decode decode) {
  decode();  // warm
  double best = 0;
  for (int batch = 0; batch < kBatches; batch++) {
    Clock::time_point start = Clock::now();
    for (int i = 0; i < kRounds; i++) decode();
    double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    double rate = double(kWidth) * kHeight * kRounds / seconds / 1e6;
    if (rate > best) best = rate;
  }
  return best;
}

}  // namespace

int main() {
  using namespace jpeg_reference;
  if (!HaveLibjpeg() || !HaveStbImage()) {
    std::printf("jpeg bench: libjpeg-turbo or stb_image is not installed\n");
    return 0;
  }
  Bytes scene = Scene(kWidth, kHeight);
  bool slower = false;
  std::vector<uint32_t> pixels(size_t(kWidth) * kHeight);
  for (Sampling sampling : {Sampling::Quarter, Sampling::Full}) {
    Bytes jpeg = Encode(scene, kWidth, kHeight, {sampling, 90});
    double ours = MegapixelsPerSecond([&] {
      boot::JpegFrame frame;
      if (!efi::IsError(boot::ScanJpeg(jpeg, &frame))) boot::DecodeJpegFrame(frame, pixels.data(), kWidth, 0);
    });
    double stb = MegapixelsPerSecond([&] {
      uint32_t w = 0, h = 0;
      DecodeStb(jpeg, &w, &h);
    });
    std::printf("jpeg %s 1024x768: ours %.1f Mpx/s, stb_image (no SIMD) %.1f Mpx/s, ratio %.2f%s\n",
                sampling == Sampling::Quarter ? "4:2:0" : "4:4:4", ours, stb, ours / stb,
                ours < stb ? " (slower)" : "");
    slower = slower || ours < stb;
  }
  return slower ? 1 : 0;
}
