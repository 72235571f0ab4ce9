#include "resources/embedded.h"

#pragma GCC visibility push(hidden)
extern "C" {
extern const uint8_t embedded_font[], embedded_font_end[];
}
#pragma GCC visibility pop

namespace resources {

EmbeddedBlob EmbeddedFont() { return {embedded_font, size_t(embedded_font_end - embedded_font)}; }

}  // namespace resources
