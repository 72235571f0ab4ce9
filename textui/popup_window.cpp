/*
 * Draws framed windows centred on the screen, with an optional title and legend, and supplies the
 * method table that other popups build on. MakePopupTable fills the slots a popup leaves empty
 * with the ones from here. PopupDraw first lets PlacePopup settle size and position, then draws
 * frames and texts from them, and ends with the base control's Draw. Outside the simple mode, the
 * title and legend bands lie above and below the control's own rectangle. Title and legend are
 * owned by the window and freed with it.
 */
#include "textui/popup_window.h"

#include <algorithm>

#include "engine/core/hooks.h"
#include "engine/core/pool.h"
#include "engine/core/text.h"
#include "textui/colours.h"
#include "textui/text_routines.h"
#include "textui/text_screen.h"

namespace textui {
namespace {

inline constexpr size_t kEntryForegroundColor = 14, kEntryBackgroundColor = 15;
inline constexpr uint16_t kNarrowMargin = 10;  // an over-wide popup keeps this many columns free
inline constexpr size_t kEllipsisLength = 3;
inline constexpr size_t kMaxLegendLines = 8;

PopupWindow* AsPopup(UiObject* object) { return reinterpret_cast<PopupWindow*>(object); }

efi::Status PopupCreate(UiObject** object) {
  return CreateDerived(object, sizeof(PopupWindow), UiControlTable(), PopupWindowTable());
}

efi::Status PopupDestroy(UiObject* object, bool free_object) {
  if (!object) return EFI_SUCCESS;
  (void)UiControlTable().Destroy(object, false);
  // Both strings are freed while the object still exists; the base call before left its memory
  // alone for this.
  efi::Ignore(engine::FreePoolAndClear(&AsPopup(object)->title));
  efi::Ignore(engine::FreePoolAndClear(&AsPopup(object)->legend));
  if (free_object) engine::FreePool(object);
  return EFI_SUCCESS;
}

// A line wider than the room is cut and ends in "...", then drawn as " text " centred across the screen.
void DrawBorderText(const efi::Char16* text, size_t length, int row, size_t room) {
  efi::Char16 line[kMaxScreenColumns + 3];
  // Two columns are held back for the blanks on either side of the text.
  size_t n = std::min(length, size_t(kMaxScreenColumns - 2));
  // Measured in cells: a wide glyph takes two.
  bool cut = room > kEllipsisLength && engine::TextCells(text) > room;
  // In a room of 20 cells a longer text keeps what fits in 17 and gets three dots. A room of 3 or
  // fewer could hold nothing but dots, so there the text is not shortened.
  if (cut) n = std::min(n, engine::CountCharsInWidth(text, room - kEllipsisLength));
  line[0] = u' ';
  for (size_t i = 0; i < n; i++) line[1 + i] = text[i];
  size_t end = 1 + n;
  if (cut)
    for (size_t i = 0; i < kEllipsisLength; i++) line[end++] = u'.';
  line[end++] = u' ';
  line[end] = 0;
  // Centring over the whole screen also centres the text on the popup, since PlacePopup puts the
  // popup in the middle.
  WriteAlignedString(0, ScreenColumns(), row, line, end, Justify::Centre, kKeepAttribute);
}

// The question a popup stands for, as its title is drawn: its opcode's first byte and its control type.
constexpr uint8_t kRefOpcode = 0x0F, kPasswordOpcode = 0x08, kStringOpcode = 0x1C;
constexpr uint16_t kOneOfType = 6, kCheckBoxType = 10, kTypeMask = 0x0FFF;
constexpr uint16_t kWrapIndent = 2, kWrapMargin = 3;
constexpr uint8_t kKeepCellAttributes = 0;  // the core's writers keep what is there

// Without an opcode the answer is 0, which matches none of the kinds tested in DrawTitle.
uint8_t OpcodeOf(const UiControl& c) {
  return c.record.opcode ? *reinterpret_cast<const uint8_t*>(uintptr_t(c.record.opcode)) : 0;
}

// A title on its row: a one-of's, a string's or a link's without colour escapes (a prompt may colour its
// words on a page; on a border they would stand as text); a string's and a password's wrapped over the rows
// it needs from two cells in; any other cut to fit and centred across the screen.
void DrawTitle(const PopupWindow& p, int row, size_t room) {
  const UiControl& c = p.control;
  uint8_t opcode = OpcodeOf(c);
  // Bits above the low twelve are ignored: 0x1006 still counts as type 6.
  uint16_t type = uint16_t(c.record.control_type & kTypeMask);
  bool plain = type == kOneOfType || type == kCheckBoxType || opcode == kStringOpcode || opcode == kRefOpcode;
  // The stripped copy is released on return. If it could not be made, the title is drawn as it
  // stands, colour escapes included.
  engine::PoolPtr<efi::Char16> stripped(plain ? StripColorEscapes(p.title) : nullptr);
  const efi::Char16* text = stripped ? stripped.get() : p.title;
  // The width must exceed the margin, so that at least one cell remains and the division below
  // cannot be by zero.
  if ((opcode == kPasswordOpcode || opcode == kStringOpcode) && c.width > kWrapMargin) {
    uint16_t width = uint16_t(c.width - kWrapMargin);
    size_t cells = engine::TextCells(text);
    // Rounds up: 50 cells at a width of 27 give 76 / 27, so 2 lines. An empty title gives 0 and is
    // then drawn as one line.
    auto lines = uint16_t((cells + width - 1) / width);
    engine::WriteWrappedText(uint16_t(c.column + kWrapIndent), uint16_t(row), width, lines ? lines : 1, text,
                             kKeepCellAttributes);
    return;
  }
  DrawBorderText(text, engine::StrLen(text), row, room);
}

efi::Status PopupDraw(UiObject* object) {
  PopupWindow* p = AsPopup(object);
  UiControl& c = p->control;
  // Has to come first: it may shrink the popup and sets its row and column, which everything below
  // is computed from.
  PlacePopup(p);
  uint8_t attribute = Attribute(c);
  size_t room = c.width > 2 ? c.width - 2 : 0;
  // The simple frame has no bands: the title sits on the top border itself and the legend is not
  // drawn.
  if (p->framed_mode == FramedMode::Simple) {
    DrawShadowBox(c.column, c.row, c.width, c.height, attribute, p->frame != 0, true);
    if (p->title) DrawTitle(*p, c.row, room);
    return UiControlTable().Draw(object);
  }
  // A title adds two rows, the outer border and the text, and shares the rectangle's top border as
  // its lower edge.
  int title_rows = p->title ? 2 : 0;
  TextLine lines[kMaxLegendLines];
  // Wrapped at the full screen width, not the popup's; a line too wide for the popup is shortened
  // when it is written.
  size_t legend_lines = p->legend ? WrapText(p->legend, kMaxScreenColumns, lines, kMaxLegendLines) : 0;
  int legend_rows = legend_lines ? int(legend_lines) + 1 : 0;
  // For row 10, height 5, a title and one legend line, top is 8 and total 9. The title is then on
  // row 9, the inner borders on 10 and 14, the legend on 15 and the bottom border on 16.
  int top = c.row - title_rows, total = c.height + title_rows + legend_rows;
  FillScreenRect(c.column, top, c.width, total, u' ', attribute);
  // The extra row makes each band overlap the rectangle's border, so the two share one line
  // instead of showing a double one.
  if (p->title) DrawBoxFrame(c.column, top, c.width, title_rows + 1, attribute);
  if (legend_rows) DrawBoxFrame(c.column, c.row + c.height - 1, c.width, legend_rows + 1, attribute);
  DrawBoxFrame(c.column, top, c.width, total, attribute);
  // The joins come after the outer frame, whose plain sides would otherwise overwrite them.
  if (p->legend && legend_rows) {
    // The bands' joins.
    PutCell(c.column, c.row + c.height - 1, glyph::kVerticalRight, attribute);
    PutCell(c.column + c.width - 1, c.row + c.height - 1, glyph::kVerticalLeft, attribute);
  }
  if (p->title) {
    PutCell(c.column, c.row, glyph::kVerticalRight, attribute);
    PutCell(c.column + c.width - 1, c.row, glyph::kVerticalLeft, attribute);
    DrawTitle(*p, c.row - 1, room);
  }
  for (size_t i = 0; i < legend_lines; i++) {
    efi::Char16 line[kMaxScreenColumns + 1];
    size_t n = std::min(lines[i].length, size_t(kMaxScreenColumns));
    for (size_t k = 0; k < n; k++) line[k] = p->legend[lines[i].start + k];
    line[n] = 0;
    // With room for 30, a line of 40 characters becomes 24 characters and three dots, which leaves
    // three columns spare. Unlike the title, the legend is measured in characters, not in cells.
    if (n > room && room > kEllipsisLength + 3) {
      n = room - 3 - kEllipsisLength;
      for (size_t k = 0; k < kEllipsisLength; k++) line[n + k] = u'.';
      n += kEllipsisLength;
      line[n] = 0;
    }
    WriteAlignedString(c.column + 1, c.column + c.width - 1, c.row + c.height + int(i), line, n,
                       Justify::Centre, kKeepAttribute);
  }
  MarkRowsDirty(top, top + total);
  return UiControlTable().Draw(object);
}

// SetFocus reports success without recording anything; a popup that has to know its focus uses
// MarkPopupFocus instead. Keys and row counts are left to the popups built on this table.
const ControlMethodTable kPopupTable = {
    .Create = PopupCreate,
    .Destroy = PopupDestroy,
    .Initialize = [](UiObject* o, const void* r) { return UiControlTable().Initialize(o, r); },
    .Draw = PopupDraw,
    .OnAction = ReturnUnsupported<UiObject*, InputSource*>,
    .SetNotify = [](UiObject* o, void* x, NotifyCallback cb,
                    void* k) { return UiObjectTable().SetNotify(o, x, cb, k); },
    .SetFocus = ReturnSuccess<UiObject*, uint8_t>,
    .MoveTo = [](UiObject* o, uint16_t c, uint16_t r) { return UiControlTable().MoveTo(o, c, r); },
    .Resize = [](UiObject* o, uint16_t w, uint16_t h) { return UiControlTable().Resize(o, w, h); },
    .SetColors = [](UiObject* o, uint8_t f, uint8_t b) { return UiControlTable().SetColors(o, f, b); },
    .RowsNeeded = ReturnUnsupported<UiObject*, void*, uint16_t*>,
    .extra = {},
};

}  // namespace

const ControlMethodTable& PopupWindowTable() { return kPopupTable; }

// The table comes in by value, so the caller's own stays as it was. Only null slots are filled,
// and `extra` is passed through untouched, so a popup's additional methods survive.
ControlMethodTable MakePopupTable(ControlMethodTable own) {
  const ControlMethodTable& popup = PopupWindowTable();
  auto fill = [](auto& slot, auto inherited) {
    if (!slot) slot = inherited;
  };
  fill(own.Create, popup.Create);
  fill(own.Destroy, popup.Destroy);
  fill(own.Initialize, popup.Initialize);
  fill(own.Draw, popup.Draw);
  fill(own.OnAction, popup.OnAction);
  fill(own.SetNotify, popup.SetNotify);
  fill(own.SetFocus, popup.SetFocus);
  fill(own.MoveTo, popup.MoveTo);
  fill(own.Resize, popup.Resize);
  fill(own.SetColors, popup.SetColors);
  fill(own.RowsNeeded, popup.RowsNeeded);
  return own;
}

// Stores the focus flag without drawing; the change shows at the next Draw.
efi::Status MarkPopupFocus(UiObject* object, uint8_t focused) {
  reinterpret_cast<PopupWindow*>(object)->control.focused = focused;
  return EFI_SUCCESS;
}

// Runs on each draw and computes the position anew, so a place set earlier through MoveTo does not
// last.
void PlacePopup(PopupWindow* popup) {
  UiControl& c = popup->control;
  uint16_t columns = ScreenColumns(), rows = ScreenRows();
  // On 80 columns a width of 100 becomes 70, while exactly 80 is kept. The new width is stored in
  // the control.
  if (c.width > columns) c.width = uint16_t(columns - kNarrowMargin);
  // Height is limited before the centring, so the difference below cannot be negative. On 25 rows
  // a height of 7 starts at row 9.
  c.height = std::min<uint16_t>(c.height, rows);
  c.row = uint16_t((rows - c.height) / 2);
  c.column = uint16_t((columns - c.width) / 2);
}

// Keeps a copy of its own, so the caller may free the argument afterwards. Null removes the title,
// and a failed copy leaves the popup without one.
efi::Status SetPopupTitle(PopupWindow* popup, const efi::Char16* title) {
  efi::Ignore(engine::FreePoolAndClear(&popup->title));
  if (!title) return EFI_SUCCESS;
  popup->title = engine::DuplicateString(title);
  return popup->title ? EFI_SUCCESS : EFI_OUT_OF_RESOURCES;
}

void TextEntryColors(uint8_t* foreground, uint8_t* background) {
  *foreground = colour::kWhite;
  *background = colour::kOnBlue;
  // The defaults are already in place here, so they stand for any colour that this call leaves
  // unchanged.
  engine::AskColors({{kEntryForegroundColor, foreground}, {kEntryBackgroundColor, background}});
}

}  // namespace textui
