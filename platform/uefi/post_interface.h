// The setup driver's post interface: 18 operations that the platform's boot manager and other drivers call
// during POST. Only operation 0, the post-to-boot flow, is typed here; callers go through the table every
// time, since a setup session replaces some operations for its length.
#pragma once
#include "platform/uefi/system_table.h"

namespace efi {

struct PostInterface {
  static constexpr size_t kOperationCount = 18;
  Function<Status(PostInterface*)> PostToBootFlow;
  void* operations[kOperationCount - 1];  // typed by the modules that call them
};
static_assert(sizeof(PostInterface) == PostInterface::kOperationCount * 8);

inline constexpr Guid kPostInterfaceGuid = MakeGuid("8A91B1E1-56C7-4ADC-ABEB-1C2CA1729EFF");

}  // namespace efi
