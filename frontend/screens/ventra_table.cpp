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
    R(kFanList, kLeftColumn, L::VerticalList, 43014),
    R(kModeRow, kRoot, L::Page, 43019),
    R(kModeSwitch, kModeRow, L::ToggleSwitch, 43020, 0, kBoolean, &OnModeSwitch),
    R(kCurveArea, kRoot, L::Page, 43021),
    R(kBottom, kRoot, L::Page, 43022),
    R(kProfileRow, kBottom, L::Page, 43023),
    R(kProfileRail, kProfileRow, L::Picture, 43024),
    R(kStandard, kProfileRow, L::PushButton, 43025, S(StringId::FanStandard), kText, &OnProfileButton),
    R(kSilent, kProfileRow, L::PushButton, 43026, S(StringId::FanSilent), kText, &OnProfileButton),
    R(kTurbo, kProfileRow, L::PushButton, 43027, S(StringId::FanTurbo), kText, &OnProfileButton),
    R(kFullSpeed, kProfileRow, L::PushButton, 43028, S(StringId::FanFullSpeed), kText, &OnProfileButton),
    R(kManual, kProfileRow, L::PushButton, 43029, S(StringId::FanManual), kText, &OnProfileButton),
    R(kFanOff, kProfileRow, L::ImageButton, 43030, 0, 0, &OnFanOff),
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

// The pictures of the page: the grid behind the curve (dimmer while the fans are chosen), a dial's face, the
// upright divider right of the fan list, the profile slider's rail, stops and knob, Optimize All's icon at
// rest and under the pointer.
constexpr uint32_t kGridPicture = 1031, kRestingGridPicture = 1032, kDialFacePicture = 1039,
                   kDividerPicture = 768, kProfileRailPicture = 1033, kProfileStop = 1034,
                   kProfileStopHover = 1035, kProfileKnob = 1036, kOptimizeIcon = 1037,
                   kOptimizeIconHover = 1038;
// The mode switch's pictures by look and state (on, then off): normal, disabled, hover-focused, hover,
// focused.
constexpr uint32_t kFirstSwitchPicture = 256;
// Fan off's pictures: ticked, ticked and lit, clear, clear and lit.
constexpr uint32_t kFanOffTicked = 273, kFanOffTickedLit = 274, kFanOffClear = 275, kFanOffLit = 276;
// A curve point's pictures: at rest, under the pointer, focused.
constexpr uint32_t kPointPicture = 1027, kPointHoverPicture = 1028, kPointFocusedPicture = 1029;
// The page's containers pass the arrow keys up: the page walks its controls in its own order.
constexpr uint32_t kPassKeysUp = uint32_t(gui::PageNavigation::AllUpward);
constexpr uint32_t kGreyText = style::kGreyText;
// The dials' arcs: from bottom left round to bottom right.
constexpr uint32_t kDialStart = 120, kDialEnd = 420;
constexpr uint32_t kLeft = uint32_t(gui::HorizontalAlign::Left),
                   kCentre = uint32_t(gui::HorizontalAlign::Centre),
                   kRight = uint32_t(gui::HorizontalAlign::Right), kTop = uint32_t(gui::VerticalAlign::Top),
                   kBottomAlign = uint32_t(gui::VerticalAlign::Bottom);
constexpr uint32_t kIconLeft = uint32_t(gui::ButtonLayout::IconLeft);
// A button's icon by look (normal, focused, hover, hover-focused, disabled).
constexpr uint32_t kFirstIconId = 382;
// The left column's width; Optimize All's icon, and its caption's width, with which the button spans the
// column (a fitted button is its icon, its caption and the row's extra).
constexpr uint32_t kColumnWidth = 178, kOptimizeIconSize = 18,
                   kOptimizeCaptionWidth =
                       kColumnWidth - kOptimizeIconSize - uint32_t(gui::CPushButtonContainer::kIconRowExtra);
// The focused look of the page's own buttons: the accent behind their text; the focus path's text colour.
constexpr uint32_t kFocusedGlass = kAccentGlass, kFocusPathColour = 0x801CECFE;

