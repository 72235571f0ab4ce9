// Special controls: questions that stand for an action of the board rather than a value. A question is
// special when the variable of the condition that encloses it has the GUID of one of the setup data's
// special records; the condition's compared value is the control's index (a boot item, a board action ...).
#pragma once
#include <cstdint>
#include <span>

#include "engine/data/setup_data.h"

namespace engine::forms {

inline constexpr uint16_t kNotSpecial = 0xFFFE;
// The index of a question that stands for a whole list: it is shown as one row per element.
inline constexpr uint16_t kListTemplate = 0xFFFF;

// What a special record with the run-function flag does with the control's index.
namespace special_function {
inline constexpr uint32_t kBootListItem = 1, kBoardAction = 2, kSendIndex = 3, kLegacyGroup = 7,
                          kHddSecurityDrive = 8, kFormsetList = 14, kHealthDriver = 16,
                          kHealthController = 17, kDriverListItem = 18;
}

// The variable of the question that the control's condition compares: a SUPPRESS_IF or GRAY_OUT_IF, maybe
// a NOT, then EQ_ID_VAL or EQ_ID_VAL_LIST, whose question is looked for on the control's page first, then on
// the other pages of its package. 0 when any of that is not so.
uint32_t FindConditionVariable(const SetupControlRecord& control);

// The EQ_ID opcode that makes the control special, and its record; empty (record null) for an ordinary
// control. The first condition (it must lie before the question) is judged by `*variable_id`, normally
// FindConditionVariable's answer; when its variable has no special record, the condition nested in it is
// tried with the variable it compares, and so on. `*variable_id` receives the variable that matched.
std::span<const uint8_t> FindSpecialControl(const SetupControlRecord& control, uint32_t* variable_id,
                                            const SpecialControlRecord** record);

// The control's index (the value its special condition compares with) and its special record; kNotSpecial
// (record null) for an ordinary question.
uint16_t GetSpecialControlIndex(const SetupControlRecord& question, const SpecialControlRecord** record);

// A one-of that stands for the boot or driver option list (its orders and its delete lists) or for the
// device order of the current legacy group.
bool IsOptionListTemplate(const SetupControlRecord& question);
// A link that stands for one link per legacy (BBS) group.
bool IsLegacyGroupLinkTemplate(const SetupControlRecord& question);
// A link or an action that stands for one row per element of a list whose elements it boots or opens: the
// boot items, the dynamic driver pages, the drives with security, the health drivers or their controllers.
// Its special record's function is what each row runs, with the row's element as the index.
bool IsLinkListTemplate(const SetupControlRecord& question);
// Before the rows of a list question are made: its driver hears question 0xFFFE changed when the list's
// special record asks for it.
void AnnounceListRows(const SetupControlRecord& question);

// An action whose board-action index asks that its driver hear it at every refresh of its row (the
// hardware monitor's readings), instead of waiting for the user.
bool IsPolledBoardAction(const SetupControlRecord& question);

}  // namespace engine::forms
