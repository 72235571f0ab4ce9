#include "frontend/screens/hw_monitor_panel.h"

#include <iterator>

#include "engine/core/debug_print.h"
#include "frontend/board/hardware_info.h"
#include "frontend/palette.h"
#include "frontend/screens/hw_reading.h"
#include "frontend/screens/modal_dialog.h"
#include "frontend/screens/popup_sets.h"
#include "frontend/tree/item_event_handler.h"
#include "frontend/tree/item_types.h"
#include "frontend/tree/layout_table.h"
#include "gui/controls/display/caption_container.h"
#include "gui/toolkit/control/value_types.h"
#include "resources/string_ids.h"

namespace frontend {
namespace {

namespace colour = palette;
namespace code = style::code;
using board::HwItem;
using L = LayoutType;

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
static_assert(std::size(kCpuReadings) + std::size(kMemoryReadings) + std::size(kVoltageReadings) ==
              CHwMonitorPanel::kValueCount);

// Design pixels: the column, its title, each group's header and its readings two to a row (an odd last one
// takes the whole row), and the rule between groups.
constexpr int32_t kWidth = 180, kInset = 12, kTitleHeight = 28, kTitleSize = 16, kHeaderHeight = 22,
                  kHeaderSize = 14, kRowHeight = 40, kCaptionHeight = 16, kCaptionSize = 12,
                  kValueHeight = 20, kValueSize = 14, kRuleGap = 6, kRuleHeight = 1, kBottomInset = 8;
constexpr int32_t kCellWidth = (kWidth - 2 * kInset) / 2;

// Row ids: the column, its title, and per group its header and rule; a reading's caption and value rows are
// numbered by its refresh place. Each row's attribute set has the row's id as its key.
constexpr uint32_t kRoot = 1, kTitle = 2, kFirstHeader = 3, kFirstRule = 6, kFirstCaption = 16,
                   kFirstValue = 32;
constexpr uint32_t kText = uint32_t(gui::ValueType::Text);
constexpr size_t kRowCount = 2 + 2 * std::size(kGroups) - 1 + 2 * CHwMonitorPanel::kValueCount;

constexpr LayoutRow Row(uint32_t id, uint32_t parent, LayoutType layout, StringId string = StringId(0)) {
  return {nullptr, uint32_t(string), string == StringId(0) ? 0 : kText, layout, parent, id, id};
}

constexpr auto kRows = [] {
  std::array<LayoutRow, kRowCount + 1> rows{};
  size_t n = 0;
  rows[n++] = Row(kRoot, 0, L::Picture);
  rows[n++] = Row(kTitle, kRoot, L::Caption, StringId::HwMonitorTitle);
  for (uint32_t g = 0; g < std::size(kGroups); g++) {
    if (g > 0) rows[n++] = Row(kFirstRule + g - 1, kRoot, L::Picture);
    rows[n++] = Row(kFirstHeader + g, kRoot, L::Caption, kGroups[g].header);
    for (size_t i = 0; i < kGroups[g].count; i++) {
      const Reading& r = kGroups[g].readings[i];
      rows[n++] = Row(kFirstCaption + r.refresh, kRoot, L::Caption, r.caption);
      rows[n++] = Row(kFirstValue + r.refresh, kRoot, L::Caption, StringId::PimNotAvailable);
    }
  }
  return rows;
}();

// A line of text, left-aligned and centred vertically in its box (the set is ended).
template <size_t N>
constexpr void AddLine(SetTable<N>& t, uint32_t key, int32_t x, int32_t y, int32_t w, int32_t h, int32_t size,
                       uint32_t ink) {
  style::AddBox(t, key, uint32_t(x), uint32_t(y), uint32_t(w), uint32_t(h));
  t.Add(Attr(key, code::kText, ink)).Add(Attr(key, code::kFontSize, uint32_t(size)));
  t.Add(Attr(key, code::kAlign, 0)).Add(Attr(key, gui::CCaptionContainer::kVerticalAlignment, 1));
  t.Add(EndSet(key));
}
template <size_t N>
constexpr void AddPanel(SetTable<N>& t, uint32_t key, int32_t x, int32_t y, int32_t w, int32_t h,
                        uint32_t ground) {
  style::AddBox(t, key, uint32_t(x), uint32_t(y), uint32_t(w), uint32_t(h));
  t.Add(Attr(key, code::kBackground, ground)).Add(EndSet(key));
}

// The column's height below its top, design pixels.
constexpr int32_t kHeight = [] {
  int32_t at = kInset / 2 + kTitleHeight;
  for (size_t g = 0; g < std::size(kGroups); g++)
    at += (g > 0 ? 2 * kRuleGap + kRuleHeight : 0) + kHeaderHeight +
          int32_t((kGroups[g].count + 1) / 2) * kRowHeight;
  return at + kBottomInset;
}();

constexpr auto kSets = [] {
  SetTable<320> t;
  // The column's place is its parent's to give (the constructor adds it).
  t.Add(Attr(kRoot, code::kWidth, kWidth)).Add(Attr(kRoot, code::kHeight, uint32_t(kHeight)));
  t.Add(Attr(kRoot, code::kBackground, colour::kHelpPanel)).Add(EndSet(kRoot));
  int32_t at = kInset / 2;
  AddLine(t, kTitle, kInset, at, kWidth - 2 * kInset, kTitleHeight, kTitleSize, colour::kText);
  at += kTitleHeight;
  for (uint32_t g = 0; g < std::size(kGroups); g++) {
    const Group& group = kGroups[g];
    if (g > 0) {
      AddPanel(t, kFirstRule + g - 1, kInset, at + kRuleGap, kWidth - 2 * kInset, kRuleHeight,
               colour::kTabBar);
      at += 2 * kRuleGap + kRuleHeight;
    }
    AddLine(t, kFirstHeader + g, kInset, at, kWidth - 2 * kInset, kHeaderHeight, kHeaderSize,
            colour::kAccent);
    at += kHeaderHeight;
    for (size_t i = 0; i < group.count; i++) {
      const Reading& r = group.readings[i];
      bool whole_row = i + 1 == group.count && group.count % 2 == 1;
      int32_t left = kInset + int32_t(i % 2) * kCellWidth, width = whole_row ? 2 * kCellWidth : kCellWidth;
      int32_t top = at + int32_t(i / 2) * kRowHeight;
      AddLine(t, kFirstCaption + r.refresh, left, top, width, kCaptionHeight, kCaptionSize, colour::kDimText);
      AddLine(t, kFirstValue + r.refresh, left, top + kCaptionHeight, width, kValueHeight, kValueSize,
              colour::kText);
    }
    at += int32_t((group.count + 1) / 2) * kRowHeight;
  }
  t.Add(kEndOfSets);
  return t;
}();

uint32_t PanelItemType(uint32_t id) {
  return id == kRoot || (id >= kFirstRule && id < kFirstCaption) ? 0 : item_type::kText;
}

// The rows of the set of `key`, up to the table's end.
std::span<const AttributeSetRow> SetOf(uint32_t key) {
  std::span<const AttributeSetRow> sets = kSets.sets();
  for (size_t i = 0; i < sets.size(); i++)
    if (sets[i].key == key) return sets.subspan(i);
  return {};
}

HwItem ItemAt(size_t refresh) {
  for (const Group& group : kGroups)
    for (size_t i = 0; i < group.count; i++)
      if (group.readings[i].refresh == refresh) return group.readings[i].item;
  return HwItem(0);
}

void AppendValue(AttributeList& list, uint32_t code, int32_t value) {
  uint32_t bytes = uint32_t(value);
  AppendAttribute(list, code, std::span(reinterpret_cast<const uint8_t*>(&bytes), sizeof(bytes)));
}

}  // namespace

CHwMonitorPanel::CHwMonitorPanel(gui::CGuiContext& gui, const ScreenGeometry& geometry, gui::CWidget* parent,
                                 int32_t x, int32_t y)
    : gui_(gui), bottom_(y + kHeight) {
  host_ = CurrentTreeHost();
  host_.gui = &gui_;
  host_.geometry = geometry;
  host_.content_layer = parent;
  if (!host_.owner) host_.owner = &CurrentItemEvents();
  tree_ = BuildLayoutTree(std::span(kRows.data(), kRowCount), kSets.sets(), geometry, &PanelItemType, this);
  if (!tree_) return;
  AppendValue(tree_->attributes, code::kLeft, geometry.X(x));
  AppendValue(tree_->attributes, code::kTop, geometry.Y(y));
  for (size_t i = 0; i < kValueCount; i++)
    values_[i].node = FindNodeById(tree_.get(), kFirstValue + uint32_t(i));
  ShowTree(host_, *tree_, parent);
  // The column only shows: the pointer passes through it to the frame.
  ForEachNode(tree_.get(), [](GuiItemNode& node) {
    if (gui::CContainer* c = node.container.get(); c && c->widget()) c->widget()->SetAcceptsPointer(false);
  });
}

CHwMonitorPanel::~CHwMonitorPanel() {
  Run(false);
  if (!tree_) return;
  CurrentItemEvents().UnregisterTree(tree_.get());
  DetachTreeWidgets(*tree_);
}

gui::CWidget* CHwMonitorPanel::widget() const {
  gui::CContainer* c = tree_ ? tree_->container.get() : nullptr;
  return c ? c->widget() : nullptr;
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
  if (!tree_) return;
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
  position_ = (position_ + 1) % kValueCount;
  board::HwText text;
  int64_t reading = 0;
  // An item without a text keeps what it shows; a reading outside its range shows in the warning colour.
  if (!value.node || !value.node->record ||
      !board::GetHwInfoItemText(uint32_t(ItemAt(index)), &text, &reading))
    return;
  std::optional<HwReadingLook> look = HwReadingLookOf(text.text, colour::kText);
  if (!look) return;
  std::u16string before(value_text(index));
  // A reading that reads as before writes no string: the strings live in the HII database.
  if (look->text == before && look->colour == value_colour(index)) return;
  StaticItemPayload* payload = value.node->record->static_payload();
  payload->string_id = KeepOwnString(value.kept, look->text);
  if (look->colour != value_colour(index)) {
    // The node keeps its set with the colour on top, so that widgets made again show it too.
    uint32_t key = kFirstValue + uint32_t(index);
    BuildAttributeList(value.node->attributes, SetOf(key), host_.geometry);
    AppendValue(value.node->attributes, code::kText, int32_t(look->colour));
    AttributeList ink;
    AppendValue(ink, code::kText, int32_t(look->colour));
    if (gui::CControlContainer* c = value.node->control()) c->ApplyAttributes(ink.entries());
  }
  value.node->Raise(RedrawLevel::ValueText);
  RefreshItemTree(host_, *tree_);
  if (value_text(index) != before)
    engine::DebugLog("Setup: hardware monitor reading %d changed\n", int(index));
}

void CHwMonitorPanel::ShowLanguage() {
  if (!tree_) return;
  InvalidateItemTree(*tree_);
  RefreshItemTree(host_, *tree_);
}

std::u16string_view CHwMonitorPanel::value_text(size_t index) const {
  // Every value row is a caption (its layout type), so its control is one.
  gui::CControlContainer* c =
      index < kValueCount && values_[index].node ? values_[index].node->control() : nullptr;
  if (!c) return {};
  return static_cast<gui::CCaptionContainer*>(c)->label()->text();
}

uint32_t CHwMonitorPanel::value_colour(size_t index) const {
  gui::CControlContainer* c =
      index < kValueCount && values_[index].node ? values_[index].node->control() : nullptr;
  return c && c->widget() ? c->widget()->foreground() : 0;
}

}  // namespace frontend
