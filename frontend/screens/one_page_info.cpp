/*
 * Copies hardware readings into the program's own strings and gets the nodes that show them
 * redrawn. ReadRow and FillItem ask the board for an item's text and hand it to SetOwnText, which
 * writes the string for all languages. Raise then recomputes the texts of a panel's nodes and
 * marks the ones that differ, so a string has to be written before its panel is raised. Step
 * spreads this work over repeated calls, one row each, while FillPimInformation and ReadAll write
 * strings without touching the tree.
 */
#include "frontend/screens/one_page_info.h"

#include <string>

#include "engine/hii/strings.h"
#include "frontend/board/hardware_info.h"
#include "frontend/screens/one_page_table.h"
#include "frontend/tree/item_model.h"
#include "frontend/tree/widget_factory.h"

namespace frontend::one_page {

using board::HwItem;

// The order counts: ReadRow uses a row's position as the fan index too, so the first kPimFans rows
// have to be the fans.
const PimInfoRow kPimInfo[kPimInfoRows] = {
    {uint32_t(HwItem::kCpuFanSpeed), StringId::PimCpuFan, StringId::PimCpuFanSpeed},
    {uint32_t(HwItem::kChassisFanSpeed), StringId::PimChassisFan, StringId::PimChassisFanSpeed},
    {uint32_t(HwItem::kCpuVoltage), StringId::PimCpuVoltage, StringId::PimCpuVoltageValue},
    {uint32_t(HwItem::kBoardTemperature), StringId::PimBoardTemperature, StringId::PimBoardTemperatureValue}};

namespace {

constexpr StringId kDimmStrings[] = {StringId::PimDimm0, StringId::PimDimm1, StringId::PimDimm2,
                                     StringId::PimDimm3, StringId::PimDimm4, StringId::PimDimm5,
                                     StringId::PimDimm6, StringId::PimDimm7};
constexpr StringId kPortStrings[] = {StringId::PimPort1, StringId::PimPort2, StringId::PimPort3,
                                     StringId::PimPort4, StringId::PimPort5};
// The storage line number indexes this table directly, so the sizes must match; the DIMM table may
// be longer, as just its first kDimmSlotCount entries are used.
static_assert(std::size(kPortStrings) == board::kStorageLineCount);
static_assert(board::kDimmSlotCount <= std::size(kDimmStrings));

// The text of an item, after a caption of the program's own package when `prefix` names one.
void FillItem(StringId id, HwItem item, StringId prefix = StringId(0)) {
  board::HwText text;
  int64_t reading = 0;
  // A failed read leaves before the write, so the string keeps its earlier text.
  if (!board::GetHwInfoItemText(uint32_t(item), &text, &reading)) return;
  std::u16string shown = prefix == StringId(0) ? std::u16string() : ProgramString(uint16_t(prefix)) + u" ";
  shown += text.text;
  SetOwnText(id, shown.c_str());
}

// Recomputes the texts of a panel's nodes: a node whose text changed keeps the new one and is raised to draw
// it, the others are left as they are.
void Raise(GuiItemNode& root, uint32_t key) {
  ForEachNode(FindItemNode(&root, key), [](GuiItemNode& node) {
    if (!node.value_type || !node.record) return;
    std::vector<uint8_t> text = GetItemText(*node.record);
    // An empty result counts as no news: the node keeps the text it has.
    if (text.empty() || text == node.record->text) return;
    node.record->text = std::move(text);
    node.Raise(RedrawLevel::ValueText);
  });
}

// The reading of an information row into its string; a fan's raw speed is kept.
void ReadRow(size_t position, std::array<int64_t, kPimFans>& fan_speeds) {
  const PimInfoRow& row = kPimInfo[position];
  board::HwText text;
  int64_t reading = 0;
  if (!board::GetHwInfoItemText(row.item, &text, &reading)) return;
  SetOwnText(row.value, text.text);
  if (position < kPimFans) fan_speeds[position] = reading;
}

}  // namespace

void SetOwnText(StringId id, const char16_t* text) {
  if (!text) return;
  (void)engine::SetTokenAllLanguages(engine::kOwnPackage, efi::StringId(id),
                                     reinterpret_cast<const efi::Char16*>(text));
}

void FillPimInformation(bool storage_shown) {
  FillItem(StringId::PimBiosLine, HwItem::kBiosLine);
  FillItem(StringId::PimProcessorName, HwItem::kProcessorName);
  FillItem(StringId::PimProcessorSpeed, HwItem::kProcessorClock, StringId::PimSpeed);
  FillItem(StringId::PimMemorySize, HwItem::kMemorySummary, StringId::PimMemory);
  for (uint32_t slot = 0; slot < board::kDimmSlotCount; slot++) {
    board::HwText text;
    if (board::GetDimmText(slot, &text)) SetOwnText(kDimmStrings[slot], text.text);
  }
  if (storage_shown)
    for (uint32_t line = 0; line < board::kStorageLineCount; line++)
      SetOwnText(kPortStrings[line], board::GetStorageLine(line));
}

// With four rows, the first three calls return false; the fourth reads row 3, moves the position
// to 4, adds the CPU temperature and returns true. The position stays at 4 until the next call
// wraps it to 0.
bool CPimInformation::Step(GuiItemNode& root) {
  if (position_ >= kPimInfoRows) position_ = 0;
  ReadRow(position_, fan_speeds_);
  Raise(root, key::kFanList);
  Raise(root, key::kCpuPanel);
  Raise(root, key::kVoltagePanel);
  if (++position_ < kPimInfoRows) return false;
  FillItem(StringId::PimCpuTemperatureValue, HwItem::kCpuTemperature);
  Raise(root, key::kCpuTemperature);
  return true;
}

// Leaves the position alone, so the rotation carries on from where it was.
void CPimInformation::ReadAll() {
  for (size_t i = 0; i < kPimInfoRows; i++) ReadRow(i, fan_speeds_);
  FillItem(StringId::PimCpuTemperatureValue, HwItem::kCpuTemperature);
}

}  // namespace frontend::one_page
