#include "textui/list_popup.h"

#include <algorithm>
#include <cstring>

#include "engine/core/pool.h"
#include "engine/core/text.h"
#include "engine/forms/forms.h"
#include "engine/hii/strings.h"
#include "textui/dialog_environment.h"

namespace textui {
namespace {

inline constexpr uint16_t kSideMargin = 6;      // columns kept free beside the widest label
inline constexpr uint16_t kPaddingColumns = 4;  // frame and a blank each side
inline constexpr uint16_t kFrameRows = 2;
inline constexpr uint16_t kScreenMarginRows = 10;
inline constexpr uint16_t kScrollBarRows = 12;
inline constexpr uint16_t kTitleRoom = 9, kTitlePadding = 7, kTitleMargin = 3;
inline constexpr uint8_t kDisabledColor = 0x07;

ListPopup* AsList(UiObject* object) { return reinterpret_cast<ListPopup*>(object); }

bool Trailing(const ListItem& item) {
  return item.kind == ListItemKind::TrailingHotKey || item.kind == ListItemKind::TrailingEnd;
}

uint16_t Ordinary(const ListPopup* l) { return uint16_t(l->count - l->trailing); }

efi::Status Create(UiObject** object) {
  return CreateDerived(object, sizeof(ListPopup), PopupWindowTable(), ListPopupTable());
}

efi::Status Destroy(UiObject* object, bool free_object) {
  if (!object) return EFI_SUCCESS;
  ListPopup* l = AsList(object);
  (void)PopupWindowTable().Destroy(object, false);
  RestoreScreenBuffer(&l->saved_screen);
  efi::Ignore(engine::FreePoolAndClear(&l->option_ids));
  efi::Ignore(engine::FreePoolAndClear(&l->items));
  if (free_object) engine::FreePool(object);
  return EFI_SUCCESS;
}

efi::Char16* Label(const ListPopup* l, efi::StringId id) {
  return id ? engine::GetHiiString(l->package, id) : nullptr;
}

void Size(ListPopup* l) {
  UiControl& c = l->popup.control;
  uint16_t rows = ScreenRows();
  c.width = uint16_t(c.width + kPaddingColumns);
  l->selected = 0;
  l->first_visible = 0;
  if (c.height > rows - kScreenMarginRows) {
    c.height = uint16_t(rows - kScreenMarginRows);
    c.width++;
  }
  l->last_visible = uint16_t(c.height - 3);
  TextEntryColors(&c.foreground, &c.background);
  l->popup.frame = 1;
  if (!l->saved_screen) l->saved_screen = SaveScreenBuffer();
}

// Moves the selection one step (up or down) to the next selectable item, wrapping; stays put when there is
// none.
void Step(ListPopup* l, bool down) {
  uint16_t n = Ordinary(l);
  if (n == 0) return;
  uint16_t at = l->selected;
  for (uint16_t tries = 0; tries < n; tries++) {
    at = down ? uint16_t((at + 1) % n) : uint16_t((at + n - 1) % n);
    if (!l->items || Selectable(l->items[at])) {
      l->selected = at;
      return;
    }
  }
}

void Report(ListPopup* l, uint16_t* index) {
  UiObject& o = l->popup.control.base;
  if (o.notify) o.notify(o.notify_context, &o, index);
}

bool HotKeyMatches(const ListItem& item, const efi::KeyCodeRecord& key) {
  if (!item.scan_code && !item.character && !item.shift_state) return false;
  return item.scan_code == key.key.scan_code && item.character == key.key.unicode_char &&
         MatchShiftState(key.shift_state, item.shift_state);
}

efi::Status OnAction(UiObject* object, InputSource* source) {
  ListPopup* l = AsList(object);
  const ActionRecord& a = source->action;
  if (a.kind == ActionKind::Tick || a.kind == ActionKind::Mouse) return EFI_UNSUPPORTED;
  if (a.kind != ActionKind::Key) return EFI_SUCCESS;
  uint16_t page = uint16_t(l->popup.control.height - 3);
  switch (MapKeyAction(*source)) {
    case action::kUp:
      Step(l, false);
      return EFI_SUCCESS;
    case action::kDown:
      Step(l, true);
      return EFI_SUCCESS;
    case action::kPageUp:
      if (!l->items) l->selected = l->selected < page ? 0 : uint16_t(l->selected - page);
      return EFI_SUCCESS;
    case action::kPageDown:
      if (!l->items && l->count)
        l->selected = std::min<uint16_t>(uint16_t(l->count - 1), uint16_t(l->selected + page));
      return EFI_SUCCESS;
    case action::kEnter:
      Report(l, &l->selected);
      return EFI_SUCCESS;
    case action::kEscape:
      Report(l, nullptr);
      return EFI_SUCCESS;
    default:
      break;
  }
  if (!l->items) return EFI_SUCCESS;
  for (uint16_t k = 0; k < l->count; k++) {
    uint16_t i = uint16_t((l->selected + k) % l->count);
    const ListItem& item = l->items[i];
    if (item.kind == ListItemKind::Disabled || item.kind == ListItemKind::TrailingEnd) continue;
    if (!HotKeyMatches(item, a.key)) continue;
    if (item.kind == ListItemKind::TrailingHotKey) {
      uint16_t index = i;
      Report(l, &index);
    } else {
      l->selected = i;
      Report(l, &l->selected);
    }
    break;
  }
  return EFI_SUCCESS;
}

void FollowSelection(ListPopup* l) {
  uint16_t n = Ordinary(l), h = uint16_t(l->popup.control.height - 3);
  if (l->selected < l->first_visible) {
    l->first_visible = l->selected;
    l->last_visible = uint16_t(l->selected + h);
  } else if (l->selected > l->last_visible) {
    l->last_visible = l->selected;
    l->first_visible = uint16_t(l->selected - h);
  }
  l->last_visible = std::min<uint16_t>(l->last_visible, uint16_t(n - 1));
}

efi::Status Draw(UiObject* object) {
  ListPopup* l = AsList(object);
  UiControl& c = l->popup.control;
  EFI_TRY(PopupWindowTable().Draw(object));
  int attribute = Attribute(c);
  uint16_t n = Ordinary(l);
  int room = 4;
  l->scroll_bar = n > ScreenRows() - kScrollBarRows;
  if (l->scroll_bar && n) {
    room = 5;
    FollowSelection(l);
    int bar = c.column + c.width - 2;
    PutCell(bar, c.row + 1, glyph::kUpArrow, attribute);
    PutCell(bar, c.row + c.height - 2, glyph::kDownArrow, attribute);
    int thumb_top = c.row + 2 + (c.height - 2) * l->first_visible / n;
    int thumb_bottom = c.row + 2 + (c.height - 2) * l->last_visible / n;
    for (int r = c.row + 2; r <= c.row + c.height - 3; r++)
      PutCell(bar, r, r >= thumb_top && r <= thumb_bottom ? glyph::kFullBlock : glyph::kLightShade,
              attribute);
  } else {
    l->first_visible = 0;
    l->last_visible = n ? uint16_t(n - 1) : 0;
  }
  int cells = std::max(c.width - room, 0);
  for (uint16_t i = l->first_visible; n && i <= l->last_visible && i < n; i++) {
    int row = c.row + 1 + i - l->first_visible;
    const ListItem* item = l->items ? &l->items[i] : nullptr;
    efi::StringId id = item ? item->string_id : l->option_ids[i];
    if (item && id == 0) {
      if (!l->popup.frame) continue;
      int end = l->scroll_bar ? c.column + c.width - 2 : c.column + c.width - 1;
      PutCell(c.column, row, glyph::kVerticalRight, kKeepAttribute);
      for (int k = c.column + 1; k < end; k++) PutCell(k, row, glyph::kHorizontal, kKeepAttribute);
      if (!l->scroll_bar) PutCell(end, row, glyph::kVerticalLeft, kKeepAttribute);
      continue;
    }
    bool disabled = item && item->kind == ListItemKind::Disabled;
    int a = disabled ? (kDisabledColor | c.background) : attribute;
    if (i == l->selected) a = disabled ? (kDisabledColor | c.background) : kHighlightAttribute;
    efi::Char16* label = Label(l, id);
    WriteStringAt(c.column + 2, row, label ? label : u"", a, cells);
    engine::FreePool(label);
  }
  MarkRowsDirty(c.row - 2, c.row + c.height + 3);
  return EFI_SUCCESS;
}

// The title: cut to the room the screen leaves beside it, never past its own end; the popup is at least as
// wide as it needs.
efi::Status TakeTitle(ListPopup* l, efi::Char16* title) {
  UiControl& c = l->popup.control;
  uint16_t columns = ScreenColumns();
  if (title) {
    size_t room = columns > kTitleRoom ? size_t(columns - kTitleRoom) : 0;
    if (engine::TextCells(title) + kTitleMargin > room) title[engine::CountCharsInWidth(title, room)] = 0;
    c.width = std::max<uint16_t>(c.width, uint16_t(engine::TextCells(title) + kTitlePadding));
  }
  efi::Status s = SetPopupTitle(&l->popup, title);
  engine::FreePool(title);
  return s;
}

// Options mode: the question's visible options, titled with its prompt, in one box with a shadow.
efi::Status Initialize(UiObject* object, const void* record) {
  EFI_TRY(PopupWindowTable().Initialize(object, record));
  ListPopup* l = AsList(object);
  UiControl& c = l->popup.control;
  auto* question = static_cast<const ControlRecord*>(record);
  std::span<const uint8_t> opcode = engine::forms::QuestionOpcode(question);
  c.record.help_string = engine::forms::GetHelpToken(opcode);
  l->popup.framed_mode = FramedMode::Simple;
  auto handle = reinterpret_cast<efi::HiiHandle>(uintptr_t(question->hii_handle));
  engine::forms::OneOfOptions options;
  options.handle = handle;
  // A question whose options come from elsewhere (a list's row) gets them from its owner afterwards.
  efi::Status found = engine::forms::GetOneOfOptions(question, &options);
  if (found == EFI_OUT_OF_RESOURCES) return found;
  efi::StringId prompt = engine::forms::GetPromptToken(opcode);
  efi::Status s =
      TakeTitle(l, prompt && prompt != engine::kNoString ? engine::GetHiiString(handle, prompt) : nullptr);
  if (!efi::IsError(s)) s = ListPopupSetOptions(l, options.handle, options.ids, uint16_t(options.count));
  engine::forms::FreeOneOfOptions(&options);
  EFI_TRY(s);
  return EFI_SUCCESS;
}

}  // namespace

const ControlMethodTable& ListPopupTable() {
  static const ControlMethodTable table = MakePopupTable({
      .Create = Create,
      .Destroy = Destroy,
      .Initialize = Initialize,
      .Draw = Draw,
      .OnAction = OnAction,
      .SetFocus = MarkPopupFocus,
      .extra = {reinterpret_cast<void*>(&ListPopupSetItems)},
  });
  return table;
}

bool Selectable(const ListItem& item) { return item.kind == ListItemKind::Ordinary && item.string_id != 0; }

efi::Status ListPopupSetItems(ListPopup* l, const ListDescriptor* d) {
  if (!d || (d->count && !d->items) || d->trailing > d->count) return EFI_INVALID_PARAMETER;
  UiControl& c = l->popup.control;
  l->popup.framed_mode = FramedMode::Bands;
  if (d->record) std::memcpy(&c.record, d->record, sizeof(ControlRecord));
  l->package = reinterpret_cast<efi::HiiHandle>(uintptr_t(c.record.hii_handle));
  l->count = d->count;
  l->trailing = d->trailing;
  c.height = uint16_t(d->count - d->trailing + kFrameRows);
  efi::Ignore(engine::FreePoolAndClear(&l->items));
  l->items = static_cast<ListItem*>(engine::PoolAlloc(sizeof(ListItem) * (d->count ? d->count : 1)));
  if (!l->items) return EFI_OUT_OF_RESOURCES;
  std::memcpy(l->items, d->items, sizeof(ListItem) * d->count);
  uint16_t columns = ScreenColumns(), width = 0;
  for (uint16_t i = 0; i < d->count; i++) {
    if (Trailing(l->items[i])) continue;
    efi::Char16* label = Label(l, l->items[i].string_id);
    width = std::max<uint16_t>(width, uint16_t(std::min<size_t>(engine::TextCells(label), columns)));
    engine::FreePool(label);
  }
  c.width = std::min<uint16_t>(width, uint16_t(columns - kSideMargin));
  if (d->title) EFI_TRY(TakeTitle(l, d->title == engine::kNoString ? nullptr : Label(l, d->title)));
  if (d->legend) {
    efi::Ignore(engine::FreePoolAndClear(&l->popup.legend));
    l->popup.legend = Label(l, d->legend);
    uint16_t legend = uint16_t(std::min<size_t>(TextMaxLineWidth(l->popup.legend), columns));
    if (l->popup.legend) c.width = std::max<uint16_t>(c.width, uint16_t(legend + 4));
  }
  c.width = std::min<uint16_t>(c.width, uint16_t(columns - kSideMargin));
  Size(l);
  // The first selectable item, when there is one.
  if (l->count - l->trailing && !Selectable(l->items[0])) Step(l, true);
  return EFI_SUCCESS;
}

efi::Status ListPopupSetOptions(ListPopup* l, efi::HiiHandle package, const efi::StringId* ids,
                                uint16_t count) {
  UiControl& c = l->popup.control;
  efi::Ignore(engine::FreePoolAndClear(&l->option_ids));
  l->option_ids = static_cast<uint16_t*>(engine::PoolAlloc(sizeof(uint16_t) * (count ? count : 1)));
  if (!l->option_ids) return EFI_OUT_OF_RESOURCES;
  if (count) std::memcpy(l->option_ids, ids, sizeof(uint16_t) * count);
  l->package = package;
  l->count = count;
  l->trailing = 0;
  // Widths in cells: a wide glyph takes two.
  uint16_t columns = ScreenColumns(), width = 0;
  for (uint16_t i = 0; i < count; i++)
    width = std::max<uint16_t>(width,
                               uint16_t(std::min<uint32_t>(engine::GetTokenWidth(package, ids[i]), columns)));
  c.width = std::min<uint16_t>(width, uint16_t(columns - kSideMargin));
  if (l->popup.title)
    c.width = std::max<uint16_t>(c.width, uint16_t(engine::TextCells(l->popup.title) + kTitlePadding));
  c.height = uint16_t(count + kFrameRows);
  uint16_t selected = l->selected;
  Size(l);
  l->selected = selected < count ? selected : 0;
  return EFI_SUCCESS;
}

}  // namespace textui
