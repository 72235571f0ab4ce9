// Placeholder until the shared JPEG helpers exist: every JPEG is refused, so it draws nothing.
#include "gui/toolkit/image/image_decoder.h"

namespace gui {

CRefPtr<CImage> DecodeJpeg(std::span<const uint8_t> bytes) { return nullptr; }

}  // namespace gui
