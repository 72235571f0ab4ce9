#include "frontend/frame_table.h"

#include <algorithm>
#include <array>
#include <iterator>

#include "engine/hii/version_strings.h"
#include "frontend/palette.h"
#include "frontend/screens/board_table_parts.h"
#include "frontend/screens/date_time_dialog.h"
#include "frontend/tree/item_types.h"
#include "gui/controls/display/caption_container.h"
#include "gui/toolkit/control/value_types.h"
#include "resources/string_ids.h"

namespace frontend::frame_table {
namespace {

using namespace board_table;
using L = LayoutType;
namespace colour = palette;
namespace it = item_type;
template <size_t N>
using R = board_table::Rows<N>;
constexpr uint32_t kText = uint32_t(gui::ValueType::Text);
constexpr uint32_t S(StringId id) { return uint32_t(id); }

// The board's small logo, before the title.
constexpr uint32_t kSmallLogoImage = 4;

// The clock opens the date and time dialog.
void OnFrameClock(GuiItemRecord&, const void*) { ShowDateTimeDialog(); }

enum Set : uint32_t {
  kRootSet = 30720,
  kVersionLineSet = 30726,
  kSmallLogoSet = 30724,
  kHeaderSet = 30727,
  kClockSet = 30729,
  kHotKeysSet = 30733,
  kMyFavoriteSet = 30735,
  kLanguageSet = 30738,
  kFanPageSet = 30739,
  kTabBarSet = 30744,
  kPageAreaSet = 30747,
  kHelpTextSet = 30753,
  kBottomBarSet = 30767,
  kLastModifiedSet = 30770,
  kFirstRuleSet = 30771,
  kPimModeSet = 30772,
  kFaqSet = 30773,
  kTitleSet = 30779,
  kPageTitleSet = 30780,
  kHelpPaneSet = 30781,
  kHelpTitleSet = 30782,
  kLegendSet = 30783,
  kFirstLegendKeySet = 30784,
  kSecondRuleSet = 30789,
  kFaqRootSet = 30774,
  kFaqGroundSet = 30775,
  kFaqPanelSet = 30776,
  kFaqEmblemSet = 30777,
  kFaqTextSet = 30778,
};
static_assert(kFirstLegendKeySet + kLegendKeyCount == kSecondRuleSet && kSecondRuleSet < kTabMarkerSet);

constexpr LayoutRow kRows[] = {
    {nullptr, 0, 0, L::Picture, 0, kRoot, kRootSet},
    {nullptr, 0, 0, L::Picture, kRoot, kHeader, kHeaderSet},
    {nullptr, 0, 0, L::Picture, kHeader, kSmallLogo, kSmallLogoSet},
    {nullptr, S(StringId::FrameTitle), kText, L::Caption, kHeader, kTitle, kTitleSet},
    {nullptr, S(StringId::LanguageName), kText, L::Caption, kHeader, kLanguage, kLanguageSet},
    {nullptr, S(StringId::FrameMyFavorite), kText, L::Caption, kHeader, kMyFavorite, kMyFavoriteSet},
    {nullptr, S(StringId::PimVentraControl), kText, L::Caption, kHeader, kFanPage, kFanPageSet},
    {nullptr, S(StringId::FrameHotKeys), kText, L::Caption, kHeader, kHotKeys, kHotKeysSet},
    {&OnFrameClock, 0, 0, L::Clock, kHeader, kClock, kClockSet},
    {nullptr, 0, 0, L::Picture, kRoot, kTabBar, kTabBarSet},
    {nullptr, 0, 0, L::Picture, kRoot, kPageArea, kPageAreaSet},
    {nullptr, 0, kText, L::Caption, kPageArea, kPageTitle, kPageTitleSet},
    {nullptr, 0, 0, L::Picture, kRoot, kHelpPane, kHelpPaneSet},
    {nullptr, S(StringId::HelpTitle), kText, L::Caption, kHelpPane, kHelpTitle, kHelpTitleSet},
    {nullptr, 0, kText, L::Caption, kHelpPane, kHelpText, kHelpTextSet},
    {nullptr, 0, 0, L::Picture, kRoot, kLegend, kLegendSet},
    {nullptr, S(StringId::LegendHelp), kText, L::Caption, kLegend, kFirstLegendKey, kFirstLegendKeySet},
    {nullptr, S(StringId::LegendPreviousValues), kText, L::Caption, kLegend, kFirstLegendKey + 1,
     kFirstLegendKeySet + 1},
    {nullptr, S(StringId::LegendDefaults), kText, L::Caption, kLegend, kFirstLegendKey + 2,
     kFirstLegendKeySet + 2},
    {nullptr, S(StringId::LegendSaveAndReset), kText, L::Caption, kLegend, kFirstLegendKey + 3,
     kFirstLegendKeySet + 3},
    {nullptr, S(StringId::LegendExit), kText, L::Caption, kLegend, kFirstLegendKey + 4,
     kFirstLegendKeySet + 4},
    {nullptr, 0, 0, L::Picture, kRoot, kBottomBar, kBottomBarSet},
    {nullptr, S(StringId::LastModified), kText, L::Caption, kBottomBar, kLastModified, kLastModifiedSet},
    {nullptr, 0, 0, L::Picture, kBottomBar, kRule, kFirstRuleSet},
    {nullptr, S(StringId::FramePimMode), kText, L::Caption, kBottomBar, kPimMode, kPimModeSet},
    {nullptr, 0, 0, L::Picture, kBottomBar, kRule, kSecondRuleSet},
    {nullptr, S(StringId::PimSearchFaq), kText, L::Caption, kBottomBar, kFaq, kFaqSet},
    {nullptr, uint32_t(engine::kVersionLineString), kText, L::Caption, kBottomBar, kVersionLine,
     kVersionLineSet},
};
static_assert(std::size(kRows) == 28);

// A plain panel in one colour.
constexpr R<5> Panel(uint32_t key, int32_t x, int32_t y, uint32_t w, uint32_t h, uint32_t ground) {
  return Join(Box(key, x, y, w, h), One(key, code::kBackground, ground));
}
// A line of text in one colour and size, aligned in its box (0 left, 1 centre; always centred vertically).
constexpr R<9> Text(uint32_t key, int32_t x, int32_t y, uint32_t w, uint32_t h, uint32_t ink, uint32_t size,
                    uint32_t align) {
  return Join(
      Box(key, x, y, w, h),
      R<4>{Attr(key, code::kTextColour, ink), Attr(key, code::kFontSize, size),
           Attr(key, code::kTextAlignment, align), Attr(key, gui::CCaptionContainer::kVerticalAlignment, 1)},
      End(key));
}
// A tool button: dim text on the bar's colour, centred.
constexpr R<10> Tool(uint32_t key, int32_t x, int32_t y, uint32_t w, uint32_t h, uint32_t size) {
  return Join(R<1>{Attr(key, code::kBackground, colour::kTabBar)},
              Text(key, x, y, w, h, colour::kDimText, size, 1));
}
constexpr int32_t kToolTop = 14, kToolHeight = 32, kToolText = 13, kBarTop = 4, kBarHeight = 28,
                  kBarText = 14;
constexpr int32_t kLegendInset = 8, kLegendKeyHeight = 26, kLegendGap = 4, kLegendWidth = 280;
constexpr R<10> LegendKey(uint32_t i) {
  return Tool(kFirstLegendKeySet + i, kLegendInset,
              kLegendInset + int32_t(i) * (kLegendKeyHeight + kLegendGap), kLegendWidth - 2 * kLegendInset,
              kLegendKeyHeight, 14);
}
// The rule between two buttons of the bottom bar.
constexpr R<6> Rule(uint32_t key, int32_t x) {
  return Join(Panel(key, x, 10, 2, 16, colour::kTabBar), End(key));
}

constexpr auto kSets =
    Join(Panel(kRootSet, 0, 0, 1024, 768, colour::kBackdrop), End(kRootSet),  //
         Panel(kHeaderSet, 0, 0, 1024, 60, colour::kBand), End(kHeaderSet),
         Box(kSmallLogoSet, 19, 15, 67, 14), Picture(kSmallLogoSet, kSmallLogoImage), End(kSmallLogoSet),
         Text(kTitleSet, 105, 0, 210, 60, colour::kText, 24, 0),  //
         Tool(kLanguageSet, 322, kToolTop, 96, kToolHeight, kToolText),
         Tool(kMyFavoriteSet, 424, kToolTop, 126, kToolHeight, kToolText),
         Tool(kFanPageSet, 556, kToolTop, 140, kToolHeight, kToolText),
         Tool(kHotKeysSet, 702, kToolTop, 120, kToolHeight, kToolText),
         Join(Box(kClockSet, 1024 - 24 - 170, 6, 170, 48),
              R<3>{Attr(kClockSet, code::kTextColour, colour::kText),
                   Attr(kClockSet, code::kHoverText, colour::kAccent),
                   Attr(kClockSet, code::kFocusedText, colour::kAccent)},
              End(kClockSet)),
         Panel(kTabBarSet, 0, 60, 1024, 44, colour::kTabBar), End(kTabBarSet),
         Panel(kPageAreaSet, 16, 116, 700, 500, colour::kPanel), End(kPageAreaSet),
         Text(kPageTitleSet, 20, 12, 660, 32, colour::kText, 20, 0),
         Panel(kHelpPaneSet, 16, 624, 700, 80, colour::kHelpPanel), End(kHelpPaneSet),
         Text(kHelpTitleSet, 12, 4, 676, 24, colour::kAccent, 15, 0),
         Join(Box(kHelpTextSet, 12, 28, 676, 48),
              R<2>{Attr(kHelpTextSet, code::kTextColour, colour::kDimText),
                   Attr(kHelpTextSet, code::kFontSize, 14)},
              End(kHelpTextSet)),
         Panel(kLegendSet, 728, 538, kLegendWidth, 162, colour::kHelpPanel), End(kLegendSet),  //
         LegendKey(0), LegendKey(1), LegendKey(2), LegendKey(3), LegendKey(4),
         Panel(kBottomBarSet, 0, 712, 1024, 56, colour::kBand), End(kBottomBarSet),
         Tool(kLastModifiedSet, 24, kBarTop, 180, kBarHeight, kBarText), Rule(kFirstRuleSet, 210),
         Tool(kPimModeSet, 216, kBarTop, 180, kBarHeight, kBarText), Rule(kSecondRuleSet, 402),
         Tool(kFaqSet, 408, kBarTop, 180, kBarHeight, kBarText),
         Text(kVersionLineSet, 0, 34, 1024, 20, colour::kDimText, 12, 1),
         // What the frame adds at run time: the tabs (the selected one lit) and the selected tab's marker.
         Join(R<1>{Attr(kTabSet, code::kBackground, kClear)},
              Text(kTabSet, 0, 4, 150, 40, colour::kDimText, 16, 1)),
         Join(R<1>{Attr(kSelectedTabSet, code::kBackground, colour::kTabSelected)},
              Text(kSelectedTabSet, 0, 4, 150, 40, colour::kText, 16, 1)),
         Panel(kTabMarkerSet, 0, 37, 150, 3, colour::kAccent), End(kTabMarkerSet), EndOfSets());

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
constexpr auto kFaqSets =
    Join(Panel(kFaqRootSet, 408, 609, 300, 100, colour::kAccent), End(kFaqRootSet),
         Panel(kFaqGroundSet, 1, 1, 298, 98, kFaqButton), End(kFaqGroundSet),  //
         Box(kFaqPanelSet, 0, 0, 300, 100), End(kFaqPanelSet), Box(kFaqEmblemSet, 10, 10, 81, 81),
         Picture(kFaqEmblemSet, kFaqEmblemImage), End(kFaqEmblemSet),
         Join(Box(kFaqTextSet, 101, 10, 189, 81),
              R<4>{Attr(kFaqTextSet, code::kTextColour, colour::kText),
                   Attr(kFaqTextSet, code::kFontSize, 13), Attr(kFaqTextSet, code::kTextAlignment, 0),
                   Attr(kFaqTextSet, gui::CCaptionContainer::kVerticalAlignment, 1)},
              End(kFaqTextSet)),
         EndOfSets());

uint32_t ItemTypeOf(uint32_t id) {
  switch (id) {
    case kRoot:
      return kFrameRootItem;
    case kClock:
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
    default:
      break;
  }
  for (const LayoutRow& row : kRows)
    if (row.id == id && row.string_id && !row.handler) return it::kText;
  return 0;
}

}  // namespace

std::span<const LayoutRow> Rows() { return kRows; }
std::span<const AttributeSetRow> Sets() { return kSets; }

std::unique_ptr<GuiItemNode> BuildFrameTree(const ScreenGeometry& geometry, void* context, Logo logo) {
  std::array<LayoutRow, std::size(kRows)> rows;
  std::copy(std::begin(kRows), std::end(kRows), rows.begin());
  size_t count = rows.size();
  // A board that trims its screens has no small logo in the header.
  constexpr uint32_t kLeftOut[] = {kSmallLogo};
  if (logo == Logo::LeftOut) efi::Ignore(RemoveLayoutRows(rows, count, kLeftOut));
  std::unique_ptr<GuiItemNode> root =
      BuildLayoutTree(std::span(rows.data(), count), kSets, geometry, &ItemTypeOf, context);
  // The clock's row handler is what its item calls when it is chosen.
  if (root) BindButtonHandlers(*root);
  return root;
}

std::unique_ptr<GuiItemNode> BuildFaqPopup(const ScreenGeometry& geometry, void* context) {
  return BuildLayoutTree(kFaqRows, kFaqSets, geometry, &ItemTypeOf, context);
}

}  // namespace frontend::frame_table
