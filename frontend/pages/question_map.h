// How a setup question becomes the nodes of its row: the control its value is edited with (layout, value
// type and value kind) and the attribute-set keys of the row, its prompt and its value.
#pragma once
#include <cstdint>
#include <span>

#include "engine/data/setup_data.h"
#include "frontend/tree/item_tree.h"
#include "frontend/tree/item_types.h"
#include "gui/toolkit/control/value_types.h"

namespace frontend::pages {

// Attribute-set keys of a form page's nodes.
namespace set_key {
// Rows.
inline constexpr uint32_t kRow = 0x10000, kStatementRow = 0x10020, kClockRow = 0x10021, kLinkRow = 0x10022,
                          kTallRow = 0x10023;  // two lines of value: an order
// Prompts.
inline constexpr uint32_t kPrompt = 0x10001, kButtonPrompt = 0x10002, kSubtitlePrompt = 0x10005,
                          kTextPrompt = 0x10006, kCheckBoxPrompt = 0x10009, kOneOfPrompt = 0x1000B,
                          kTitlePrompt = 0x1000D, kSeparator = 30789,
                          kOrderPrompt = 0x10024,  // the button of an order, as tall as its row
    kPasswordPrompt = 0x10027;                     // a password's button, beside its state
// The board's form of small print: its subtitles, texts and the texts' values in the small font.
inline constexpr uint32_t kSmallSubtitlePrompt = 0x1001D, kSmallTextPrompt = 0x1001E,
                          kSmallTextValue = 0x1001F;
// Values.
inline constexpr uint32_t kToggle = 0x10004, kTextValue = 0x10007, kOneOf = 0x1000A, kPassword = 0x1000C,
                          kDate = 0x1000F, kTime = 0x10010, kEntry = 0x10012, kCaptionValue = 0x10001,
                          kActionValue = 0x10002, kOrderValue = 0x10008;
// The page, its picture, its list and the arrow of a link row.
inline constexpr uint32_t kPage = 30748, kPagePicture = 30749, kList = 30750, kLinkArrow = 30790;
// The header of a page opened from another: its row, the arrow and the button with the form path.
inline constexpr uint32_t kBackRow = 0x10011, kBackArrow = 30791, kBackButton = 30746;
// A memory question with live readouts: its prompt narrowed for 0, 1, 2, 3 or more boxes' worth (a caption
// prompt, a one-of's prompt), a box per value for up to four values, or one wide box (a voltage's own).
inline constexpr uint32_t kReadoutPrompts[] = {0x10013, 0x10014, 0x10015, 0x10016, 0x10017};
inline constexpr uint32_t kReadoutOneOfPrompts[] = {0x10018, 0x10019, 0x1001A, 0x1001B, 0x1001C};
inline constexpr uint32_t kReadoutBoxes[] = {30783, 30784, 30785, 30786};
inline constexpr uint32_t kReadoutChannelA = kReadoutBoxes[0], kReadoutWide = 30787, kReadoutVoltage = 30788;
}  // namespace set_key

// The text of a TEXT statement that draws a separator line instead.
inline constexpr char16_t kSeparatorText[] = u":--:";

// What the value node of a question is.
struct ValueControl {
  LayoutType layout = LayoutType::None;
  gui::ValueType type{};
  gui::ValueKind kind{};
  uint32_t key = 0;
  bool reports = false;  // the control's events go to the page
};

// The value control of a question by its control type; layout None for types that show no value (an order
// among them).
ValueControl MapControlToNode(const engine::SetupControlRecord& question);
// The value control of a question's row on a form page: as MapControlToNode, but an order is shown as its
// entries' texts.
ValueControl FormRowValueControl(const engine::SetupControlRecord& question);

// The display of a NUMERIC question: bits 4-5 of its flags byte (signed, unsigned or hexadecimal).
gui::DisplayFlag NumericDisplay(std::span<const uint8_t> opcode);
// The integer value type of a number of `width` bytes shown with `display`; U8 for another width.
gui::ValueType NumericValueType(uint16_t width, gui::DisplayFlag display, bool& known);

enum class PromptLook { Caption, Button, Separator };
struct PromptControl {
  PromptLook look = PromptLook::Caption;
  uint32_t key = set_key::kPrompt;
};
// The prompt of a row; `is_separator` says that the TEXT statement's prompt is the separator text.
PromptControl PromptOf(const engine::SetupControlRecord& question, bool is_separator);
uint32_t RowKeyOf(const engine::SetupControlRecord& question);
// The prompt's key in a row of a list's element: a link's button, a subtitle's, a text's, a checkbox's or a
// one-of's, and the plain prompt's for any other.
uint32_t ElementPromptKeyOf(const engine::SetupControlRecord& question);

// Whether the statement is a SUBTITLE opcode (whose row has only its prompt).
bool IsSubtitle(const engine::SetupControlRecord& question);
// Records that carry only conditions or markers, and get no row.
bool HasRow(const engine::SetupControlRecord& question);

// The page ticks (seconds) between two re-reads of a question with a REFRESH interval, which the parser keeps
// in fifths of a second: dates and times at their interval, actions every interval ticks, other questions
// at half their rate; at least one tick for any interval at all. 0: never. The board's hardware monitor
// form polls its one-ofs with a callback even without an interval: their driver changes them at run time.
uint8_t RefreshTicks(const engine::SetupControlRecord& question, uint16_t form_id);
// Whether the row's refresh waits while a pointer button is held: the choices of the board's polled form.
bool RefreshWaitsForPointer(const engine::SetupControlRecord& question, uint16_t form_id);

// A form of the board's own form set (a page without a form set entry counts as one): the forms that the
// front end knows by their ids (the start form, My Favorite) are looked for there only, whatever another
// driver numbers its forms.
bool IsBoardForm(const engine::SetupPageRecord& page, uint16_t form_id);

}  // namespace frontend::pages
