// The quiet-boot logo: drawn from the board's logo file, scaled to 40 % of the screen in the scaled mode,
// and published to the operating system as the boot graphics resource table (BGRT).
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/uefi/graphics_output.h"

namespace boot {

// Where an image goes on the screen (the OEM badging display attributes); 9 and above: at x, y.
enum class LogoAlignment : uint32_t {
  LeftTop = 0,
  CentreTop = 1,
  RightTop = 2,
  CentreRight = 3,
  RightBottom = 4,
  CentreBottom = 5,
  LeftBottom = 6,
  CentreLeft = 7,
  Centre = 8,
  AtPosition = 9,
};

struct LogoRect {
  int64_t left = 0, top = 0, right = 0, bottom = 0;
};

// The BGRT as installed.
#pragma pack(push, 1)
struct Bgrt {
  char signature[4];
  uint32_t length;
  uint8_t revision;
  uint8_t checksum;
  char oem_id[6];
  char oem_table_id[8];
  uint32_t oem_revision;
  char creator_id[4];
  uint32_t creator_revision;
  uint16_t version;
  uint8_t status;
  uint8_t image_type;
  uint64_t image_address;
  uint32_t image_x;
  uint32_t image_y;
};
#pragma pack(pop)
static_assert(sizeof(Bgrt) == 56);
static_assert(offsetof(Bgrt, status) == 38);
static_assert(offsetof(Bgrt, image_address) == 40);
static_assert(offsetof(Bgrt, image_y) == 52);

inline constexpr efi::Guid kBoardLogoFileGuid = efi::MakeGuid("7BB28B99-61BB-11D5-9A5D-0090273FC14D");

// Hook 1's default: the board logo (scaled when the password record's quiet-boot byte is 2), then the BGRT.
void ShowPostScreen();
uint64_t ShowPostScreenHook(void* object, uint64_t value);
// A board member of hook 1: blanks the hint line when the board's switches turn it off.
uint64_t EraseHotKeyLineHook(void* object, uint64_t value);

// Decodes and draws one image; may_change_mode lets an image larger than the screen pick a closer mode.
efi::Status DrawLogoImage(const void* image, size_t size, LogoAlignment alignment, int64_t x, int64_t y,
                          bool may_change_mode, uint64_t* width, uint64_t* height);
// Places w x h pixels (rows of `stride` pixels) by the alignment, clipped to the screen.
void BltLogo(efi::BltPixel* pixels, LogoAlignment alignment, uint64_t w, uint64_t h, int64_t x, int64_t y,
             uint64_t stride);
void ScaleImageBilinear(const efi::BltPixel* source, uint64_t source_width, uint64_t source_height,
                        efi::BltPixel* destination, uint64_t width, uint64_t height);

// The table in memory (null when none is installed); invalidating marks it not displayed and reinstalls it.
const Bgrt* InstalledBgrt();
void InvalidateBgrt();
void RemoveBgrt();
// Where the table pointer and its installation key live (other modules are handed these addresses).
Bgrt** BgrtTableHome();
uint64_t* BgrtKeyHome();
// The scaling of later draws, and whether they form a series whose bounds are recorded.
void SetLogoDrawMode(bool scale, bool series);
// The resolution that the last logo draw used; false before any.
bool LastLogoResolution(uint64_t* width, uint64_t* height);
// Reads back the union of what the current series drew.
LogoRect DrawnLogoBounds();
void ResetLogoState();

}  // namespace boot
