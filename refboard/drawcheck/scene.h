// The drawing check's fixed scene: shapes, gradients, text in Latin, Cyrillic and CJK from the embedded face,
// and a PNG picture, drawn with the 2D kit into a 1024 x 768 frame. The firmware image and the host program
// draw it from the same code; equal checksums mean equal pixels.
#pragma once
#include <cstdint>

namespace board::drawcheck {

inline constexpr int kWidth = 1024, kHeight = 768;

// Draws into `pixels`: kWidth x kHeight words, blue in the low byte (the graphics output's Blt order).
// False when a library step failed (the frame is then incomplete).
bool DrawScene(uint32_t* pixels);

// A hash of the colour bytes of every pixel (the fourth byte is ignored).
uint32_t Checksum(const uint32_t* pixels);

}  // namespace board::drawcheck
