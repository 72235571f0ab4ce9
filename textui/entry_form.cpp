// The entry form: a framed popup with one labelled entry field per record, Up/Down/Tab between fields, Enter
// to the next field and past the last to accept, Esc to cancel.
#include <algorithm>
#include <cstring>

#include "engine/core/hooks.h"
#include "engine/core/pool.h"
#include "engine/core/text.h"
#include "engine/hii/strings.h"
#include "platform/system.h"
#include "platform/uefi/simple_text.h"
#include "textui/edit_popup.h"
#include "textui/message_dialog.h"
#include "textui/post_dialogs.h"

namespace textui {
namespace {

inline constexpr uint16_t kFrameWidthPadding = 12, kWideTitlePadding = 8, kLabelGap = 6;
inline constexpr uint16_t kScreenMargin = 2;
inline constexpr uint8_t kFormAccepted = 0, kFormCancelled = 1;

struct Form {
  PopupWindow* frame;
  EditPopup** fields;
  EntryRecord* entries;
  uint16_t count;
  efi::HiiHandle package;
  EntryFilterFunction filter;
  uint16_t text_offset;
  uint16_t current;
};

bool Accepts(const Form& form, size_t index, efi::Char16 c) {
  bool digit = c >= u'0' && c <= u'9', letter = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
  switch (form.entries[index].filter) {
    case kDigits:
      return digit;
    case kLetters:
      return letter;
    case kLettersAndDigits:
      return digit || letter;
    case kCallerFilter:
      return form.filter && form.filter(index, c, form.fields[index]->text);
    default:
      return true;
  }
}

void DrawField(const Form& form, uint16_t index, bool current) {
  EditPopup* f = form.fields[index];
  UiControl& c = f->popup.control;
  int attribute = Attribute(c);
  int label_attribute = current ? (kHighlightAttribute | c.background) : attribute;
  uint16_t maximum = f->maximum_length;
  efi::Char16* label = engine::GetHiiString(form.package, form.entries[index].label);
  if (label) {
    int width = int(engine::TextCells(label));
    WriteStringAt(c.column - width - 2, c.row, label, label_attribute);
    engine::FreePool(label);
  }
  PutCell(c.column, c.row, u'[', label_attribute);
  PutCell(c.column + maximum + 1, c.row, u']', label_attribute);
  FillScreenRect(c.column + 1, c.row, maximum, 1, u' ', current ? c.foreground : attribute);
  int text_attribute = current ? kHighlightAttribute : attribute;
  if (f->secret) {
    size_t length = engine::StrLen(f->text);
    for (size_t k = 0; k < length && k < maximum; k++)
      PutCell(c.column + 1 + int(k), c.row, u'*', text_attribute);
  } else {
    WriteStringAt(c.column + 1, c.row, f->text, text_attribute, maximum);
  }
  MarkRowsDirty(c.row, c.row);
}

// The form that runs: its fields draw themselves in place on it, not as popups of their own.
Form* running_form = nullptr;

efi::Status DrawEntryField(UiObject* object) {
  if (!running_form) return EFI_NOT_READY;
  for (uint16_t i = 0; i < running_form->count; i++)
    if (Obj(running_form->fields[i]) == object) {
      DrawField(*running_form, i, i == running_form->current);
      return EFI_SUCCESS;
    }
  return EFI_NOT_FOUND;
}

// An edit popup whose Draw is the entry field's.
const ControlMethodTable& EntryFieldTable() {
  static const ControlMethodTable table = [] {
    ControlMethodTable t = EditPopupTable();
    t.Draw = DrawEntryField;
    return t;
  }();
  return table;
}

void PlaceCursor(const Form& form, uint16_t index) {
  efi::SimpleTextOutput* out = platform::Sys().table->con_out;
  if (!out) return;
  EditPopup* f = form.fields[index];
  size_t length = engine::StrLen(f->text);
  efi::Ignore(out->SetAttribute(out, Attribute(f->popup.control)));
  efi::Ignore(out->SetCursorPosition(
      out, f->popup.control.column + 1 + (f->secret ? length : engine::TextCells(f->text)),
      f->popup.control.row));
  efi::Ignore(out->EnableCursor(out, length < f->maximum_length));
}

uint8_t RunForm(Form& form) {
  InputSource* source = nullptr;
  if (efi::IsError(CreateInputSource(&source))) return kFormCancelled;
  UiObject* frame = Obj(form.frame);
  efi::Ignore(frame->table->Draw(frame));
  UiControl& fc = form.frame->control;
  for (uint16_t i = 0; i < form.count; i++) {
    UiObject* o = Obj(form.fields[i]);
    efi::Ignore(UiControlTable().MoveTo(o, uint16_t(fc.column + form.text_offset), uint16_t(fc.row + 1 + i)));
    efi::Ignore(UiControlTable().Resize(o, form.fields[i]->popup.control.width, 1));
  }
  uint16_t& current = form.current;
  current = 0;
  running_form = &form;
  uint8_t choice = kNoChoice;
  while (choice == kNoChoice) {
    if (source->action.kind != ActionKind::None) efi::Ignore(source->table->ClearAction(source));
    efi::Ignore(frame->table->Draw(frame));
    for (uint16_t i = 0; i < form.count; i++) DrawField(form, i, i == current);
    MarkRowsDirty(fc.row - 2, fc.row + fc.height);
    FlushTextScreen();
    PlaceCursor(form, current);
    if (efi::IsError(source->table->GetAction(source))) continue;
    uint32_t code = MapKeyAction(*source);
    switch (code) {
      case action::kUp:
        if (current > 0) current--;
        continue;
      case action::kDown:
      case action::kTab:
        if (current + 1 < form.count) current++;
        continue;
      case action::kHome:
        current = 0;
        continue;
      case action::kEnd:
        current = uint16_t(form.count - 1);
        continue;
      case action::kEscape:
        choice = kFormCancelled;
        continue;
      case action::kEnter:
        if (++current >= form.count) {
          current = uint16_t(form.count - 1);
          choice = kFormAccepted;
        }
        continue;
      default:
        break;
    }
    for (uint16_t i = 0; i < form.count; i++) form.fields[i]->popup.control.active = i == current;
    // Every printable character goes through the field's filter, whatever the key map made of it.
    efi::Char16 c = source->action.kind == ActionKind::Key ? source->action.key.key.unicode_char : 0;
    if (c >= u' ' && code != action::kBackspace && !Accepts(form, current, c)) {
      engine::RunHook(engine::HookId::EditKey);
      continue;
    }
    UiObject* field = Obj(form.fields[current]);
    efi::Ignore(field->table->OnAction(field, source));
  }
  running_form = nullptr;
  DestroyInputSource(&source);
  return choice;
}

}  // namespace

efi::Status ShowListPopup(efi::HiiHandle package, efi::StringId title, EntryRecord* entries, uint16_t count,
                          EntryFilterFunction filter) {
  if (!package) return EFI_UNSUPPORTED;
  if (!entries || count == 0) return EFI_INVALID_PARAMETER;
  for (uint16_t i = 0; i < count; i++)
    if (!entries[i].text || !entries[i].maximum_length || (entries[i].filter == kCallerFilter && !filter))
      return EFI_INVALID_PARAMETER;
  // The console's cursor comes back as the caller had it: the form shows it only in its fields.
  efi::SimpleTextOutput* out = platform::Sys().table->con_out;
  bool cursor_shown = out && out->mode && out->mode->cursor_visible;
  efi::BootServices& boot = platform::Boot();
  // The form waits for keys at application level whatever level it was called at.
  efi::Tpl caller = boot.RaiseTPL(efi::kTplHighLevel);
  boot.RestoreTPL(efi::kTplApplication);

  Form form{};
  form.entries = entries;
  form.count = count;
  form.package = package;
  form.filter = filter;
  efi::Status s = CreateObject(PopupWindowTable(), &form.frame);
  // NOLINTNEXTLINE(bugprone-sizeof-expression): an array of pointers to the fields
  form.fields = static_cast<EditPopup**>(engine::PoolAllocZero(sizeof(EditPopup*) * count));
  if (!form.fields) s = EFI_OUT_OF_RESOURCES;
  SubtitleRecord subtitle{kSubtitleOpcode, kSubtitleLength, title, 0, 0};
  ControlRecord frame_record = MakeDialogRecord(&subtitle, uint64_t(uintptr_t(package)));
  if (!efi::IsError(s)) s = Obj(form.frame)->table->Initialize(Obj(form.frame), &frame_record);
  efi::Char16* title_text = title == engine::kNoString ? nullptr : engine::GetHiiString(package, title);
  if (!efi::IsError(s) && !title_text) s = EFI_UNSUPPORTED;
  if (!efi::IsError(s)) {
    TextEntryColors(&form.frame->control.foreground, &form.frame->control.background);
    form.frame->frame = 1;
    form.frame->framed_mode = FramedMode::Bands;
    s = SetPopupTitle(form.frame, title_text);
  }
  StringRecord questions[1];
  uint16_t widest_label = 0, longest = 0;
  for (uint16_t i = 0; i < count && !efi::IsError(s); i++) {
    questions[0] = {kStringOpcode,
                    sizeof(StringRecord),
                    entries[i].label,
                    0,
                    0,
                    0,
                    0,
                    0,
                    0,
                    0,
                    entries[i].maximum_length};
    s = CreateObject(EditPopupTable(), &form.fields[i]);
    if (efi::IsError(s)) break;
    EditPopup* f = form.fields[i];
    s = EditPopupSetText(f, entries[i].text);
    if (!efi::IsError(s)) s = EditPopupSetSecret(f, entries[i].secret ? 1 : 0);
    ControlRecord record = MakeDialogRecord(&questions[0], uint64_t(uintptr_t(package)));
    if (!efi::IsError(s)) s = Obj(f)->table->Initialize(Obj(f), &record);
    if (efi::IsError(s)) break;
    // The record lives on this stack only while Initialize reads it.
    f->popup.control.record.opcode = 0;
    f->popup.frame = 0;
    f->popup.framed_mode = FramedMode::Simple;
    Obj(f)->table = &EntryFieldTable();
    efi::Char16* label = engine::GetHiiString(package, entries[i].label);
    widest_label = std::max<uint16_t>(widest_label,
                                      uint16_t(std::min<size_t>(engine::TextCells(label), ScreenColumns())));
    engine::FreePool(label);
    longest = std::max<uint16_t>(longest, entries[i].maximum_length);
  }
  if (!efi::IsError(s)) {
    UiControl& fc = form.frame->control;
    uint16_t width = uint16_t(widest_label + longest + kFrameWidthPadding);
    uint16_t title_width = uint16_t(std::min<size_t>(engine::TextCells(title_text), ScreenColumns()));
    if (title_width > width) {
      width = uint16_t(title_width + kWideTitlePadding);
      form.text_offset = uint16_t(widest_label + (width - longest - widest_label - 2) / 2);
    } else {
      form.text_offset = uint16_t(widest_label + kLabelGap);
    }
    fc.width = width;
    fc.height = uint16_t(count + 2);
    if (width > ScreenColumns() - kScreenMargin || fc.height > ScreenRows() - kScreenMargin)
      s = EFI_UNSUPPORTED;
  }
  bool cancelled = false;
  if (!efi::IsError(s)) {
    uint8_t choice = RunForm(form);
    cancelled = choice != kFormAccepted;
    if (!cancelled)
      for (uint16_t i = 0; i < count; i++) {
        size_t n = std::min<size_t>(engine::StrLen(form.fields[i]->text), entries[i].maximum_length);
        std::memcpy(entries[i].text, form.fields[i]->text, n * sizeof(efi::Char16));
        entries[i].text[n] = 0;
      }
  }
  for (uint16_t i = 0; form.fields && i < count; i++) DestroyObject(&form.fields[i]);
  efi::Ignore(engine::FreePoolAndClear(&form.fields));
  DestroyObject(&form.frame);
  engine::FreePool(title_text);
  MarkScreenDirty();
  FlushTextScreen();
  if (out) efi::Ignore(out->EnableCursor(out, cursor_shown));
  (void)boot.RaiseTPL(efi::kTplHighLevel);
  boot.RestoreTPL(caller);
  if (efi::IsError(s)) return s;
  return cancelled ? EFI_ABORTED : EFI_SUCCESS;
}

}  // namespace textui
