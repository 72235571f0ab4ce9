// Small services that the board's other modules may publish and that the boot flow's hook members call:
// only the slots we call are declared, each at its fixed offset.
#pragma once
#include "platform/uefi/system_table.h"

namespace efi {

// The board's key service: its second slot polls the board's own keys.
struct BoardKeyService {
  Function<Status()> Reserved0;
  Function<Status(BoardKeyService*, uint64_t)> Poll;  // 8
};
static_assert(offsetof(BoardKeyService, Poll) == 8);
inline constexpr Guid kBoardKeyServiceGuid = MakeGuid("C7D5F90C-142D-4378-9CEA-50999C883913");

// Runs board code around a UEFI boot: before the image starts and after it returned.
struct BootBracket {
  Function<Status()> Before;  // 0
  Function<Status()> After;   // 8
};
static_assert(offsetof(BootBracket, After) == 8);
inline constexpr Guid kBootBracketGuid = MakeGuid("A33319B5-8EE1-45E0-8C9F-809F5B0902CC");

// The OS boot manager switch; its second slot is the board's check at setup entry.
struct OsBootManagerSwitch {
  Function<Status()> Reserved0;
  Function<Status()> SetupEntryCheck;  // 8
};
static_assert(offsetof(OsBootManagerSwitch, SetupEntryCheck) == 8);
inline constexpr Guid kOsBootManagerSwitchGuid = MakeGuid("473A2909-ED0E-4A61-8792-DC3383C8C01A");

// A reset that another module asked for, carried out when the power-on screen starts.
struct ResetRequest {
  uint8_t requested;
  uint8_t type;  // a ResetType; 0 (cold) also stands for "not given"
};
static_assert(sizeof(ResetRequest) == 2);
inline constexpr Guid kResetRequestGuid = MakeGuid("6CECD5BB-28B5-479A-9532-699B9A0912DE");

// Signalled once the console input exists.
inline constexpr Guid kConInReadyGroupGuid = MakeGuid("1BB13967-8B24-411B-9828-18D285A9CC4D");

}  // namespace efi
