#pragma once
// The value of a question. Most questions keep theirs in a variable store, through the variable cache; a
// question without storage (VarStoreId 0) has its value held by the browser for the session: it starts at
// the question's standard default, takes what the user and its driver give it, is read by conditions and
// callbacks like any other, and is never written to a store nor counted in a save.
#include <cstdint>

#include "engine/data/setup_data.h"
#include "platform/uefi/base.h"

namespace engine::forms {

bool IsHeldQuestion(const SetupControlRecord* control);
// The offset of the question's value: in its variable, or 0 in a held value; kNoQuestionOffset for none.
uint32_t QuestionValueOffset(const SetupControlRecord* control);
// `defaults`: the standard default rather than the current value.
efi::Status ReadQuestionBytes(const SetupControlRecord* control, uint32_t offset, uint32_t width, void* out,
                              bool defaults = false);
// `quiet`: a repair of what is shown, which marks nothing modified.
efi::Status WriteQuestionBytes(const SetupControlRecord* control, uint32_t offset, uint32_t width,
                               const void* bytes, bool quiet = false);
// Drops every held value (the parse tables are released).
void ForgetHeldValues();

}  // namespace engine::forms