// A text button: its box and text size in the one button look (its caption centred).
template <size_t N>
constexpr void AddButton(SetTable<N>& t, uint32_t key, int32_t x, int32_t y, uint32_t w, uint32_t h,
                         uint32_t font) {
  AddBox(t, key, x, y, w, h);
  t.Add(Attr(key, code::kFontSize, font)).Add(style::ButtonLook(key)).Add(EndSet(key));
}
// A button of the left column: white text in the board's font, the accent under the pointer and behind it
// while focused.
template <size_t N>
constexpr void AddColumnButton(SetTable<N>& t, uint32_t key, uint32_t w, uint32_t h) {
  t.Add(Attr(key, code::kWidth, w)).Add(Attr(key, code::kHeight, h));
  AddFont(t, key, 18);
  t.Add(Attr(key, code::kTextColour, kWhite))
      .Add(Attr(key, code::kFocusedText, kWhite))
      .Add(Attr(key, code::kHoverText, kAccent))
      .Add(Attr(key, code::kFocusedBackground, kFocusedGlass));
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
// A text of the page's head: white, in the board's font.
template <size_t N>
constexpr void AddTitle(SetTable<N>& t, uint32_t key, int32_t x, int32_t y, uint32_t w, uint32_t h,
                        uint32_t font) {
  AddBox(t, key, x, y, w, h);
  AddFont(t, key, font);
  t.Add(Attr(key, code::kTextColour, kWhite))
      .Add(Attr(key, a::kTextAlignment, kLeft))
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

constexpr uint32_t kBandTop = 81, kBandBottom = 704;

constexpr auto kSets = [] {
  SetTable<560> t;
  AddPanel(t, 43008, 0, 0, 1024, 768);
  // The screen below stays in sight, dimmed (black at 70 of 255 as the fill's own alpha: the whole layer is
  // not blended again).
  AddBox(t, 43009, 0, 0, 1024, 768);
  t.Add(Attr(43009, code::kBackground, style::kBackdrop)).Add(EndSet(43009));
  // The band reaches up over the frame's whole tab bar (from 81): begun inside it, at 94, it cut the dimmed
  // tab labels along its edge.
  AddBox(t, 43010, 0, kBandTop, 1024, kBandBottom - kBandTop);
  t.Add(Attr(43010, code::kBackground, palette::kPanel)).Add(EndSet(43010));
  AddBox(t, 43011, 304, 233, 546, 289);
  AddPicture(t, 43011, kGridPicture);
  t.Add(EndSet(43011));
  AddBox(t, 43012, 304, 233, 546, 289);
  AddPicture(t, 43012, kRestingGridPicture);
  t.Add(EndSet(43012));
  // The title and the help have the heights of their lines with the last line's descenders: a height that
  // follows the text counts whole line boxes only and would cut the "g" of "Steuerung" or "operating".
  AddTitle(t, 43083, 130, 100, 200, 24, 18);
  AddTitle(t, 43084, 130, 125, 761, 66, 16);
  // The left column reaches left of its design place (133, 128 wide) up to the divider: a fan's name in a
  // longer language ("VENTILATEUR CHA1") reads whole, so that the two fans are told apart, and Optimize All
  // holds its icon beside its text.
  AddPanel(t, 43013, 83, 239, kColumnWidth, 332);
  // Optimize All: its icon left of its text.
  AddColumnButton(t, 43015, kColumnWidth, 30);
  t.Add(Attr(43015, gui::attribute::kButtonLayout, kIconLeft))
      .Add(Attr(43015, gui::attribute::kHolderFits, 1))
      .Add(Attr(43015, gui::attribute::kButtonWidth, kOptimizeCaptionWidth))
      .Add(Attr(43015, gui::attribute::kIconSize, kOptimizeIconSize));
  for (uint32_t look = 0; look < 2; look++) t.Add(Attr(43015, kFirstIconId + look, kOptimizeIcon));
  t.Add(Attr(43015, kFirstIconId + 2, kOptimizeIconHover)).Add(EndSet(43015));
  AddBox(t, 43016, 0, 35, kColumnWidth, 10);
  t.Add(Attr(43016, code::kTextColour, kSeparatorGrey)).Add(EndSet(43016));
  AddBox(t, 43014, 0, 45, kColumnWidth, 332);
  t.Add(Attr(43014, code::kTrackFocusPath, 1)).Add(EndSet(43014));
  AddBox(t, 43018, 269, 230, 4, 390);
  AddPicture(t, 43018, kDividerPicture);
  t.Add(EndSet(43018));
  AddPanel(t, 43019, 331, 197, 496, 37);
  AddBox(t, 43020, 303, 8, 188, 25);
  for (uint32_t i = 0; i < a::kSwitchEntries; i++)
    t.Add(Attr(43020, a::kFirstSwitchId + i, kFirstSwitchPicture + i));
  t.Add(Attr(43020, code::kTextColour, kWhite))
      .Add(Attr(43020, code::kFocusedText, kWhite))
      .Add(Attr(43020, code::kHoverText, kAccent))
      .Add(Attr(43020, code::kDisabledText, kDisabledGrey))
      .Add(Attr(43020, a::kCaptionMode, uint32_t(gui::Captions::PwmDc)))
      .Add(EndSet(43020));
  AddPanel(t, 43021, 325, 244, 515, 266);
  AddPanel(t, 43022, 285, 555, 739, 149);
  AddPanel(t, 43023, 4, 4, 700, 85);
  AddBox(t, 43024, 39, 17, 341, 15);
  AddPicture(t, 43024, kProfileRailPicture);
  t.Add(EndSet(43024));
  // The profile buttons are the slider's stops: the rail's stop, or its knob on the focused one, over the
  // caption.
  constexpr int32_t kProfileX[] = {0, 83, 168, 253, 338};
  for (size_t i = 0; i < std::size(kProfileX); i++) {
    const uint32_t key = 43025 + uint32_t(i);
    AddBox(t, key, kProfileX[i], 11, 80, 47);
    t.Add(Attr(key, code::kFontSize, 14))
        .Add(Attr(key, style::kCaptionVerticalAlign, kBottomAlign))
        .Add(Attr(key, a::kTextAlignment, kCentre))
        .Add(Attr(key, code::kTextColour, kWhite))
        .Add(Attr(key, code::kFocusedText, kAccent))
        .Add(Attr(key, code::kDisabledText, kDisabledGrey))
        .Add(AttrGuid(key, code::kFirstImageGuid, kImagePackage))
        .Add(Attr(key, code::kImageNormal, kProfileStop))
        .Add(Attr(key, code::kImageFocused, kProfileKnob))
        .Add(Attr(key, code::kImageHover, kProfileStopHover))
        .Add(Attr(key, code::kImageHoverFocused, kProfileKnob))
        .Add(Attr(key, a::kFocusPathText, kFocusPathColour))
        .Add(EndSet(key));
  }
  // Fan off: a box ticked or clear; its alternate look is the ticked one.
  AddBox(t, 43030, 476, 36, 18, 18);
  t.Add(AttrGuid(43030, code::kFirstImageGuid, kImagePackage))
      .Add(Attr(43030, code::kImageNormal, kFanOffClear))
      .Add(Attr(43030, code::kImageFocused, kFanOffLit))
      .Add(Attr(43030, code::kImageHover, kFanOffTicked))
      .Add(Attr(43030, code::kImageHoverFocused, kFanOffTickedLit))
      .Add(EndSet(43030));
  AddTextBox(t, 43031, 504, 36, 120);
  t.Add(Attr(43031, code::kFontSize, 14))
      .Add(Attr(43031, code::kTextColour, kWhite))
      .Add(Attr(43031, code::kDisabledText, kDisabledGrey))
      .Add(EndSet(43031));
  AddPanel(t, 43032, 4, 85, 711, 64);
  AddButton(t, 43033, 14, 19, 130, 35, 14);
  AddButton(t, 43080, 338, 19, 130, 35, 14);
  AddButton(t, 43082, 476, 19, 130, 35, 14);
  // The grid's axis names: duty above its numbers on the left, degrees at the right end of the box's foot.
  AddCaption(t, 43090, 304 + 31, 233, 247, 16, 12, kGreyText, kLeft);
  AddCaption(t, 43091, 304 + 31 + 247, 233 + 284, 247, 16, 12, kGreyText, kRight);
  AddCaption(t, 43092, 856, 218, 160, 20, 14, style::kWhite, kCentre);
  AddBox(t, 43093, 863, 238, 150, 130);
  AddPicture(t, 43093, kDialFacePicture);
  t.Add(EndSet(43093));
  AddDial(t, 43094, 863, 238);
  AddCaption(t, 43095, 856, 368, 160, 24, 16, style::kWhite, kCentre);
  AddCaption(t, 43096, 856, 400, 160, 20, 14, style::kWhite, kCentre);
  AddBox(t, 43097, 863, 420, 150, 130);
  AddPicture(t, 43097, kDialFacePicture);
  t.Add(EndSet(43097));
  AddDial(t, 43098, 863, 420);
  AddCaption(t, 43099, 856, 550, 160, 24, 16, style::kWhite, kCentre);
  t.Add(kEndOfSets);
  return t;
}();

// The curve editor's box and its points: 515 x 266, the 495 x 246 curve box 10 in from its edges, so that
// a point's top-left corner is its value and its middle lies on the curve.
constexpr uint32_t kPointHalf = 10, kPointSize = 21, kPointHover = 0xFFBBEBFF;

constexpr auto kFanSets = [] {
  SetTable<130> t;
  // The fan buttons: the list stacks them.
  AddColumnButton(t, kFanButtonSet, kColumnWidth, 29);
  t.Add(EndSet(kFanButtonSet));
  AddBox(t, kCurveSet, 0, 0, 515, 266);
  t.Add(Attr(kCurveSet, a::kOriginX, kPointHalf))
      .Add(Attr(kCurveSet, a::kOriginY, kPointHalf))
      .Add(Attr(kCurveSet, code::kHorizontalMargin, 0))
      .Add(Attr(kCurveSet, code::kVerticalMargin, 0))
      .Add(EndSet(kCurveSet));
  // The points' places are written into their sets at build, from the fan's manual curve; a point reports
  // the pointer coming and going, so that the page shows its values under the pointer.
  for (uint32_t key = kFirstPointSet; key < kFirstPointSet + 5; key++)
    t.Add(std::array<AttributeSetRow, 14>{
        Attr(key, gui::attribute::kReportHover, 1), Attr(key, code::kLeft, 0), Attr(key, code::kTop, 0),
        Attr(key, code::kWidth, kPointSize), Attr(key, code::kHeight, kPointSize),
        Attr(key, style::kCaptionVerticalAlign, 0), Attr(key, code::kTextColour, kWhite),
        Attr(key, code::kFocusedText, kPointHover), AttrGuid(key, code::kFirstImageGuid, kImagePackage),
        Attr(key, code::kImageNormal, kPointPicture), Attr(key, code::kImageHover, kPointHoverPicture),
        Attr(key, code::kImageFocused, kPointFocusedPicture), Attr(key, code::kTextAlignment, 0),
        EndSet(key)});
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
