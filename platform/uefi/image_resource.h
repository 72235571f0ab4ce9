// The board's image resource protocol: encoded pictures (PNG) by package GUID and picture id. The front end
// asks it for the cursor pictures and the board's other pictures; the bytes stay the protocol's and live as
// long as its image.
//
// Entries 16 and 18 open and close a package for a session; 17 gives a picture by id; 19 gives one of a
// series (ids 2385 to 2444, two series of 30) by its index. Entries 0 to 15 are never called.
#pragma once
#include "platform/uefi/system_table.h"

namespace efi {

inline constexpr Guid kImageResourceProtocolGuid = MakeGuid("DE97C321-8C29-4AA7-8543-18F4C3949A18");
// The board's picture package: the cursors and the pictures of the setup screens.
inline constexpr Guid kBoardImagePackageGuid = MakeGuid("CC5840D2-D8EA-459E-BAF4-349AC710EBBE");
inline constexpr uint16_t kArrowCursorImage = 2560, kHandCursorImage = 2561;

struct ImageResourceProtocol {
  using Unused = Function<Status()>;

  Unused reserved[16];                                                                             // 0 to 15
  Function<Status(const Guid* package)> Open;                                                      // 16
  Function<Status(const Guid* package, uint64_t id, const void** data, uint64_t* size)> GetImage;  // 17
  Function<Status(const Guid* package)> Close;                                                     // 18
  Function<Status(const Guid* package, uint64_t id, uint64_t series, uint64_t index, const void** data,
                  uint64_t* size)>
      GetSeriesImage;  // 19
};
static_assert(offsetof(ImageResourceProtocol, Open) == 16 * 8);
static_assert(offsetof(ImageResourceProtocol, GetImage) == 17 * 8);
static_assert(offsetof(ImageResourceProtocol, Close) == 18 * 8);
static_assert(offsetof(ImageResourceProtocol, GetSeriesImage) == 19 * 8);
static_assert(sizeof(ImageResourceProtocol) == 20 * 8);

// The series argument of entry 19, and where the two series begin.
inline constexpr uint64_t kImageSeries = 28;
inline constexpr uint16_t kFirstSeriesImage = 2385, kSecondSeriesImage = 2415, kLastSeriesImage = 2444;

}  // namespace efi
