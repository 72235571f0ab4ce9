#include "frontend/screens/date_time_dialog.h"

#include "engine/core/debug_print.h"

#include <algorithm>

#include "frontend/screens/dialog_style.h"
#include "frontend/screens/dialogs.h"
#include "frontend/screens/modal_dialog.h"
#include "platform/system.h"

namespace frontend {
namespace {

namespace own {
inline constexpr uint16_t kTitle = 507, kHelp = 508, kYear = 509, kMonth = 510, kDay = 511, kHour = 512,
                          kMinute = 513, kSecond = 514, kDateSeparator = 515, kTimeSeparator = 516,
                          kSave = 517, kCancel = 518, kErrorTitle = 71, kClockNotSet = 521;
}
namespace id {
inline constexpr uint32_t kYear = 40967, kMonth = 40970, kDay = 40973, kHour = 40977, kMinute = 40980,
                          kSecond = 40983, kSave = 40985, kCancel = 40986;
}

constexpr uint16_t kFirstYear = 1998, kLastYear = 2097;
// What the year box takes; the record then keeps the year within the clock's range.
constexpr uint16_t kTypedFirstYear = 1970, kTypedLastYear = 2999;
constexpr uint8_t kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
constexpr uint8_t kFebruary = 2, kLastMonth = 12, kLastHour = 23, kLastMinute = 59;

constexpr int32_t kBandTop = 216, kBandHeight = 351;
constexpr DesignBox kTitleBox{254, 224, 512, 26}, kHelpBox{254, 251, 600, 44};
constexpr int32_t kDateRow = 306, kTimeRow = 386, kButtonRow = 512;
constexpr int32_t kColumns[3] = {370, 462, 554}, kSeparators[2] = {440, 532};
constexpr int32_t kLabelTop = 17, kFieldTop = 34, kFieldWidth = 70, kFieldHeight = 46;
constexpr int32_t kLabelFont = 10, kFieldFont = 18, kSeparatorFont = 24;
constexpr DesignBox kSaveBox{493, kButtonRow + 10, 130, 35}, kCancelBox{633, kButtonRow + 10, 130, 35};
// The fields follow the clock once a second.
constexpr uint64_t kRefreshMs = 1000;

struct FieldRow {
  uint16_t label;
  uint32_t id;
  DateTimeField field;
  uint64_t min, max;
};
// Left to right: month / day / year, hour : minute : second.
constexpr FieldRow kDateFields[3] = {
    {own::kMonth, id::kMonth, DateTimeField::Month, 1, kLastMonth},
    {own::kDay, id::kDay, DateTimeField::Day, 1, 31},
    {own::kYear, id::kYear, DateTimeField::Year, kTypedFirstYear, kTypedLastYear}};
constexpr FieldRow kTimeFields[3] = {{own::kHour, id::kHour, DateTimeField::Hour, 0, kLastHour},
                                     {own::kMinute, id::kMinute, DateTimeField::Minute, 0, kLastMinute},
                                     {own::kSecond, id::kSecond, DateTimeField::Second, 0, kLastMinute}};

uint64_t FieldValue(const efi::Time& t, DateTimeField field) {
  switch (field) {
    case DateTimeField::Year:
      return t.year;
    case DateTimeField::Month:
      return t.month;
    case DateTimeField::Day:
      return t.day;
    case DateTimeField::Hour:
      return t.hour;
    case DateTimeField::Minute:
      return t.minute;
    case DateTimeField::Second:
      return t.second;
  }
  return 0;
}

class CDateTimeDialog : public CModalDialog {
 public:
  explicit CDateTimeDialog(const DialogContext& context) : CModalDialog(context) {
    if (!root()) return;
    ReadClock();
    AddBackdrop(kBandTop, kBandHeight);
    AddCaption(kTitleBox, style::kTitleFont, OwnText(own::kTitle));
    AddCaption(kHelpBox, style::kTextFont, OwnText(own::kHelp));
    AddRow(kDateRow, kDateFields, OwnText(own::kDateSeparator));
    AddRow(kTimeRow, kTimeFields, OwnText(own::kTimeSeparator));
    AddButton(kSaveBox, OwnText(own::kSave), id::kSave);
    AddButton(kCancelBox, OwnText(own::kCancel), id::kCancel);
    ShowTime();
    last_refresh_ms_ = gui().application().clock().NowMs();
  }
  bool live() const { return live_; }

