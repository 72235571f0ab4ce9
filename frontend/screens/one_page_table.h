// The one-page view as data: its layout rows and attribute sets, the item types its rows get, and the
// builders that turn them into the view's item tree: the view itself, the fan rows under the fan panel and
// the boot priority items under the boot list (one per usable BootOrder entry). Geometry is in design units
// of 1024 x 768; the attribute lists are scaled to the screen when the tree is built.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "frontend/geometry.h"
#include "frontend/tree/item_payloads.h"
#include "frontend/tree/item_tree.h"
#include "frontend/tree/item_types.h"
#include "frontend/tree/layout_table.h"

namespace frontend::one_page {

// The rows the view's code reaches by id.
namespace row {
inline constexpr uint32_t kRoot = 45056, kLayer = 45057, kLogo = 45060, kBottomTrace = 45062,
                          kTopTrace = 45063, kClock = 45066, kLanguage = 45074, kCpuChart = 45091,
                          kCpuTemperature = 45092, kStoragePorts = 45116, kMprsCaption = 45112,
                          kDramProfile = 45113, kDramProfileText = 45114, kFanGraph = 45143,
                          kTuningPanel = 45148, kBootPanel = 45168, kVentraControl = 45144,
                          kTuningBadge = 45155, kTuningPicture = 45151, kTuningName = 45165,
                          kTuningPrevious = 45166, kTuningNext = 45167, kSwitchAll = 45171, kBootList = 45172,
                          kBootMenu = 45175, kDefault = 45178, kSaveExit = 45179, kAdvancedMode = 45180,
                          kSearchFaq = 45181;
// The FAQ popup of the view's "Search on FAQ" button.
inline constexpr uint32_t kFaqRoot = 45182, kFaqText = 45186;
}  // namespace row

// The attribute-set keys the view's code looks nodes up by.
namespace key {
inline constexpr uint32_t kRoot = 47104, kLanguage = 47122, kCpuPanel = 47137, kCpuChart = 47139,
                          kCpuTemperature = 47140, kVoltagePanel = 47141, kDramProfile = 47162,
                          kDramProfileText = 47163, kFanList = 47180, kFanGraph = 47187, kTuningPanel = 47192,
                          kTuningBadge = 47199, kTuningPicture = 47195, kTuningName = 47209,
                          kBootPanel = 47212, kBootList = 47216;
// The fan rows: the row, its spinner, its caption and its reading.
inline constexpr uint32_t kFanRow = 47181, kFanSpinner = 47182, kFanCaption = 47183, kFanReading = 47184;
// A boot priority item's set is this base plus its device kind.
inline constexpr uint32_t kBootItemBase = 47228;
inline constexpr uint32_t kFaqRoot = 47244;
}  // namespace key

// The view's own item types, beside the shared ones (item_types.h).
namespace item {
inline constexpr uint32_t kViewRoot = 0x1001A, kCpuChart = 0x10019, kButton = item_type::kTextButton,
                          kToolButton = item_type::kTextItemToo, kArrow = item_type::kInactive,
                          kDramProfile = item_type::kOptionList, kBootList = item_type::kBootOrder,
                          kBootItem = item_type::kBootOption, kText = item_type::kText,
                          kFaqRoot = item_type::kDialogRoot;
}  // namespace item

// The rows' handlers and the tool buttons' callbacks (one_page_view.cpp): each reaches the view through the
// payload's context.
void OpenDateTimeDialog(GuiItemRecord& record, const void* data);
void OpenBootMenu(GuiItemRecord& record, const void* data);
void NextTuningProfile(GuiItemRecord& record, const void* data);
void NextTuningProfileArrow(GuiItemRecord& record, const void* data);
void PreviousTuningProfile(GuiItemRecord& record, const void* data);
void OnDramProfileChosen(GuiItemRecord& record, const void* data);
void SwitchAllBootPriority(GuiItemRecord& record, const void* data);
void OnBootPriorityList(GuiItemRecord& record, const void* data);
void OnPimDefaultButton(GuiItemRecord& record, const void* data);
void OnPimSaveExitButton(GuiItemRecord& record, const void* data);
void LeavePimMode(GuiItemRecord& record, const void* data);
void OnPimLanguageButton(GuiItemRecord& record, const void* data);
void OnPimVentraButton(GuiItemRecord& record, const void* data);
void OnPimFaqButton(GuiItemRecord& record, const void* data);
// The page timer's step of the view (its root's second callback).
void StepPimInformation(GuiItemRecord& record, const void* data);

// The table's rows and sets as they lie in the program's data.
std::span<const LayoutRow> PimRows();
std::span<const AttributeSetRow> PimSets();
std::span<const LayoutRow> PimFaqRows();
std::span<const AttributeSetRow> PimFaqSets();
// The configuration the view hands a chart of its table (the CPU temperature's graph, the fan profile's
// curve) once the chart exists: the rows name it by a value too short to hold it.
std::array<uint8_t, 16> ChartParameters(uint32_t row_id);
// The item type of a row of the view (or of its FAQ popup).
uint32_t PimItemType(uint32_t row_id);

// What the board says of the view before it is built.
struct PimBoardChoices {
  bool trimmed = false;       // "SIBoardItemControl" byte 9: no wordmark
  bool hide_storage = false;  // "Setup" byte 249 is 1: no storage port lines
};
// Builds the view's tree: the rows (without the wordmark when the board trims its screens), the storage
// lines left out when the board hides them, the fan rows, and the attribute sets applied. `context` goes into
// every payload. Null when memory ran out.
std::unique_ptr<GuiItemNode> BuildPimModeTree(const ScreenGeometry& geometry, const PimBoardChoices& board,
                                              void* context);
// The FAQ popup's tree.
std::unique_ptr<GuiItemNode> BuildPimFaqPopup(const ScreenGeometry& geometry, void* context);

// The boot priority items of `options` under the view's boot list, keyed by each option's device kind; the
// list's redraw level becomes 8 (its widgets are made again). False when the list is missing.
bool BuildPimBootList(GuiItemNode& root, std::span<const uint16_t> options, const ScreenGeometry& geometry,
                      void* context);
// Takes the boot priority items off the list (and their widgets off the screen).
void FreeBootPriorityItems(GuiItemNode& root);

}  // namespace frontend::one_page
