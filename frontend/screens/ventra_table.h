// The fan page's layout table: its rows (ids, parents, strings, layout types, value types, handlers and
// attribute sets) and their sets in design units of 1024 x 768, and the sets of the items the page adds per
// fan (a fan button in the list, a curve editor with its five points in the curve area).
#pragma once
#include <cstdint>
#include <span>

#include "frontend/tree/layout_table.h"

namespace frontend::ventra {

// Row ids.
inline constexpr uint32_t kRoot = 40960, kBackdrop = 40961, kGrid = 40963, kGridResting = 40964,
                          kLeftColumn = 40965, kFanList = 40966, kOptimizeAll = 40967, kRule = 40968,
                          kDivider = 40970, kModeRow = 40971, kModeSwitch = 40972, kCurveArea = 40973,
                          kBottom = 40974, kProfileRow = 40975, kProfileRail = 40976, kStandard = 40977,
                          kSilent = 40978, kTurbo = 40979, kFullSpeed = 40980, kManual = 40981,
                          kFanOff = 40982, kFanOffCaption = 40983, kActionRow = 40984, kUndo = 40985,
                          kApply = 40986, kExit = 40988, kTitle = 40989, kHelp = 40990;
// The page's own rows beside the fan controls: the grid's axis names, and a dial with its caption and its
// reading for the current fan's speed and for the processor's temperature.
inline constexpr uint32_t kDutyName = 40991, kTemperatureName = 40992, kSpeedCaption = 40993,
                          kSpeedFace = 40994, kSpeedDial = 40995, kSpeedReading = 40996,
                          kTemperatureCaption = 40997, kTemperatureFace = 40998, kTemperatureDial = 40999,
                          kTemperatureReading = 41000;
// The profile buttons from left to right.
inline constexpr uint32_t kProfileRows[] = {kStandard, kSilent, kTurbo, kFullSpeed, kManual};

// The sets of the items added per fan: a fan button (the list stacks them), a curve editor and its five
// points, whose places the page writes into their sets from the fan's curve before it applies them.
inline constexpr uint32_t kFanButtonSet = 43017, kCurveSet = 0xE000, kFirstPointSet = 0xE001;

// Item types of the page's items.
inline constexpr uint32_t kPageRoot = 0x1001B, kFanCurveItem = 0x10038;

std::span<const LayoutRow> Rows();
// The page's sets, then those of the fan buttons, the curve editors and their points.
std::span<const AttributeSetRow> Sets();
std::span<const AttributeSetRow> FanSets();
// The item type of a row.
uint32_t ItemTypeOf(uint32_t row_id);

// The rows' handlers (the page finds itself through the payload's context).
void OnOptimizeAll(GuiItemRecord& record, const void* data);
void OnModeSwitch(GuiItemRecord& record, const void* data);
void OnProfileButton(GuiItemRecord& record, const void* data);
void OnFanOff(GuiItemRecord& record, const void* data);
void OnUndo(GuiItemRecord& record, const void* data);
void OnApply(GuiItemRecord& record, const void* data);
void OnExit(GuiItemRecord& record, const void* data);
// The handlers of the items added per fan.
void OnFanButton(GuiItemRecord& record, const void* data);
void OnCurveChanged(GuiItemRecord& record, const void* data);
void OnCurvePoint(GuiItemRecord& record, const void* data);

}  // namespace frontend::ventra
