// Drawing shared by the question controls of the text setup screen: the prompt in the cells left of the value
// column, and a text cut to its cells with "..." when it does not fit.
#pragma once
#include <cstdint>

#include "engine/data/setup_data.h"
#include "platform/uefi/base.h"
#include "textui/ui_object.h"

namespace textui {

inline constexpr uint8_t kGrayedColour = 0x08;

// Writes the question's prompt (one blank when it has none) at (column, row) into `cells` over blanks: cut on
// one row, wrapped over `height` rows on a taller control.
void DrawQuestionPrompt(const engine::SetupControlRecord& question, uint16_t column, uint16_t row,
                        uint16_t cells, uint8_t attribute, uint16_t height = 1);
// The rows the question's prompt takes wrapped into `cells` (1 without a prompt).
uint16_t QuestionPromptRows(const engine::SetupControlRecord& question, uint16_t cells);
// The rows a prompt takes wrapped into `cells` (at least 1).
uint16_t PromptRows(const efi::Char16* prompt, uint16_t cells);
// Writes a prompt into `cells` x `height` over blanks: cut on one row, wrapped over more.
void WritePromptLines(const efi::Char16* prompt, uint16_t column, uint16_t row, uint16_t cells,
                      uint16_t height, uint8_t attribute);
// Writes `text` at (column, row) over `cells` blanks; a text wider than that ends in "...".
void WriteCutText(uint16_t column, uint16_t row, const efi::Char16* text, uint16_t cells, uint8_t attribute);

// Enter: the key, or a pointer action on the control that the pointer map turns into Enter.
bool IsEnterOnControl(const UiControl& control, const InputSource& source);

}  // namespace textui
