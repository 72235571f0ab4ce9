// The advanced-mode frame as a layout table: the header with its title, tool buttons and clock, the tab bar,
// the page area with its title, the help line under it, the bottom bar with its buttons and the version line
// under that (the hardware monitor's column stands right of the page area). The frame's tree is built from it
// by the one build rule and drawn by the widget factory; what the frame computes (the tabs, the page in the
// area, the help text) hangs under its nodes.
#pragma once
#include <cstdint>
#include <memory>
#include <span>

#include "frontend/geometry.h"
#include "frontend/tree/item_payloads.h"
#include "frontend/tree/item_tree.h"
#include "frontend/tree/layout_table.h"

namespace frontend::frame_table {

// Row ids of the frame's nodes.
enum Row : uint32_t {
  kRoot = 28672,
  kLayer = 28673,
  kBackdrop = 28674,
  kBands = 28675,
  kSmallLogo = 28676,
  kTitlePlate = 28677,
  kVersionLine = 28678,
  kHeader = 28679,
  kClockBox = 28680,
  kClock = 28681,
  kHeaderRule = 28682,
  kToolGround = 28683,
  kToolRow = 28684,
  kHotKeys = 28685,
  kMyFavorite = 28687,
  kLanguage = 28690,
  kFanPage = 28691,
  kSetupPage = 28695,
  kTabBar = 28696,
  kTab = 28697,
  kPageArea = 28698,
  kHelpMark = 28702,
  kHelpText = 28703,
  kBottomBar = 28712,
  kLastModified = 28715,
  kRule = 28716,
  kPimMode = 28717,
  kFaq = 28718,
  // The hardware monitor's column: its page, its list, and the title row with its mark and caption.
  kMonitor = 28704,
  kMonitorList = 28705,
  kMonitorTitleRow = 28706,
  kMonitorMark = 28707,
  kMonitorTitle = 28708,
  // The frame's own parts beside them: its title (in the language shown, over its plate), the page's title.
  kTitle = 28724,
  kPageTitle = 28725,
  kTabMarker = 28734,
  // The FAQ popup's rows.
  kFaqRoot = 28719,
  kFaqGround = 28720,
  kFaqPanel = 28721,
  kFaqEmblem = 28722,
  kFaqText = 28723,
};
// The tab bar's tabs (design pixels): their width, the gap before each, their top and height in the bar, and
// how many of them the bar's width shows; more than that scroll, with an arrow at each end of the bar.
inline constexpr uint32_t kTabWidth = 120, kTabGap = 4, kTabTop = 0, kTabHeight = 29;
inline constexpr uint32_t kTabBarLeft = 44, kTabBarWidth = 749;
inline constexpr uint32_t kTabsInView = (kTabBarWidth - kTabGap) / (kTabWidth + kTabGap);
// Where the setup page (the tab bar over the page area) starts, and the page area's place in it; the
// hardware monitor's column, right of the page area; the bottom bar (design pixels).
inline constexpr uint32_t kSetupPageTop = 81, kPageAreaTop = 30, kPageAreaWidth = 837, kPageAreaHeight = 466;
inline constexpr uint32_t kMonitorLeft = 844, kMonitorTop = 80, kBottomBarTop = 708;

// A tab of the tab bar (item type 0x10004, a link to its form): the form id and form set name the page
// whose title is the tab's text; its activation calls `second`. It keeps the page it opens when chosen (its
// own, or the one last shown under it), its own page, its form id and its own page's parent.
struct FormTabPayload : FormLinkPayload {
  uint64_t open_page = 0;
  uint16_t own_page = 0;
  uint16_t form = 0;
  uint16_t parent_page = 0;
};
inline constexpr uint32_t kTabItem = 0x10004;

// Attribute-set keys of the nodes the frame adds at run time: a tab, the selected tab, its marker.
inline constexpr uint32_t kTabSet = 30745, kSelectedTabSet = 30746, kTabMarkerSet = 30790;
// The frame root's item (it reports the frame's back event).
inline constexpr uint32_t kFrameRootItem = 0x10014;
// The hardware monitor column's item: its page timer steps the readings.
inline constexpr uint32_t kMonitorItem = 0x10019;
// Attribute-set keys of the hardware monitor's rows: the column, its list, a header row (the title's and
// each group's), the title's mark and caption; then what the groups' rows take: a group's header, a
// reading's cell (half or whole width), its caption and value in either, and the rule between groups.
inline constexpr uint32_t kMonitorSet = 30754, kMonitorListSet = 30755, kMonitorHeaderRowSet = 30756,
                          kMonitorMarkSet = 30757, kMonitorTitleSet = 30758, kMonitorGroupSet = 30759,
                          kMonitorCellSet = 30760, kMonitorWideCellSet = 30761, kMonitorCaptionSet = 30762,
                          kMonitorWideCaptionSet = 30763, kMonitorValueSet = 30764,
                          kMonitorWideValueSet = 30765, kMonitorRuleSet = 30766;

// The frame's rows and its attribute sets (the run-time nodes' sets among them).
std::span<const LayoutRow> Rows();
std::span<const AttributeSetRow> Sets();

// The frame's tree, its nodes' records static items of the frame's item types; with the logo left out (the
// board's switch that trims its screens) the small logo's row is dropped before the build.
enum class Logo : uint8_t { Shown, LeftOut };
std::unique_ptr<GuiItemNode> BuildFrameTree(const ScreenGeometry& geometry, void* context,
                                            Logo logo = Logo::Shown);

// The FAQ popup's tree (its own table, shown over the frame while the pointer is on its button).
std::unique_ptr<GuiItemNode> BuildFaqPopup(const ScreenGeometry& geometry, void* context);

// What the frame's buttons do (frame_tools.cpp), reached through the item event handler; each finds the
// frame through its item's payload. A tool button (and the FAQ button) hears its activation without data and
// the pointer coming (0) and going (1); Last Modified and PimMode hear their activation.
void OnLanguageButton(GuiItemRecord& record, const void* data);
void OnMyFavoriteButton(GuiItemRecord& record, const void* data);
void OnVentraButton(GuiItemRecord& record, const void* data);
void OnHotKeysButton(GuiItemRecord& record, const void* data);
void OnFaqButton(GuiItemRecord& record, const void* data);
void OnLastModifiedButton(GuiItemRecord& record, const void* data);
void OnPimModeButton(GuiItemRecord& record, const void* data);

}  // namespace frontend::frame_table
