// Pictures made and decoded by independent code: libjpeg-turbo writes them (as an ordinary tool would) and
// decodes them, stb_image decodes them too. Pixels are RGB bytes, row after row.
#pragma once
#include <cstdint>
#include <vector>

namespace jpeg_reference {

using Bytes = std::vector<uint8_t>;

bool HaveLibjpeg();
bool HaveStbImage();

// A test scene: gradients, hard edges and noise, the same for the same size.
Bytes Scene(uint32_t width, uint32_t height);

enum class Sampling { Full, Quarter, HalfWide, Progressive, Grey };
struct Encoding {
  Sampling sampling = Sampling::Full;
  int quality = 90;
  unsigned restart_rows = 0;  // a restart marker every so many MCU rows (0: none)
  bool optimize = false;      // Huffman tables made for the picture
};
Bytes Encode(const Bytes& rgb, uint32_t width, uint32_t height, const Encoding& encoding);

// libjpeg-turbo's integer transform with plain (not smoothed) chroma upsampling; empty on failure.
Bytes DecodeLibjpeg(const Bytes& jpeg, uint32_t* width, uint32_t* height);
// stb_image, built without SIMD; empty on failure.
Bytes DecodeStb(const Bytes& jpeg, uint32_t* width, uint32_t* height);

}  // namespace jpeg_reference
