// The POST interaction interface that the setup driver publishes for other modules: whether setup or a boot
// flow was asked for, stopping the POST key timer, and closing the drives' security for the boot.
#pragma once
#include "platform/uefi/system_table.h"

namespace efi {

struct PostInteractionProtocol {
  Function<Status(uint8_t* enter_setup, uint32_t* boot_flow)> Query;  // 0
  Function<Status()> StopKeyTimer;                                    // 1
  Function<Status()> FreezeDriveSecurity;                             // 2
};
static_assert(sizeof(PostInteractionProtocol) == 24);

inline constexpr Guid kPostInteractionProtocolGuid = MakeGuid("42544F90-B0C2-42F2-884D-2769AE6599C5");
// The board's boot-state record: byte 0 and byte 69 decide whether the power-on password is asked.
inline constexpr Guid kBootStateRecordGuid = MakeGuid("0302CB4F-AF05-4A16-99A9-31ADCF870890");

}  // namespace efi
