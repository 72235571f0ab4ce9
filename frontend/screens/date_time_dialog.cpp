/*
 * Runs the modal date and time dialog from constant tables and one shared time record,
 * CurrentDialogValues().editing_time. ReadClock fills that record before the dialog is built and
 * again on each tick; the first field event clears `live`, after which ticks leave the record
 * alone, and Save passes it to the firmware's SetTime. kRows gives the tree and the handlers,
 * kSets the looks and ItemTypeOf the item types, tied together by the numbers in `set` and `id`.
 * ApplyDateTimeField and DaysInMonth hold the range rules and work only on what they are passed.
 */
#include "frontend/screens/date_time_dialog.h"

#include <algorithm>
#include <utility>

#include "engine/core/debug_print.h"
#include "frontend/screens/dialogs.h"
#include "frontend/screens/modal_dialog.h"
#include "frontend/screens/popup_sets.h"
#include "frontend/tree/item_model.h"
#include "frontend/tree/item_types.h"
#include "platform/system.h"
#include "resources/string_ids.h"

namespace frontend {
namespace {

namespace a = gui::attribute;
using L = LayoutType;

// February stands at its common length; DaysInMonth adds the leap day.
constexpr uint8_t kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
constexpr uint16_t kFirstYear = 1998, kLastYear = 2097;
constexpr uint8_t kFebruary = 2, kLastMonth = 12, kLastHour = 23, kLastMinute = 59;

constexpr uint32_t kText = uint32_t(gui::ValueType::Text), kNumber = uint32_t(gui::ValueType::S16);
// The value kind that marks a date or time field: the item model gives it its field's range.
constexpr uint32_t kDateTimeFieldKind = 111;
constexpr uint32_t Own(StringId string) { return uint32_t(string); }

// Declared ahead because kRows takes their addresses before the definitions.
void DateTimeTick(GuiItemRecord& record, const void* data);
void DateTimeFieldChanged(GuiItemRecord& record, const void* editing);
void SaveDateTime(GuiItemRecord& record, const void* data);

namespace set {
// Keys of the attribute sets. A key links the last column of a kRows row to the attributes kSets
// stores under it, so both have to use the same one.
inline constexpr uint32_t kRoot = 40987, kBackdrop = 40988, kBand = 40989, kTitle = 40990, kHelp = 40991,
                          kDateRow = 40992, kYearLabel = 40993, kYear = 40994, kMonthLabel = 40996,
                          kMonth = 40997, kFirstSlash = 40998, kDayLabel = 40999, kDay = 41000,
                          kSecondSlash = 41001, kTimeRow = 41002, kHourLabel = 41003, kHour = 41004,
                          kSecondColon = 41005, kMinuteLabel = 41006, kMinute = 41007, kFirstColon = 41008,
                          kSecondLabel = 41009, kSecond = 41010, kButtonRow = 41011, kSave = 41012,
                          kCancel = 41013;
}
namespace id {
// Numbers of the nodes themselves, a different series from the set keys above. Only rows that
// serve as a parent or need their own case in ItemTypeOf have a name; the others carry a bare
// number in kRows.
inline constexpr uint32_t kRoot = 40960, kDateRow = 40965, kYear = 40967, kMonth = 40970, kDay = 40973,
                          kTimeRow = 40975, kHour = 40977, kMinute = 40980, kSecond = 40983,
                          kButtonRow = 40984, kSave = 40985, kCancel = 40986;
}

// The date row reads month / day / year, the time row hour : minute : second.
constexpr LayoutRow kRows[] = {
    {&DateTimeTick, 0, 0, L::Popup, 0, id::kRoot, set::kRoot},
    {nullptr, 0, 0, L::Picture, id::kRoot, 40961, set::kBackdrop},
    {nullptr, 0, 0, L::Picture, id::kRoot, 40962, set::kBand},
    {nullptr, Own(StringId::DateTimeTitle), kText, L::Caption, id::kRoot, 40963, set::kTitle},
    {nullptr, Own(StringId::DateTimeHelp), kText, L::Caption, id::kRoot, 40964, set::kHelp},
    {nullptr, 0, 0, L::Page, id::kRoot, id::kDateRow, set::kDateRow},
    {nullptr, Own(StringId::Month), kText, L::Caption, id::kDateRow, 40969, set::kMonthLabel},
    {nullptr, Own(StringId::Day), kText, L::Caption, id::kDateRow, 40972, set::kDayLabel},
    {nullptr, Own(StringId::Year), kText, L::Caption, id::kDateRow, 40966, set::kYearLabel},
    {&DateTimeFieldChanged, 0, kNumber, L::EditBox, id::kDateRow, id::kMonth, set::kMonth},
    {nullptr, Own(StringId::DateSeparator), kText, L::Caption, id::kDateRow, 40971, set::kFirstSlash},
    {&DateTimeFieldChanged, 0, kNumber, L::EditBox, id::kDateRow, id::kDay, set::kDay},
    {nullptr, Own(StringId::DateSeparator), kText, L::Caption, id::kDateRow, 40974, set::kSecondSlash},
    {&DateTimeFieldChanged, 0, kNumber, L::EditBox, id::kDateRow, id::kYear, set::kYear},
    {nullptr, 0, 0, L::Page, id::kRoot, id::kTimeRow, set::kTimeRow},
    {nullptr, Own(StringId::Hour), kText, L::Caption, id::kTimeRow, 40976, set::kHourLabel},
    {nullptr, Own(StringId::Minute), kText, L::Caption, id::kTimeRow, 40979, set::kMinuteLabel},
    {nullptr, Own(StringId::Second), kText, L::Caption, id::kTimeRow, 40982, set::kSecondLabel},
    {&DateTimeFieldChanged, 0, kNumber, L::EditBox, id::kTimeRow, id::kHour, set::kHour},
    {nullptr, Own(StringId::TimeSeparator), kText, L::Caption, id::kTimeRow, 40978, set::kSecondColon},
    {&DateTimeFieldChanged, 0, kNumber, L::EditBox, id::kTimeRow, id::kMinute, set::kMinute},
    {nullptr, Own(StringId::TimeSeparator), kText, L::Caption, id::kTimeRow, 40981, set::kFirstColon},
    {&DateTimeFieldChanged, 0, kNumber, L::EditBox, id::kTimeRow, id::kSecond, set::kSecond},
    {nullptr, 0, 0, L::Page, id::kRoot, id::kButtonRow, set::kButtonRow},
    {&SaveDateTime, Own(StringId::DateTimeSave), kText, L::PushButton, id::kButtonRow, id::kSave, set::kSave},
    {&CloseDialog, Own(StringId::DateTimeCancel), kText, L::PushButton, id::kButtonRow, id::kCancel,
     set::kCancel},
};

// A full-width strip that holds one line of controls. Its children are placed relative to it: a
// field at top 34 with height 46 ends at 80, exactly the strip's height.
template <size_t N>
constexpr void AddRow(SetTable<N>& t, uint32_t key, uint32_t y, uint32_t navigation) {
  constexpr uint32_t kNavigation = 353;
  style::AddBox(t, key, 0, y, 1024, 80);
  t.Add(Attr(key, kNavigation, navigation)).Add(EndSet(key));
}
// A number field: a framed box whose frame takes the accent while focused; a typed digit replaces the value.
template <size_t N>
constexpr void AddField(SetTable<N>& t, uint32_t key, uint32_t x) {
  constexpr uint32_t kEditTextLeft = 333, kAutoCommit = 355;
  t.Add(Attr(key, a::kLeft, x)).Add(Attr(key, a::kTop, 34));
  t.Add(Attr(key, a::kHorizontalMargin, 5)).Add(Attr(key, a::kVerticalMargin, 10));
  t.Add(Attr(key, a::kFontSize, 18)).Add(AttrGuid(key, a::kFontGuid, style::kTextFace));
  t.Add(Attr(key, a::kWidth, 70)).Add(Attr(key, a::kHeight, 46)).Add(Attr(key, kEditTextLeft, 5));
  t.Add(Attr(key, a::kTextColour, style::kWhite)).Add(Attr(key, a::kFocusedText, style::kAccent));
  t.Add(Attr(key, a::kDisabledText, style::kDisabled)).Add(Attr(key, a::kBorder, 1));
  // The border colours are consecutive attribute codes, reached by adding 0 to 4 to the first one.
  t.Add(Attr(key, a::kFirstBorderColour + 0, style::kWhite))
      .Add(Attr(key, a::kFirstBorderColour + 1, style::kAccentFill));
  t.Add(Attr(key, a::kFirstBorderColour + 2, style::kDisabled))
      .Add(Attr(key, a::kFirstBorderColour + 3, style::kAccentFill));
  t.Add(Attr(key, a::kFirstBorderColour + 4, style::kAccentFill))
      .Add(Attr(key, kAutoCommit, 1))
      .Add(EndSet(key));
}
template <size_t N>
constexpr void AddSeparator(SetTable<N>& t, uint32_t key, uint32_t x, uint32_t y) {
  constexpr uint32_t kSeparatorFont = 24;
  style::AddText(t, key, x, y, 22, kSeparatorFont);
  t.Add(Attr(key, a::kTextAlignment, 1)).Add(EndSet(key));
}
// Save and Cancel: the shared button look less its disabled text colour (these two are never disabled).
template <size_t N>
constexpr void AddDialogButton(SetTable<N>& t, uint32_t key, uint32_t x, uint32_t y) {
  for (const AttributeSetRow& row : style::ButtonLook(key))
    if (row.code != a::kDisabledText) t.Add(row);
  t.Add(Attr(key, a::kFontSize, uint32_t(style::kButtonFont)));
  style::AddBox(t, key, x, y, 130, 35);
  t.Add(EndSet(key));
}
// Labels start at the same x as their field and sit above it, at 17 against the field's 34. The
// 512 width runs over the neighbouring columns, so it sets no column limit.
template <size_t N>
constexpr void AddLabel(SetTable<N>& t, uint32_t key, uint32_t x) {
  constexpr uint32_t kLabelFont = 10;
  style::AddText(t, key, x, 17, 512, kLabelFont);
  t.Add(EndSet(key));
}
// The columns adjoin without gaps: a field at 370 is 70 wide and ends at 440, where the separator
// starts; that is 22 wide and ends at 462, the next field's x. Changing a width in AddField or
// AddSeparator means recomputing these numbers.
constexpr uint32_t kColumns[3] = {370, 462, 554}, kSeparators[2] = {440, 532};

// Built at compile time. The style helpers leave a set open so that more attributes can follow,
// and EndSet has to close it before the next key begins; kEndOfSets closes the whole table. Mind
// the capacity of 320 when adding controls: one AddField call alone adds 20 rows, so the six
// fields take 120.
constexpr auto kSets = [] {
  constexpr uint32_t kPopupTimer = 354, kEverySecond = 10;
  SetTable<320> t;
  style::AddBox(t, set::kRoot, 0, 0, kDesignWidth, style::kPopupRootHeight);
  t.Add(Attr(set::kRoot, kPopupTimer, kEverySecond)).Add(EndSet(set::kRoot));
  style::AddBackdropAndBand(t, set::kBackdrop, set::kBand, 216, 351);
  style::AddText(t, set::kTitle, 254, 224, 512, 18);
  t.Add(EndSet(set::kTitle));
  style::AddText(t, set::kHelp, 254, 251, 512, 14);
  t.Add(EndSet(set::kHelp));
  AddRow(t, set::kDateRow, 306, 3);
  // Labels and fields are paired by index: entry i of both arrays lands in kColumns[i], which puts
  // month, day and year from left to right.
  const uint32_t date_labels[3] = {set::kMonthLabel, set::kDayLabel, set::kYearLabel};
  const uint32_t date_fields[3] = {set::kMonth, set::kDay, set::kYear};
  const uint32_t time_labels[3] = {set::kHourLabel, set::kMinuteLabel, set::kSecondLabel};
  const uint32_t time_fields[3] = {set::kHour, set::kMinute, set::kSecond};
  for (size_t i = 0; i < 3; i++) AddLabel(t, date_labels[i], kColumns[i]);
  for (size_t i = 0; i < 3; i++) AddField(t, date_fields[i], kColumns[i]);
  AddSeparator(t, set::kFirstSlash, kSeparators[0], 43);
  AddSeparator(t, set::kSecondSlash, kSeparators[1], 43);
  AddRow(t, set::kTimeRow, 386, 5);
  for (size_t i = 0; i < 3; i++) AddLabel(t, time_labels[i], kColumns[i]);
  for (size_t i = 0; i < 3; i++) AddField(t, time_fields[i], kColumns[i]);
  AddSeparator(t, set::kFirstColon, kSeparators[0], 40);
  AddSeparator(t, set::kSecondColon, kSeparators[1], 40);
  AddRow(t, set::kButtonRow, 512, 4);
  AddDialogButton(t, set::kSave, 493, 10);
  AddDialogButton(t, set::kCancel, 633, 10);
  t.Add(kEndOfSets);
  return t;
}();

// Containers and the two pictures get 0. Any id not listed becomes plain text, so a new row that
// is not a caption needs its own case here.
uint32_t ItemTypeOf(uint32_t row) {
  switch (row) {
    case id::kRoot:
      return item_type::kDialogRoot;
    case id::kYear:
      return item_type::kYear;
    case id::kMonth:
      return item_type::kMonth;
    case id::kDay:
      return item_type::kDay;
    case id::kHour:
      return item_type::kHour;
    case id::kMinute:
      return item_type::kMinute;
    case id::kSecond:
      return item_type::kSecond;
    case id::kSave:
    case id::kCancel:
      return item_type::kTextButton;
    case id::kDateRow:
    case id::kTimeRow:
    case id::kButtonRow:
    case 40961:
    case 40962:
      return 0;
    default:
      return item_type::kText;  // the captions
  }
}

// The base class builds the tree from the tables; the constructor then adjusts the nodes and makes
// the widgets. Each opening is a new object, so `live` starts out true again.
class CDateTimeDialog : public CModalDialog {
 public:
  explicit CDateTimeDialog(const DialogContext& context)
      : CModalDialog(context, {kRows, kSets.sets(), &ItemTypeOf}) {
    // Without a tree there is nothing to adjust or show.
    if (!tree()) return;
    tree()->has_callback = true;
    ForEachNode(tree(), [](GuiItemNode& node) {
      StaticItemPayload* payload = node.record ? node.record->static_payload() : nullptr;
      // The handler calls these items' second callback.
      if (payload && payload->handler) payload->second = std::exchange(payload->handler, nullptr);
      if (node.layout == LayoutType::EditBox) node.value_kind = kDateTimeFieldKind;
    });
    // Comes last, so that the widgets are made from nodes that already have their callbacks moved
    // and their value kind set.
    CreateWidgets();
  }
  // The fields follow the clock until a field is being edited.
  bool live = true;
};

// The cast is unchecked: it holds because the handlers that call this are wired only into this
// dialog's rows. A null result passes through, and the callers test for it.
CDateTimeDialog* DialogOf(const GuiItemRecord& record) {
  return static_cast<CDateTimeDialog*>(CModalDialog::Of(record));
}

// Reads into a local first, so a failed call leaves the shared record with its previous values
// instead of zeros or a partial time.
void ReadClock() {
  efi::Time now{};
  if (!efi::IsError(platform::Runtime().GetTime(&now, nullptr))) CurrentDialogValues().editing_time = now;
}

// Once a field event has cleared `live`, ticks do nothing for the rest of this dialog; otherwise
// the next one would overwrite what the user typed.
void DateTimeTick(GuiItemRecord& record, const void*) {
  CDateTimeDialog* dialog = DialogOf(record);
  if (!dialog || !dialog->live) return;
  ReadClock();
  dialog->Redraw();
}

// `editing` serves only as a flag: non-null while the user is typing, null for a commit. There is
// no redraw during typing, only after the commit.
void DateTimeFieldChanged(GuiItemRecord& record, const void* editing) {
  CDateTimeDialog* dialog = DialogOf(record);
  if (!dialog) return;
  // Typing stops the fields from following the clock; a committed field shows what the record now holds.
  dialog->live = false;
  if (!editing) dialog->Redraw();
}

// Writes the whole record, so parts of the time without a field, such as the time zone, go back as
// last read. After an edit the record stands still: a field changed at 10:15:20 and saved 40
// seconds later still sets second 20, unless that was edited too.
void SaveDateTime(GuiItemRecord& record, const void*) {
  CDateTimeDialog* dialog = DialogOf(record);
  if (!dialog) return;
  // SetTime gets a copy, which keeps the shared record out of the call's reach.
  efi::Time time = CurrentDialogValues().editing_time;
  if (efi::IsError(platform::Runtime().SetTime(&time))) {
    // The clock kept its time: say so, and leave the values for another try or Cancel.
    GuiMessageBox({uint16_t(StringId::ErrorTitle), uint16_t(StringId::ClockNotSet)}, kBoxOk);
    return;
  }
  dialog->End();
}

}  // namespace

// The length of a month, which callers use as the highest valid day.
uint8_t DaysInMonth(uint16_t year, uint8_t month) {
  // A month outside 1 to 12 would index past kDays; it gets the longest length, so that no day is
  // cut on account of it.
  if (month < 1 || month > kLastMonth) return 31;
  // 2000 is a leap year by the 400 rule, 2024 by the 4 rule, and 2100 is not one. So February
  // gives 29, 29 and 28.
  bool leap = year % 4 == 0 && (year % 400 == 0 || year % 100 != 0);
  return uint8_t(kDays[month - 1] + (month == kFebruary && leap ? 1 : 0));
}

// Stores one typed value and keeps the record consistent. Values are compared at 64 bits before
// they are narrowed: month 258 becomes 12, whereas narrowing first would turn it into 2.
void ApplyDateTimeField(efi::Time& t, DateTimeField field, uint64_t value) {
  switch (field) {
    case DateTimeField::Year:
      // Out-of-range years go to the nearest limit, with no two-digit shorthand: 25 becomes 1998,
      // not 2025.
      t.year = uint16_t(std::clamp<uint64_t>(value, kFirstYear, kLastYear));
      break;
    case DateTimeField::Month:
      t.month = uint8_t(std::clamp<uint64_t>(value, 1, kLastMonth));
      break;
    case DateTimeField::Day:
      // The limit depends on the year and month already in the record: 31 typed while the month is
      // April is stored as 30, and 0 as 1.
      t.day = uint8_t(std::clamp<uint64_t>(value, 1, DaysInMonth(t.year, t.month)));
      break;
    case DateTimeField::Hour:
      // Time fields fall back to 0 when too large instead of stopping at the limit: hour 24
      // becomes 0, and minute 75 becomes 0, not 59.
      t.hour = uint8_t(value > kLastHour ? 0 : value);
      break;
    case DateTimeField::Minute:
      t.minute = uint8_t(value > kLastMinute ? 0 : value);
      break;
    case DateTimeField::Second:
      t.second = uint8_t(value > kLastMinute ? 0 : value);
      break;
  }
  // A shorter month, or 29 February in a year without it, pulls the day in.
  t.day = std::min(t.day, DaysInMonth(t.year, t.month));
}

// Without a GUI in the context it returns before touching the clock or the shared record.
void ShowDateTimeDialog() {
  engine::DebugLog("Setup: date and time dialog\n");
  DialogContext context = CurrentDialogContext();
  if (!context.gui) return;
  // Has to come before the dialog is built, so that the fields open with the current time instead
  // of waiting for the first tick with whatever the record held before.
  ReadClock();
  CDateTimeDialog dialog(context);
  dialog.RunFocused(0);
  engine::DebugLog("Setup: date and time dialog closed\n");
}

}  // namespace frontend
