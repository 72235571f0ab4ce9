// The board's pictures by id: the lookups behind the image resource protocol, free of firmware so that host
// tests reach them.
#pragma once
#include <cstdint>
#include <span>

#include "platform/uefi/image_resource.h"

namespace board {

struct BoardPicture {
  uint16_t id;
  std::span<const uint8_t> png;
};

class PictureTable {
 public:
  explicit PictureTable(std::span<const BoardPicture> pictures) : pictures_(pictures) {}
  // A picture of the board's package by id; its bytes stay the table's.
  efi::Status Find(const efi::Guid* package, uint64_t id, const void** data, uint64_t* size) const;
  // A picture of a series by its index: the series' first id plus the index names it.
  efi::Status FindInSeries(const efi::Guid* package, uint64_t id, uint64_t series, uint64_t index,
                           const void** data, uint64_t* size) const;

 private:
  std::span<const BoardPicture> pictures_;
};

// The pictures that this board carries.
std::span<const BoardPicture> BoardPictures();

}  // namespace board
