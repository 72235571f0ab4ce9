// Data that the program carries inside its image: the TrueType face for every language of the program.
#pragma once
#include <cstddef>
#include <cstdint>

namespace resources {

struct EmbeddedBlob {
  const uint8_t* data;
  size_t size;
};

// The merged face (Latin, Cyrillic, Han, kana, Hangul); the bytes live as long as the image.
EmbeddedBlob EmbeddedFont();

}  // namespace resources
