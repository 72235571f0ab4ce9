#include "frontend/screens/ventra_table.h"

#include "frontend/frame.h"
#include "frontend/palette.h"
#include "frontend/screens/board_table_parts.h"
#include "frontend/screens/dialog_style.h"
#include "frontend/tree/item_types.h"
#include "gui/controls/choice/toggle_switch_container.h"
#include "gui/controls/display/caption_container.h"
#include "gui/controls/display/gauge_container.h"
#include "gui/controls/graph/curve_chart_container.h"
#include "resources/string_ids.h"

namespace frontend::ventra {
namespace {

using L = LayoutType;
using namespace board_table;
namespace a = gui::attribute;

constexpr uint32_t kText = uint32_t(gui::ValueType::Text), kBoolean = uint32_t(gui::ValueType::Boolean),
                   kNumber = uint32_t(gui::ValueType::U16);
constexpr uint32_t S(StringId id) { return uint32_t(id); }
constexpr LayoutRow R(uint32_t id, uint32_t parent, LayoutType layout, uint32_t set, uint32_t string = 0,
                      uint32_t value_type = 0, ItemHandler handler = nullptr) {
  return {handler, string, value_type, layout, parent, id, set};
}

// The readings beside the curve: live strings of the program's package, rewritten as they change.
constexpr uint32_t kSpeedText = S(StringId::FanSpeedReading),
                   kDegreesText = S(StringId::CpuTemperatureReading);

constexpr LayoutRow kRows[] = {
    R(kRoot, 0, L::Page, 43008),
    R(kBackdrop, kRoot, L::Picture, 43009),
    R(kBackdrop, kRoot, L::Picture, 43010),
    R(kGrid, kRoot, L::Picture, 43011),
    R(kGridResting, kRoot, L::Picture, 43012),
    R(kTitle, kRoot, L::Caption, 43083, S(StringId::VentraControl), kText),
    R(kHelp, kRoot, L::Caption, 43084, S(StringId::VentraHelp), kText),
    R(kLeftColumn, kRoot, L::Page, 43013),
    R(kOptimizeAll, kLeftColumn, L::PushButton, 43015, S(StringId::FanOptimizeAll), kText, &OnOptimizeAll),
    R(kRule, kLeftColumn, L::Separator, 43016),
    R(kDivider, kRoot, L::Picture, 43018),
    R(kFanList, kLeftColumn, L::Page, 43014),
    R(kModeRow, kRoot, L::Page, 43019),
    R(kModeSwitch, kModeRow, L::ToggleSwitch, 43020, 0, kBoolean, &OnModeSwitch),
    R(kCurveArea, kRoot, L::Page, 43021),
    R(kBottom, kRoot, L::Page, 43022),
    R(kProfileRow, kBottom, L::Page, 43023),
    R(kStandard, kProfileRow, L::PushButton, 43025, S(StringId::FanStandard), kText, &OnProfileButton),
    R(kSilent, kProfileRow, L::PushButton, 43026, S(StringId::FanSilent), kText, &OnProfileButton),
    R(kTurbo, kProfileRow, L::PushButton, 43027, S(StringId::FanTurbo), kText, &OnProfileButton),
    R(kFullSpeed, kProfileRow, L::PushButton, 43028, S(StringId::FanFullSpeed), kText, &OnProfileButton),
    R(kManual, kProfileRow, L::PushButton, 43029, S(StringId::FanManual), kText, &OnProfileButton),
    R(kFanOff, kProfileRow, L::PushButton, 43030, 0, kText, &OnFanOff),
    R(kFanOffCaption, kProfileRow, L::Caption, 43031, S(StringId::FanOff), kText),
    R(kActionRow, kBottom, L::Page, 43032),
    R(kUndo, kActionRow, L::PushButton, 43033, S(StringId::FanUndo), kText, &OnUndo),
    R(kApply, kActionRow, L::PushButton, 43080, S(StringId::FanApply), kText, &OnApply),
    R(kExit, kActionRow, L::PushButton, 43082, S(StringId::ExitEsc), kText, &OnExit),
    R(kDutyName, kRoot, L::Caption, 43090, S(StringId::FanGridDuty), kText),
    R(kTemperatureName, kRoot, L::Caption, 43091, S(StringId::FanGridTemperature), kText),
    R(kSpeedCaption, kRoot, L::Caption, 43092, S(StringId::FanSpeedDial), kText),
    R(kSpeedFace, kRoot, L::Picture, 43093),
    R(kSpeedDial, kRoot, L::Gauge, 43094, 0, kNumber),
    R(kSpeedReading, kRoot, L::Caption, 43095, kSpeedText, kText),
    R(kTemperatureCaption, kRoot, L::Caption, 43096, S(StringId::CpuTemperatureDial), kText),
    R(kTemperatureFace, kRoot, L::Picture, 43097),
    R(kTemperatureDial, kRoot, L::Gauge, 43098, 0, kNumber),
    R(kTemperatureReading, kRoot, L::Caption, 43099, kDegreesText, kText),
};

// The band lies between the frame's tab bar and its bottom bar, so that the tab bar stays in sight; the
// page's parts keep their design places inside it, as far below them as the tab bar reaches past the
// band's design top.
constexpr int32_t kSheet = kFrameTabBarBottom - 94;
constexpr int32_t Y(int32_t design) { return design + kSheet; }
// The left column (Optimize All, the fans) ends where its design place does, short of the divider.
constexpr int32_t kFanListLeft = 71, kFanListWidth = 190;

// The pictures of the page: the grid behind the curve (dimmer while the fans are chosen), a dial's face.
constexpr uint32_t kGridPicture = 1031, kRestingGridPicture = 1032, kDialFacePicture = 1039;
// The page's containers pass the arrow keys up: the page walks its controls in its own order.
constexpr uint32_t kPassKeysUp = uint32_t(gui::PageNavigation::AllUpward);
constexpr uint32_t kGreyText = style::kGreyText;
// The dials' arcs: from bottom left round to bottom right.
constexpr uint32_t kDialStart = 120, kDialEnd = 420;
constexpr uint32_t kLeft = uint32_t(gui::HorizontalAlign::Left),
                   kCentre = uint32_t(gui::HorizontalAlign::Centre),
                   kRight = uint32_t(gui::HorizontalAlign::Right), kTop = uint32_t(gui::VerticalAlign::Top);

// A text button: its box and text size in the one button look (its caption centred).
template <size_t N>
constexpr void AddButton(SetTable<N>& t, uint32_t key, int32_t x, int32_t y, uint32_t w, uint32_t h,
                         uint32_t font) {
  AddBox(t, key, x, y, w, h);
  t.Add(Attr(key, code::kFontSize, font)).Add(style::ButtonLook(key)).Add(EndSet(key));
}
// A caption: its box, text size and colour, its alignment.
template <size_t N>
constexpr void AddCaption(SetTable<N>& t, uint32_t key, int32_t x, int32_t y, uint32_t w, uint32_t h,
                          uint32_t font, uint32_t colour, uint32_t align) {
  AddBox(t, key, x, y, w, h);
  t.Add(Attr(key, code::kFontSize, font))
      .Add(Attr(key, code::kTextColour, colour))
      .Add(Attr(key, code::kDisabledText, style::kDisabled))
      .Add(Attr(key, a::kTextAlignment, align))
      .Add(Attr(key, gui::CCaptionContainer::kVerticalAlignment, kTop))
      .Add(EndSet(key));
}
template <size_t N>
constexpr void AddPanel(SetTable<N>& t, uint32_t key, int32_t x, int32_t y, uint32_t w, uint32_t h) {
  AddBox(t, key, x, y, w, h);
  t.Add(Attr(key, code::kPageNavigation, kPassKeysUp)).Add(EndSet(key));
}
template <size_t N>
constexpr void AddDial(SetTable<N>& t, uint32_t key, int32_t x, int32_t y) {
  AddBox(t, key, x, y, 150, 130);
  t.Add(Attr(key, a::kStartAngle, kDialStart)).Add(Attr(key, a::kEndAngle, kDialEnd)).Add(EndSet(key));
}

constexpr auto kSets = [] {
  SetTable<520> t;
  AddPanel(t, 43008, 0, 0, 1024, 768);
  // The screen below stays in sight, dimmed (black at 70 of 255 as the fill's own alpha: the whole layer is
  // not blended again).
  AddBox(t, 43009, 0, 0, 1024, 768);
  t.Add(Attr(43009, code::kBackground, style::kBackdrop)).Add(EndSet(43009));
  AddBox(t, 43010, 0, kFrameTabBarBottom, 1024, kFrameBottomBarTop - kFrameTabBarBottom);
  t.Add(Attr(43010, code::kBackground, palette::kPanel)).Add(EndSet(43010));
  AddBox(t, 43011, 304, Y(233), 546, 289);
  AddPicture(t, 43011, kGridPicture);
  t.Add(EndSet(43011));
  AddBox(t, 43012, 304, Y(233), 546, 289);
  AddPicture(t, 43012, kRestingGridPicture);
  t.Add(EndSet(43012));
  AddCaption(t, 43083, 130, Y(100), 400, 24, 18, style::kWhite, kLeft);
  AddCaption(t, 43084, 130, Y(125), 761, 66, 16, style::kWhite, kLeft);
  // The fan list reaches left of its design place (133, 128 wide) up to the divider: a fan's name in a
  // longer language ("VENTILATEUR CHA1") reads whole and clear of the border, so that the two fans are told
  // apart.
  AddPanel(t, 43013, kFanListLeft, Y(239), kFanListWidth, 332);
  AddButton(t, 43015, 0, 0, kFanListWidth, 30, 18);
  AddBox(t, 43016, 0, 30, kFanListWidth, 10);
  t.Add(Attr(43016, code::kTextColour, style::kRule)).Add(EndSet(43016));
  // The fans' list: a panel whose buttons lie one under the other (a list would walk them by itself).
  AddPanel(t, 43014, 0, 45, kFanListWidth, 332);
  AddBox(t, 43018, 269, Y(230), 2, 390);
  t.Add(Attr(43018, code::kBackground, style::kDisabled)).Add(EndSet(43018));
  AddPanel(t, 43019, 331, Y(197), 496, 37);
  AddBox(t, 43020, 303, 8, 188, 25);
  t.Add(Attr(43020, code::kTextColour, style::kWhite))
      .Add(Attr(43020, code::kFocusedText, style::kWhite))
      .Add(Attr(43020, code::kHoverText, style::kAccent))
      .Add(Attr(43020, code::kDisabledText, style::kDisabled))
      .Add(Attr(43020, a::kCaptionMode, uint32_t(gui::Captions::PwmDc)))
      .Add(EndSet(43020));
  AddPanel(t, 43021, 325, Y(244), 515, 266);
  AddPanel(t, 43022, 285, Y(555), 739, 149);
  AddPanel(t, 43023, 4, 4, 700, 85);
  // The profile buttons are wider than their design (80, 85 apart) for the longer languages' names
  // ("Silencieux", "Максимум"); the last still ends short of Fan off.
  constexpr int32_t kProfileWidth = 88, kProfileStep = 92;
  for (int32_t i = 0; i < 5; i++)
    AddButton(t, 43025 + uint32_t(i), i * kProfileStep, 11, kProfileWidth, 47, 14);
  // Fan off: a small box, filled while ticked.
  AddButton(t, 43030, 476, 36, 18, 18, 14);
  AddCaption(t, 43031, 504, 34, 220, 22, 14, style::kWhite, kLeft);
  AddPanel(t, 43032, 4, 85, 711, 64);
  AddButton(t, 43033, 14, 19, 130, 35, 14);
  AddButton(t, 43080, 338, 19, 130, 35, 14);
  AddButton(t, 43082, 476, 19, 130, 35, 14);
  // The grid's axis names: duty above its numbers on the left, degrees at the right end of the box's foot.
  AddCaption(t, 43090, 304 + 31, Y(233), 247, 16, 12, kGreyText, kLeft);
  AddCaption(t, 43091, 304 + 31 + 247, Y(233 + 284), 247, 16, 12, kGreyText, kRight);
  AddCaption(t, 43092, 856, Y(218), 160, 20, 14, style::kWhite, kCentre);
  AddBox(t, 43093, 863, Y(238), 150, 130);
  AddPicture(t, 43093, kDialFacePicture);
  t.Add(EndSet(43093));
  AddDial(t, 43094, 863, Y(238));
  AddCaption(t, 43095, 856, Y(368), 160, 24, 16, style::kWhite, kCentre);
  AddCaption(t, 43096, 856, Y(400), 160, 20, 14, style::kWhite, kCentre);
  AddBox(t, 43097, 863, Y(420), 150, 130);
  AddPicture(t, 43097, kDialFacePicture);
  t.Add(EndSet(43097));
  AddDial(t, 43098, 863, Y(420));
  AddCaption(t, 43099, 856, Y(550), 160, 24, 16, style::kWhite, kCentre);
  t.Add(kEndOfSets);
  return t;
}();

// The curve's draggable points: round, white, light blue while the pointer is on them.
constexpr uint32_t kPointFill = 0xFFFFFFFF, kPointHover = 0xFFBBEBFF, kPointBorder = 0xFF1CECFE;
// The curve's origin is the points' centre: a point's top-left corner is its value.
constexpr uint32_t kPointHalf = 10;

constexpr auto kFanSets = [] {
  SetTable<160> t;
  for (size_t i = 0; i < std::size(kFanButtonSets); i++) {
    const uint32_t key = kFanButtonSets[i];
    AddButton(t, key, 0, int32_t(29 * i), kFanListWidth, 29, 18);
  }
  t.Add(Attr(kCurveSet, a::kOriginX, kPointHalf))
      .Add(Attr(kCurveSet, a::kOriginY, kPointHalf))
      .Add(Attr(kCurveSet, code::kHorizontalMargin, 0))
      .Add(Attr(kCurveSet, code::kVerticalMargin, 0))
      .Add(EndSet(kCurveSet));
  for (uint32_t key = kFirstPointSet; key < kFirstPointSet + 5; key++)
    t.Add(std::array<AttributeSetRow, 13>{
        Attr(key, code::kFill, 1), Attr(key, code::kBorder, 1), Attr(key, a::kReportHover, 1),
        Attr(key, code::kFillNormal, kPointFill), Attr(key, code::kFillFocused, style::kAccent),
        Attr(key, code::kFillDisabled, style::kDisabled), Attr(key, code::kFillHover, kPointHover),
        Attr(key, code::kFillHoverFocused, kPointHover), Attr(key, code::kBorderNormal, kPointBorder),
        Attr(key, code::kBorderFocused, style::kWhite), Attr(key, code::kBorderHover, kPointBorder),
        Attr(key, code::kBorderHoverFocused, style::kWhite), EndSet(key)});
  t.Add(kEndOfSets);
  return t;
}();

}  // namespace

std::span<const LayoutRow> Rows() { return kRows; }
std::span<const AttributeSetRow> Sets() { return kSets.sets(); }
std::span<const AttributeSetRow> FanSets() { return kFanSets.sets(); }

uint32_t ItemTypeOf(uint32_t row_id) {
  switch (row_id) {
    case kRoot:
      return kPageRoot;
    case kModeSwitch:
      return item_type::kByteItem;
    case kSpeedDial:
    case kTemperatureDial:
      return item_type::kValueTextList;
    case kOptimizeAll:
    case kStandard:
    case kSilent:
    case kTurbo:
    case kFullSpeed:
    case kManual:
    case kFanOff:
    case kUndo:
    case kApply:
    case kExit:
      return item_type::kTextButton;
    default:
      return item_type::kText;
  }
}

}  // namespace frontend::ventra
