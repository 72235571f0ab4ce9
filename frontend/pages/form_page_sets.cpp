#include "frontend/pages/form_page_sets.h"

#include "frontend/pages/question_map.h"
#include "gui/controls/choice/option_list_container.h"
#include "gui/controls/display/caption_container.h"
#include "gui/controls/display/caption_picture_container.h"
#include "gui/toolkit/control/control_container.h"

namespace frontend::pages {
namespace {

namespace code {
using namespace gui::attribute;
inline constexpr uint32_t kNominalHeight = gui::CCaptionContainer::kNominalHeight,
                          kVerticalAlign = gui::CCaptionContainer::kVerticalAlignment;
// A row's placement: where its first part goes, and the gaps between parts and lines of parts.
inline constexpr uint32_t kStartX = kFirstLayoutParameter + 2, kStartY = kFirstLayoutParameter + 3,
                          kGapX = kFirstLayoutParameter + 4, kGapY = kFirstLayoutParameter + 5;
// A list's spacing between rows.
inline constexpr uint32_t kRowSpacing = kLastLayoutParameter;
// The picture of each look: normal, focused, hover.
inline constexpr uint32_t kImageNormal = kFirstImageId, kImageFocused = kFirstImageId + 1,
                          kImageHover = kFirstImageId + 3;
// Border colours and fills by look (normal, focused, disabled, hover, hover-focused).
inline constexpr uint32_t kBorderNormal = kFirstBorderColour, kFillNormal = kFirstFillColour;
// An edit box stores "+" and "-" steps at once; a one-of's drop mark; a date's or time's fields.
inline constexpr uint32_t kCaptionLeft = 333, kAutoCommit = 355, kDropHeight = 512, kDropWidth = 513,
                          kFieldWidth = 527, kFieldHeight = 528;
}  // namespace code
namespace set = set_key;
using namespace page_metrics;

// White on the page's picture, grey for what is grayed out, two greys for subtitles and texts.
namespace colour {
inline constexpr uint32_t kText = 0xFFFFFFFF, kGrayedOut = 0xFF727271, kSubtitle = 0xFF9FA0A0,
                          kStatement = 0xFFB5B5B6, kSmallPrintFocus = 0xFFF2F2F2, kListLit = 0xFFF2B700;
// A row under the focus and under the pointer: white glass over the picture.
inline constexpr uint32_t kRowFocused = 0x55FFFFFF, kRowHover = 0x20FFFFFF;
// The value boxes (ours): a grey frame that turns white with the focus, on the page's dark.
inline constexpr uint32_t kBoxBorders[gui::kLooks] = {kGrayedOut, kText, 0xFF3C3D3F, kStatement, kText};
inline constexpr uint32_t kBoxFills[gui::kLooks] = {0xFF1B1C1E, 0xFF2B2C2D, 0xFF161718, 0xFF222325,
                                                    0xFF2B2C2D};
}  // namespace colour

constexpr uint32_t kTextSize = 14, kSmallTextSize = 12, kReadoutTextSize = 10, kWideReadoutTextSize = 12;
constexpr uint32_t kOn = 1, kOff = 0, kCentred = 1, kLeftAligned = 0;
// The program's picture package; the page's ground, the arrows and the readout boxes.
constexpr efi::Guid kPictures = gui::kImagePackageGuid;
constexpr uint32_t kPageGround = 2, kBackArrow = 9, kBackArrowLit = 10, kLinkArrow = 277,
                   kReadoutBoxes[] = {268, 269, 270, 271}, kWideReadoutBox = 272;
// The readout boxes; their caption stands at (0, 10) in a 50-wide box, centred in a wide one.
constexpr uint32_t kReadoutWidth = 50, kWideReadoutWidth = 60, kReadoutHeight = 28, kReadoutCaptionTop = 10;
// The separator line and the parts of the header of a page opened from another.
constexpr uint32_t kSeparatorWidth = 750, kSeparatorHeight = 10, kArrowWidth = 15, kBackArrowWidth = 27,
                   kBackButtonWidth = 736, kBackRowStart = 23, kLinkRowStart = 35, kButtonWidth = 700;
// The small print's lines.
constexpr uint32_t kSmallSubtitleWidth = 800, kSmallLineHeight = 20, kSmallValueWidth = 250;
// A one-of's prompt is a little taller than the others.
constexpr uint32_t kOneOfPromptHeight = 28;
// The narrower prompts of a memory question, by the room its readout boxes take (0, 1, 2, 3, more).
constexpr uint32_t kReadoutPromptWidths[] = {450, 400, 350, 300, 440};
static_assert(std::size(kReadoutPromptWidths) == std::size(set::kReadoutPrompts) &&
              std::size(kReadoutPromptWidths) == std::size(set::kReadoutOneOfPrompts));

template <size_t N>
using Table = SetTable<N>;

template <size_t N>
constexpr void AddBox(Table<N>& t, uint32_t key, uint32_t w, uint32_t h) {
  t.Add(Attr(key, code::kWidth, w)).Add(Attr(key, code::kHeight, h));
}
template <size_t N>
constexpr void AddAt(Table<N>& t, uint32_t key, uint32_t x, uint32_t y, uint32_t w, uint32_t h) {
  t.Add(Attr(key, code::kLeft, x)).Add(Attr(key, code::kTop, y));
  AddBox(t, key, w, h);
}
template <size_t N>
constexpr void AddPicture(Table<N>& t, uint32_t key, uint32_t normal, uint32_t focused, uint32_t hover) {
  t.Add(AttrGuid(key, code::kFirstImageGuid, kPictures)).Add(Attr(key, code::kImageNormal, normal));
  if (focused) t.Add(Attr(key, code::kImageFocused, focused));
  if (hover) t.Add(Attr(key, code::kImageHover, hover));
}
// A row: its width, its height from its parts, and where they go.
template <size_t N>
constexpr void AddRow(Table<N>& t, uint32_t key, uint32_t start_x, uint32_t start_y, uint32_t gap_y) {
  t.Add(Attr(key, code::kWidth, kRowWidth))
      .Add(Attr(key, code::kAutoHeight, kOn))
      .Add(Attr(key, code::kStartX, start_x))
      .Add(Attr(key, code::kStartY, start_y))
      .Add(Attr(key, code::kGapX, 0))
      .Add(Attr(key, code::kGapY, gap_y));
}
template <size_t N>
constexpr void AddLitRow(Table<N>& t, uint32_t key, uint32_t start_x) {
  AddRow(t, key, start_x, kRowInset, 10);
  t.Add(Attr(key, code::kFocusedBackground, colour::kRowFocused))
      .Add(Attr(key, code::kHoverBackground, colour::kRowHover))
      .Add(EndSet(key));
}
// A line of text, one line high, left-aligned and centred in its height; `grayed` says whether it turns
// grey when grayed out, `fits` Fixed keeps it at its width whatever its text.
enum class GrayedInk { Grey, Same };
enum class Fits { Default, Fixed };
template <size_t N>
constexpr void AddLine(Table<N>& t, uint32_t key, uint32_t w, uint32_t h, uint32_t ink, uint32_t size,
                       GrayedInk grayed, Fits fits) {
  AddBox(t, key, w, h);
  t.Add(Attr(key, code::kTextColour, ink));
  if (grayed == GrayedInk::Grey) t.Add(Attr(key, code::kDisabledText, colour::kGrayedOut));
  t.Add(Attr(key, code::kFontSize, size))
      .Add(Attr(key, code::kNominalHeight, h))
      .Add(Attr(key, code::kAutoHeight, kOn));
  if (fits == Fits::Fixed) t.Add(Attr(key, code::kAutoSize, kOff));
  t.Add(Attr(key, code::kVerticalAlign, kCentred)).Add(Attr(key, code::kTextAlignment, kLeftAligned));
}
template <size_t N>
constexpr void AddSmallPrint(Table<N>& t, uint32_t key, uint32_t w, uint32_t ink) {
  AddLine(t, key, w, kSmallLineHeight, ink, kSmallTextSize, GrayedInk::Same, Fits::Fixed);
  t.Add(AttrGuid(key, code::kFontGuid, kSmallFontGuid)).Add(EndSet(key));
}
// A button's text: white in every look but the grayed-out one.
template <size_t N>
constexpr void AddButtonText(Table<N>& t, uint32_t key) {
  t.Add(Attr(key, code::kTextColour, colour::kText))
      .Add(Attr(key, code::kFocusedText, colour::kText))
      .Add(Attr(key, code::kHoverText, colour::kText))
      .Add(Attr(key, code::kFontSize, kTextSize))
      .Add(Attr(key, code::kVerticalAlign, kCentred));
}
// A value box (ours): in the value column, one line high, framed, white text.
template <size_t N>
constexpr void AddValueBox(Table<N>& t, uint32_t key, uint32_t w) {
  AddBox(t, key, w, kControlHeight);
  AddButtonText(t, key);
  t.Add(Attr(key, code::kDisabledText, colour::kGrayedOut));
  for (uint32_t look = 0; look < gui::kLooks; look++)
    t.Add(Attr(key, code::kBorderNormal + look, colour::kBoxBorders[look]))
        .Add(Attr(key, code::kFillNormal + look, colour::kBoxFills[look]));
}
template <size_t N>
constexpr void AddReadout(Table<N>& t, uint32_t key, uint32_t w, uint32_t image, uint32_t size) {
  AddAt(t, key, 0, 0, w, kReadoutHeight);
  AddPicture(t, key, image, 0, 0);
  t.Add(Attr(key, code::kFontSize, size));
}

constexpr auto kSets = [] {
  Table<640> t;
  // The page, its ground and its list.
  AddAt(t, set::kPage, 0, kPageTop, kPageWidth, kPageHeight);
  t.Add(EndSet(set::kPage));
  AddAt(t, set::kPagePicture, 0, 0, kPageWidth, kPageHeight);
  AddPicture(t, set::kPagePicture, kPageGround, 0, 0);
  t.Add(EndSet(set::kPagePicture));
  AddAt(t, set::kList, 0, kListTop, kPageWidth, kPageHeight - 2 * kListTop);
  t.Add(Attr(set::kList, code::kHorizontalMargin, 0))
      .Add(Attr(set::kList, code::kVerticalMargin, 0))
      .Add(Attr(set::kList, code::kRowSpacing, 2))
      .Add(EndSet(set::kList));

  // Rows: questions light up under the focus and the pointer; statements, dates and times do not.
  AddLitRow(t, set::kRow, kPromptLeft);
  AddLitRow(t, set::kBackRow, kBackRowStart);
  AddLitRow(t, set::kLinkRow, kLinkRowStart);
  AddLitRow(t, set::kTallRow, kPromptLeft);
  AddRow(t, set::kStatementRow, kPromptLeft, 0, 0);
  t.Add(EndSet(set::kStatementRow));
  AddRow(t, set::kClockRow, kPromptLeft, kRowInset, 10);
  t.Add(EndSet(set::kClockRow));

  // Prompts.
  AddLine(t, set::kPrompt, kPromptWidth, kControlHeight, colour::kText, kTextSize, GrayedInk::Grey,
          Fits::Default);
  t.Add(EndSet(set::kPrompt));
  for (size_t n = 0; n < std::size(kReadoutPromptWidths); n++) {
    uint32_t key = set::kReadoutPrompts[n];
    AddLine(t, key, kReadoutPromptWidths[n], kControlHeight, colour::kText, kTextSize, GrayedInk::Grey,
            n == 0 ? Fits::Default : Fits::Fixed);
    t.Add(EndSet(key));
  }
  for (uint32_t key :
       {set::kOneOfPrompt, set::kReadoutOneOfPrompts[0], set::kReadoutOneOfPrompts[1],
        set::kReadoutOneOfPrompts[2], set::kReadoutOneOfPrompts[3], set::kReadoutOneOfPrompts[4]}) {
    uint32_t width = kPromptWidth;
    for (size_t n = 0; n < std::size(kReadoutPromptWidths); n++)
      if (key == set::kReadoutOneOfPrompts[n]) width = kReadoutPromptWidths[n];
    t.Add(Attr(key, code::kLeft, 0)).Add(Attr(key, code::kTop, 0)).Add(Attr(key, code::kVerticalMargin, 0));
    AddLine(t, key, width, kOneOfPromptHeight, colour::kText, kTextSize, GrayedInk::Grey, Fits::Fixed);
    t.Add(EndSet(key));
  }
  AddLine(t, set::kCheckBoxPrompt, kPromptWidth, kControlHeight, colour::kText, kTextSize, GrayedInk::Grey,
          Fits::Fixed);
  t.Add(Attr(set::kCheckBoxPrompt, code::kVerticalMargin, 0)).Add(EndSet(set::kCheckBoxPrompt));
  AddLine(t, set::kSubtitlePrompt, 300, kControlHeight, colour::kSubtitle, kTextSize, GrayedInk::Same,
          Fits::Fixed);
  t.Add(EndSet(set::kSubtitlePrompt));
  AddLine(t, set::kTextPrompt, kPromptWidth, kControlHeight, colour::kStatement, kTextSize, GrayedInk::Same,
          Fits::Fixed);
  t.Add(EndSet(set::kTextPrompt));
  AddLine(t, set::kTitlePrompt, 550, kControlHeight, colour::kSubtitle, kTextSize, GrayedInk::Grey,
          Fits::Default);
  t.Add(EndSet(set::kTitlePrompt));
  // A button prompt (links, passwords, actions) spans the row up to the link arrow; an action's value
  // takes the same set.
  AddBox(t, set::kButtonPrompt, kButtonWidth, kControlHeight);
  AddButtonText(t, set::kButtonPrompt);
  t.Add(Attr(set::kButtonPrompt, code::kDisabledText, colour::kGrayedOut)).Add(EndSet(set::kButtonPrompt));
  // An order's button keeps to the prompt column: its value shows beside it on two lines.
  AddBox(t, set::kOrderPrompt, kPromptWidth, 2 * kControlHeight);
  AddButtonText(t, set::kOrderPrompt);
  t.Add(Attr(set::kOrderPrompt, code::kDisabledText, colour::kGrayedOut)).Add(EndSet(set::kOrderPrompt));
  // A password's button keeps to the prompt column: whether one is set shows beside it.
  AddBox(t, set::kPasswordPrompt, kPromptWidth, kControlHeight);
  AddButtonText(t, set::kPasswordPrompt);
  t.Add(Attr(set::kPasswordPrompt, code::kDisabledText, colour::kGrayedOut))
      .Add(EndSet(set::kPasswordPrompt));
  AddBox(t, set::kSeparator, kSeparatorWidth, kSeparatorHeight);
  t.Add(Attr(set::kSeparator, code::kTextColour, colour::kSubtitle))
      .Add(Attr(set::kSeparator, code::kAutoHeight, kOff))
      .Add(EndSet(set::kSeparator));
  // The small print's subtitles and texts, and the texts' values.
  AddSmallPrint(t, set::kSmallSubtitlePrompt, kSmallSubtitleWidth, colour::kSubtitle);
  AddSmallPrint(t, set::kSmallTextPrompt, kPromptWidth, colour::kStatement);
  AddBox(t, set::kSmallTextValue, kSmallValueWidth, kSmallLineHeight);
  t.Add(Attr(set::kSmallTextValue, code::kAutoHeight, kOn))
      .Add(Attr(set::kSmallTextValue, code::kFocusedBackground, colour::kSmallPrintFocus))
      .Add(Attr(set::kSmallTextValue, code::kTextColour, colour::kStatement))
      .Add(Attr(set::kSmallTextValue, code::kFontSize, kSmallTextSize))
      .Add(AttrGuid(set::kSmallTextValue, code::kFontGuid, kSmallFontGuid))
      .Add(Attr(set::kSmallTextValue, code::kVerticalAlign, kCentred))
      .Add(Attr(set::kSmallTextValue, code::kTextAlignment, kLeftAligned))
      .Add(EndSet(set::kSmallTextValue));

  // Values (ours), in the column after the prompt.
  AddValueBox(t, set::kOneOf, kValueWidth);
  t.Add(Attr(set::kOneOf, code::kCaptionLeft, 8))
      .Add(Attr(set::kOneOf, code::kDropWidth, 14))
      .Add(Attr(set::kOneOf, code::kDropHeight, 10))
      // The rows of its list (text and background by look: normal, focused, hover): white, the focused row
      // and the row under the pointer in the list's gold.
      .Add(Attr(set::kOneOf, gui::attribute::kFirstItemColour, colour::kText))
      .Add(Attr(set::kOneOf, gui::attribute::kFirstItemColour + 2, colour::kListLit))
      .Add(Attr(set::kOneOf, gui::attribute::kFirstItemColour + 4, colour::kListLit))
      .Add(EndSet(set::kOneOf));
  // Numbers and strings commit on Enter, and "+" and "-" store their step at once.
  AddValueBox(t, set::kEntry, kValueWidth);
  t.Add(Attr(set::kEntry, code::kCaptionLeft, 8))
      .Add(Attr(set::kEntry, code::kAutoCommit, kOn))
      .Add(Attr(set::kEntry, code::kTextAlignment, kCentred))
      .Add(EndSet(set::kEntry));
  AddValueBox(t, set::kPassword, kValueWidth);
  t.Add(Attr(set::kPassword, code::kTextAlignment, kCentred)).Add(EndSet(set::kPassword));
  AddBox(t, set::kToggle, 64, kControlHeight);
  AddButtonText(t, set::kToggle);
  t.Add(Attr(set::kToggle, code::kFontSize, 11))
      .Add(Attr(set::kToggle, code::kDisabledText, colour::kGrayedOut))
      .Add(EndSet(set::kToggle));
  AddLine(t, set::kTextValue, kValueWidth, kControlHeight, colour::kStatement, kTextSize, GrayedInk::Same,
          Fits::Fixed);
  t.Add(EndSet(set::kTextValue));
  AddLine(t, set::kOrderValue, kValueWidth, 2 * kControlHeight, colour::kText, kTextSize, GrayedInk::Grey,
          Fits::Fixed);
  t.Add(EndSet(set::kOrderValue));
  // A date or a time is a box like the others; its editor opens inside it, and it grows to hold it. No frame
  // shows round its value, which starts where the texts' values do.
  for (uint32_t key : {set::kDate, set::kTime}) {
    AddValueBox(t, key, kValueWidth);
    t.Add(Attr(key, code::kCaptionLeft, 0))
        .Add(Attr(key, code::kTextAlignment, kLeftAligned))
        .Add(Attr(key, code::kFieldWidth, 64))
        .Add(Attr(key, code::kFieldHeight, 32))
        .Add(Attr(key, code::kStartX, 10))
        .Add(Attr(key, code::kStartY, 8))
        .Add(Attr(key, code::kGapX, 8))
        .Add(Attr(key, code::kGapY, 6))
        .Add(EndSet(key));
  }

  // The header of a page opened from another, and the arrow of a link.
  AddBox(t, set::kBackArrow, kBackArrowWidth, kControlHeight);
  t.Add(Attr(set::kBackArrow, code::kCaptionLeft, 0));
  AddPicture(t, set::kBackArrow, kBackArrow, kBackArrowLit, kBackArrowLit);
  t.Add(EndSet(set::kBackArrow));
  t.Add(Attr(set::kBackButton, code::kWidth, kBackButtonWidth))
      .Add(Attr(set::kBackButton, code::kAutoHeight, kOn));
  AddButtonText(t, set::kBackButton);
  t.Add(EndSet(set::kBackButton));
  AddAt(t, set::kLinkArrow, 0, 0, kArrowWidth, kControlHeight);
  AddPicture(t, set::kLinkArrow, kLinkArrow, kLinkArrow, kLinkArrow);
  t.Add(EndSet(set::kLinkArrow));

  // Live readouts between a memory question's prompt and its value.
  for (size_t k = 0; k < std::size(set::kReadoutBoxes); k++) {
    AddReadout(t, set::kReadoutBoxes[k], kReadoutWidth, kReadoutBoxes[k], kReadoutTextSize);
    t.Add(Attr(set::kReadoutBoxes[k], gui::attribute::kCaptionX, 0))
        .Add(Attr(set::kReadoutBoxes[k], gui::attribute::kCaptionY, kReadoutCaptionTop))
        .Add(EndSet(set::kReadoutBoxes[k]));
  }
  for (uint32_t key : {set::kReadoutWide, set::kReadoutVoltage}) {
    AddReadout(t, key, kWideReadoutWidth, kWideReadoutBox, kWideReadoutTextSize);
    t.Add(EndSet(key));
  }
  t.Add(kEndOfSets);
  return t;
}();

}  // namespace

std::span<const frontend::AttributeSetRow> FormPageSets() { return kSets.sets(); }

}  // namespace frontend::pages
