#include "textui/message_dialog.h"

#include <algorithm>
#include <cstring>

#include "engine/core/format.h"
#include "engine/core/pool.h"
#include "engine/core/text.h"
#include "engine/hii/strings.h"
#include "textui/dialog_environment.h"

namespace textui {
namespace {

enum ButtonLabel : efi::StringId { kOkLabel = 56, kCancelLabel = 57, kYesLabel = 58, kNoLabel = 59 };
inline constexpr size_t kMaxButtonLabel = 10;
inline constexpr uint16_t kTextMargin = 4;  // frame and a blank each side
inline constexpr uint16_t kLegendMargin = 8;
inline constexpr uint16_t kBodyRows = 4;    // frame, blank above and below the text
inline constexpr uint16_t kButtonRows = 2;  // separator and buttons
inline constexpr uint16_t kScreenMarginRows = 2;
inline constexpr uint8_t kBarColor = 0x03;
inline constexpr size_t kEllipsisRoom = 5;
inline constexpr uint32_t kTicksPerSecond = 10;
inline constexpr size_t kCountdownChars = 16;

MessageDialog* AsDialog(UiObject* object) { return reinterpret_cast<MessageDialog*>(object); }

efi::Status Create(UiObject** object) {
  EFI_TRY(CreateDerived(object, sizeof(MessageDialog), PopupWindowTable(), MessageDialogTable()));
  MessageDialog* d = AsDialog(*object);
  efi::Status s = CreateObject(ParagraphTable(), &d->paragraph);
  if (efi::IsError(s)) {
    (void)MessageDialogTable().Destroy(*object, true);
    *object = nullptr;
  }
  return s;
}

efi::Status Destroy(UiObject* object, bool free_object) {
  if (!object) return EFI_SUCCESS;
  MessageDialog* d = AsDialog(object);
  (void)PopupWindowTable().Destroy(object, false);
  DestroyObject(&d->paragraph);
  // A box closed in the graphical front end leaves no trace; at power-on it stays in the buffer.
  if (d->saved_screen && CurrentPostStatus() == kPostStatusFrontEnd) RestoreScreenBuffer(&d->saved_screen);
  efi::Ignore(engine::FreePoolAndClear(&d->saved_screen));
  efi::Ignore(engine::FreePoolAndClear(&d->legend_text));
  efi::Ignore(engine::FreePoolAndClear(&d->button_ids));
  efi::Ignore(engine::FreePoolAndClear(&d->text));
  if (free_object) engine::FreePool(object);
  return EFI_SUCCESS;
}

efi::Char16* FetchOwn(efi::StringId id) { return engine::GetHiiString(engine::kOwnPackage, id); }

efi::Status Initialize(UiObject* object, const void* record) {
  EFI_TRY(PopupWindowTable().Initialize(object, record));
  MessageDialog* d = AsDialog(object);
  UiControl& c = d->popup.control;
  auto* message = reinterpret_cast<const MessageRecord*>(uintptr_t(c.record.opcode));
  uint8_t attribute = StyleAttribute(d->style);
  c.foreground = attribute & 0x0F;
  c.background = attribute & 0xF0;
  d->popup.control.base.notify_context = nullptr;
  d->popup.frame = 1;
  auto package = reinterpret_cast<efi::HiiHandle>(uintptr_t(message->package));
  if (!d->texts_given) {
    if (message->title) {
      efi::Char16* title =
          message->title == engine::kNoString ? nullptr : engine::GetHiiString(package, message->title);
      efi::Status s = SetPopupTitle(&d->popup, title ? title : u" ");
      engine::FreePool(title);
      EFI_TRY(s);
    }
    if (message->text && message->text != engine::kNoString)
      d->text = engine::GetHiiString(package, message->text);
  }
  // The widest line in cells: of the string the record names, or of the text the caller gave.
  size_t widest = d->texts_given || !message->text || message->text == engine::kNoString
                      ? TextMaxLineWidth(d->text)
                      : engine::GetTokenMaxLineWidth(package, message->text);
  uint16_t width = uint16_t(std::min<size_t>(widest, kMaxScreenColumns));
  width = std::max<uint16_t>(
      width, uint16_t(std::min<size_t>(engine::TextCells(d->popup.title), kMaxScreenColumns)));
  width = uint16_t(width + kTextMargin);
  size_t legend = std::min<size_t>(TextMaxLineWidth(d->legend_text), kMaxScreenColumns);
  if (d->legend_text && legend > width) width = uint16_t(legend + kLegendMargin);
  width = std::min(width, kMaxMessageWidth);
  c.width = width;
  uint8_t status = CurrentPostStatus();
  if (status == kPostStatusFrontEnd && !d->saved_screen) d->saved_screen = SaveScreenBuffer();
  if (status == kPostStatusBooting) {
    ClearGraphicsScreen();
    ClearTextScreen(kPlainAttribute);
  }
  d->subtitle = {kSubtitleOpcode, kSubtitleLength, message->text, 0, 0};
  ControlRecord paragraph_record = MakeDialogRecord(&d->subtitle, message->package);
  UiObject* p = Obj(d->paragraph);
  EFI_TRY(ParagraphSetText(d->paragraph, d->text));
  EFI_TRY(p->table->Initialize(p, &paragraph_record));
  // The box never grows past the screen: a longer text is clipped to the rows there are.
  uint16_t max_rows = uint16_t(ScreenRows() - kBodyRows - kButtonRows - kScreenMarginRows);
  uint16_t rows = d->text ? std::min(ParagraphLineCount(d->paragraph, uint16_t(width - 2)), max_rows) : 0;
  EFI_TRY(p->table->SetColors(p, c.foreground, c.background));
  c.height = uint16_t(rows + kBodyRows);
  EFI_TRY(p->table->Resize(p, uint16_t(width - 2), uint16_t(c.height - 3)));
  return ParagraphSetJustify(d->paragraph, uint8_t(Justify::Centre));
}

// A label cut to `room` cells, written at `column`.
void DrawLabel(efi::StringId id, int column, int row, size_t room, int attribute) {
  efi::Char16* label = FetchOwn(id);
  if (label) WriteStringAt(column, row, label, attribute, int(room));
  engine::FreePool(label);
}

// The bar's length is the largest n up to the room that divides 100, 99 or 98.
size_t ProgressBarLength(size_t room) {
  for (size_t n = std::min<size_t>(room, kMaxProgress); n > 1; n--)
    if (100 % n == 0 || 99 % n == 0 || 98 % n == 0) return n;
  return 1;
}

void DrawProgress(MessageDialog* d, int attribute) {
  UiControl& c = d->popup.control;
  uint64_t p = std::min(d->progress, kMaxProgress);
  efi::Char16 percent[8];
  engine::FormatWideSized(percent, sizeof(percent), u"%d%%", int(p));
  int bar_row = c.row + c.height - 2, right = c.column + c.width - 2;
  FillScreenRect(c.column + 1, bar_row, c.width - 2, 1, u' ', attribute);
  size_t length = ProgressBarLength(c.width > 2 ? c.width - 2 : 1);
  size_t step = kMaxProgress / length;
  int column = c.column + 1;
  uint8_t bar = uint8_t(c.background | kBarColor);
  for (uint64_t k = 0; k < p; k++)
    if (k % step == 0 && column < right) PutCell(column++, bar_row, glyph::kFullBlock, bar);
  if (p == kMaxProgress)
    while (column < right) PutCell(column++, bar_row, glyph::kFullBlock, bar);
  FillScreenRect(c.column + 1, c.row + c.height - 3, c.width - 2, 1, u' ', attribute);
  WriteAlignedString(c.column, c.column + c.width, c.row + c.height - 3, percent, engine::StrLen(percent),
                     Justify::Centre, attribute);
  if (d->legend_text)
    WriteAlignedString(c.column + 1, c.column + c.width - 1, c.row + c.height - 1, d->legend_text,
                       engine::StrLen(d->legend_text), Justify::Centre, attribute);
}

// Ok, and the seconds left of a box that closes by itself.
void DrawOkLabel(MessageDialog* d, int column, int row) {
  UiControl& c = d->popup.control;
  int right = c.column + c.width - 1;
  size_t room = right > column ? size_t(right - column) : 0;
  efi::Char16* label = FetchOwn(kOkLabel);
  if (!label) return;
  size_t n =
      size_t(WriteStringAt(column, row, label, kHighlightAttribute, int(std::min(kMaxButtonLabel, room))));
  engine::FreePool(label);
  if (!d->seconds_left) return;
  efi::Char16 count[kCountdownChars];
  engine::FormatWideSized(count, sizeof(count), u" (%d)", int(d->seconds_left));
  WriteStringAt(column + int(n), row, count, Attribute(c), int(room - n));
}

void DrawButtons(MessageDialog* d, int attribute) {
  UiControl& c = d->popup.control;
  uint8_t type = d->type & kMessageButtonMask;
  int separator = c.row + c.height - 3, row = c.row + c.height - 2;
  if (type != kMessageProgress) {
    PutCell(c.column, separator, glyph::kVerticalRight, kKeepAttribute);
    for (int k = 1; k < c.width - 1; k++)
      PutCell(c.column + k, separator, glyph::kHorizontal, kKeepAttribute);
    PutCell(c.column + c.width - 1, separator, glyph::kVerticalLeft, kKeepAttribute);
  }
  auto style = [&](int index) { return d->selected == index ? kHighlightAttribute : attribute; };
  switch (type) {
    case kMessageOkCancel:
    case kMessageYesNo: {
      bool yes_no = type == kMessageYesNo;
      DrawLabel(yes_no ? kYesLabel : kOkLabel, c.column + c.width / 3 - 2, row, kMaxButtonLabel, style(0));
      DrawLabel(yes_no ? kNoLabel : kCancelLabel, c.column + 2 * (c.width / 3) - 2, row, kMaxButtonLabel,
                style(1));
      break;
    }
    case kMessageCustomButtons: {
      if (!d->button_count || !d->button_ids) break;
      int slot = c.width / d->button_count;
      for (int j = 0; j < d->button_count; j++) {
        if (d->button_ids[j] == engine::kNoString) break;
        efi::Char16* label = FetchOwn(d->button_ids[j]);
        if (!label) break;
        int n = int(std::min<size_t>(engine::TextCells(label), size_t(slot)));
        WriteStringAt(c.column + slot * j + (slot - n) / 2, row, label, style(j), n);
        engine::FreePool(label);
      }
      break;
    }
    case kMessageProgress:
      DrawProgress(d, attribute);
      break;
    default:
      DrawOkLabel(d, c.column + c.width / 2, row);
      break;
  }
}

efi::Status Draw(UiObject* object) {
  MessageDialog* d = AsDialog(object);
  UiControl& c = d->popup.control;
  EFI_TRY(PopupWindowTable().Draw(object));
  int attribute = Attribute(c);
  if (d->type & kMessageButtonMask) DrawButtons(d, attribute);
  UiObject* p = Obj(d->paragraph);
  efi::Ignore(p->table->MoveTo(p, uint16_t(c.column + 1), uint16_t(c.row + 2)));
  efi::Ignore(ParagraphSetJustify(d->paragraph, uint8_t(d->type >> kMessageJustifyShift)));
  // The paragraph's rows are those between the blank line under the top and the buttons.
  efi::Ignore(
      p->table->Resize(p, uint16_t(c.width - 2),
                       uint16_t(c.height - kBodyRows - ((d->type & kMessageButtonMask) ? kButtonRows : 0))));
  efi::Ignore(p->table->Draw(p));
  if (d->type == kMessageNoButtons && d->legend_text) {
    size_t n = std::min<size_t>(engine::StrLen(d->legend_text), kMaxScreenColumns - kEllipsisRoom);
    efi::Char16 line[kMaxScreenColumns + 4];
    size_t room = c.width > 2 ? c.width - 2 : 0;
    bool cut = n > room && room > kEllipsisRoom;
    if (cut) n = c.width - kEllipsisRoom;
    line[0] = u' ';
    std::memcpy(line + 1, d->legend_text, n * sizeof(efi::Char16));
    size_t end = n + 1;
    if (cut)
      for (int i = 0; i < 3; i++) line[end++] = u'.';
    line[end++] = u' ';
    line[end] = 0;
    WriteAlignedString(0, ScreenColumns(), c.row + c.height - 1, line, end, Justify::Centre, kKeepAttribute);
  }
  MarkRowsDirty(c.row, c.row + c.height);
  FlushTextScreen();
  return EFI_SUCCESS;
}

void Report(MessageDialog* d, uint8_t index) {
  UiObject& o = d->popup.control.base;
  if (!o.notify || !o.cookie || o.cookie->kind != CookieKind::DialogChoice) return;
  reinterpret_cast<ChoiceCookie*>(o.cookie)->chosen = index;
  o.notify(o.notify_context, &o, o.cookie);
}

efi::Status OnAction(UiObject* object, InputSource* source) {
  MessageDialog* d = AsDialog(object);
  if (source->action.kind != ActionKind::Key) return EFI_UNSUPPORTED;
  uint8_t type = d->type & kMessageButtonMask;
  switch (MapKeyAction(*source)) {
    case action::kLeft:
      if (type == kMessageCustomButtons) {
        if (d->selected > 0) d->selected--;
      } else if (type != kMessageOk && d->selected == 1) {
        d->selected = 0;
      }
      return Draw(object);
    case action::kRight:
      if (type == kMessageCustomButtons) {
        if (d->selected + 1 < d->button_count) d->selected++;
      } else if (type != kMessageOk && d->selected == 0) {
        d->selected = 1;
      }
      return Draw(object);
    case action::kEnter:
      if (d->type != kMessageNoButtons) Report(d, d->selected);
      return EFI_SUCCESS;
    case action::kEscape:
      d->selected = kChoiceSecond;
      Report(d, kChoiceSecond);
      efi::Ignore(source->table->ClearAction(source));
      return EFI_SUCCESS;
    default:
      return EFI_SUCCESS;
  }
}

}  // namespace

const ControlMethodTable& MessageDialogTable() {
  static const ControlMethodTable table = MakePopupTable({
      .Create = Create,
      .Destroy = Destroy,
      .Initialize = Initialize,
      .Draw = Draw,
      .OnAction = OnAction,
      .SetFocus = MarkPopupFocus,
      .extra = {reinterpret_cast<void*>(&MessageDialogSetType)},
  });
  return table;
}

uint8_t StyleAttribute(uint32_t style) {
  switch (style) {
    case 1:
      return 0x71;
    case 3:
      return 0x2F;
    case 4:
    case 5:
      return 0x4F;
    case 6:
    case 7:
      return 0x7F;
    default:
      return 0x1F;
  }
}

efi::Status MessageDialogSetType(MessageDialog* dialog, uint8_t type) {
  dialog->type = type;
  if (type & kMessageButtonMask)
    dialog->popup.control.height = uint16_t(dialog->popup.control.height + kButtonRows);
  return EFI_SUCCESS;
}

efi::Status MessageDialogSetTexts(MessageDialog* dialog, const efi::Char16* title, const efi::Char16* text) {
  dialog->texts_given = true;
  EFI_TRY(SetPopupTitle(&dialog->popup, title));
  efi::Ignore(engine::FreePoolAndClear(&dialog->text));
  if (!text) return EFI_SUCCESS;
  dialog->text = engine::DuplicateString(text);
  return dialog->text ? EFI_SUCCESS : EFI_OUT_OF_RESOURCES;
}

efi::Status MessageDialogReplaceText(MessageDialog* dialog, const efi::Char16* text) {
  efi::Char16* copy = engine::DuplicateString(text ? text : u"");
  if (!copy) return EFI_OUT_OF_RESOURCES;
  efi::Ignore(engine::FreePoolAndClear(&dialog->text));
  dialog->text = copy;
  return ParagraphSetText(dialog->paragraph, copy);
}

ControlRecord MakeDialogRecord(const void* opcode, uint64_t package) {
  ControlRecord record{};
  record.hii_handle = package;
  record.flags = kRecordValid;
  record.opcode = uint64_t(uintptr_t(opcode));
  return record;
}

uint8_t WaitMessageDialog(MessageDialog* dialog, InputSource* source) {
  uint8_t choice = kNoChoice;
  ChoiceCookie cookie;
  UiObject* o = Obj(dialog);
  efi::Ignore(o->table->SetNotify(o, &choice, StoreDialogChoice, &cookie));
  while (choice == kNoChoice) {
    if (source->action.kind != ActionKind::None) efi::Ignore(source->table->ClearAction(source));
    efi::Ignore(o->table->Draw(o));
    if (!efi::IsError(source->table->GetAction(source)) && efi::IsError(o->table->OnAction(o, source)))
      choice = kNoChoice;
    if (dialog->seconds_left && source->action.kind == ActionKind::Tick) {
      dialog->tenths += source->action.ticks;
      for (; dialog->tenths >= kTicksPerSecond && dialog->seconds_left; dialog->tenths -= kTicksPerSecond)
        dialog->seconds_left--;
      if (!dialog->seconds_left && choice == kNoChoice) choice = kChoiceSecond;
    }
    FlushTextScreen();
  }
  efi::Ignore(o->table->SetNotify(o, nullptr, nullptr, nullptr));
  return choice;
}

uint8_t RunMessageDialog(const MessageRecord* record, uint8_t type) {
  if (!record) return kNoChoice;
  MessageDialog* dialog = nullptr;
  InputSource* source = nullptr;
  uint8_t choice = kNoChoice;
  if (!efi::IsError(CreateObject(MessageDialogTable(), &dialog)) &&
      !efi::IsError(CreateInputSource(&source))) {
    ControlRecord r = MakeDialogRecord(record);
    UiObject* o = Obj(dialog);
    if (!efi::IsError(o->table->Initialize(o, &r))) {
      efi::Ignore(MessageDialogSetType(dialog, type));
      choice = WaitMessageDialog(dialog, source);
    }
  }
  DestroyObject(&dialog);
  DestroyInputSource(&source);
  return choice;
}

void StoreDialogChoice(void* context, UiObject*, void* cookie) {
  auto* c = static_cast<ControlCallbackCookie*>(cookie);
  if (context && c && c->kind == CookieKind::DialogChoice)
    *static_cast<uint8_t*>(context) = uint8_t(reinterpret_cast<ChoiceCookie*>(c)->chosen);
}

}  // namespace textui
