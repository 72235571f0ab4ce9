#include "boot/options/order_upkeep.h"

#include <cstring>

#include "boot/options/boot_options.h"
#include "boot/options/legacy_order.h"
#include "engine/core/pool.h"
#include "engine/vars/cache.h"

namespace boot {
namespace {

constexpr size_t kEntrySize = sizeof(uint16_t);

size_t Find(std::span<const uint16_t> order, uint16_t value, size_t skip) {
  for (size_t i = 0; i < order.size(); i++)
    if (i != skip && order[i] == value) return i;
  return order.size();
}

}  // namespace

bool ApplyOrderChange(std::span<uint16_t> a, size_t i, uint16_t b, uint16_t disabled) {
  if (i >= a.size()) return false;
  uint16_t f = a[i];
  if (b == f) return true;
  if (b == disabled) {
    for (size_t k = i; k + 1 < a.size(); k++) a[k] = a[k + 1];
    a[a.size() - 1] = disabled;
    return true;
  }
  if (f == disabled) {
    size_t first_disabled = Find(a, disabled, a.size());
    size_t r = Find(a, b, a.size());
    if (r == a.size()) {
      a[first_disabled] = b;
      return true;
    }
    if (r > first_disabled) {  // b stood behind the disabled places: it moves up to the first of them
      a[r] = disabled;
      a[first_disabled] = b;
      return true;
    }
    // Take b out where it is and close the gap up to the first disabled place; b goes just before it.
    size_t end = first_disabled;
    for (size_t k = r; k + 1 < end; k++) a[k] = a[k + 1];
    a[end - 1] = b;
    return true;
  }
  size_t other = Find(a, b, i);
  a[i] = b;
  if (other < a.size()) a[other] = f;
  return true;
}

efi::Status ApplyCachedOrderChange(uint32_t id, uint32_t offset, const void* value, size_t value_size,
                                   void** image, size_t* image_size) {
  if (!value || !image || !image_size) return EFI_INVALID_PARAMETER;
  *image = nullptr;
  *image_size = 0;
  uint16_t disabled = 0;
  if (id == engine::variable_id::kBootOrder)
    disabled = DisabledBootOptionNumber();
  else if (id == engine::variable_id::kDriverOrder)
    disabled = DisabledDriverOptionNumber();
  else if (id == engine::variable_id::kLegacyDevOrder)
    return ApplyBbsOrderChange(offset, value, value_size, image, image_size);
  else
    return EFI_UNSUPPORTED;
  if (value_size != kEntrySize || offset % kEntrySize) return EFI_INVALID_PARAMETER;
  size_t size = 0;
  engine::PoolPtr<uint16_t> order(static_cast<uint16_t*>(engine::GetCachedVariableCopy(id, &size)));
  if (!order) return EFI_NOT_FOUND;
  uint16_t b = 0;
  std::memcpy(&b, value, sizeof(b));
  if (!ApplyOrderChange({order.get(), size / kEntrySize}, offset / kEntrySize, b, disabled))
    return EFI_INVALID_PARAMETER;
  *image = order.release();
  *image_size = size / kEntrySize * kEntrySize;
  return EFI_SUCCESS;
}

}  // namespace boot
