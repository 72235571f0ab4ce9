#include "textui/edit_popup.h"

#include <algorithm>
#include <cstring>

#include "engine/core/hooks.h"
#include "engine/core/pool.h"
#include "engine/core/text.h"
#include "engine/hii/strings.h"

namespace textui {
namespace {

inline constexpr efi::Char16 kSecretMask = u'*';
inline constexpr efi::Char16 kFirstPrintable = 0x20, kLastPrintable = 0x7E;
inline constexpr uint16_t kTitleMargin = 4;
inline constexpr uint16_t kScreenMargin = 10;
inline constexpr uint16_t kFrameRows = 3;
inline constexpr uint32_t kEfiKeyCapsLock = 0x0C, kEfiKeyNumLock = 0x3A, kEfiKeyScrollLock = 0x1D;
inline constexpr size_t kMaxEditLines = 256;

EditCursor cursor;

EditPopup* AsEdit(UiObject* object) { return reinterpret_cast<EditPopup*>(object); }

size_t TextBytes(uint16_t maximum) { return (size_t(maximum) + 1) * sizeof(efi::Char16); }

// A secret's every copy is wiped before its buffer goes back to the pool.
void FreeText(efi::Char16** text, bool wipe, size_t bytes) {
  if (!*text) return;
  if (wipe) std::memset(*text, 0, bytes ? bytes : (engine::StrLen(*text) + 1) * sizeof(efi::Char16));
  efi::Ignore(engine::FreePoolAndClear(text));
}

efi::Status Create(UiObject** object) {
  return CreateDerived(object, sizeof(EditPopup), PopupWindowTable(), EditPopupTable());
}

efi::Status Destroy(UiObject* object, bool free_object) {
  if (!object) return EFI_SUCCESS;
  EditPopup* e = AsEdit(object);
  (void)PopupWindowTable().Destroy(object, false);
  RestoreScreenBuffer(&e->saved_screen);
  bool wipe = e->secret != 0;
  size_t bytes = e->maximum_length ? TextBytes(e->maximum_length) : 0;
  FreeText(&e->text, wipe, bytes);
  FreeText(&e->backup, wipe, bytes);
  efi::Ignore(engine::FreePoolAndClear(&e->blank_line));
  if (free_object) engine::FreePool(object);
  return EFI_SUCCESS;
}

efi::Status Resize(UiObject* object, uint16_t width, uint16_t height) {
  EditPopup* e = AsEdit(object);
  EFI_TRY(UiControlTable().Resize(object, width, height));
  efi::Ignore(engine::FreePoolAndClear(&e->blank_line));
  uint16_t n = width > 2 ? uint16_t(width - 2) : 0;
  e->blank_line = static_cast<efi::Char16*>(engine::PoolAlloc((size_t(n) + 1) * sizeof(efi::Char16)));
  if (!e->blank_line) return EFI_OUT_OF_RESOURCES;
  for (uint16_t i = 0; i < n; i++) e->blank_line[i] = u' ';
  e->blank_line[n] = 0;
  return EFI_SUCCESS;
}

efi::Status Initialize(UiObject* object, const void* record) {
  EFI_TRY(PopupWindowTable().Initialize(object, record));
  EditPopup* e = AsEdit(object);
  UiControl& c = e->popup.control;
  TextEntryColors(&c.foreground, &c.background);
  c.base.notify_context = nullptr;
  e->popup.frame = 1;
  auto* question = reinterpret_cast<const StringRecord*>(uintptr_t(c.record.opcode));
  // A record too short to hold its maximum length allows no text.
  uint16_t maximum = (question->length & 0x7F) >= sizeof(StringRecord) ? question->max_size : 0;
  if (question->prompt && question->prompt != engine::kNoString) {
    auto package = reinterpret_cast<efi::HiiHandle>(uintptr_t(c.record.hii_handle));
    efi::Char16* title = engine::GetHiiString(package, question->prompt);
    efi::Status s = SetPopupTitle(&e->popup, title);
    engine::FreePool(title);
    EFI_TRY(s);
  }
  uint16_t columns = ScreenColumns();
  uint16_t w =
      std::max<uint16_t>(uint16_t(std::min<size_t>(engine::TextCells(e->popup.title), columns)), maximum);
  uint16_t width = uint16_t(w + kTitleMargin), height = 0;
  uint16_t limit = uint16_t(columns - kScreenMargin);
  if (width > limit) {
    height = uint16_t(height + (width + limit - 1) / limit - 1);
    width = limit;
  }
  auto* text = static_cast<efi::Char16*>(engine::PoolAllocZero(TextBytes(maximum)));
  if (!text) return EFI_OUT_OF_RESOURCES;
  if (e->text) {
    size_t n = std::min<size_t>(engine::StrLen(e->text), maximum);
    std::memcpy(text, e->text, n * sizeof(efi::Char16));
    FreeText(&e->text, e->secret != 0, 0);
  }
  e->text = text;
  e->maximum_length = maximum;
  if (!e->saved_screen) e->saved_screen = SaveScreenBuffer();
  e->backup = static_cast<efi::Char16*>(engine::PoolAllocZero(TextBytes(maximum)));
  if (!e->backup) return EFI_OUT_OF_RESOURCES;
  height = uint16_t(height + maximum / width + kFrameRows);
  return EditPopupTable().Resize(object, width, height);
}

efi::Status Draw(UiObject* object) {
  EditPopup* e = AsEdit(object);
  UiControl& c = e->popup.control;
  EFI_TRY(PopupWindowTable().Draw(object));
  int attribute = Attribute(c);
  uint16_t inner = c.width > 2 ? uint16_t(c.width - 2) : 1;
  int first_row = c.row + c.height - e->maximum_length / c.width - 2;
  for (int r = first_row; r <= c.row + c.height - 2; r++)
    WriteStringAt(c.column + 1, r, e->blank_line, attribute);
  TextLine lines[kMaxEditLines];
  size_t count = 1;
  size_t length = engine::StrLen(e->text);
  if (e->secret)
    lines[0] = {0, std::min<size_t>(length, inner)};
  else
    count = length ? WrapText(e->text, inner, lines, kMaxEditLines) : (lines[0] = {0, 0}, 1);
  for (size_t i = 0; i < count; i++) {
    int row = first_row + int(i);
    if (!e->mask) {
      WriteAlignedString(c.column + 1, c.column + 1 + inner, row, e->text + lines[i].start, lines[i].length,
                         Justify::Left, attribute);
      continue;
    }
    for (size_t k = 0; k < lines[i].length; k++) PutCell(c.column + 1 + int(k), row, e->mask, attribute);
  }
  const TextLine& last = lines[count - 1];
  // The cursor stands behind the last line's cells (a wide glyph takes two).
  size_t cells = e->mask ? last.length : SpanCells(e->text + last.start, last.length);
  if (cells == 0 || cells >= inner)
    cursor = {uint16_t(c.column + 1), uint16_t(first_row + count - (cells == 0 ? 1 : 0))};
  else
    cursor = {uint16_t(c.column + 1 + cells), uint16_t(first_row + count - 1)};
  e->shown_rows = uint16_t(count);
  MarkRowsDirty(c.row, c.row + c.height);
  return EFI_SUCCESS;
}

void Refuse() { engine::RunHook(engine::HookId::EditKey); }

void FirstChange(EditPopup* e) {
  if (e->popup.control.active) return;
  std::memcpy(e->backup, e->text, TextBytes(e->maximum_length));
  e->popup.control.active = 1;
}

void Report(EditPopup* e, bool cancelled) {
  UiObject& o = e->popup.control.base;
  if (!o.notify || !o.cookie) return;
  auto* question = reinterpret_cast<const StringRecord*>(uintptr_t(e->popup.control.record.opcode));
  if (o.cookie->kind == CookieKind::ValueChange && question) {
    auto* cookie = reinterpret_cast<ValueChangeCookie*>(o.cookie);
    cookie->variable_id = e->popup.control.record.variable_id;
    cookie->storage_offset = question->variable_offset;
    cookie->storage_width = uint32_t(e->maximum_length) * sizeof(efi::Char16);
    cookie->text = e->text;
  }
  o.notify(o.notify_context, &o, cancelled ? nullptr : o.cookie);
}

bool LockKey(const efi::KeyCodeRecord& key) {
  return key.physical_key == kEfiKeyCapsLock || key.physical_key == kEfiKeyNumLock ||
         key.physical_key == kEfiKeyScrollLock;
}

// Every redraw goes through the object's own table, so that a form that shows the field its own way (the
// entry form's fields, drawn in place) keeps it there.
efi::Status OnAction(UiObject* object, InputSource* source) {
  EditPopup* e = AsEdit(object);
  UiControl& c = e->popup.control;
  const ActionRecord& a = source->action;
  uint32_t code;
  if (a.kind == ActionKind::Mouse) {
    code = uint32_t(engine::RunMouseMapHook(const_cast<MouseAction*>(&a.mouse)));
    bool inside = a.mouse.column >= c.column && a.mouse.column <= uint32_t(c.column + c.width) &&
                  a.mouse.row >= c.row && a.mouse.row <= uint32_t(c.row + c.height);
    if ((code == action::kClick || code == action::kEnter) && !inside) code = action::kEscape;
  } else if (a.kind == ActionKind::Key) {
    code = MapKeyAction(*source);
  } else {
    return EFI_UNSUPPORTED;
  }
  size_t length = engine::StrLen(e->text);
  switch (code) {
    case action::kLeft:
    case action::kRight:
    case action::kUp:
    case action::kDown:
    case action::kTab:
      return object->table->Draw(object);
    case action::kEnter:
      Report(e, false);
      c.active = 0;
      return object->table->Draw(object);
    case action::kBackspace:
      if (length == 0) return EFI_SUCCESS;
      FirstChange(e);
      e->text[length - 1] = 0;
      return object->table->Draw(object);
    case action::kEscape:
      if (c.active) std::memcpy(e->text, e->backup, TextBytes(e->maximum_length));
      Report(e, true);
      c.active = 0;
      return object->table->Draw(object);
    default:
      break;
  }
  if (a.kind != ActionKind::Key) return EFI_SUCCESS;
  efi::Char16 ch = a.key.key.unicode_char;
  if (ch == 0 || ch == u'\r') {
    if (!LockKey(a.key) && (a.key.key.scan_code || ch)) Refuse();
    return EFI_SUCCESS;
  }
  bool printable = ch >= kFirstPrintable && ch <= kLastPrintable;
  if ((!printable && e->secret) || length >= e->maximum_length) {
    Refuse();
    return EFI_SUCCESS;
  }
  FirstChange(e);
  e->text[length] = ch;
  e->text[length + 1] = 0;
  return object->table->Draw(object);
}

}  // namespace

const ControlMethodTable& EditPopupTable() {
  static const ControlMethodTable table = MakePopupTable({
      .Create = Create,
      .Destroy = Destroy,
      .Initialize = Initialize,
      .Draw = Draw,
      .OnAction = OnAction,
      .SetFocus = MarkPopupFocus,
      .Resize = Resize,
      .extra = {reinterpret_cast<void*>(&EditPopupSetSecret), reinterpret_cast<void*>(&EditPopupSetText)},
  });
  return table;
}
EditCursor LastEditCursor() { return cursor; }

efi::Status EditPopupSetSecret(EditPopup* popup, uint8_t secret) {
  popup->secret = secret;
  if (secret == 1) popup->mask = kSecretMask;
  return EFI_SUCCESS;
}

efi::Status EditPopupSetText(EditPopup* popup, const efi::Char16* text) {
  if (!text) text = u"";
  if (popup->maximum_length || popup->backup) {  // initialized: copy into the buffer, at most the maximum
    size_t n = std::min<size_t>(engine::StrLen(text), popup->maximum_length);
    std::memcpy(popup->text, text, n * sizeof(efi::Char16));
    popup->text[n] = 0;
    return EFI_SUCCESS;
  }
  efi::Char16* copy = engine::DuplicateString(text);
  if (!copy) return EFI_OUT_OF_RESOURCES;
  FreeText(&popup->text, popup->secret != 0, 0);
  popup->text = copy;
  return EFI_SUCCESS;
}

}  // namespace textui
