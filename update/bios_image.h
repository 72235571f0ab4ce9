// The layout of a BIOS image file: an optional update capsule header, then the image itself.
#pragma once
#include <cstdint>
#include <span>

#include "platform/uefi/base.h"

namespace update {

// The capsule header's fields that the utility reads.
namespace capsule_header {
inline constexpr size_t kGuid = 0;
inline constexpr size_t kImageSize = 24;    // u32: the size of the whole file
inline constexpr size_t kImageOffset = 28;  // u16: where the BIOS image starts
// A file of this many bytes or fewer carries no header.
inline constexpr size_t kMinimumSize = 28;
inline constexpr size_t kSize = 32;
}  // namespace capsule_header

// Malformed: the header names more bytes than the file holds, or an image offset past its end. Overlong: the
// file holds bytes past the size its header names; the running firmware's check covers only that size, so
// nothing of the file may be searched, loaded or flashed.
enum class ImageForm { Bare, Capsule, Malformed, Overlong };

struct ImageLayout {
  ImageForm form = ImageForm::Malformed;
  // The BIOS image inside the file: the bytes that are searched for the flash driver.
  std::span<const uint8_t> image;
};

// With the capsule GUID and the file's own size in the header, the image starts at the header's offset.
// A file with the capsule GUID whose header names another size, or an offset past its end, is refused; any
// other file is a bare image.
ImageLayout LayoutOfImageFile(std::span<const uint8_t> file);

}  // namespace update
