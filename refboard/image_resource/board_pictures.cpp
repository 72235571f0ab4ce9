#include "refboard/image_resource/picture_table.h"

// The PNG files rendered from the SVG sources at build time (pictures.S).
extern "C" const uint8_t cursor_arrow_png[], cursor_arrow_png_end[], cursor_hand_png[], cursor_hand_png_end[];

namespace board {

std::span<const BoardPicture> BoardPictures() {
  static const BoardPicture pictures[] = {
      {efi::kArrowCursorImage, {cursor_arrow_png, cursor_arrow_png_end}},
      {efi::kHandCursorImage, {cursor_hand_png, cursor_hand_png_end}},
  };
  return pictures;
}

}  // namespace board
