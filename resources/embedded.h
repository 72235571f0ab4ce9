// Data that the program carries inside its image: the TrueType face for every language of the program, and
// the pictures its controls show.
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

// A picture of the program's image package as PNG bytes, by its id (cursors 2560 and 2561, the graph fill
// 1838, the busy ring's frames 1839 to 1854); empty for an id without one.
EmbeddedBlob EmbeddedPicture(uint16_t id);

}  // namespace resources
