// The parse tables' appenders and the question index: internal to the form parser.
#pragma once
#include "engine/forms/forms.h"

namespace engine::forms {

ParseTables& MutableTables();
// A zeroed control with room for `values` default bytes; owned by the tables.
ParsedControl* NewControl(size_t values);
// Room for a control's condition chain; owned by the tables.
ConditionLink* NewConditionLinks(uint32_t count);
efi::Status AppendPageControl(ParsedPage* page, SetupControlRecord* control);
// A new page in a fresh slot, or the slot given (a removed page's, reused).
ParsedPage* NewPage(uint32_t slot);
efi::Status AppendVariableRecord(const SetupVariableRecord& record, uint32_t* variable_id);
uint16_t FindOrAddFormsetClass(const efi::Guid& guid, uint16_t class_id, uint16_t subclass);
efi::Status IndexQuestion(efi::HiiHandle handle, uint16_t id, bool rule, SetupControlRecord* control);
void UnindexHandle(efi::HiiHandle handle);
HiiFormsetItem* AddItem(efi::HiiHandle handle, std::span<const uint8_t> package);
HiiFormsetItem* FindItem(efi::HiiHandle handle);
void FreeTables();
// After the item's parse: the access bits of the pre-built controls of its form set reach the parsed
// controls, unless the pre-built pages were made from another package (those are dropped, with a log line).
void ApplyPrebuiltPages(const HiiFormsetItem& item);
// The class and subclass of the item's form set, from the GUID opcodes at its start.
void ReadFormsetClass(HiiFormsetItem* item);
// Before the walk: every pre-built page that an item covers takes the next slot, in the blob's order, which
// the walk of that item fills. After the walk: the promoted ones among them get their root entries.
efi::Status ReservePrebuiltPages();
efi::Status ListPromotedPages();
void ForgetPrebuiltPages();
// The root page lists each form set's (or promoted page's) entry after a spacer, the eighth after two, as
// the root pages of the setup data do; the spacer is one free record that names nothing, shared by all.
inline constexpr uint32_t kRootEntriesBeforeSecondSpacer = 7;
efi::Status AppendRootEntry(SetupControlRecord* entry);
bool IsRootSpacer(const SetupControlRecord* control);
// Takes the handle's entries, and the spacers before them, off the root page.
void DropRootEntries(efi::HiiHandle handle);
// Shown once per table when it passes what the screens can hold.
void ShowUnrecoverableError(const efi::Char16* text);

}  // namespace engine::forms
