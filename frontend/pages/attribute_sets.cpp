#include "frontend/pages/attribute_sets.h"

#include "frontend/pages/question_map.h"

namespace frontend::pages {
namespace {

namespace code {
inline constexpr uint32_t kLeft = 301, kTop = 302, kWidth = 303, kHeight = 304, kText = 305, kFontSize = 310,
                          kAlign = 312, kFocusedText = 314, kDisabledText = 315, kHoverText = 316,
                          kHoverFocusedText = 317, kMarginX = 322, kMarginY = 323, kAutoHeight = 330,
                          kFocusedBackground = 336, kHoverBackground = 337, kHoverFocusedBackground = 338,
                          kLabelLeft = 333, kStartX = 342, kStartY = 343, kGapX = 344, kGapY = 345,
                          kListMode = 347, kAutoCommit = 355, kDropWidth = 513, kDropHeight = 512,
                          kVerticalAlign = 328, kNominalHeight = 402, kButtonCaptionWidth = 351,
                          kFieldWidth = 527, kFieldHeight = 528, kBorder = 1000, kFill = 1005;
}  // namespace code
// Border and fill colours come one per look: normal, focused, disabled, hover, hover-focused.
constexpr uint32_t kFocusedLook = 1, kDisabledLook = 2, kHoverLook = 3, kHoverFocusedLook = 4;
constexpr uint32_t kCentred = 1, kLeftAligned = 0, kOn = 1;

// The front end's dark palette.
namespace colour {
inline constexpr uint32_t kText = 0xFFE6ECF2, kDimText = 0xFF98A6B4, kDisabled = 0xFF8390A0,
                          kAccent = 0xFF5FA8F0, kTitle = 0xFF8CC4FF, kValue = 0xFFFFFFFF,
                          kRowFocused = 0xFF24384F, kRowHover = 0xFF1C2A3A, kBox = 0xFF1E2833,
                          kBoxFocused = 0xFF263A50, kBoxBorder = 0xFF3A4A5C, kBoxDisabled = 0xFF232B35,
                          kRule = 0xFF3A4A5C, kLinkText = 0xFFE6ECF2;
}  // namespace colour

using namespace page_metrics;
constexpr int32_t kControlTop = (kRowHeight - kControlHeight) / 2;
constexpr int32_t kTextSize = 15, kTitleSize = 16;

// A box control (one-of, edit box): border and fill per look.
#define BOX_LOOKS(key)                                                                             \
  {key, code::kBorder, colour::kBoxBorder}, {key, code::kBorder + kFocusedLook, colour::kAccent},  \
      {key, code::kBorder + kDisabledLook, colour::kBoxDisabled},                                  \
      {key, code::kBorder + kHoverLook, colour::kAccent},                                          \
      {key, code::kBorder + kHoverFocusedLook, colour::kAccent}, {key, code::kFill, colour::kBox}, \
      {key, code::kFill + kFocusedLook, colour::kBoxFocused},                                      \
      {key, code::kFill + kDisabledLook, colour::kBoxDisabled},                                    \
      {key, code::kFill + kHoverLook, colour::kBox}, {                                             \
    key, code::kFill + kHoverFocusedLook, colour::kBoxFocused                                      \
  }
#define TEXT_LOOKS(key, normal)                                                                 \
  {key, code::kText, normal}, {key, code::kFocusedText, colour::kValue},                        \
      {key, code::kDisabledText, colour::kDisabled}, {key, code::kHoverText, colour::kValue}, { \
    key, code::kHoverFocusedText, colour::kValue                                                \
  }
#define VALUE_PLACE(key, width)                                                               \
  {key, code::kLeft, kValueLeft}, {key, code::kTop, kControlTop}, {key, code::kWidth, width}, \
      {key, code::kHeight, kControlHeight}, {                                                 \
    key, code::kFontSize, kTextSize                                                           \
  }
#define ROW(key, height)                                                                           \
  {key, code::kWidth, kRowWidth}, {key, code::kHeight, height}, {key, code::kStartX, kPromptLeft}, \
      {key, code::kStartY, 0}, {key, code::kGapX, 8}, {                                            \
    key, code::kGapY, 0                                                                            \
  }
#define PROMPT(key, width, height, text)                                                       \
  {key, code::kWidth, width}, {key, code::kHeight, height}, {key, code::kFontSize, kTextSize}, \
      {key, code::kVerticalAlign, kCentred}, {key, code::kAlign, kLeftAligned}, TEXT_LOOKS(key, text)

#define READOUT(key, left, width)                                                       \
  {key, code::kLeft, left}, {key, code::kTop, kControlTop}, {key, code::kWidth, width}, \
      {key, code::kHeight, kControlHeight}, {key, code::kFontSize, kTextSize},          \
      {key, code::kAlign, kCentred}, {key, code::kVerticalAlign, kCentred},             \
      {key, code::kText, colour::kAccent}, {                                            \
    key, code::kDisabledText, colour::kAccent                                           \
  }
#define CLOCK_VALUE(key)                                                                \
  VALUE_PLACE(key, kValueWidth), BOX_LOOKS(key), TEXT_LOOKS(key, colour::kValue),       \
      {key, code::kLabelLeft, 8}, {key, code::kAlign, kLeftAligned},                    \
      {key, code::kFocusedText, colour::kAccent}, {key, code::kFieldWidth, 64},         \
      {key, code::kFieldHeight, 32}, {key, code::kStartX, 10}, {key, code::kStartY, 8}, \
      {key, code::kGapX, 8}, {                                                          \
    key, code::kGapY, 6                                                                 \
  }

constexpr AttributeSetRow kFormPageSets[] = {
    // Rows: question rows light up under the focus and the pointer; statements do not.
    ROW(set_key::kRow, kRowHeight),
    {set_key::kRow, code::kFocusedBackground, colour::kRowFocused},
    {set_key::kRow, code::kHoverBackground, colour::kRowHover},
    {set_key::kRow, code::kHoverFocusedBackground, colour::kRowFocused},
    ROW(set_key::kLinkRow, kRowHeight),
    {set_key::kLinkRow, code::kFocusedBackground, colour::kRowFocused},
    {set_key::kLinkRow, code::kHoverBackground, colour::kRowHover},
    {set_key::kLinkRow, code::kHoverFocusedBackground, colour::kRowFocused},
    ROW(set_key::kStatementRow, kStatementHeight),
    ROW(set_key::kClockRow, kRowHeight),
    {set_key::kClockRow, code::kFocusedBackground, colour::kRowFocused},
    {set_key::kClockRow, code::kHoverBackground, colour::kRowHover},
    {set_key::kClockRow, code::kHoverFocusedBackground, colour::kRowFocused},
    ROW(set_key::kTallRow, kTallRowHeight),
    {set_key::kTallRow, code::kFocusedBackground, colour::kRowFocused},
    {set_key::kTallRow, code::kHoverBackground, colour::kRowHover},
    {set_key::kTallRow, code::kHoverFocusedBackground, colour::kRowFocused},

    // Prompts.
    PROMPT(set_key::kPrompt, kPromptWidth, kRowHeight, colour::kText),
    PROMPT(set_key::kOneOfPrompt, kPromptWidth, kRowHeight, colour::kText),
    PROMPT(set_key::kCheckBoxPrompt, kPromptWidth, kRowHeight, colour::kText),
    PROMPT(set_key::kTextPrompt, kPromptWidth, kStatementHeight, colour::kDimText),
    PROMPT(set_key::kSubtitlePrompt, kRowWidth - 2 * kPromptLeft, kStatementHeight, colour::kTitle),
    {set_key::kSubtitlePrompt, code::kFontSize, kTitleSize},
    PROMPT(set_key::kTitlePrompt, kRowWidth - 2 * kPromptLeft, kStatementHeight, colour::kTitle),
    {set_key::kTitlePrompt, code::kFontSize, kTitleSize},
    // A button prompt (links, passwords, actions) spans the row up to the link arrow.
    PROMPT(set_key::kButtonPrompt, kRowWidth - 2 * kPromptLeft - kArrowWidth, kRowHeight, colour::kLinkText),
    {set_key::kButtonPrompt, code::kButtonCaptionWidth, kRowWidth - 2 * kPromptLeft - kArrowWidth},
    // An order's button keeps to the prompt column: its value shows beside it on two lines.
    PROMPT(set_key::kOrderPrompt, kPromptWidth, kTallRowHeight, colour::kLinkText),
    {set_key::kOrderPrompt, code::kButtonCaptionWidth, kPromptWidth},
    {set_key::kSeparator, code::kWidth, kRowWidth - 2 * kPromptLeft},
    {set_key::kSeparator, code::kHeight, kSeparatorHeight},
    {set_key::kSeparator, code::kText, colour::kRule},

    // Values.
    VALUE_PLACE(set_key::kOneOf, kValueWidth),
    BOX_LOOKS(set_key::kOneOf),
    TEXT_LOOKS(set_key::kOneOf, colour::kValue),
    {set_key::kOneOf, code::kLabelLeft, 8},
    {set_key::kOneOf, code::kDropWidth, 14},
    {set_key::kOneOf, code::kDropHeight, 10},
    // Numbers and strings commit on Enter, and "+" and "-" store their step at once.
    VALUE_PLACE(set_key::kEntry, kValueWidth),
    BOX_LOOKS(set_key::kEntry),
    TEXT_LOOKS(set_key::kEntry, colour::kValue),
    {set_key::kEntry, code::kLabelLeft, 8},
    {set_key::kEntry, code::kAutoCommit, kOn},
    {set_key::kEntry, code::kAlign, kCentred},
    {set_key::kPassword, code::kAlign, kCentred},
    VALUE_PLACE(set_key::kPassword, kValueWidth),
    BOX_LOOKS(set_key::kPassword),
    TEXT_LOOKS(set_key::kPassword, colour::kValue),
    {set_key::kToggle, code::kLeft, kValueLeft},
    {set_key::kToggle, code::kTop, kControlTop},
    {set_key::kToggle, code::kWidth, kToggleWidth},
    {set_key::kToggle, code::kHeight, kControlHeight},
    {set_key::kToggle, code::kFontSize, 11},
    TEXT_LOOKS(set_key::kToggle, colour::kValue),
    VALUE_PLACE(set_key::kTextValue, kValueWidth),
    TEXT_LOOKS(set_key::kTextValue, colour::kText),
    {set_key::kTextValue, code::kVerticalAlign, kCentred},
    VALUE_PLACE(set_key::kOrderValue, kValueWidth),
    TEXT_LOOKS(set_key::kOrderValue, colour::kText),
    {set_key::kOrderValue, code::kHeight, kTallRowHeight - 2 * kControlTop},
    {set_key::kOrderValue, code::kVerticalAlign, kCentred},
    // A date or a time is a box like the others; its editor opens inside it, and it grows to hold it.
    CLOCK_VALUE(set_key::kDate),
    CLOCK_VALUE(set_key::kTime),
    ROW(set_key::kBackRow, kRowHeight),
    {set_key::kBackRow, code::kFocusedBackground, colour::kRowFocused},
    {set_key::kBackRow, code::kHoverBackground, colour::kRowHover},
    {set_key::kBackRow, code::kHoverFocusedBackground, colour::kRowFocused},
    {set_key::kBackArrow, code::kWidth, kArrowWidth},
    {set_key::kBackArrow, code::kHeight, kRowHeight},
    {set_key::kBackArrow, code::kText, colour::kAccent},
    {set_key::kBackArrow, code::kVerticalAlign, kCentred},
    {set_key::kBackArrow, code::kFontSize, kTitleSize},
    PROMPT(set_key::kBackButton, kRowWidth - 2 * kPromptLeft - kArrowWidth - 8, kRowHeight, colour::kTitle),
    {set_key::kBackButton, code::kButtonCaptionWidth, kRowWidth - 2 * kPromptLeft - kArrowWidth - 8},
    // Live readouts between a memory question's prompt and its value.
    PROMPT(set_key::kReadoutPrompt, kReadoutLeft - kPromptLeft - 8, kRowHeight, colour::kText),
    READOUT(set_key::kReadoutChannelA, kReadoutLeft, kReadoutWidth),
    READOUT(set_key::kReadoutChannelB, kReadoutLeft + kReadoutWidth + 8, kReadoutWidth),
    READOUT(set_key::kReadoutVoltage, kReadoutLeft, 2 * kReadoutWidth + 8),
    {set_key::kLinkArrow, code::kWidth, kArrowWidth},
    {set_key::kLinkArrow, code::kHeight, kRowHeight},
    {set_key::kLinkArrow, code::kText, colour::kAccent},
    {set_key::kLinkArrow, code::kVerticalAlign, kCentred},
    {set_key::kLinkArrow, code::kFontSize, kTitleSize},
};
#undef BOX_LOOKS
#undef READOUT
#undef TEXT_LOOKS
#undef VALUE_PLACE
#undef ROW
#undef PROMPT
#undef CLOCK_VALUE

enum class Scale { None, Horizontal, Vertical };

Scale ScaleOf(uint32_t c) {
  switch (c) {
    case 301:
    case 303:
    case 322:
    case 333:
    case 334:
    case 342:
    case 344:
    case 350:
    case 351:
    case 513:
    case 527:
      return Scale::Horizontal;
    case 302:
    case 304:
    case 310:
    case 323:
    case 343:
    case 345:
    case 402:
    case 512:
    case 528:
      return Scale::Vertical;
    default:
      return Scale::None;
  }
}

}  // namespace

void AttributeList::Append(uint32_t attribute, uint32_t value) {
  // Each value has a buffer of its own, which stays where it is as the list grows.
  values_.push_back({uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)});
  entries_.push_back({attribute, values_.back()});
}

uint32_t ScaleAttribute(uint32_t c, uint32_t value, const ScreenGeometry& geometry) {
  switch (ScaleOf(c)) {
    case Scale::Horizontal:
      return uint32_t(int32_t(float(int32_t(value)) * geometry.scale_x));
    case Scale::Vertical:
      return uint32_t(int32_t(float(int32_t(value)) * geometry.scale_y));
    default:
      return value;
  }
}

void BuildAttributeList(AttributeList& list, std::span<const AttributeSetRow> table, uint32_t key,
                        const ScreenGeometry& geometry) {
  for (const AttributeSetRow& row : table)
    if (row.key == key) list.Append(row.code, ScaleAttribute(row.code, row.value, geometry));
}

std::span<const AttributeSetRow> FormPageAttributeSets() { return kFormPageSets; }

}  // namespace frontend::pages
