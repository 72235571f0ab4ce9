#include "frontend/pages/attribute_sets.h"

#include "frontend/pages/question_map.h"

namespace frontend::pages {
namespace {

namespace code {
inline constexpr uint32_t kLeft = 301, kTop = 302, kWidth = 303, kHeight = 304, kText = 305, kFontSize = 310,
                          kAlign = 312, kFocusedText = 314, kDisabledText = 315, kHoverText = 316,
                          kHoverFocusedText = 317, kFocusedBackground = 336, kHoverBackground = 337,
                          kHoverFocusedBackground = 338, kLabelLeft = 333, kStartX = 342, kStartY = 343,
                          kGapX = 344, kGapY = 345, kAutoCommit = 355, kDropWidth = 513, kDropHeight = 512,
                          kVerticalAlign = 328, kButtonCaptionWidth = 351, kFieldWidth = 527,
                          kFieldHeight = 528, kBorder = 1000, kFill = 1005;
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

// How a code's value enters a list: copied, scaled by one factor (read as a signed or an unsigned number),
// or not at all. The containers scale their own layout parameters (340 to 347), so those are copied.
enum class Rule { Drop, Copy, SignedX, SignedY, UnsignedX, UnsignedY };

struct CodeRange {
  uint32_t first, last;
  Rule rule;
};

// Every code an attribute list carries; a code outside these ranges gets no entry. A nominal height (402)
// and a caption's y (404) are heights, and follow the vertical factor.
constexpr CodeRange kCodeRules[] = {
    {301, 301, Rule::SignedX},   {302, 302, Rule::SignedY},   {303, 303, Rule::UnsignedX},
    {304, 304, Rule::UnsignedY}, {305, 306, Rule::Copy},      {309, 309, Rule::Copy},
    {310, 310, Rule::UnsignedY}, {312, 317, Rule::Copy},      {322, 322, Rule::SignedX},
    {323, 323, Rule::SignedY},   {324, 324, Rule::Copy},      {326, 332, Rule::Copy},
    {333, 334, Rule::SignedX},   {335, 349, Rule::Copy},      {350, 351, Rule::UnsignedX},
    {352, 361, Rule::Copy},      {362, 365, Rule::UnsignedX}, {366, 368, Rule::Copy},
    {370, 373, Rule::Copy},      {375, 379, Rule::Copy},      {381, 395, Rule::Copy},
    {397, 401, Rule::Copy},      {402, 402, Rule::UnsignedY}, {403, 403, Rule::UnsignedX},
    {404, 404, Rule::UnsignedY}, {405, 409, Rule::Copy},      {501, 510, Rule::Copy},
    {512, 512, Rule::UnsignedY}, {513, 513, Rule::UnsignedX}, {514, 526, Rule::Copy},
    {527, 527, Rule::UnsignedX}, {528, 528, Rule::UnsignedY}, {529, 536, Rule::Copy},
    {537, 537, Rule::UnsignedX}, {538, 538, Rule::UnsignedY}, {539, 571, Rule::Copy},
    {573, 597, Rule::Copy},      {599, 605, Rule::Copy},      {1000, 1024, Rule::Copy},
};

Rule RuleOf(uint32_t c) {
  for (const CodeRange& r : kCodeRules)
    if (c >= r.first && c <= r.last) return r.rule;
  return Rule::Drop;
}

// A 32-bit float times the factor, truncated toward zero; the 64-bit step keeps large values defined.
uint32_t Scaled(float value, float factor) { return uint32_t(int64_t(value * factor)); }

}  // namespace

void AttributeList::Append(uint32_t attribute, uint32_t value) {
  // Each value has a buffer of its own, which stays where it is as the list grows.
  values_.push_back({uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)});
  entries_.push_back({attribute, values_.back()});
}

uint32_t ScaleAttribute(uint32_t c, uint32_t value, const ScreenGeometry& geometry) {
  switch (RuleOf(c)) {
    case Rule::SignedX:
      return Scaled(float(int32_t(value)), geometry.scale_x);
    case Rule::SignedY:
      return Scaled(float(int32_t(value)), geometry.scale_y);
    case Rule::UnsignedX:
      return Scaled(float(value), geometry.scale_x);
    case Rule::UnsignedY:
      return Scaled(float(value), geometry.scale_y);
    default:
      return value;
  }
}

bool CarriesAttribute(uint32_t code) { return RuleOf(code) != Rule::Drop; }

void BuildAttributeList(AttributeList& list, std::span<const AttributeSetRow> table, uint32_t key,
                        const ScreenGeometry& geometry) {
  for (const AttributeSetRow& row : table)
    if (row.key == key && CarriesAttribute(row.code))
      list.Append(row.code, ScaleAttribute(row.code, row.value, geometry));
}

std::span<const AttributeSetRow> FormPageAttributeSets() { return kFormPageSets; }

}  // namespace frontend::pages
