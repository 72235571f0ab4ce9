/*
 * Turns a console key record into one action code, trying the scan code first, then Shift+Tab, the
 * character table and last the digit and letter ranges.
 */
#include "frontend/key_map.h"

#include "platform/uefi/simple_text.h"

namespace frontend {
namespace {

struct ScanRow {
  uint16_t scan;
  gui::ActionCode action;
};
constexpr ScanRow kScanRows[] = {
    {efi::scan::kUp, gui::action::kUp},         {efi::scan::kDown, gui::action::kDown},
    {efi::scan::kLeft, gui::action::kLeft},     {efi::scan::kRight, gui::action::kRight},
    {efi::scan::kPageUp, gui::action::kPageUp}, {efi::scan::kPageDown, gui::action::kPageDown},
    {efi::scan::kHome, gui::action::kHome},     {efi::scan::kEnd, gui::action::kEnd},
    {efi::scan::kEsc, gui::action::kEscape},
};

struct CharRow {
  char16_t character;
  gui::ActionCode action;
};
constexpr CharRow kCharRows[] = {
    {u'\r', gui::action::kEnter}, {u'\t', gui::action::kTab},       {u'+', gui::action::kPlus},
    {u'-', gui::action::kMinus},  {u'\b', gui::action::kBackspace}, {u' ', gui::action::kSpace},
};

bool ShiftHeld(uint32_t state) {
  using namespace efi::shift_state;
  // Without kValid the shift bits are ignored, so a Tab stays a plain Tab.
  return (state & kValid) && (state & (kLeftShift | kRightShift));
}

}  // namespace

gui::ActionCode CFrontEndKeyMapper::Map(const gui::KeyRecord& key) {
  if (key.scan_code != 0) {
    for (const ScanRow& row : kScanRows)
      if (row.scan == key.scan_code) return row.action;
    // A non-zero scan code missing from the table ends here; its character is not looked at.
    return gui::action::kNone;
  }
  // Must precede the table search, whose Tab row would return kTab for Shift+Tab too.
  if (key.character == u'\t' && ShiftHeld(key.shift_state)) return gui::action::kShiftTab;
  for (const CharRow& row : kCharRows)
    if (row.character == key.character) return row.action;
  // u'0' and u'7' both give kDigit: the action tells the class, not the key.
  if (key.character >= u'0' && key.character <= u'9') return gui::action::kDigit;
  if ((key.character >= u'a' && key.character <= u'z') || (key.character >= u'A' && key.character <= u'Z'))
    return gui::action::kLetter;
  return gui::action::kNone;
}

}  // namespace frontend
