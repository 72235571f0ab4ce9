// The board's flash protocol: installed by the running firmware's resident flash driver and by the flash
// driver that every BIOS image carries. Operations return 0 for success.
#pragma once
#include <cstring>

#include "platform/uefi/system_table.h"

namespace efi {

// Called by the update operation as it goes; the counter in the information block says how far.
using FlashProgress = void(EFIAPI*)();

struct FlashProtocol {
  uint64_t reserved;
  struct FlashProtocolInfo* info;
  // (the image file, from its first byte; the progress callback; kFlashCallConstant)
  Function<uint32_t(const void* image, FlashProgress, uint64_t constant)> Update;
  Function<uint32_t(const void* image, FlashProgress, uint64_t constant)> Check;
};
static_assert(offsetof(FlashProtocol, info) == 8);
static_assert(offsetof(FlashProtocol, Update) == 16);
static_assert(offsetof(FlashProtocol, Check) == 24);

// Passed as the third argument of both operations, and written into the flags word before each call.
inline constexpr uint64_t kFlashCallConstant = 16;
inline constexpr uint32_t kFlashFlagsWhole = 0x40101;

// The driver's packed information block: unaligned 8-byte pointers at fixed byte offsets.
struct FlashProtocolInfo {
  uint8_t bytes[93];
};
namespace flash_info {
inline constexpr size_t kVersionMajor = 25;  // ASCII
inline constexpr size_t kVersionMinor = 33;  // ASCII
inline constexpr size_t kDate = 49;          // ASCII
inline constexpr size_t kFlags = 61;         // uint32_t, written by the caller
inline constexpr size_t kCounter = 69;       // uint32_t, work still to do
inline constexpr size_t kModel = 77;         // ASCII
inline constexpr size_t kFailure = 85;       // ASCII, the last operation's failure text
inline constexpr size_t kSize = 93;
}  // namespace flash_info
static_assert(sizeof(FlashProtocolInfo) == flash_info::kSize);

template <class T>
T* FlashInfoPointer(const FlashProtocolInfo* info, size_t offset) {
  T* pointer = nullptr;
  if (info) std::memcpy(&pointer, info->bytes + offset, sizeof(pointer));
  return pointer;
}
template <class T>
void SetFlashInfoPointer(FlashProtocolInfo* info, size_t offset, T* pointer) {
  std::memcpy(info->bytes + offset, &pointer, sizeof(pointer));
}

inline constexpr Guid kFlashProtocolGuid = MakeGuid("87D4C966-0B3D-486B-8D53-E5D1C9D82E40");
// The firmware file that holds an image's own flash driver, as a PE32 section.
inline constexpr Guid kFlashDriverFileGuid = MakeGuid("97AF1D95-203C-42DE-8D6B-D13EB7E5A55A");
// An image file may start with an update capsule header of this GUID.
inline constexpr Guid kBiosCapsuleGuid = MakeGuid("4A3CA68B-7723-48FB-803D-578CC1FEC44D");

}  // namespace efi
