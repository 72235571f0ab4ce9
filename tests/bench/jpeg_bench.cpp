// JPEG decoding speed at 1024 x 768 (4:2:0 and 4:4:4, quality 90, as an ordinary tool writes them): our
// decoder against stb_image built without SIMD, in the same run and with the same compiler flags, and beside
// libjpeg-turbo (its integer transform, plain upsampling) with its SIMD and without (JSIMD_FORCENONE=1, which
// the library reads once per process, so a child process measures that). Prints megapixels per second and
// fails when ours falls below stb_image.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "boot/image/jpeg.h"
#include "tests/bench/cpu_clock.h"
#include "tests/boot/jpeg_reference.h"

namespace {

using Clock = bench::ThreadCpuClock;
using jpeg_reference::Bytes;
using jpeg_reference::Sampling;
constexpr uint32_t kWidth = 1024, kHeight = 768;
constexpr int kRounds = 5, kBatches = 5;
constexpr Sampling kSamplings[] = {Sampling::Quarter, Sampling::Full};

// The best of a few batches, in processor time: the machine's other work only ever slows a batch down.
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

Bytes Picture(Sampling sampling) {
  return jpeg_reference::Encode(jpeg_reference::Scene(kWidth, kHeight), kWidth, kHeight, {sampling, 90});
}

double LibjpegRate(const Bytes& jpeg) {
  return MegapixelsPerSecond([&] {
    uint32_t w = 0, h = 0;
    jpeg_reference::DecodeLibjpeg(jpeg, &w, &h);
  });
}

// libjpeg-turbo's rates without SIMD, one per sampling, measured in a child process before this one calls
// the library (which would fix its choice for the process); zero where the child failed.
void ScalarLibjpegRates(double (&rates)[2]) {
  rates[0] = rates[1] = 0;
  int pipe_ends[2];
  if (pipe(pipe_ends) != 0) return;
  pid_t child = fork();
  if (child == 0) {
    close(pipe_ends[0]);
    setenv("JSIMD_FORCENONE", "1", 1);
    double measured[2];
    for (int i = 0; i < 2; i++) measured[i] = LibjpegRate(Picture(kSamplings[i]));
    bool written = write(pipe_ends[1], measured, sizeof measured) == ssize_t(sizeof measured);
    _exit(written ? 0 : 1);
  }
  close(pipe_ends[1]);
  if (child > 0) {
    double measured[2];
    if (read(pipe_ends[0], measured, sizeof measured) == ssize_t(sizeof measured))
      for (int i = 0; i < 2; i++) rates[i] = measured[i];
    waitpid(child, nullptr, 0);
  }
  close(pipe_ends[0]);
}

}  // namespace

int main() {
  if (!jpeg_reference::HaveLibjpeg() || !jpeg_reference::HaveStbImage()) {
    std::printf("jpeg bench: libjpeg-turbo or stb_image is not installed\n");
    return 0;
  }
  double scalar[2];
  ScalarLibjpegRates(scalar);
  bool slower = false;
  std::vector<uint32_t> pixels(size_t(kWidth) * kHeight);
  for (int i = 0; i < 2; i++) {
    Bytes jpeg = Picture(kSamplings[i]);
    double ours = MegapixelsPerSecond([&] {
      boot::JpegFrame frame;
      if (!efi::IsError(boot::ScanJpeg(jpeg, &frame))) boot::DecodeJpegFrame(frame, pixels.data(), kWidth, 0);
    });
    double stb = MegapixelsPerSecond([&] {
      uint32_t w = 0, h = 0;
      jpeg_reference::DecodeStb(jpeg, &w, &h);
    });
    double simd = LibjpegRate(jpeg);
    std::printf("jpeg %s 1024x768: ours %.1f Mpx/s, stb_image (no SIMD) %.1f Mpx/s, ratio %.2f%s\n",
                kSamplings[i] == Sampling::Quarter ? "4:2:0" : "4:4:4", ours, stb, ours / stb,
                ours < stb ? " (slower)" : "");
    std::printf("  libjpeg-turbo: scalar %.1f Mpx/s (ours %.2f), SIMD %.1f Mpx/s (ours %.2f)\n", scalar[i],
                scalar[i] > 0 ? ours / scalar[i] : 0.0, simd, ours / simd);
    slower = slower || ours < stb;
  }
  return slower ? 1 : 0;
}
