#include "frontend/pages/form_page_sets.h"

#include "frontend/pages/question_map.h"
#include "gui/toolkit/control/control_container.h"

namespace frontend::pages {
namespace {

namespace code {
inline constexpr uint32_t kLeft = 301, kTop = 302, kWidth = 303, kHeight = 304, kText = 305, kFont = 309,
                          kFontSize = 310, kAlign = 312, kFocusedText = 314, kDisabledText = 315,
                          kHoverText = 316, kHoverFocusedText = 317, kFocusedBackground = 336,
                          kHoverBackground = 337, kHoverFocusedBackground = 338, kLabelLeft = 333,
                          kStartX = 342, kStartY = 343, kGapX = 344, kGapY = 345, kAutoCommit = 355,
                          kDropWidth = 513, kDropHeight = 512, kVerticalAlign = 328,
                          kButtonCaptionWidth = 351, kFieldWidth = 527, kFieldHeight = 528, kBorder = 1000,
                          kFill = 1005, kListItemText = 1016;
}  // namespace code
// Border and fill colours come one per look: normal, focused, disabled, hover, hover-focused.
constexpr uint32_t kFocusedLook = 1, kDisabledLook = 2, kHoverLook = 3, kHoverFocusedLook = 4;
// A list's row colours come in text and background pairs: normal, focused, hover, hover-focused.
constexpr uint32_t kFocusedItem = 2, kHoverItem = 4;
constexpr uint32_t kCentred = 1, kLeftAligned = 0, kOn = 1;

// The front end's dark palette.
namespace colour {
inline constexpr uint32_t kText = 0xFFE6ECF2, kDimText = 0xFF98A6B4, kDisabled = 0xFF8390A0,
                          kAccent = 0xFF5FA8F0, kTitle = 0xFF8CC4FF, kValue = 0xFFFFFFFF,
                          kRowFocused = 0xFF24384F, kRowHover = 0xFF1C2A3A, kBox = 0xFF1E2833,
                          kBoxFocused = 0xFF263A50, kBoxBorder = 0xFF3A4A5C, kBoxDisabled = 0xFF232B35,
                          kRule = 0xFF3A4A5C, kLinkText = 0xFFE6ECF2, kListLit = 0xFFF2B700;
}  // namespace colour

using namespace page_metrics;
constexpr int32_t kControlTop = (kRowHeight - kControlHeight) / 2;
constexpr int32_t kTextSize = 15, kTitleSize = 16, kSmallTextSize = 12;

// A box control (one-of, edit box): border and fill per look.
#define BOX_LOOKS(key)                                                                                     \
  Attr(key, code::kBorder, colour::kBoxBorder), Attr(key, code::kBorder + kFocusedLook, colour::kAccent),  \
      Attr(key, code::kBorder + kDisabledLook, colour::kBoxDisabled),                                      \
      Attr(key, code::kBorder + kHoverLook, colour::kAccent),                                              \
      Attr(key, code::kBorder + kHoverFocusedLook, colour::kAccent), Attr(key, code::kFill, colour::kBox), \
      Attr(key, code::kFill + kFocusedLook, colour::kBoxFocused),                                          \
      Attr(key, code::kFill + kDisabledLook, colour::kBoxDisabled),                                        \
      Attr(key, code::kFill + kHoverLook, colour::kBox),                                                   \
      Attr(key, code::kFill + kHoverFocusedLook, colour::kBoxFocused)
#define TEXT_LOOKS(key, normal)                                                                       \
  Attr(key, code::kText, normal), Attr(key, code::kFocusedText, colour::kValue),                      \
      Attr(key, code::kDisabledText, colour::kDisabled), Attr(key, code::kHoverText, colour::kValue), \
      Attr(key, code::kHoverFocusedText, colour::kValue)
#define VALUE_PLACE(key, width)                                                                           \
  Attr(key, code::kLeft, kValueLeft), Attr(key, code::kTop, kControlTop), Attr(key, code::kWidth, width), \
      Attr(key, code::kHeight, kControlHeight), Attr(key, code::kFontSize, kTextSize)
#define ROW(key, height)                                                                             \
  Attr(key, code::kWidth, kRowWidth), Attr(key, code::kHeight, height),                              \
      Attr(key, code::kStartX, kPromptLeft), Attr(key, code::kStartY, 0), Attr(key, code::kGapX, 8), \
      Attr(key, code::kGapY, 0)
// A row that lights up under the focus and the pointer.
#define LIT_ROW(key, height)                                                  \
  ROW(key, height), Attr(key, code::kFocusedBackground, colour::kRowFocused), \
      Attr(key, code::kHoverBackground, colour::kRowHover),                   \
      Attr(key, code::kHoverFocusedBackground, colour::kRowFocused)
#define PROMPT(key, width, height, text)                                                                   \
  Attr(key, code::kWidth, width), Attr(key, code::kHeight, height), Attr(key, code::kFontSize, kTextSize), \
      Attr(key, code::kVerticalAlign, kCentred), Attr(key, code::kAlign, kLeftAligned),                    \
      TEXT_LOOKS(key, text)
#define READOUT(key, left, width)                                                                   \
  Attr(key, code::kLeft, left), Attr(key, code::kTop, kControlTop), Attr(key, code::kWidth, width), \
      Attr(key, code::kHeight, kControlHeight), Attr(key, code::kFontSize, kTextSize),              \
      Attr(key, code::kAlign, kCentred), Attr(key, code::kVerticalAlign, kCentred),                 \
      Attr(key, code::kText, colour::kAccent), Attr(key, code::kDisabledText, colour::kAccent)
#define CLOCK_VALUE(key)                                                                            \
  VALUE_PLACE(key, kValueWidth), BOX_LOOKS(key), TEXT_LOOKS(key, colour::kValue),                   \
      Attr(key, code::kLabelLeft, 8), Attr(key, code::kAlign, kLeftAligned),                        \
      Attr(key, code::kFocusedText, colour::kAccent), Attr(key, code::kFieldWidth, 64),             \
      Attr(key, code::kFieldHeight, 32), Attr(key, code::kStartX, 10), Attr(key, code::kStartY, 8), \
      Attr(key, code::kGapX, 8), Attr(key, code::kGapY, 6)
#define ARROW(key)                                                                        \
  Attr(key, code::kWidth, kArrowWidth), Attr(key, code::kHeight, kRowHeight),             \
      Attr(key, code::kText, colour::kAccent), Attr(key, code::kVerticalAlign, kCentred), \
      Attr(key, code::kFontSize, kTitleSize)
// The small print: the small font at its size.
#define SMALL_PRINT(key) \
  AttrGuid(key, code::kFont, kSmallFontGuid), Attr(key, code::kFontSize, kSmallTextSize)

constexpr frontend::AttributeSetRow kFormPageSets[] = {
    // Rows: question rows light up under the focus and the pointer; statements do not.
    LIT_ROW(set_key::kRow, kRowHeight),
    EndSet(set_key::kRow),
    LIT_ROW(set_key::kLinkRow, kRowHeight),
    EndSet(set_key::kLinkRow),
    ROW(set_key::kStatementRow, kStatementHeight),
    EndSet(set_key::kStatementRow),
    LIT_ROW(set_key::kClockRow, kRowHeight),
    EndSet(set_key::kClockRow),
    LIT_ROW(set_key::kTallRow, kTallRowHeight),
    EndSet(set_key::kTallRow),
    LIT_ROW(set_key::kBackRow, kRowHeight),
    EndSet(set_key::kBackRow),

    // Prompts.
    PROMPT(set_key::kPrompt, kPromptWidth, kRowHeight, colour::kText),
    EndSet(set_key::kPrompt),
    PROMPT(set_key::kOneOfPrompt, kPromptWidth, kRowHeight, colour::kText),
    EndSet(set_key::kOneOfPrompt),
    PROMPT(set_key::kCheckBoxPrompt, kPromptWidth, kRowHeight, colour::kText),
    EndSet(set_key::kCheckBoxPrompt),
    PROMPT(set_key::kTextPrompt, kPromptWidth, kStatementHeight, colour::kDimText),
    EndSet(set_key::kTextPrompt),
    PROMPT(set_key::kSubtitlePrompt, kRowWidth - 2 * kPromptLeft, kStatementHeight, colour::kTitle),
    Attr(set_key::kSubtitlePrompt, code::kFontSize, kTitleSize),
    EndSet(set_key::kSubtitlePrompt),
    PROMPT(set_key::kTitlePrompt, kRowWidth - 2 * kPromptLeft, kStatementHeight, colour::kTitle),
    Attr(set_key::kTitlePrompt, code::kFontSize, kTitleSize),
    EndSet(set_key::kTitlePrompt),
    // A button prompt (links, passwords, actions) spans the row up to the link arrow; an action's value
    // takes the same set.
    PROMPT(set_key::kButtonPrompt, kRowWidth - 2 * kPromptLeft - kArrowWidth, kRowHeight, colour::kLinkText),
    Attr(set_key::kButtonPrompt, code::kButtonCaptionWidth, kRowWidth - 2 * kPromptLeft - kArrowWidth),
    EndSet(set_key::kButtonPrompt),
    // An order's button keeps to the prompt column: its value shows beside it on two lines.
    PROMPT(set_key::kOrderPrompt, kPromptWidth, kTallRowHeight, colour::kLinkText),
    Attr(set_key::kOrderPrompt, code::kButtonCaptionWidth, kPromptWidth),
    EndSet(set_key::kOrderPrompt),
    Attr(set_key::kSeparator, code::kWidth, kRowWidth - 2 * kPromptLeft),
    Attr(set_key::kSeparator, code::kHeight, kSeparatorHeight),
    Attr(set_key::kSeparator, code::kText, colour::kRule),
    EndSet(set_key::kSeparator),
    // The small print's subtitles and texts.
    PROMPT(set_key::kSmallSubtitlePrompt, kRowWidth - 2 * kPromptLeft, kSmallStatementHeight,
           colour::kDimText),
    SMALL_PRINT(set_key::kSmallSubtitlePrompt),
    EndSet(set_key::kSmallSubtitlePrompt),
    PROMPT(set_key::kSmallTextPrompt, kPromptWidth, kSmallStatementHeight, colour::kDimText),
    SMALL_PRINT(set_key::kSmallTextPrompt),
    EndSet(set_key::kSmallTextPrompt),

    // Values.
    VALUE_PLACE(set_key::kOneOf, kValueWidth),
    BOX_LOOKS(set_key::kOneOf),
    TEXT_LOOKS(set_key::kOneOf, colour::kValue),
    Attr(set_key::kOneOf, code::kLabelLeft, 8),
    Attr(set_key::kOneOf, code::kDropWidth, 14),
    Attr(set_key::kOneOf, code::kDropHeight, 10),
    // The rows of its list: white, the focused row and the row under the pointer in the list's gold.
    Attr(set_key::kOneOf, code::kListItemText, colour::kValue),
    Attr(set_key::kOneOf, code::kListItemText + kFocusedItem, colour::kListLit),
    Attr(set_key::kOneOf, code::kListItemText + kHoverItem, colour::kListLit),
    EndSet(set_key::kOneOf),
    // Numbers and strings commit on Enter, and "+" and "-" store their step at once.
    VALUE_PLACE(set_key::kEntry, kValueWidth),
    BOX_LOOKS(set_key::kEntry),
    TEXT_LOOKS(set_key::kEntry, colour::kValue),
    Attr(set_key::kEntry, code::kLabelLeft, 8),
    Attr(set_key::kEntry, code::kAutoCommit, kOn),
    Attr(set_key::kEntry, code::kAlign, kCentred),
    EndSet(set_key::kEntry),
    Attr(set_key::kPassword, code::kAlign, kCentred),
    VALUE_PLACE(set_key::kPassword, kValueWidth),
    BOX_LOOKS(set_key::kPassword),
    TEXT_LOOKS(set_key::kPassword, colour::kValue),
    EndSet(set_key::kPassword),
    Attr(set_key::kToggle, code::kLeft, kValueLeft),
    Attr(set_key::kToggle, code::kTop, kControlTop),
    Attr(set_key::kToggle, code::kWidth, kToggleWidth),
    Attr(set_key::kToggle, code::kHeight, kControlHeight),
    Attr(set_key::kToggle, code::kFontSize, 11),
    TEXT_LOOKS(set_key::kToggle, colour::kValue),
    EndSet(set_key::kToggle),
    VALUE_PLACE(set_key::kTextValue, kValueWidth),
    TEXT_LOOKS(set_key::kTextValue, colour::kText),
    Attr(set_key::kTextValue, code::kVerticalAlign, kCentred),
    EndSet(set_key::kTextValue),
    VALUE_PLACE(set_key::kSmallTextValue, kValueWidth),
    TEXT_LOOKS(set_key::kSmallTextValue, colour::kDimText),
    Attr(set_key::kSmallTextValue, code::kTop, (kSmallStatementHeight - kControlHeight) / 2),
    Attr(set_key::kSmallTextValue, code::kVerticalAlign, kCentred),
    SMALL_PRINT(set_key::kSmallTextValue),
    EndSet(set_key::kSmallTextValue),
    VALUE_PLACE(set_key::kOrderValue, kValueWidth),
    TEXT_LOOKS(set_key::kOrderValue, colour::kText),
    Attr(set_key::kOrderValue, code::kHeight, kTallRowHeight - 2 * kControlTop),
    Attr(set_key::kOrderValue, code::kVerticalAlign, kCentred),
    EndSet(set_key::kOrderValue),
    // A date or a time is a box like the others; its editor opens inside it, and it grows to hold it.
    CLOCK_VALUE(set_key::kDate),
    EndSet(set_key::kDate),
    CLOCK_VALUE(set_key::kTime),
    EndSet(set_key::kTime),

    // The header of a page opened from another, and the arrow of a link.
    ARROW(set_key::kBackArrow),
    EndSet(set_key::kBackArrow),
    PROMPT(set_key::kBackButton, kRowWidth - 2 * kPromptLeft - kArrowWidth - 8, kRowHeight, colour::kTitle),
    Attr(set_key::kBackButton, code::kButtonCaptionWidth, kRowWidth - 2 * kPromptLeft - kArrowWidth - 8),
    EndSet(set_key::kBackButton),
    ARROW(set_key::kLinkArrow),
    EndSet(set_key::kLinkArrow),
    // Live readouts between a memory question's prompt and its value.
    PROMPT(set_key::kReadoutPrompt, kReadoutLeft - kPromptLeft - 8, kRowHeight, colour::kText),
    EndSet(set_key::kReadoutPrompt),
    READOUT(set_key::kReadoutChannelA, kReadoutLeft, kReadoutWidth),
    EndSet(set_key::kReadoutChannelA),
    READOUT(set_key::kReadoutChannelB, kReadoutLeft + kReadoutWidth + 8, kReadoutWidth),
    EndSet(set_key::kReadoutChannelB),
    READOUT(set_key::kReadoutVoltage, kReadoutLeft, 2 * kReadoutWidth + 8),
    EndSet(set_key::kReadoutVoltage),
    kEndOfSets,
};
#undef BOX_LOOKS
#undef TEXT_LOOKS
#undef VALUE_PLACE
#undef ROW
#undef LIT_ROW
#undef PROMPT
#undef READOUT
#undef CLOCK_VALUE
#undef ARROW
#undef SMALL_PRINT

}  // namespace

std::span<const frontend::AttributeSetRow> FormPageSets() { return kFormPageSets; }

}  // namespace frontend::pages
