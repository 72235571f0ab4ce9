// The values, ranges and access of a form page's items: what a question's control shows, what constrains it,
// whether it is normal, grayed out or hidden, and the one write through which an edited value reaches the
// variable cache.
#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/data/setup_data.h"
#include "frontend/tree/item_key.h"
#include "gui/toolkit/control/value_types.h"
#include "platform/uefi/base.h"
#include "platform/uefi/hii.h"

namespace frontend::pages {

// The question a key names in the live tables: the record at the key's place in its page, when it still is
// the key's question; null when the page or the question is gone.
const engine::SetupControlRecord* FindQuestion(const ItemKey& key);
ItemKey KeyOf(uint16_t page, uint32_t position, const engine::SetupControlRecord& question);

// A string of the question's package (empty for id 0, 0xFFFF or a string that does not come back).
std::u16string QuestionString(const engine::SetupControlRecord& question, efi::StringId id);
// The prompt: a subtitle's title, a TEXT statement's first string, any other question's prompt.
std::u16string PromptText(const engine::SetupControlRecord& question);
std::u16string HelpText(const engine::SetupControlRecord& question);

// The value a question's control is bound to, in the layout of the control's value type: the text of a TEXT
// statement, the index of a one-of's current option (8 bytes), the stored bytes of a checkbox or a number, a
// string with its terminator, the date or time of its storage; empty when the question shows none.
// Showing a one-of whose stored value matches no option stores its default (or its smallest option) in the
// cache, as the board's forms expect of a setting that an update left behind.
std::vector<uint8_t> GetItemText(const engine::SetupControlRecord& question);

// The constraints of the question's control: options, a number's range, step and display, a text's lengths;
// null for a question whose control takes none.
std::unique_ptr<gui::Constraints> BuildValueRange(const engine::SetupControlRecord& question);

// The access the question's conditions give it now; a read-only question is grayed.
AccessState GetItemAccessState(const engine::SetupControlRecord& question);

// Writes what a control reported for its question into the variable cache: a one-of's option index, a
// toggle's requested state, a number (8 bytes), a string (UCS-2 with its terminator, at most `size`
// bytes). EFI_INVALID_PARAMETER for a value the question refuses (out of range, an index past the options,
// a string too long or too short), EFI_UNSUPPORTED for a question that stores nothing; the cache's error
// otherwise. Nothing is written unless the whole value is good. `refused` (may be null) tells whether the
// value passed those checks and the question's driver refused it.
efi::Status CommitQuestionValue(const engine::SetupControlRecord& question, std::span<const uint8_t> reported,
                                bool* refused = nullptr);

// An ordered list's entries as their options' texts, in the stored order (up to its first empty entry).
std::vector<std::u16string> OrderEntries(const engine::SetupControlRecord& question);
// Puts the entry at `entry` first and moves the ones before it down one place, through the engine's road
// (a driver may refuse it). EFI_INVALID_PARAMETER past the entries; EFI_UNSUPPORTED for any other question.
efi::Status MoveOrderEntryFirst(const engine::SetupControlRecord& question, size_t entry,
                                bool* refused = nullptr);

// The form path of a page: the titles of its parents and its own, joined by backslashes, from the first page
// below the top level. Links across form sets can make the parents a cycle: the walk stops at a page it saw.
std::u16string BuildBreadcrumb(uint16_t page_number);

// Re-reads a question's bytes from its storage into the cache (a question with a refresh interval shows
// readings that change under it); true when the cache changed.
bool RefreshStoredValue(const engine::SetupControlRecord& question);

}  // namespace frontend::pages
