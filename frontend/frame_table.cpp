#include "frontend/frame_table.h"

#include <algorithm>
#include <array>
#include <iterator>

#include "engine/hii/version_strings.h"
#include "frontend/palette.h"
#include "frontend/screens/board_table_parts.h"
#include "frontend/screens/date_time_dialog.h"
#include "frontend/screens/hw_monitor_panel.h"
#include "frontend/tree/item_types.h"
#include "gui/controls/display/caption_container.h"
#include "gui/controls/entry/push_button_container.h"
#include "gui/toolkit/containers/control_row_container.h"
#include "gui/toolkit/containers/horizontal_list_container.h"
#include "gui/toolkit/containers/page_container.h"
#include "gui/toolkit/control/value_types.h"
#include "resources/string_ids.h"

namespace frontend::frame_table {
namespace {

using namespace board_table;
using L = LayoutType;
namespace colour = palette;
namespace it = item_type;
constexpr uint32_t kText = uint32_t(gui::ValueType::Text);
constexpr uint32_t S(StringId id) { return uint32_t(id); }

// The board's small logo, before the title; the hardware monitor's mark and the rule between its groups.
constexpr uint32_t kSmallLogoImage = 4, kMonitorMarkImage = 769, kMonitorRuleImage = 12;
// The screen's ground, the frame's bands over it, the title's plate, the upright rule, the tool row's ground
// and the help line's mark.
constexpr uint32_t kBackdropImage = 16384, kBandsImage = 1, kTitlePlateImage = 5, kRuleImage = 768,
                   kToolGroundImage = 2563, kHelpMarkImage = 6;

// The clock opens the date and time dialog.
void OnFrameClock(GuiItemRecord&, const void*) { ShowDateTimeDialog(); }

enum Set : uint32_t {
  kRootSet = 30720,
  kLayerSet = 30721,
  kBackdropSet = 30722,
  kBandsSet = 30723,
  kSmallLogoSet = 30724,
  kTitlePlateSet = 30725,
  kVersionLineSet = 30726,
  kHeaderSet = 30727,
  kClockBoxSet = 30728,
  kClockSet = 30729,
  kHeaderRuleSet = 30730,
  kToolGroundSet = 30731,
  kToolRowSet = 30732,
  kHotKeysSet = 30733,
  kMyFavoriteSet = 30735,
  kLanguageSet = 30738,
  kFanPageSet = 30739,
  kSetupPageSet = 30743,
  kTabBarSet = 30744,
  kPageAreaSet = 30747,
  kHelpMarkSet = 30752,
  kHelpTextSet = 30753,
  kBottomBarSet = 30767,
  kLastModifiedSet = 30770,
  kRuleSet = 30771,
  kPimModeSet = 30772,
  kFaqSet = 30773,
  kTitleSet = 30779,
  kPageTitleSet = 30780,
  kFaqRootSet = 30774,
  kFaqGroundSet = 30775,
  kFaqPanelSet = 30776,
  kFaqEmblemSet = 30777,
  kFaqTextSet = 30778,
};

// The frame's rows; the title and the page's title are the two captions the frame adds to them (the title
// reads in the language shown, so it is a caption over its plate, not a picture).
constexpr LayoutRow kRows[] = {
    {nullptr, 0, 0, L::Page, 0, kRoot, kRootSet},
    {nullptr, 0, 0, L::Page, kRoot, kLayer, kLayerSet},
    {nullptr, 0, 0, L::Picture, kRoot, kBackdrop, kBackdropSet},
    {nullptr, 0, 0, L::Picture, kRoot, kBands, kBandsSet},
    {nullptr, 0, 0, L::Picture, kRoot, kSmallLogo, kSmallLogoSet},
    {nullptr, 0, 0, L::Picture, kRoot, kTitlePlate, kTitlePlateSet},
    {nullptr, uint32_t(engine::kVersionLineString), kText, L::Caption, kRoot, kVersionLine, kVersionLineSet},
    {nullptr, 0, 0, L::SetupPage, kRoot, kSetupPage, kSetupPageSet},
    {nullptr, 0, 0, L::HorizontalList, kSetupPage, kTabBar, kTabBarSet},
    {nullptr, 0, 0, L::Page, kSetupPage, kPageArea, kPageAreaSet},
    {nullptr, 0, kText, L::Caption, kPageArea, kPageTitle, kPageTitleSet},
    {nullptr, 0, 0, L::Picture, kSetupPage, kHelpMark, kHelpMarkSet},
    {nullptr, 0, kText, L::Caption, kSetupPage, kHelpText, kHelpTextSet},
    {nullptr, 0, 0, L::Page, kRoot, kHeader, kHeaderSet},
    {nullptr, S(StringId::FrameTitle), kText, L::Caption, kHeader, kTitle, kTitleSet},
    {nullptr, 0, 0, L::Page, kHeader, kClockBox, kClockBoxSet},
    {&OnFrameClock, 0, 0, L::Clock, kClockBox, kClock, kClockSet},
    {nullptr, 0, 0, L::Picture, kHeader, kHeaderRule, kHeaderRuleSet},
    {nullptr, 0, 0, L::Picture, kHeader, kToolGround, kToolGroundSet},
    {nullptr, 0, 0, L::HorizontalList, kHeader, kToolRow, kToolRowSet},
    {nullptr, S(StringId::LanguageName), kText, L::PushButton, kToolRow, kLanguage, kLanguageSet},
    {nullptr, S(StringId::FrameMyFavorite), kText, L::PushButton, kToolRow, kMyFavorite, kMyFavoriteSet},
    {nullptr, S(StringId::PimVentraControl), kText, L::PushButton, kToolRow, kFanPage, kFanPageSet},
    {nullptr, S(StringId::FrameHotKeys), kText, L::PushButton, kToolRow, kHotKeys, kHotKeysSet},
    {nullptr, 0, 0, L::ControlRow, kRoot, kBottomBar, kBottomBarSet},
    {&OnLastModifiedButton, S(StringId::LastModified), kText, L::PushButton, kBottomBar, kLastModified,
     kLastModifiedSet},
    {nullptr, 0, 0, L::Picture, kBottomBar, kRule, kRuleSet},
    {&OnPimModeButton, S(StringId::FramePimMode), kText, L::PushButton, kBottomBar, kPimMode, kPimModeSet},
    {nullptr, 0, 0, L::Picture, kBottomBar, kRule, kRuleSet},
    {nullptr, S(StringId::PimSearchFaq), kText, L::PushButton, kBottomBar, kFaq, kFaqSet},
    {&StepHardwareMonitor, 0, 0, L::Page, kRoot, kMonitor, kMonitorSet},
    {nullptr, 0, 0, L::ControlRow, kMonitor, kMonitorList, kMonitorListSet},
    {nullptr, 0, 0, L::ControlRow, kMonitorList, kMonitorTitleRow, kMonitorHeaderRowSet},
    {nullptr, 0, 0, L::Picture, kMonitorTitleRow, kMonitorMark, kMonitorMarkSet},
    {nullptr, S(StringId::HwMonitorTitle), kText, L::Caption, kMonitorTitleRow, kMonitorTitle,
     kMonitorTitleSet},
};
static_assert(std::size(kRows) == 35);

// A plain panel in one colour (the set is ended).
template <size_t N>
constexpr void AddPanel(SetTable<N>& t, uint32_t key, uint32_t x, uint32_t y, uint32_t w, uint32_t h,
                        uint32_t ground) {
  AddBox(t, key, x, y, w, h);
  t.Add(Attr(key, code::kBackground, ground)).Add(EndSet(key));
}
// A line of text in one colour and size, aligned in its box (0 left, 1 centre; always centred vertically).
template <size_t N>
constexpr void AddLine(SetTable<N>& t, uint32_t key, uint32_t x, uint32_t y, uint32_t w, uint32_t h,
                       uint32_t ink, uint32_t size, uint32_t align) {
  AddBox(t, key, x, y, w, h);
  t.Add(Attr(key, code::kTextColour, ink))
      .Add(Attr(key, code::kFontSize, size))
      .Add(Attr(key, code::kTextAlignment, align))
      .Add(Attr(key, gui::CCaptionContainer::kVerticalAlignment, 1))
      .Add(EndSet(key));
}
// A box whose children are placed from (x0, y0) with the given gaps (the set is ended).
template <size_t N>
constexpr void AddGaps(SetTable<N>& t, uint32_t key, uint32_t x, uint32_t y, uint32_t w, uint32_t h,
                       uint32_t x0, uint32_t y0, uint32_t across, uint32_t down) {
  AddBox(t, key, x, y, w, h);
  t.Add(Attr(key, code::kFirstLayoutParameter + 2, x0))
      .Add(Attr(key, code::kFirstLayoutParameter + 3, y0))
      .Add(Attr(key, code::kFirstLayoutParameter + 4, across))
      .Add(Attr(key, code::kFirstLayoutParameter + 5, down))
      .Add(EndSet(key));
}
// A button of the header or the bottom bar: dim text on the bar, centred, lit under the pointer;
// one that says what it does under the pointer reports the pointer coming and going.
enum class Hover : uint8_t { Quiet, Reported };
template <size_t N>
constexpr void AddTool(SetTable<N>& t, uint32_t key, uint32_t x, uint32_t y, uint32_t w, uint32_t h,
                       uint32_t size, Hover hover = Hover::Reported) {
  AddBox(t, key, x, y, w, h);
  t.Add(Attr(key, code::kBackground, kClear))
      .Add(Attr(key, code::kTextColour, colour::kDimText))
      .Add(Attr(key, code::kFocusedText, colour::kDimText))
      .Add(Attr(key, code::kHoverText, colour::kAccent))
      .Add(Attr(key, code::kFontSize, size))
      .Add(Attr(key, code::kTextAlignment, 1))
      .Add(Attr(key, gui::attribute::kCaptionVerticalAlign, 1));
  if (hover == Hover::Reported) t.Add(Attr(key, gui::attribute::kReportHover, 1));
  t.Add(EndSet(key));
}
// A tab's text, centred in its box, the same in every look.
template <size_t N>
constexpr void AddTabText(SetTable<N>& t, uint32_t key, uint32_t ink) {
  AddBox(t, key, 0, kTabTop, kTabWidth, kTabHeight);
  t.Add(Attr(key, code::kTextColour, ink))
      .Add(Attr(key, code::kFocusedText, ink))
      .Add(Attr(key, code::kHoverText, colour::kAccent))
      .Add(Attr(key, code::kFontSize, 13))
      .Add(Attr(key, code::kTextAlignment, 1))
      .Add(Attr(key, gui::attribute::kCaptionVerticalAlign, 1))
      .Add(EndSet(key));
}
// A picture in its box (the set is ended).
template <size_t N>
constexpr void AddImage(SetTable<N>& t, uint32_t key, uint32_t x, uint32_t y, uint32_t w, uint32_t h,
                        uint32_t image) {
  AddBox(t, key, x, y, w, h);
  AddPicture(t, key, image);
  t.Add(EndSet(key));
}
// The tool buttons stand in a row right of the clock, each wide enough for its longest language; the bottom
// bar places its three buttons from its right end, a rule between each two.
constexpr uint32_t kToolRowLeft = 208, kToolTop = 46, kToolRowWidth = 816, kToolWidth = 180, kToolHeight = 20,
                   kToolGap = 16, kToolText = 13;
constexpr uint32_t kBarButtonWidth = 200, kBarButtonHeight = 26, kRuleWidth = 3, kRuleHeight = 24,
                   kBarText = 14, kBarHeight = 29;
// The help line: under the page area, up to the setup page's end, its mark left of it.
constexpr uint32_t kHelpLeft = 50, kHelpTop = 514, kHelpWidth = 777, kHelpHeight = 90;
static_assert(kSetupPageTop + kHelpTop + kHelpHeight <= kBottomBarTop, "the help line ends above the bar");
static_assert(kSetupPageTop + kPageAreaTop + kPageAreaHeight <= kSetupPageTop + kHelpTop,
              "the help line starts under the page area");
static_assert(kPageAreaWidth < kMonitorLeft && kTabBarLeft + kTabBarWidth < kPageAreaWidth,
              "the page area and the tab bar end left of the hardware monitor");
static_assert(4 * kToolWidth + 3 * kToolGap <= 1024 - kToolRowLeft, "the tool buttons fit on the screen");

constexpr auto kSets = [] {
  SetTable<448> t;
  // The frame leaves every key its page does not take to its owner.
  t.Add(Attr(kRootSet, gui::CPageContainer::kNavigationAttribute, 8));
  AddBox(t, kRootSet, 0, 0, 1024, 768);
  t.Add(EndSet(kRootSet));
  AddBox(t, kLayerSet, 0, 0, 1024, 768);
  t.Add(EndSet(kLayerSet));
  // The screen's ground, and the header, the strip behind the tabs and the bottom bar drawn over it.
  AddImage(t, kBackdropSet, 0, 0, 1024, 768, kBackdropImage);
  AddImage(t, kBandsSet, 0, 0, 1024, 768, kBandsImage);
  AddImage(t, kSmallLogoSet, 19, 15, 67, 14, kSmallLogoImage);
  AddImage(t, kTitlePlateSet, 105, 14, 360, 19, kTitlePlateImage);
  AddBox(t, kHeaderSet, 0, 0, 1024, 75);
  t.Add(EndSet(kHeaderSet));
  AddLine(t, kTitleSet, 115, 6, 350, 30, colour::kText, 22, 0);
  AddBox(t, kClockBoxSet, 18, 43, 170, 36);
  t.Add(EndSet(kClockBoxSet));
  AddBox(t, kClockSet, 0, 0, 170, 36);
  t.Add(Attr(kClockSet, code::kTextColour, colour::kText))
      .Add(Attr(kClockSet, code::kHoverText, colour::kAccent))
      .Add(Attr(kClockSet, code::kFocusedText, colour::kAccent))
      .Add(EndSet(kClockSet));
  AddImage(t, kHeaderRuleSet, 198, 45, kRuleWidth, kRuleHeight, kRuleImage);
  AddImage(t, kToolGroundSet, 202, 41, 828, 30, kToolGroundImage);
  // The tool row lays its buttons out side by side; it does not wrap round at its ends.
  AddBox(t, kToolRowSet, kToolRowLeft, kToolTop, kToolRowWidth, kToolHeight);
  t.Add(Attr(kToolRowSet, code::kFirstLayoutParameter + 7, kToolGap))
      .Add(Attr(kToolRowSet, gui::CHorizontalListContainer::kStopAttribute, 1))
      .Add(EndSet(kToolRowSet));
  AddTool(t, kLanguageSet, 0, 0, kToolWidth, kToolHeight, kToolText);
  AddTool(t, kMyFavoriteSet, 0, 0, kToolWidth, kToolHeight, kToolText);
  AddTool(t, kFanPageSet, 0, 0, kToolWidth, kToolHeight, kToolText);
  AddTool(t, kHotKeysSet, 0, 0, kToolWidth, kToolHeight, kToolText);
  // The setup page holds the tab bar and the page area: Left and Right that the page's controls pass up go
  // to the tab bar, which moves to the next tab and opens it.
  AddBox(t, kSetupPageSet, 0, kSetupPageTop, 1024, kBottomBarTop - kSetupPageTop);
  t.Add(Attr(kSetupPageSet, gui::CPageContainer::kNavigationAttribute, 0)).Add(EndSet(kSetupPageSet));
  t.Add(Attr(kTabBarSet, code::kFirstLayoutParameter + 6, kTabGap))
      .Add(Attr(kTabBarSet, code::kFirstLayoutParameter + 7, kTabGap));
  AddPanel(t, kTabBarSet, kTabBarLeft, 0, kTabBarWidth, kTabHeight, colour::kTabBar);
  // A page passes every key request up, and keeps a page sliding in inside it.
  t.Add(Attr(kPageAreaSet, gui::CPageContainer::kNavigationAttribute, 7))
      .Add(Attr(kPageAreaSet, gui::CPageContainer::kClipAttribute, 1));
  AddPanel(t, kPageAreaSet, 0, kPageAreaTop, kPageAreaWidth, kPageAreaHeight, colour::kPanel);
  AddLine(t, kPageTitleSet, 20, 12, kPageAreaWidth - 40, 32, colour::kText, 20, 0);
  AddImage(t, kHelpMarkSet, 11, 518, 26, 26, kHelpMarkImage);
  AddBox(t, kHelpTextSet, kHelpLeft, kHelpTop, kHelpWidth, kHelpHeight);
  t.Add(Attr(kHelpTextSet, code::kTextColour, colour::kText))
      .Add(Attr(kHelpTextSet, code::kFontSize, 13))
      .Add(EndSet(kHelpTextSet));
  // The bottom bar places its buttons and rules from its bottom right corner, the last row rightmost.
  AddBox(t, kBottomBarSet, 0, kBottomBarTop, 1024, kBarHeight);
  t.Add(Attr(kBottomBarSet, gui::CControlRowContainer::kPlacementAttribute,
             uint32_t(gui::PlacementOrigin::BottomRight)))
      .Add(EndSet(kBottomBarSet));
  AddTool(t, kLastModifiedSet, 0, 0, kBarButtonWidth, kBarButtonHeight, kBarText, Hover::Quiet);
  AddImage(t, kRuleSet, 0, 0, kRuleWidth, kRuleHeight, kRuleImage);
  AddTool(t, kPimModeSet, 0, 0, kBarButtonWidth, kBarButtonHeight, kBarText, Hover::Quiet);
  AddTool(t, kFaqSet, 0, 0, kBarButtonWidth, kBarButtonHeight, kBarText);
  AddLine(t, kVersionLineSet, 0, 738, 1024, 30, colour::kText, 14, 1);
  // The hardware monitor's column right of the page area; its page timer steps every two ticks (200 ms).
  // Its list places the rows left to right, two cells to a line, from (8, 5) with gaps of 5 and 15.
  AddBox(t, kMonitorSet, kMonitorLeft, kMonitorTop, 180, 608);
  t.Add(Attr(kMonitorSet, gui::CPageContainer::kPageTimerAttribute, 2))
      .Add(Attr(kMonitorSet, code::kBackground, colour::kHelpPanel))
      .Add(EndSet(kMonitorSet));
  AddGaps(t, kMonitorListSet, 0, 0, 178, 604, 8, 5, 5, 15);
  AddGaps(t, kMonitorHeaderRowSet, 0, 0, 162, 20, 0, 0, 3, 0);
  AddBox(t, kMonitorMarkSet, 0, 0, 18, 18);
  AddPicture(t, kMonitorMarkSet, kMonitorMarkImage);
  t.Add(EndSet(kMonitorMarkSet));
  // The title and the groups' headers take their row's height: size 16 needs 20 pixels for its descenders.
  AddLine(t, kMonitorTitleSet, 0, 0, 141, 20, colour::kText, 16, 0);
  AddLine(t, kMonitorGroupSet, 0, 0, 141, 20, colour::kAccent, 16, 0);
  AddGaps(t, kMonitorCellSet, 0, 0, 78, 40, 0, 0, 0, 0);
  AddGaps(t, kMonitorWideCellSet, 0, 0, 156, 40, 0, 0, 0, 0);
  AddLine(t, kMonitorCaptionSet, 0, 0, 78, 16, colour::kDimText, 12, 0);
  AddLine(t, kMonitorWideCaptionSet, 0, 0, 156, 16, colour::kDimText, 12, 0);
  AddLine(t, kMonitorValueSet, 0, 0, 78, 16, colour::kText, 12, 0);
  AddLine(t, kMonitorWideValueSet, 0, 0, 156, 16, colour::kText, 12, 0);
  AddBox(t, kMonitorRuleSet, 0, 0, 162, 1);
  AddPicture(t, kMonitorRuleSet, kMonitorRuleImage);
  t.Add(EndSet(kMonitorRuleSet));
  // What the frame adds at run time: the tabs (the selected one lit) and the selected tab's marker.
  // A tab opens its page as it takes the focus (the arrow keys move along the bar, a click lands on one).
  t.Add(Attr(kTabSet, code::kBackground, kClear)).Add(Attr(kTabSet, gui::attribute::kActivateOnFocus, 1));
  AddTabText(t, kTabSet, colour::kDimText);
  t.Add(Attr(kSelectedTabSet, code::kBackground, colour::kTabSelected))
      .Add(Attr(kSelectedTabSet, gui::attribute::kActivateOnFocus, 1));
  AddTabText(t, kSelectedTabSet, colour::kText);
  AddPanel(t, kTabMarkerSet, 0, kTabHeight - 3, kTabWidth, 3, colour::kAccent);
  t.Add(kEndOfSets);
  return t;
}();

// The FAQ popup: the emblem beside the line that sends the user to the FAQ page, in an accent frame over the
// FAQ button.
constexpr LayoutRow kFaqRows[] = {
    {nullptr, 0, 0, L::Picture, 0, kFaqRoot, kFaqRootSet},
    {nullptr, 0, 0, L::Picture, kFaqRoot, kFaqGround, kFaqGroundSet},
    {nullptr, 0, 0, L::Picture, kFaqRoot, kFaqPanel, kFaqPanelSet},
    {nullptr, 0, 0, L::Picture, kFaqPanel, kFaqEmblem, kFaqEmblemSet},
    {nullptr, S(StringId::PimFaqText), kText, L::Caption, kFaqPanel, kFaqText, kFaqTextSet},
};
constexpr uint32_t kFaqEmblemImage = 2573, kFaqButton = 0xFF1D2630;
constexpr auto kFaqSets = [] {
  SetTable<40> t;
  AddPanel(t, kFaqRootSet, 700, 609, 300, 100, colour::kAccent);
  AddPanel(t, kFaqGroundSet, 1, 1, 298, 98, kFaqButton);
  AddBox(t, kFaqPanelSet, 0, 0, 300, 100);
  t.Add(EndSet(kFaqPanelSet));
  AddBox(t, kFaqEmblemSet, 10, 10, 81, 81);
  AddPicture(t, kFaqEmblemSet, kFaqEmblemImage);
  t.Add(EndSet(kFaqEmblemSet));
  AddLine(t, kFaqTextSet, 101, 10, 189, 81, colour::kText, 13, 0);
  t.Add(kEndOfSets);
  return t;
}();

uint32_t ItemTypeOf(uint32_t id) {
  switch (id) {
    case kRoot:
      return kFrameRootItem;
    case kClock:
    case kLastModified:
    case kPimMode:
      return it::kTextButton;
    case kLanguage:
    case kMyFavorite:
    case kFanPage:
    case kHotKeys:
    case kFaq:
      return it::kTextItemToo;
    case kTabBar:
      return 0x1000F;
    case kFaqRoot:
      return it::kDialogRoot;
    case kFaqEmblem:
      return it::kTextButton;
    case kFaqText:
      return it::kText;
    case kPageArea:
      return it::kPage;
    case kSetupPage:
      return it::kPage;
    case kMonitor:
      return kMonitorItem;
    default:
      break;
  }
  for (const LayoutRow& row : kRows)
    if (row.id == id && row.string_id && !row.handler) return it::kText;
  return 0;
}

// The callbacks of the tool buttons, by row.
ItemHandler ToolCallback(uint32_t id) {
  switch (id) {
    case kLanguage:
      return &OnLanguageButton;
    case kMyFavorite:
      return &OnMyFavoriteButton;
    case kFanPage:
      return &OnVentraButton;
    case kHotKeys:
      return &OnHotKeysButton;
    case kFaq:
      return &OnFaqButton;
    default:
      return nullptr;
  }
}

}  // namespace

std::span<const LayoutRow> Rows() { return kRows; }
std::span<const AttributeSetRow> Sets() { return kSets.sets(); }

std::unique_ptr<GuiItemNode> BuildFrameTree(const ScreenGeometry& geometry, void* context, Logo logo) {
  std::array<LayoutRow, std::size(kRows)> rows;
  std::copy(std::begin(kRows), std::end(kRows), rows.begin());
  size_t count = rows.size();
  // A board that trims its screens has no small logo in the header.
  constexpr uint32_t kLeftOut[] = {kSmallLogo};
  if (logo == Logo::LeftOut) efi::Ignore(RemoveLayoutRows(rows, count, kLeftOut));
  std::unique_ptr<GuiItemNode> root =
      BuildLayoutTree(std::span(rows.data(), count), kSets.sets(), geometry, &ItemTypeOf, context);
  if (!root) return root;
  // The clock's and the bottom bar's row handlers are what their items call when they are chosen; a tool
  // button's item calls its own callback.
  BindButtonHandlers(*root);
  ForEachNode(root.get(), [](GuiItemNode& node) {
    StaticItemPayload* payload = node.record ? node.record->static_payload() : nullptr;
    if (!payload || node.record->item_type != it::kTextItemToo) return;
    payload->second = ToolCallback(node.id);
    node.has_callback = true;
  });
  // The hardware monitor's page timer calls its row handler.
  if (GuiItemNode* monitor = FindNodeById(root.get(), kMonitor))
    monitor->record->static_payload()->second = &StepHardwareMonitor;
  return root;
}

std::unique_ptr<GuiItemNode> BuildFaqPopup(const ScreenGeometry& geometry, void* context) {
  return BuildLayoutTree(kFaqRows, kFaqSets.sets(), geometry, &ItemTypeOf, context);
}

}  // namespace frontend::frame_table
