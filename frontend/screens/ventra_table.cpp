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

// The band lies between the frame's tab bar and its key legend, so that the tab bar stays in sight; the
// page's parts keep their design places inside it, as far below them as the tab bar reaches past the
// band's design top.
constexpr int32_t kSheet = kFrameTabBarBottom - 94;
constexpr int32_t Y(int32_t design) { return design + kSheet; }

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

// The look of the page's push buttons: white text and frame, the accent fill when focused.
constexpr board_table::Rows<17> ButtonLook(uint32_t key) {
  return {Attr(key, code::kTextColour, style::kWhite),
          Attr(key, code::kHoverText, style::kAccent),
          Attr(key, code::kFocusedText, style::kOnAccent),
          Attr(key, code::kHoverFocusedText, style::kOnAccent),
          Attr(key, code::kDisabledText, style::kDisabled),
          Attr(key, code::kFill, 1),
          Attr(key, code::kBorder, 1),
          Attr(key, code::kBorderNormal, style::kWhite),
          Attr(key, code::kBorderFocused, style::kAccentFill),
          Attr(key, code::kBorderDisabled, style::kDisabled),
          Attr(key, code::kBorderHover, style::kAccentFill),
          Attr(key, code::kBorderHoverFocused, style::kAccentFill),
          Attr(key, code::kFillNormal, style::kClearFill),
          Attr(key, code::kFillFocused, style::kAccentFill),
          Attr(key, code::kFillDisabled, style::kClearFill),
          Attr(key, code::kFillHover, style::kHoverFill),
          Attr(key, code::kFillHoverFocused, style::kAccentFill)};
}
// A text button: its box, text size, a centred caption and the button look.
constexpr auto Button(uint32_t key, int32_t x, int32_t y, uint32_t w, uint32_t h, uint32_t font) {
  return Join(Box(key, x, y, w, h), One(key, code::kFontSize, font), One(key, a::kCaptionAlign, kCentre),
              One(key, a::kCaptionVerticalAlign, kCentre), ButtonLook(key), End(key));
}
// A caption: its box, text size and colour, its alignment.
constexpr auto Caption(uint32_t key, int32_t x, int32_t y, uint32_t w, uint32_t h, uint32_t font,
                       uint32_t colour, uint32_t align) {
  return Join(Box(key, x, y, w, h), One(key, code::kFontSize, font), One(key, code::kTextColour, colour),
              One(key, code::kDisabledText, style::kDisabled), One(key, a::kTextAlignment, align),
              One(key, gui::CCaptionContainer::kVerticalAlignment, kTop), End(key));
}
constexpr auto Panel(uint32_t key, int32_t x, int32_t y, uint32_t w, uint32_t h) {
  return Join(Box(key, x, y, w, h), One(key, code::kPageNavigation, kPassKeysUp), End(key));
}
constexpr auto Dial(uint32_t key, int32_t x, int32_t y) {
  return Join(Box(key, x, y, 150, 130), One(key, a::kStartAngle, kDialStart),
              One(key, a::kEndAngle, kDialEnd), End(key));
}

