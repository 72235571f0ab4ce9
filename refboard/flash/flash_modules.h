// The two flash modules: the running firmware's resident flash device and the flash driver that a signed
// image carries. Both check the board's signature; the image's driver writes to the flash store.
#pragma once
#include "platform/system.h"
#include "refboard/flash/board_flash.h"

namespace board {

// Where the reference board "flashes": a non-volatile variable with the flashed file's size and SHA-256,
// which a test reads back and compares with the file it flashed.
inline constexpr efi::Guid kBoardFlashVariableGuid = efi::MakeGuid("6C3E1B52-9A47-4D0E-8F21-B7D5E04A9C63");
inline constexpr char16_t kBoardFlashVariable[] = u"BoardFlashed";
inline constexpr size_t kFlashRecordSize = 4 + 32;
// A board setting that a test's variable store may carry: while it holds a non-zero byte, every write to
// the flash store fails the way a part that cannot be erased does, and nothing is recorded.
inline constexpr char16_t kBoardFlashFaultVariable[] = u"BoardFlashEraseFault";

class VariableFlashStore final : public FlashStore {
 public:
  efi::Status Write(std::span<const uint8_t> image) override;
};

efi::Status StartResidentFlash(efi::Handle image, efi::SystemTable* table,
                               std::span<const uint8_t, kPublicKeySize> key);
efi::Status StartImageFlash(efi::Handle image, efi::SystemTable* table,
                            std::span<const uint8_t, kPublicKeySize> key);

}  // namespace board