 protected:
  void OnPass() override {
    uint64_t now = gui().application().clock().NowMs();
    if (!live_ || now - last_refresh_ms_ < kRefreshMs) return;
    last_refresh_ms_ = now;
    ReadClock();
    ShowTime();
  }
  void OnEditStarted(uint32_t) override { live_ = false; }
  void OnNumberCommitted(uint32_t control, uint64_t value) override {
    live_ = false;
    for (size_t i = 0; i < kFields; i++)
      if (rows_[i]->id == control) ApplyDateTimeField(time_, rows_[i]->field, value);
    ShowTime();
  }
  void OnChosen(uint32_t control, uint32_t) override {
    if (control != id::kSave) return End();
    efi::Time time = time_;
    if (efi::IsError(platform::Runtime().SetTime(&time))) {
      // The clock kept its time: say so, and leave the values for another try or Cancel.
      GuiMessageBox({own::kErrorTitle, own::kClockNotSet}, kBoxOk);
      return;
    }
    End();
  }

 private:
  static constexpr size_t kFields = 6;
  void AddRow(int32_t top, const FieldRow (&fields)[3], const std::u16string& separator) {
    for (size_t i = 0; i < 3; i++) {
      int32_t x = kColumns[i];
      AddCaption({x, top + kLabelTop, kFieldWidth, kLabelTop}, kLabelFont, OwnText(fields[i].label));
      size_t slot = count_++;
      rows_[slot] = &fields[i];
      fields_[slot] = AddNumberBox({x, top + kFieldTop, kFieldWidth, kFieldHeight}, kFieldFont, fields[i].min,
                                   fields[i].max, fields[i].id);
      if (i < 2)
        AddCaption({kSeparators[i], top + kFieldTop + 4, 22, kFieldHeight}, kSeparatorFont, separator)
            ->label()
            ->SetAlignment(gui::HorizontalAlign::Centre, gui::VerticalAlign::Top);
    }
  }
  void ReadClock() {
    efi::Time now{};
    if (!efi::IsError(platform::Runtime().GetTime(&now, nullptr))) time_ = now;
  }
  void ShowTime() {
    for (size_t i = 0; i < count_; i++) {
      uint64_t v = FieldValue(time_, rows_[i]->field);
      fields_[i]->SetValue({uint8_t(v & 0xFF), uint8_t(v >> 8)});
    }
  }

  efi::Time time_{};
  bool live_ = true;
  uint64_t last_refresh_ms_ = 0;
  const FieldRow* rows_[kFields] = {};
  gui::CEditBoxContainer* fields_[kFields] = {};
  size_t count_ = 0;
};

}  // namespace

uint8_t DaysInMonth(uint16_t year, uint8_t month) {
  if (month < 1 || month > kLastMonth) return 31;
  bool leap = year % 4 == 0 && (year % 400 == 0 || year % 100 != 0);
  return uint8_t(kDays[month - 1] + (month == kFebruary && leap ? 1 : 0));
}

void ApplyDateTimeField(efi::Time& t, DateTimeField field, uint64_t value) {
  switch (field) {
    case DateTimeField::Year:
      t.year = uint16_t(std::clamp<uint64_t>(value, kFirstYear, kLastYear));
      break;
    case DateTimeField::Month:
      t.month = uint8_t(std::clamp<uint64_t>(value, 1, kLastMonth));
      break;
    case DateTimeField::Day:
      t.day = uint8_t(std::clamp<uint64_t>(value, 1, DaysInMonth(t.year, t.month)));
      break;
    case DateTimeField::Hour:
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

void ShowDateTimeDialog() {
  engine::DebugLog("Setup: date and time dialog\n");
  DialogContext context = CurrentDialogContext();
  if (!context.gui) return;
  CDateTimeDialog dialog(context);
  dialog.Run();
  engine::DebugLog("Setup: date and time dialog closed\n");
}

}  // namespace frontend
