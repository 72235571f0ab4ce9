#include "frontend/special_items.h"

#include "boot/options/boot_list.h"
#include "engine/core/debug_print.h"
#include "engine/forms/forms.h"
#include "engine/ifr/opcodes.h"
#include "engine/save/exit_commands.h"
#include "frontend/boot_menu.h"
#include "frontend/launch.h"
#include "frontend/saved_screen.h"
#include "platform/byte_reader.h"

namespace frontend {
namespace {

// The function codes of a special record that runs a function.
inline constexpr uint32_t kBootListItem = 1, kBoardAction = 2, kFormsetList = 14;
// The board-action index of an action that is sent at each refresh instead of waiting for the user.
inline constexpr uint16_t kPolledActionIndex = 11;

// The compared value of an EQ_ID_VAL condition at `offset` of the package (the first opcode after the
// condition's header), and the question it compares; false for any other condition.
bool ComparedValue(std::span<const uint8_t> package, uint32_t offset, uint16_t* question, uint16_t* value) {
  platform::ByteReader reader(package);
  if (!reader.Skip(offset)) return false;
  uint8_t op = reader.U8();
  uint8_t length = reader.U8() & 0x7F;
  if (!reader.ok() || engine::ifr::Op(op) != engine::ifr::Op::SuppressIf || length < 2 ||
      !reader.Skip(length - 2u))
    return false;
  op = reader.U8();
  length = reader.U8() & 0x7F;
  if (engine::ifr::Op(op) != engine::ifr::Op::EqIdVal || length < 6) return false;
  *question = reader.U16();
  *value = reader.U16();
  return reader.ok();
}

const engine::SpecialControlRecord* SpecialOfVariable(uint32_t variable_id) {
  const engine::SetupVariableRecord* variable = engine::GetVariableRecord(variable_id);
  if (!variable) return nullptr;
  const auto& specials = engine::Tables().specials;
  for (uint32_t i = 0; i < specials.Count(); i++) {
    const engine::SpecialControlRecord* special = specials.At(i);
    if (special && special->guid == variable->guid) return special;
  }
  return nullptr;
}

}  // namespace

uint16_t GetSpecialControlIndex(const engine::SetupControlRecord& question,
                                const engine::SpecialControlRecord** record) {
  *record = nullptr;
  const engine::forms::ParsedControl* parsed = engine::forms::Parsed(&question);
  if (!parsed || !parsed->item || !parsed->conditions) return kNotSpecial;
  std::span<const uint8_t> package = parsed->item->Package();
  auto handle = reinterpret_cast<efi::HiiHandle>(uintptr_t(question.hii_handle));
  // The innermost condition is the one in force.
  for (uint32_t i = parsed->condition_count; i-- > 0;) {
    uint16_t compared = 0, value = 0;
    if (!ComparedValue(package, parsed->conditions[i].offset, &compared, &value)) continue;
    const engine::SetupControlRecord* selector = engine::forms::FindQuestion(handle, compared);
    if (!selector) continue;
    if (const engine::SpecialControlRecord* special = SpecialOfVariable(selector->variable_id)) {
      *record = special;
      return value;
    }
  }
  return kNotSpecial;
}

bool IsFormsetListTemplate(const engine::SetupControlRecord& question) {
  const engine::SpecialControlRecord* special = nullptr;
  return GetSpecialControlIndex(question, &special) == kListTemplate && special &&
         (special->flags & engine::special_flag::kRunFunction) && special->function_code == kFormsetList;
}

bool IsPolledBoardAction(const engine::SetupControlRecord& question) {
  const engine::SpecialControlRecord* special = nullptr;
  return GetSpecialControlIndex(question, &special) == kPolledActionIndex && special &&
         (special->flags & engine::special_flag::kRunFunction) && special->function_code == kBoardAction;
}

bool ActivateSpecialItem(const engine::SetupControlRecord& question) {
  const engine::SpecialControlRecord* special = nullptr;
  uint16_t index = GetSpecialControlIndex(question, &special);
  if (index == kNotSpecial || !special || !(special->flags & engine::special_flag::kRunFunction))
    return false;
  switch (special->function_code) {
    case kBootListItem:
      // A change that waits for a reset is saved (or not) before anything boots.
      if (ResetRequired()) {
        (void)engine::RunSpecialAction(engine::action_id::kSaveAndResetDialog);
        return true;
      }
      {
        CSavedScreen screen;
        CPointerPause pause;
        // The index counts in the boot order, as the item's name does.
        efi::Ignore(boot::LaunchBootListItem(index, boot::ItemOrder::BootOrder));
      }
      return true;
    case kBoardAction:
      if (!engine::RunSpecialAction(uint8_t(index)))
        engine::DebugLog("Setup: no board action %d\n", int(index));
      return true;
    default:
      return false;
  }
}

}  // namespace frontend
