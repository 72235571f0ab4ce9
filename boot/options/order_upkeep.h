// The order questions of setup: one one-of per position of BootOrder or DriverOrder, each offering every
// option and "Disabled". A write of one position becomes a whole new order here.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/uefi/base.h"

namespace boot {

// Position `position` of `order` takes `value`; `disabled` marks a disabled position. Disabling moves the
// later entries forward and puts the marker last; an option put on a disabled position moves there from
// where it was (up to the first disabled place); otherwise the two positions swap. False (nothing changed)
// for a position outside the order.
bool ApplyOrderChange(std::span<uint16_t> order, size_t position, uint16_t value, uint16_t disabled);

// The variable cache's order hook: the cached order of variable `id` (BootOrder, DriverOrder, or the
// legacy device order's current group) with the u16 written at byte `offset` applied, as a new pool
// buffer. EFI_INVALID_PARAMETER for a write that is not one whole position inside the order.
efi::Status ApplyCachedOrderChange(uint32_t id, uint32_t offset, const void* value, size_t value_size,
                                   void** image, size_t* image_size);

}  // namespace boot