constexpr auto kSets = [] {
  SetTable<520> t;
  t.Add(Panel(43008, 0, 0, 1024, 768));
  // The screen below stays in sight, dimmed (black at 70 of 255 as the fill's own alpha: the whole layer is
  // not blended again).
  t.Add(Box(43009, 0, 0, 1024, 768)).Add(One(43009, code::kBackground, style::kBackdrop)).Add(End(43009));
  t.Add(Box(43010, 0, kFrameTabBarBottom, 1024, kFrameLegendTop - kFrameTabBarBottom))
      .Add(One(43010, code::kBackground, palette::kPanel))
      .Add(End(43010));
  t.Add(Box(43011, 304, Y(233), 546, 289)).Add(Picture(43011, kGridPicture)).Add(End(43011));
  t.Add(Box(43012, 304, Y(233), 546, 289)).Add(Picture(43012, kRestingGridPicture)).Add(End(43012));
  t.Add(Caption(43083, 130, Y(100), 400, 24, 18, style::kWhite, kLeft));
  t.Add(Caption(43084, 130, Y(125), 761, 66, 16, style::kWhite, kLeft));
  // The fan list reaches left of its design place (133, 128 wide) up to the divider: a fan's name in a
  // longer language ("VENTILATEUR CHA1") reads whole, so that the two fans are told apart.
  t.Add(Panel(43013, 83, Y(239), 178, 332));
  t.Add(Button(43015, 0, 0, 178, 30, 18));
  t.Add(Box(43016, 0, 30, 178, 10)).Add(One(43016, code::kTextColour, style::kRule)).Add(End(43016));
  // The fans' list: a panel whose buttons lie one under the other (a list would walk them by itself).
  t.Add(Panel(43014, 0, 45, 178, 332));
  t.Add(Box(43018, 269, Y(230), 2, 390)).Add(One(43018, code::kBackground, style::kDisabled)).Add(End(43018));
  t.Add(Panel(43019, 331, Y(197), 496, 37));
  t.Add(Box(43020, 303, 8, 188, 25))
      .Add(One(43020, code::kTextColour, style::kWhite))
      .Add(One(43020, code::kFocusedText, style::kWhite))
      .Add(One(43020, code::kHoverText, style::kAccent))
      .Add(One(43020, code::kDisabledText, style::kDisabled))
      .Add(One(43020, a::kCaptionMode, uint32_t(gui::Captions::PwmDc)))
      .Add(End(43020));
  t.Add(Panel(43021, 325, Y(244), 515, 266));
  t.Add(Panel(43022, 285, Y(555), 739, 149));
  t.Add(Panel(43023, 4, 4, 700, 85));
  constexpr int32_t kProfileX[] = {0, 83, 168, 253, 338};
  for (size_t i = 0; i < std::size(kProfileX); i++)
    t.Add(Button(43025 + uint32_t(i), kProfileX[i], 11, 80, 47, 14));
  // Fan off: a small box, filled while ticked.
  t.Add(Button(43030, 476, 36, 18, 18, 14));
  t.Add(Caption(43031, 504, 34, 220, 22, 14, style::kWhite, kLeft));
  t.Add(Panel(43032, 4, 85, 711, 64));
  t.Add(Button(43033, 14, 19, 130, 35, 14));
  t.Add(Button(43080, 338, 19, 130, 35, 14));
  t.Add(Button(43082, 476, 19, 130, 35, 14));
  // The grid's axis names: duty above its numbers on the left, degrees at the right end of the box's foot.
  t.Add(Caption(43090, 304 + 31, Y(233), 247, 16, 12, kGreyText, kLeft));
  t.Add(Caption(43091, 304 + 31 + 247, Y(233 + 284), 247, 16, 12, kGreyText, kRight));
  t.Add(Caption(43092, 856, Y(218), 160, 20, 14, style::kWhite, kCentre));
  t.Add(Box(43093, 863, Y(238), 150, 130)).Add(Picture(43093, kDialFacePicture)).Add(End(43093));
  t.Add(Dial(43094, 863, Y(238)));
  t.Add(Caption(43095, 856, Y(368), 160, 24, 16, style::kWhite, kCentre));
  t.Add(Caption(43096, 856, Y(400), 160, 20, 14, style::kWhite, kCentre));
  t.Add(Box(43097, 863, Y(420), 150, 130)).Add(Picture(43097, kDialFacePicture)).Add(End(43097));
  t.Add(Dial(43098, 863, Y(420)));
  t.Add(Caption(43099, 856, Y(550), 160, 24, 16, style::kWhite, kCentre));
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
    t.Add(Box(key, 0, int32_t(29 * i), 178, 29)).Add(One(key, code::kFontSize, 18));
    t.Add(One(key, a::kCaptionAlign, kCentre)).Add(One(key, a::kCaptionVerticalAlign, kCentre));
    t.Add(ButtonLook(key)).Add(End(key));
  }
  t.Add(One(kCurveSet, a::kOriginX, kPointHalf))
      .Add(One(kCurveSet, a::kOriginY, kPointHalf))
      .Add(One(kCurveSet, code::kHorizontalMargin, 0))
      .Add(One(kCurveSet, code::kVerticalMargin, 0))
      .Add(End(kCurveSet));
  for (uint32_t key = kFirstPointSet; key < kFirstPointSet + 5; key++)
    t.Add(board_table::Rows<13>{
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
