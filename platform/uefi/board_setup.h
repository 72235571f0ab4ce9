// The board setup interface: what the board maker's other modules reach of the setup driver during a setup
// session (the variable tables and cache, a variable by name, a message and an edit box, the profile screen,
// the defaults). Ten slots in this order.
#pragma once
#include "platform/uefi/system_table.h"

namespace efi {

// Where slot 0 writes the cache (one entry per variable id) and the variable list.
struct BoardVariableTables {
  void* cache;
  void* variable_list;
};
static_assert(sizeof(BoardVariableTables) == 16);

struct BoardSetupInterface {
  static constexpr size_t kSlotCount = 10;
  Function<Status(BoardVariableTables* tables)> GetVariableTables;                 // 0
  Function<Status(uint32_t id, const void* data, uint64_t size)> SetVariableById;  // 1
  Function<void*(uint32_t id, uint64_t* size)> GetVariableById;                    // 2
  Function<uint8_t(const void* message, uint8_t type)> ShowBoardMessageBox;        // 3
  Function<Status(const Char16* name, const Guid* guid, void** data, uint64_t* size)>
      FindVariableByName;                                                                 // 4
  Function<uint64_t()> GetEditSourceFlags;                                                // 5
  Function<Status()> Reserved6;                                                           // 6
  Function<uint64_t(uint64_t, uint64_t, uint64_t, uint64_t, uint64_t)> ShowBoardEditBox;  // 7
  Function<Status(void* callback)> ShowOcProfileScreen;                                   // 8
  Function<void()> LoadBoardDefaults;                                                     // 9
};
static_assert(sizeof(BoardSetupInterface) == BoardSetupInterface::kSlotCount * 8);
static_assert(offsetof(BoardSetupInterface, FindVariableByName) == 4 * 8);
static_assert(offsetof(BoardSetupInterface, LoadBoardDefaults) == 9 * 8);

inline constexpr Guid kBoardSetupInterfaceGuid = MakeGuid("451175CF-377B-4BBC-B0C3-F592C4920871");

}  // namespace efi
