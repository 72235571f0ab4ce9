// The board's image resource protocol over its picture table. Opening and closing a package keep nothing:
// the pictures live as long as the image.
#include "platform/system.h"
#include "refboard/common/board.h"
#include "refboard/common/modules.h"
#include "refboard/image_resource/picture_table.h"

namespace {

using board::Log;

const board::PictureTable& Table() {
  static const board::PictureTable table(board::BoardPictures());
  return table;
}

efi::Status Open(const efi::Guid* package) { return package ? EFI_SUCCESS : EFI_INVALID_PARAMETER; }
efi::Status Close(const efi::Guid* package) { return package ? EFI_SUCCESS : EFI_INVALID_PARAMETER; }
efi::Status GetImage(const efi::Guid* package, uint64_t id, const void** data, uint64_t* size) {
  return Table().Find(package, id, data, size);
}
efi::Status GetSeriesImage(const efi::Guid* package, uint64_t id, uint64_t series, uint64_t index,
                           const void** data, uint64_t* size) {
  return Table().FindInSeries(package, id, series, index, data, size);
}
efi::Status Unused() { return EFI_UNSUPPORTED; }

efi::ImageResourceProtocol MakeProtocol() {
  efi::ImageResourceProtocol p{};
  for (auto& slot : p.reserved) slot = efi::kPublished<&Unused>;
  p.Open = efi::kPublished<&Open>;
  p.GetImage = efi::kPublished<&GetImage>;
  p.Close = efi::kPublished<&Close>;
  p.GetSeriesImage = efi::kPublished<&GetSeriesImage>;
  return p;
}

efi::ImageResourceProtocol protocol = MakeProtocol();

}  // namespace

namespace board {
efi::Status StartImageResource(efi::Handle image, efi::SystemTable* table) {
  efi::Handle handle = nullptr;
  efi::Status s = platform::Boot().InstallProtocolInterface(&handle, &efi::kImageResourceProtocolGuid,
                                                            efi::InterfaceType::Native, &protocol);
  Log("image resource: installed (status %llx)\n", (unsigned long long)s);
  return s;
}
}  // namespace board
