#include "refboard/image_resource/picture_table.h"

namespace board {

efi::Status PictureTable::Find(const efi::Guid* package, uint64_t id, const void** data,
                               uint64_t* size) const {
  if (!package || !data || !size) return EFI_INVALID_PARAMETER;
  *data = nullptr;
  *size = 0;
  if (*package != efi::kBoardImagePackageGuid) return EFI_NOT_FOUND;
  for (const BoardPicture& picture : pictures_) {
    if (picture.id != id || picture.png.empty()) continue;
    *data = picture.png.data();
    *size = picture.png.size();
    return EFI_SUCCESS;
  }
  return EFI_NOT_FOUND;
}

efi::Status PictureTable::FindInSeries(const efi::Guid* package, uint64_t id, uint64_t series, uint64_t index,
                                       const void** data, uint64_t* size) const {
  if (!package || !data || !size) return EFI_INVALID_PARAMETER;
  *data = nullptr;
  *size = 0;
  if (series != efi::kImageSeries || id < efi::kFirstSeriesImage || id > efi::kLastSeriesImage)
    return EFI_NOT_FOUND;
  uint64_t first = id >= efi::kSecondSeriesImage ? efi::kSecondSeriesImage : efi::kFirstSeriesImage;
  // The index must name the same picture as the id: a mismatch is a caller's mistake, not another picture.
  if (first + index != id) return EFI_INVALID_PARAMETER;
  return Find(package, id, data, size);
}

}  // namespace board
