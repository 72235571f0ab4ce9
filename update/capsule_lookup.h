// The update image that the earlier boot phase left in memory as a capsule, found through the HOB list's
// capsule blocks, and the boot mode of the hand-off block.
#pragma once
#include <cstdint>
#include <span>

#include "platform/uefi/base.h"

namespace update {

inline constexpr uint32_t kBootModeFlashUpdate = 0x12;
inline constexpr uint32_t kBootModeRecovery = 0x20;

// The outer capsule that may enclose the update image, unless "FwUpdCapGuid" names another.
inline constexpr efi::Guid kDefaultWrapperCapsuleGuid = efi::MakeGuid("261AF9E7-E010-5519-8C18-19C9E2BFE6B3");
inline constexpr efi::Guid kWrapperGuidVariableGuid = efi::MakeGuid("8E99C26B-2C18-44CE-9F89-1D934857CEA2");

// The hand-off block's boot mode; 0 without a HOB list.
uint32_t BootMode();

// The HOB list as bytes: from the hand-off block to the end block, as the hand-off block bounds it.
std::span<const uint8_t> HobListBytes();

// The first capsule block whose memory holds an update image, with or without a wrapper capsule around it.
// The size is the image's own capsule size, not the block's (which may be padded). Empty when none passes.
// Blocks shorter than a capsule header, or than their wrapper's header size, are skipped; a block of length
// 0 ends the walk.
std::span<const uint8_t> FindCapsuleInHobs(std::span<const uint8_t> hob_list, const efi::Guid& wrapper);

// FindUpdateCapsule: the configuration table's HOB list and the wrapper GUID from NVRAM.
std::span<const uint8_t> FindUpdateCapsule();

}  // namespace update
