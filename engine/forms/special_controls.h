// Special controls: questions that stand for something the setup fills in rather than for a value of their
// own (a boot item, a board action, a whole list). A question is special when the variable of the condition
// that encloses it has the GUID of one of the setup data's special records; the condition's compared value
// is the item's index.
#pragma once
#include <cstdint>

#include "engine/data/setup_data.h"

namespace engine::forms {

inline constexpr uint16_t kNotSpecial = 0xFFFE;
// The index of a question that stands for a whole list: it is shown as one row per element.
inline constexpr uint16_t kListTemplate = 0xFFFF;
// Function codes of the special records of the boot and driver option lists.
inline constexpr uint32_t kBootListFunction = 1, kDriverListFunction = 18;

// The item's index and its special record; kNotSpecial (record null) for an ordinary question.
uint16_t GetSpecialControlIndex(const SetupControlRecord& question, const SpecialControlRecord** record);

// A one-of that stands for the boot or driver option list (its orders and its delete lists).
bool IsOptionListTemplate(const SetupControlRecord& question);

}  // namespace engine::forms
