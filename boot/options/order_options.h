// The options of the setup's order questions. Each position of BootOrder, DriverOrder or the current legacy
// group's device order is a one-of that offers every option (or device) and "Disabled"; its options are built
// here, as IFR, from the question's pristine opcode: the question's own opcode, one ONE_OF_OPTION per entry
// copied from the question's first option, the "Disabled" option, and the END that closes the scope.
//
// The copy belongs to the question's control and is made anew at each expansion.
//
// The language question is built the same way: one option per language of the platform's list, valued by
// the language's place there, with the language's name string of the setup's own package.
//
// The option texts are strings of the question's package. One package per list is remembered, with one
// string id per option, so that building the same questions again reuses their strings instead of adding new
// ones to the package each time.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>

#include "engine/core/pool.h"
#include "engine/data/setup_data.h"
#include "platform/uefi/hii.h"

namespace boot {

// The special record of a list question, and in `variable_id` the variable its condition tests (whose first
// u16 counts the list's elements); null for an ordinary question.
const engine::SpecialControlRecord* GetControlOptions(const engine::SetupControlRecord* control,
                                                      uint32_t* variable_id);

// ONE_OF_OPTION flags of the built options: the default one, the others.
inline constexpr uint8_t kOrderOptionDefault = 0x11, kOrderOptionPlain = 0x01;

// The built question in the control's own copy of its opcodes (engine::forms::CloneControlOpcodes): valid
// until the control is built again or the tables go.
struct OrderOptionOpcodes {
  const uint8_t* bytes = nullptr;
  size_t size = 0;
  std::span<const uint8_t> span() const { return {bytes, bytes ? size : 0}; }
};

// One expansion, into the control's copy. The option at `default_index` of the list is flagged as the
// default. EFI_INVALID_PARAMETER for a control that is not a parsed one-of with at least one option (the
// template) or whose option is longer than the copy's room for one; EFI_OUT_OF_RESOURCES leaves `out` empty.
efi::Status BuildBootOrderOptions(const engine::SetupControlRecord* control, uint16_t default_index,
                                  OrderOptionOpcodes* out);
efi::Status BuildDriverOrderOptions(const engine::SetupControlRecord* control, uint16_t default_index,
                                    OrderOptionOpcodes* out);
// The devices of the current legacy group, valued by BBS index. The built question stores where position k
// of that group's index list lies in the legacy device order: its storage offset is moved by the group's
// place in the image and the group's header. EFI_NOT_FOUND without a current group.
efi::Status BuildBbsOrderOptions(const engine::SetupControlRecord* control, uint16_t default_index,
                                 OrderOptionOpcodes* out);

// Where a BBS order question storing at `offset` lands in the legacy device order with the current group;
// false without a current group or when the offset would not fit.
bool BbsOrderStorageOffset(uint16_t offset, uint16_t* shifted);

// One option per language of the platform language list (engine::Languages()), value its place in the list;
// the texts are the list's name ids in engine::kOwnPackage. EFI_NOT_FOUND for an empty list.
efi::Status BuildLanguageOptions(const engine::SetupControlRecord* control, OrderOptionOpcodes* out);

// The text of option `index` of the list in `package`: the remembered id (its text set anew when the
// option's name changed) for the remembered package, a new string for any other. kNoString when the index
// is past the list or the package refuses the string.
efi::StringId GetBootOptionTextId(efi::HiiHandle package, size_t index);
efi::StringId GetDriverOptionTextId(efi::HiiHandle package, size_t index);

// Walks the ONE_OF_OPTIONs of built opcodes: text id, flags and value of each, in order.
struct OrderOption {
  efi::StringId text;
  uint8_t flags;
  uint64_t value;
};
template <class F>
void ForEachOrderOption(std::span<const uint8_t> opcodes, F&& visit);
bool NextOrderOption(std::span<const uint8_t> opcodes, size_t* at, OrderOption* option);
// The question's own first option, as its package holds it (built questions read their copy, which holds the
// built options instead); false when it has none.
bool GetTemplateOption(const engine::SetupControlRecord* control, OrderOption* option);

// While set, hidden options are left out of the order questions. Nothing in this system sets it.
void SetHideHiddenOptions(bool hide);
bool HideHiddenOptions();

// Forgets the remembered packages and ids (a new session, tests).
void ForgetOrderOptionTexts();

template <class F>
void ForEachOrderOption(std::span<const uint8_t> opcodes, F&& visit) {
  size_t at = 0;
  OrderOption option{};
  while (NextOrderOption(opcodes, &at, &option)) visit(option);
}

}  // namespace boot
