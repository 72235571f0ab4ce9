#include "frontend/screens/hw_monitor_panel.h"

#include <iterator>
#include <memory>
#include <vector>

#include "engine/core/debug_print.h"
#include "engine/hii/strings.h"
#include "frontend/board/hardware_info.h"
#include "frontend/frame_table.h"
#include "frontend/screens/board_table_parts.h"
#include "frontend/screens/dialogs.h"
#include "frontend/tree/item_types.h"
#include "frontend/tree/layout_table.h"
#include "gui/controls/display/caption_container.h"
#include "gui/toolkit/control/value_types.h"
#include "resources/string_ids.h"

namespace frontend {
namespace {

namespace ft = frame_table;
using board::HwItem;
using board::HwValue;
using L = LayoutType;
constexpr uint32_t kText = uint32_t(gui::ValueType::Text);

// A group's row: the raw reading it stands for, its caption and the string that holds its value.
struct GroupRow {
  HwValue reading;
  StringId caption, value;
};
struct Group {
  StringId header;
  const GroupRow* rows;
  size_t count;
};
constexpr GroupRow kCpuRows[] = {
    {HwValue::kProcessorClock, StringId::HwMonitorFrequency, StringId::HwMonitorProcessorClockValue},
    {HwValue::kCpuTemperature, StringId::HwMonitorTemperature, StringId::HwMonitorTemperatureValue},
    {HwValue::kBaseClock, StringId::HwMonitorApuFreq, StringId::HwMonitorApuFreqValue},
    {HwValue::kRatio, StringId::HwMonitorRatio, StringId::HwMonitorRatioValue},
    {HwValue::kCpuVoltage, StringId::HwMonitorCoreVoltage, StringId::HwMonitorCoreVoltageValue},
};
constexpr GroupRow kMemoryRows[] = {
    {HwValue::kMemoryClock, StringId::HwMonitorMemoryFrequency, StringId::HwMonitorMemoryClockValue},
    {HwValue::kDramVoltage, StringId::HwMonitorVoltage, StringId::HwMonitorDramVoltageValue},
    {HwValue::kMemorySize, StringId::HwMonitorCapacity, StringId::HwMonitorCapacityValue},
};
constexpr GroupRow kVoltageRows[] = {
    {HwValue::kVoltage12v, StringId::HwMonitor12V, StringId::HwMonitor12VValue},
    {HwValue::kVoltage5v, StringId::HwMonitor5V, StringId::HwMonitor5VValue},
    {HwValue::kVoltage3v3, StringId::HwMonitor3V3, StringId::HwMonitor3V3Value},
};
constexpr Group kGroups[] = {
    {StringId::HwMonitorCpu, kCpuRows, std::size(kCpuRows)},
    {StringId::HwMonitorMemory, kMemoryRows, std::size(kMemoryRows)},
    {StringId::HwMonitorVoltages, kVoltageRows, std::size(kVoltageRows)},
};

// The refresh order: the hardware-information item read at each step and the string it is written into.
struct RefreshRow {
  HwItem item;
  StringId value;
};
constexpr RefreshRow kRefresh[] = {
    {HwItem::kProcessorClock, StringId::HwMonitorProcessorClockValue},
    {HwItem::kCpuTemperature, StringId::HwMonitorTemperatureValue},
    {HwItem::kBaseClock, StringId::HwMonitorApuFreqValue},
    {HwItem::kCpuVoltage, StringId::HwMonitorCoreVoltageValue},
    {HwItem::kRatio, StringId::HwMonitorRatioValue},
    {HwItem::kMemoryClock, StringId::HwMonitorMemoryClockValue},
    {HwItem::kDramVoltage, StringId::HwMonitorDramVoltageValue},
    {HwItem::kMemorySize, StringId::HwMonitorCapacityValue},
    {HwItem::kVoltage12v, StringId::HwMonitor12VValue},
    {HwItem::kVoltage5v, StringId::HwMonitor5VValue},
    {HwItem::kVoltage3v3, StringId::HwMonitor3V3Value},
};
static_assert(std::size(kRefresh) == CHwMonitorPanel::kValueCount);
static_assert(std::size(kCpuRows) + std::size(kMemoryRows) + std::size(kVoltageRows) == std::size(kRefresh));

// A row of cells in the list (a control row, no item of its own).
std::unique_ptr<GuiItemNode> RowNode(uint32_t set_key, void* context) {
  return board_table::NewStaticNode(L::ControlRow, 0, set_key, 0, 0, context);
}
// A line of text of the program's own package.
std::unique_ptr<GuiItemNode> TextNode(uint32_t set_key, StringId string, uint32_t value, void* context) {
  auto node =
      board_table::NewStaticNode(L::Caption, kText, set_key, item_type::kText, uint32_t(string), context);
  node->record->static_payload()->value = value;
  return node;
}

void AddGroup(GuiItemNode& list, const Group& group, void* context) {
  auto header = RowNode(ft::kMonitorHeaderRowSet, context);
  AppendChildNode(*header, TextNode(ft::kMonitorGroupSet, group.header, 0, context));
  AppendChildNode(list, std::move(header));
  for (size_t i = 0; i < group.count; i++) {
    // An odd group's last reading takes the whole line.
    bool wide = group.count % 2 == 1 && i + 1 == group.count;
    const GroupRow& row = group.rows[i];
    auto cell = RowNode(wide ? ft::kMonitorWideCellSet : ft::kMonitorCellSet, context);
    AppendChildNode(*cell, TextNode(wide ? ft::kMonitorWideCaptionSet : ft::kMonitorCaptionSet, row.caption,
                                    uint32_t(row.reading), context));
    AppendChildNode(*cell, TextNode(wide ? ft::kMonitorWideValueSet : ft::kMonitorValueSet, row.value,
                                    uint32_t(row.reading), context));
    AppendChildNode(list, std::move(cell));
  }
}

void AddRule(GuiItemNode& list, void* context) {
  AppendChildNode(list, board_table::NewStaticNode(L::Picture, 0, ft::kMonitorRuleSet, 0, 0, context));
}

}  // namespace

void BuildHardwareMonitorPanel(GuiItemNode& frame, const ScreenGeometry& geometry, void* context) {
  GuiItemNode* list = FindItemNode(&frame, ft::kMonitorListSet);
  if (!list) return;
  bool before = false;
  for (const Group& group : kGroups) {
    if (!group.count) continue;
    if (before) AddRule(*list, context);
    AddGroup(*list, group, context);
    before = true;
  }
  ApplyAttributeSets(*list, ft::Sets(), geometry);
}

void StepHardwareMonitor(GuiItemRecord& record, const void*) {
  const StaticItemPayload* payload = record.static_payload();
  if (auto* panel = payload ? static_cast<CHwMonitorPanel*>(payload->context) : nullptr) panel->Step();
}

CHwMonitorPanel::CHwMonitorPanel(gui::CGuiContext& gui, TreeHost& host, GuiItemNode& panel)
    : gui_(gui), host_(host), panel_(panel) {
  // The column's timer reaches this panel through its item.
  if (StaticItemPayload* payload = panel_.record ? panel_.record->static_payload() : nullptr)
    payload->context = this;
  ForEachNode(&panel_, [&](GuiItemNode& node) {
    if (!node.record || node.layout != L::Caption) return;
    const StaticItemPayload* text = node.record->static_payload();
    for (size_t i = 0; i < kValueCount; i++)
      if (text && text->string_id == uint16_t(kRefresh[i].value)) values_[i] = &node;
  });
}

CHwMonitorPanel::~CHwMonitorPanel() {
  if (StaticItemPayload* payload = panel_.record ? panel_.record->static_payload() : nullptr)
    payload->context = nullptr;
}

void CHwMonitorPanel::Shown() {
  ForEachNode(&panel_, [](GuiItemNode& node) {
    if (gui::CContainer* c = node.container.get(); c && c->widget()) c->widget()->SetAcceptsPointer(false);
  });
  KeepTimerReporting();
}

// The column is no control the user works, so a refresh leaves its page disabled; but a page's timer
// reports only while the page is enabled. Enabled, it stays out of the focus's reach: a page shown anew
// registers it in the focus chain as one that never takes the focus.
void CHwMonitorPanel::KeepTimerReporting() {
  gui::CControlContainer* page = panel_.control();
  if (!page) return;
  page->Enable(true);
  page->SetState(gui::ControlState::Disabled);
  page->RegisterFocus();
}

gui::CWidget* CHwMonitorPanel::widget() const {
  gui::CContainer* c = panel_.container.get();
  return c ? c->widget() : nullptr;
}

void CHwMonitorPanel::Step() {
  if (!running_ || ModalDialogActive()) return;
  // While a pointer button is held (a drag), the column stands still. The log tells when it stops and goes
  // on.
  bool held = gui_.application().PointerButtonHeld();
  if (held != held_) {
    held_ = held;
    engine::DebugLog(held ? "Setup: hardware monitor stands still\n" : "Setup: hardware monitor goes on\n");
  }
  if (held) return;
  if (position_ == kValueCount) {
    // A round that read what is drawn already draws nothing: a redraw of the whole column costs more than
    // a key's handling and paint, and a key that comes meanwhile would wait behind it.
    if (round_changed_) Redraw();
    round_changed_ = false;
    position_ = 0;
  }
  // A reading without a text leaves its string as it was.
  board::HwText text;
  int64_t reading = 0;
  const RefreshRow& row = kRefresh[position_];
  if (board::GetHwInfoItemText(uint32_t(row.item), &text, &reading) && read_[position_] != text.text) {
    read_[position_] = text.text;
    round_changed_ = true;
    (void)engine::SetTokenAllLanguages(engine::kOwnPackage, efi::StringId(row.value),
                                       reinterpret_cast<const efi::Char16*>(text.text));
  }
  position_++;
}

void CHwMonitorPanel::Redraw() {
  std::array<std::u16string, kValueCount> before;
  for (size_t i = 0; i < kValueCount; i++) before[i] = std::u16string(value_text(i));
  InvalidateItemTree(panel_);
  panel_.Raise(RedrawLevel::All);
  RefreshItemTree(host_, panel_);
  KeepTimerReporting();
  int changed = 0;
  for (size_t i = 0; i < kValueCount; i++) changed += value_text(i) != before[i];
  // One line for the round: the debug port is slow on a busy machine.
  if (changed) engine::DebugLog("Setup: hardware monitor reading changes: %d\n", changed);
}

std::u16string_view CHwMonitorPanel::value_text(size_t index) const {
  // Every value row is a caption (its layout type), so its control is one.
  gui::CControlContainer* c = index < kValueCount && values_[index] ? values_[index]->control() : nullptr;
  if (!c) return {};
  return static_cast<gui::CCaptionContainer*>(c)->label()->text();
}

}  // namespace frontend
