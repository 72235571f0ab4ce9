#include "frontend/screens/hw_monitor_panel.h"

#include <iterator>

#include "engine/core/debug_print.h"
#include "frontend/board/hardware_info.h"
#include "frontend/palette.h"
#include "frontend/screens/hw_reading.h"
#include "frontend/tree/item_model.h"
#include "resources/string_ids.h"

namespace frontend {
namespace {

namespace colour = palette;
using board::HwItem;

// A reading: its caption and the hardware-information item behind it, with its place in the refresh order.
struct Reading {
  StringId caption;
  HwItem item;
  uint8_t refresh;
};
struct Group {
  StringId header;
  const Reading* readings;
  size_t count;
};
// The groups in screen order. The refresh order reads the clocks first, then the voltages and the ratio.
constexpr Reading kCpuReadings[] = {
    {StringId::HwMonitorFrequency, HwItem::kProcessorClock, 0},
    {StringId::HwMonitorTemperature, HwItem::kCpuTemperature, 1},
    {StringId::HwMonitorApuFreq, HwItem::kBaseClock, 2},
    {StringId::HwMonitorRatio, HwItem::kRatio, 4},
    {StringId::HwMonitorCoreVoltage, HwItem::kCpuVoltage, 3},
};
constexpr Reading kMemoryReadings[] = {
    {StringId::HwMonitorFrequency, HwItem::kMemoryClock, 5},
    {StringId::HwMonitorVoltage, HwItem::kDramVoltage, 6},
    {StringId::HwMonitorCapacity, HwItem::kMemorySize, 7},
};
constexpr Reading kVoltageReadings[] = {
    {StringId::HwMonitor12V, HwItem::kVoltage12v, 8},
    {StringId::HwMonitor5V, HwItem::kVoltage5v, 9},
    {StringId::HwMonitor3V3, HwItem::kVoltage3v3, 10},
};
constexpr Group kGroups[] = {
    {StringId::HwMonitorCpu, kCpuReadings, std::size(kCpuReadings)},
    {StringId::HwMonitorMemory, kMemoryReadings, std::size(kMemoryReadings)},
    {StringId::HwMonitorVoltages, kVoltageReadings, std::size(kVoltageReadings)},
};
constexpr size_t kReadingCount =
    std::size(kCpuReadings) + std::size(kMemoryReadings) + std::size(kVoltageReadings);

// Design pixels: the column, its title, each group's header and its readings two to a row (an odd last one
// takes the whole row), and the rule between groups.
constexpr int32_t kWidth = 280, kInset = 12, kTitleHeight = 28, kTitleSize = 16, kHeaderHeight = 22,
                  kHeaderSize = 14, kRowHeight = 40, kCaptionHeight = 16, kCaptionSize = 12,
                  kValueHeight = 20, kValueSize = 14, kRuleGap = 6, kRuleHeight = 1, kBottomInset = 8;
constexpr int32_t kCellWidth = (kWidth - 2 * kInset) / 2;

}  // namespace

CHwMonitorPanel::CHwMonitorPanel(gui::CGuiContext& gui, const ScreenGeometry& geometry, gui::CWidget* parent,
                                 int32_t x, int32_t y)
    : gui_(gui), geometry_(geometry), values_(kReadingCount) {
  root_ = new gui::CWidget(parent);
  root_->SetPosition(geometry_.X(x), geometry_.Y(y));
  root_->SetBackground(colour::kHelpPanel);
  int32_t at = kInset / 2;
  captions_.push_back({Label(root_, kInset, at, kWidth - 2 * kInset, kTitleHeight, kTitleSize, colour::kText),
                       uint16_t(StringId::HwMonitorTitle)});
  at += kTitleHeight;
  for (size_t g = 0; g < std::size(kGroups); g++) {
    const Group& group = kGroups[g];
    if (g > 0) {
      auto* rule = new gui::CWidget(root_);
      rule->SetPosition(geometry_.X(kInset), geometry_.Y(at + kRuleGap));
      rule->SetSize(geometry_.X(kWidth - 2 * kInset), geometry_.Y(kRuleHeight));
      rule->SetBackground(colour::kTabBar);
      at += 2 * kRuleGap + kRuleHeight;
    }
    captions_.push_back(
        {Label(root_, kInset, at, kWidth - 2 * kInset, kHeaderHeight, kHeaderSize, colour::kAccent),
         uint16_t(group.header)});
    at += kHeaderHeight;
    for (size_t i = 0; i < group.count; i++) {
      const Reading& reading = group.readings[i];
      bool whole_row = i + 1 == group.count && group.count % 2 == 1;
      int32_t left = kInset + int32_t(i % 2) * kCellWidth, width = whole_row ? 2 * kCellWidth : kCellWidth;
      int32_t top = at + int32_t(i / 2) * kRowHeight;
      captions_.push_back({Label(root_, left, top, width, kCaptionHeight, kCaptionSize, colour::kDimText),
                           uint16_t(reading.caption)});
      values_[reading.refresh] = {
          Label(root_, left, top + kCaptionHeight, width, kValueHeight, kValueSize, colour::kText),
          uint32_t(reading.item), false};
    }
    at += int32_t((group.count + 1) / 2) * kRowHeight;
  }
  bottom_ = y + at + kBottomInset;
  root_->SetSize(geometry_.X(kWidth), geometry_.Y(at + kBottomInset));
  ShowLanguage();
}

CHwMonitorPanel::~CHwMonitorPanel() { Run(false); }

gui::CTextLabel* CHwMonitorPanel::Label(gui::CWidget* parent, int32_t x, int32_t y, int32_t w, int32_t h,
                                        int32_t size, uint32_t foreground) {
  auto* label = new gui::CTextLabel(parent);
  label->SetFontSize(geometry_.Y(size));
  label->SetAlignment(gui::HorizontalAlign::Left, gui::VerticalAlign::Centre);
  label->SetWrap(gui::Lines::Single, gui::BreakAt::Words);
  gui::CWidget* widget = label->widget();
  widget->SetPosition(geometry_.X(x), geometry_.Y(y));
  widget->SetSize(geometry_.X(w), geometry_.Y(h));
  widget->SetForeground(foreground);
  widget->SetAcceptsPointer(false);
  return label;
}

void CHwMonitorPanel::Run(bool running) {
  if (running == running_) return;
  running_ = running;
  if (running)
    gui_.application().AddPeriodicTimer(this, kStepMs);
  else
    gui_.application().RemovePeriodicTimer(this);
}

void CHwMonitorPanel::Step() {
  if (values_.empty()) return;
  // While a pointer button is held (a drag), the column stands still. The log tells when it stops and goes
  // on.
  bool held = gui_.application().PointerButtonHeld();
  if (held != held_) {
    held_ = held;
    engine::DebugLog(held ? "Setup: hardware monitor stands still\n" : "Setup: hardware monitor goes on\n");
  }
  if (held) return;
  size_t index = position_;
  Value& value = values_[index];
  position_ = (position_ + 1) % values_.size();
  board::HwText text;
  int64_t reading = 0;
  // An item without a text keeps what it shows; a reading outside its range shows in the warning colour.
  if (!board::GetHwInfoItemText(value.item, &text, &reading)) return;
  std::u16string before = value.label->text();
  if (!ShowHwReading(*value.label, u"", text.text, colour::kText)) return;
  value.read = true;
  if (value.label->text() != before)
    engine::DebugLog("Setup: hardware monitor reading %d changed\n", int(index));
}

void CHwMonitorPanel::ShowLanguage() {
  for (const Caption& caption : captions_) caption.label->SetText(ProgramString(caption.string_id));
  std::u16string none = ProgramString(uint16_t(StringId::PimNotAvailable));
  for (const Value& value : values_)
    if (!value.read) value.label->SetText(none);
}

std::u16string_view CHwMonitorPanel::value_text(size_t index) const {
  return index < values_.size() ? std::u16string_view(values_[index].label->text()) : std::u16string_view();
}

uint32_t CHwMonitorPanel::value_colour(size_t index) const {
  return index < values_.size() ? values_[index].label->widget()->foreground() : 0;
}

}  // namespace frontend
