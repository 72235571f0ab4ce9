/*
 * Shows one text as wrapped lines inside the control's rectangle. Initialize fetches the text from
 * the record's opcode unless ParagraphSetText has already given one, and Resize builds the row of
 * blanks that Draw erases with. Draw wraps the text afresh each time and writes the lines from
 * first_line on. OnAction moves first_line in the item-help pane and draws again, leaving the
 * upper limit to Draw. The text and the blank row belong to the control and go back to the pool in
 * Destroy.
 */
#include "textui/paragraph.h"

#include <algorithm>
#include <cstring>

#include "engine/core/hooks.h"
#include "engine/core/pool.h"
#include "engine/core/text.h"
#include "engine/forms/forms.h"
#include "engine/hii/strings.h"
#include "engine/text/screen.h"
#include "textui/colours.h"

namespace textui {
namespace {

inline constexpr size_t kTextBackgroundColor = 1, kTextForegroundColor = 2;
inline constexpr uint8_t kMaxJustification = 2;
inline constexpr uint16_t kPaneFrameMargin = 2;
inline constexpr int kRefreshIntervalShift = 8;
inline constexpr size_t kOpcodeHeader = 2;
inline constexpr uint8_t kOpcodeLengthMask = 0x7F;

ParagraphControl* AsParagraph(UiObject* object) { return reinterpret_cast<ParagraphControl*>(object); }

efi::Status Create(UiObject** object) {
  return CreateDerived(object, sizeof(ParagraphControl), UiControlTable(), ParagraphTable());
}

efi::Status Destroy(UiObject* object, bool free_object) {
  if (!object) return EFI_SUCCESS;
  (void)UiControlTable().Destroy(object, false);
  // The base was told not to free the object, so its fields can still be read here; the object's
  // own memory goes last, and only when the caller asks for it.
  ParagraphControl* p = AsParagraph(object);
  efi::Ignore(engine::FreePoolAndClear(&p->text));
  efi::Ignore(engine::FreePoolAndClear(&p->blank_line));
  if (free_object) engine::FreePool(object);
  return EFI_SUCCESS;
}

efi::Status Initialize(UiObject* object, const void* record) {
  EFI_TRY(UiControlTable().Initialize(object, record));
  ParagraphControl* p = AsParagraph(object);
  UiControl& c = p->control;
  uint8_t background = colour::kOnLightGrey, foreground = colour::kBlack;
  engine::AskColors({{kTextBackgroundColor, &background}, {kTextForegroundColor, &foreground}});
  c.background = background;
  c.foreground = 0;
  p->justification = Justify::Left;
  p->first_line = 0;
  // The interval is the second byte of the flags: 0x0301 gives 3 ticks. An interval of 0 turns the
  // refresh off.
  p->refresh_countdown = uint8_t(c.record.flags >> kRefreshIntervalShift);
  // The text the record's opcode names (a form's, a subtitle's or a form set's title), unless one was given.
  // The opcode lies at any address inside a forms package: its header gives its length.
  if (!p->text && c.record.opcode) {
    const auto* opcode = reinterpret_cast<const uint8_t*>(uintptr_t(c.record.opcode));
    uint8_t header[kOpcodeHeader];
    std::memcpy(header, opcode, sizeof header);
    // The low seven bits of an opcode's second byte are its length and the top bit marks a scope,
    // so 0x87 means 7 bytes. Without the mask the span would run past the opcode.
    efi::StringId title = engine::forms::GetTitleToken({opcode, size_t(header[1] & kOpcodeLengthMask)});
    // When the opcode names no string, the text stays null, and Draw and RowsNeeded then answer
    // EFI_OUT_OF_RESOURCES.
    if (title && title != engine::kNoString)
      p->text = engine::GetHiiString(reinterpret_cast<efi::HiiHandle>(uintptr_t(c.record.hii_handle)), title);
  }
  return EFI_SUCCESS;
}

efi::Status Resize(UiObject* object, uint16_t width, uint16_t height) {
  ParagraphControl* p = AsParagraph(object);
  EFI_TRY(UiControlTable().Resize(object, width, height));
  // The old row is dropped before the new one is allocated. If that allocation fails, blank_line
  // is null and Draw leaves out the erasing instead of using a row of the wrong length.
  efi::Ignore(engine::FreePoolAndClear(&p->blank_line));
  p->blank_line = static_cast<efi::Char16*>(engine::PoolAlloc((size_t(width) + 1) * sizeof(efi::Char16)));
  if (!p->blank_line) return EFI_OUT_OF_RESOURCES;
  for (uint16_t i = 0; i < width; i++) p->blank_line[i] = u' ';
  p->blank_line[width] = 0;
  return EFI_SUCCESS;
}

// Tells how many rows the text would take, at the control's own width or, when a pane is given, at
// the width inside that pane's frame.
efi::Status RowsNeeded(UiObject* object, void* pane, uint16_t* rows) {
  ParagraphControl* p = AsParagraph(object);
  if (!rows) return EFI_INVALID_PARAMETER;
  uint16_t width = p->control.width;
  if (pane) {
    auto* pane_control = static_cast<UiControl*>(pane);
    // A pane 45 columns wide leaves 41 for the text. One of 4 columns or fewer counts as 1, since
    // the subtraction would otherwise give 0 or wrap round to a huge width.
    width =
        pane_control->width > 2 * kPaneFrameMargin ? uint16_t(pane_control->width - 2 * kPaneFrameMargin) : 1;
  }
  if (!p->text) return EFI_OUT_OF_RESOURCES;
  *rows = ParagraphLineCount(p, width);
  return EFI_SUCCESS;
}

// EFI_SUCCESS is returned only for the tick on which the refresh falls due. Keys answer
// EFI_UNSUPPORTED even after they have scrolled the text.
efi::Status OnAction(UiObject* object, InputSource* source) {
  ParagraphControl* p = AsParagraph(object);
  if (source->action.kind == ActionKind::Tick) {
    if (p->refresh_countdown == 0) return EFI_UNSUPPORTED;
    // With an interval of 3, the first two ticks end here; the third brings the countdown to 0,
    // reloads it and reports success.
    if (--p->refresh_countdown != 0) return EFI_UNSUPPORTED;
    p->refresh_countdown = uint8_t(p->control.record.flags >> kRefreshIntervalShift);
    return EFI_SUCCESS;
  }
  if (p->control.pane_type != kItemHelpPane) return EFI_UNSUPPORTED;
  uint32_t code = MapKeyAction(*source);
  if (code == action::kScrollUp) {
    if (p->first_line > 0) p->first_line--;
  } else if (code == action::kScrollDown) {
    // No upper limit is applied here, because the number of wrapped lines is known only in Draw,
    // which pulls first_line back before showing anything.
    p->first_line++;
  } else {
    return EFI_UNSUPPORTED;
  }
  (void)ParagraphTable().Draw(object);
  return EFI_UNSUPPORTED;
}

efi::Status Draw(UiObject* object) {
  ParagraphControl* p = AsParagraph(object);
  UiControl& c = p->control;
  // A missing or empty text returns before the erasing, so whatever the rectangle showed stays
  // there.
  if (!p->text || !p->text[0]) return EFI_OUT_OF_RESOURCES;
  int attribute = Attribute(c);
  // The whole rectangle is blanked first, because the new lines may be shorter or fewer than those
  // drawn before.
  for (uint16_t r = 0; r < c.height; r++)
    if (p->blank_line) WriteStringAt(c.column, c.row + r, p->blank_line, attribute, c.width);
  uint16_t count = 0;
  // The core's wrapping measures cells (wide glyphs, colour escapes) and puts one line end between lines.
  efi::Char16* wrapped = engine::WrapTextToWidth(p->text, c.width, &count);
  if (!wrapped || count == 0) {
    engine::FreePool(wrapped);
    return EFI_OUT_OF_RESOURCES;
  }
  // Only an item-help text with more lines than rows scrolls. For 30 lines in 20 rows first_line
  // is held to at most 10, so the last page stays full; in the other cases it returns to 0.
  bool scrolling = c.pane_type == kItemHelpPane && count > c.height;
  if (scrolling)
    p->first_line = std::min<uint16_t>(p->first_line, uint16_t(count - c.height));
  else
    p->first_line = 0;
  size_t shown = 0;
  efi::Char16* line = wrapped;
  // Lines past the rectangle are clipped: a text longer than the box never draws outside it.
  for (uint16_t i = 0; line && i < count && shown < c.height; i++) {
    efi::Char16* end = line;
    while (*end && *end != u'\n') end++;
    // The next line's start is taken before the line end is overwritten with a terminator;
    // afterwards this test would see 0 and stop at the first line.
    efi::Char16* next = *end ? end + 1 : nullptr;
    *end = 0;
    if (i >= p->first_line) {
      // The right edge is the last column inside the rectangle, hence the 1 taken off.
      engine::WriteAlignedString(c.column, uint16_t(c.column + c.width - 1), uint16_t(c.row + shown),
                                 uint8_t(p->justification), line, uint8_t(attribute));
      shown++;
    }
    line = next;
  }
  engine::FreePool(wrapped);
  p->lines_shown = uint16_t(shown);
  MarkRowsDirty(c.row, c.row + c.height - 1);
  if (scrolling) FlushTextScreen();
  return EFI_SUCCESS;
}

// The two extra entries must stay in the order of kSetJustifySlot and kSetTextSlot. A paragraph
// takes neither a notify callback nor the focus.
const ControlMethodTable kParagraphTable = {
    .Create = Create,
    .Destroy = Destroy,
    .Initialize = Initialize,
    .Draw = Draw,
    .OnAction = OnAction,
    .SetNotify = ReturnUnsupported<UiObject*, void*, NotifyCallback, void*>,
    .SetFocus = ReturnUnsupported<UiObject*, uint8_t>,
    .MoveTo = [](UiObject* o, uint16_t c, uint16_t r) { return UiControlTable().MoveTo(o, c, r); },
    .Resize = Resize,
    .SetColors = [](UiObject* o, uint8_t f, uint8_t b) { return UiControlTable().SetColors(o, f, b); },
    .RowsNeeded = RowsNeeded,
    .extra = {reinterpret_cast<void*>(&ParagraphSetJustify), reinterpret_cast<void*>(&ParagraphSetText)},
};

}  // namespace

const ControlMethodTable& ParagraphTable() { return kParagraphTable; }

// Checks the range before the cast, so the stored value is one of 0, 1 or 2; a refused value
// leaves the old justification in place.
efi::Status ParagraphSetJustify(ParagraphControl* paragraph, uint8_t justification) {
  if (justification > kMaxJustification) return EFI_INVALID_PARAMETER;
  paragraph->justification = Justify(justification);
  return EFI_SUCCESS;
}

// The old text is freed before the new one is copied, so the argument must not point into the
// paragraph's present text. Null just removes the text. Nothing is redrawn here.
efi::Status ParagraphSetText(ParagraphControl* paragraph, const efi::Char16* text) {
  efi::Ignore(engine::FreePoolAndClear(&paragraph->text));
  if (!text) return EFI_SUCCESS;
  paragraph->text = engine::DuplicateString(text);
  return paragraph->text ? EFI_SUCCESS : EFI_OUT_OF_RESOURCES;
}

// Runs the same wrapping as Draw and throws the lines away, so the count agrees with what Draw
// produces at that width.
uint16_t ParagraphLineCount(const ParagraphControl* paragraph, uint16_t width) {
  uint16_t count = 0;
  engine::FreePool(engine::WrapTextToWidth(paragraph->text, width, &count));
  return count;
}

}  // namespace textui
