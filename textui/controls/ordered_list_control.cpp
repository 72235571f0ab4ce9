#include "textui/controls/ordered_list_control.h"

#include <cstring>

#include "engine/core/debug_print.h"
#include "engine/core/hooks.h"
#include "engine/core/pool.h"
#include "engine/forms/forms.h"
#include "engine/hii/strings.h"
#include "engine/text/screen.h"
#include "engine/vars/cache.h"
#include "textui/actions.h"
#include "textui/colours.h"
#include "textui/controls/control_methods.h"
#include "textui/controls/numeric_control.h"
#include "textui/controls/question_row.h"
#include "textui/list_popup.h"

namespace textui {
namespace {

using engine::forms::Access;
constexpr uint16_t kFrameMargin = 2, kBrackets = 2;
constexpr int kRefreshIntervalShift = 8;
constexpr uint32_t kReadOnlyFlag = 0x10;
constexpr unsigned kBitsPerByte = 8;
constexpr size_t kLineCapacity = 128;
// Order lists whose entries are boot option numbers, whatever width their options say.
constexpr uint16_t kOptionNumberWidth = 2;

using Methods = ControlMethods<OrderedListControl>;
constexpr auto AsList = Methods::As;

void ReleaseParts(OrderedListControl& l) {
  DestroyObject(&l.popup);
  efi::Ignore(engine::FreePoolAndClear(&l.options));
}

bool NumberedList(const OrderedListControl& l) {
  uint32_t id = l.control.record.variable_id;
  return id == engine::variable_id::kBootOrder || id == engine::variable_id::kLegacyDevOrder;
}

uint64_t Entry(const uint8_t* bytes, uint16_t width) {
  uint64_t v = 0;
  for (uint16_t i = 0; i < width; i++) v |= uint64_t(bytes[i]) << (i * kBitsPerByte);
  return v;
}

uint64_t Mask(uint16_t width) {
  return width >= sizeof(uint64_t) ? ~uint64_t(0) : (uint64_t(1) << (width * kBitsPerByte)) - 1;
}

// The options again, in the stored order: position i takes the first option at i or later whose value is the
// stored value at i; options the stored value does not name keep their place behind.
efi::Status LoadInStoredOrder(OrderedListControl& l) {
  EFI_TRY(LoadQuestionOptions(l.question, &l.options, &l.count, &l.package));
  if (l.count > kMaxOrderedOptions) l.count = kMaxOrderedOptions;
  size_t bytes = size_t(l.containers) * l.option_width;
  if (bytes == 0 || bytes > sizeof(l.order)) return EFI_SUCCESS;
  uint8_t stored[sizeof(l.order)] = {};
  uint16_t offset = engine::forms::GetQuestionOffset(l.question);
  EFI_TRY(
      engine::GetCachedVariableBytes(l.control.record.variable_id, offset, uint32_t(bytes), stored, false));
  uint64_t mask = Mask(l.option_width);
  for (uint16_t i = 0; i < l.count && i < l.containers; i++) {
    uint64_t want = Entry(stored + size_t(i) * l.option_width, l.option_width);
    for (uint16_t k = i; k < l.count; k++)
      if ((l.options[k].value & mask) == want) {
        OptionEntry swap = l.options[i];
        l.options[i] = l.options[k];
        l.options[k] = swap;
        break;
      }
  }
  return EFI_SUCCESS;
}

efi::Status Initialize(UiObject* object, const void* record) {
  EFI_TRY(UiControlTable().Initialize(object, record));
  OrderedListControl* l = AsList(object);
  UiControl& c = l->control;
  l->question = static_cast<const ControlRecord*>(record);
  l->package = reinterpret_cast<efi::HiiHandle>(uintptr_t(c.record.hii_handle));
  l->containers = engine::forms::GetControlValueWidth(l->question);
  uint8_t type = 0;
  l->option_width = 1;
  (void)engine::forms::GetOptionValueWidth(l->question, &type, &l->option_width);
  if (NumberedList(*l)) l->option_width = kOptionNumberWidth;
  l->value_offset = kValueColumnOffset;
  l->refresh = MakeRefreshCountdown(uint8_t(c.record.flags >> kRefreshIntervalShift));
  auto [background, foreground, value_focused, value_focused_background, value, prompt_focused, prompt] =
      AskListRowColours();
  c.foreground = foreground;
  c.background = background;
  l->prompt_colour = uint8_t(prompt | background);
  l->prompt_focused_colour = uint8_t(prompt_focused | background);
  l->value_colour = uint8_t(value | background);
  l->value_focused_colour = uint8_t(value_focused | value_focused_background);
  l->cookie = ValueChangeCookie{};
  l->cookie.variable_id = c.record.variable_id;
  l->cookie.storage_offset = engine::forms::GetQuestionOffset(l->question);
  l->cookie.storage_width = uint32_t(l->containers) * l->option_width;
  // A value that cannot be read yet shows the options in their own order; Draw reads it again.
  efi::Status status = LoadInStoredOrder(*l);
  return status == EFI_OUT_OF_RESOURCES ? status : EFI_SUCCESS;
}

efi::Status Draw(UiObject* object) {
  OrderedListControl* l = AsList(object);
  UiControl& c = l->control;
  if (l->popup) return Obj(l->popup)->table->Draw(Obj(l->popup));
  Access access = engine::forms::EvaluateControlAccess(l->question);
  if (access != Access::Normal && access != Access::GrayedOut) return EFI_UNSUPPORTED;
  efi::Status status = LoadInStoredOrder(*l);
  bool grayed = access == Access::GrayedOut;
  uint16_t room = l->value_offset > kFrameMargin ? uint16_t(l->value_offset - kFrameMargin) : 1;
  DrawQuestionPrompt(*l->question, c.column, c.row, room,
                     grayed      ? uint8_t(kGrayedColour | c.background)
                     : c.focused ? l->prompt_focused_colour
                                 : l->prompt_colour);
  uint16_t cells = c.width > l->value_offset ? uint16_t(c.width - l->value_offset) : 0;
  uint8_t colour = grayed      ? uint8_t(kGrayedColour | c.background)
                   : c.focused ? l->value_focused_colour
                               : l->value_colour;
  for (uint16_t i = 0; i < l->count && i < c.height; i++) {
    efi::Char16 line[kLineCapacity] = {};
    efi::Char16* text = engine::GetHiiString(l->package, l->options[i].string_id);
    size_t at = 0;
    line[at++] = u'[';
    size_t inner = cells > kBrackets ? cells - kBrackets : 0;
    if (inner > kLineCapacity - 4) inner = kLineCapacity - 4;
    size_t keep = text ? engine::CountCharsInWidth(text, inner) : 0;
    for (size_t k = 0; k < keep; k++) line[at++] = text[k];
    line[at++] = u']';
    engine::FreePool(text);
    WriteCutText(uint16_t(c.column + l->value_offset), uint16_t(c.row + i), line, cells, colour);
  }
  engine::MarkRowsDirty(c.row, uint16_t(c.row + (c.height ? c.height - 1 : 0)));
  if (status == EFI_OUT_OF_RESOURCES) return status;
  return grayed ? efi::Status(3) : EFI_SUCCESS;
}

// The new order at the question's width: each option's value in its width, one after the other, zero-filled
// up to every position.
void Report(OrderedListControl& l) {
  std::memset(l.order, 0, sizeof(l.order));
  size_t width = l.cookie.storage_width;
  if (width == 0 || width > sizeof(l.order)) return;
  for (uint16_t i = 0; i < l.count && i < l.containers; i++)
    for (uint16_t b = 0; b < l.option_width; b++)
      l.order[size_t(i) * l.option_width + b] = uint8_t(l.options[i].value >> (b * kBitsPerByte));
  UiObject& o = l.control.base;
  l.cookie.text = reinterpret_cast<const efi::Char16*>(l.order);
  l.cookie.refused = 0;
  if (o.notify && o.cookie) o.notify(o.notify_context, &o, o.cookie);
}

void ListFinished(void* context, UiObject*, void*) {
  static_cast<OrderedListControl*>(context)->popup_done = 1;
}

efi::Status FillList(OrderedListControl& l) {
  ListItem items[kMaxOrderedOptions] = {};
  for (uint16_t i = 0; i < l.count; i++) items[i].string_id = l.options[i].string_id;
  ControlRecord record = l.control.record;
  record.hii_handle = uint64_t(uintptr_t(l.package));
  ListDescriptor descriptor{0, l.count, items, 0, &record, 0};
  uint16_t keep = l.popup->selected;
  EFI_TRY(ListPopupSetItems(l.popup, &descriptor));
  l.popup->selected = keep < l.count ? keep : 0;
  return EFI_SUCCESS;
}

// The screen row of the highlighted option in the open list (below the list's top frame line).
uint32_t HeldRow(const OrderedListControl& l) {
  return uint32_t(l.popup->popup.control.row) + l.popup->selected - l.popup->first_visible + 1;
}

efi::Status OpenList(OrderedListControl& l) {
  if (l.count == 0) return EFI_SUCCESS;
  efi::Status s = CreateObject(ListPopupTable(), &l.popup);
  UiObject* o = l.popup ? Obj(l.popup) : nullptr;
  if (!efi::IsError(s) && !o) s = EFI_OUT_OF_RESOURCES;
  if (!efi::IsError(s)) s = o->table->Initialize(o, &l.control.record);
  if (!efi::IsError(s)) s = FillList(l);
  // A list that cannot be shown leaves the control as it was.
  if (efi::IsError(s)) {
    DestroyObject(&l.popup);
    return EFI_SUCCESS;
  }
  efi::Ignore(o->table->SetNotify(o, &l, ListFinished, nullptr));
  l.popup->selected = l.selected < l.count ? l.selected : 0;
  l.popup_done = 0;
  l.dragging = 0;
  l.control.active = 1;
  EFI_TRY(o->table->Draw(o));
  const UiControl& box = l.popup->popup.control;
  engine::DebugLog("Setup: list opened, option %d at row %d column %d\n", int(l.popup->selected),
                   int(HeldRow(l)), int(box.column + kFrameMargin));
  return EFI_SUCCESS;
}

// '+' moves the highlighted option up, '-' down; nothing moves past the ends.
efi::Status Move(OrderedListControl& l, bool up) {
  uint16_t at = l.popup->selected;
  if (up ? at == 0 : at + 1 >= l.count) return EFI_SUCCESS;
  uint16_t to = up ? uint16_t(at - 1) : uint16_t(at + 1);
  OptionEntry swap = l.options[at];
  l.options[at] = l.options[to];
  l.options[to] = swap;
  l.popup->selected = to;
  EFI_TRY(FillList(l));
  l.selected = to;
  return Obj(l.popup)->table->Draw(Obj(l.popup));
}

// The pointer over the open list: held on the highlighted option it takes that option, and while held the
// option follows it one row at a time, up when the pointer is above its row and down when below. Any other
// pointer action over the list lets go; clicks are the list's own.
efi::Status DragAction(OrderedListControl& l, const MouseAction& mouse) {
  const UiControl& box = l.popup->popup.control;
  bool over = mouse.column >= box.column && mouse.column < uint32_t(box.column + box.width) &&
              mouse.row + 1 >= box.row && mouse.row <= uint32_t(box.row + box.height);
  MouseAction copy = mouse;
  uint32_t code = uint32_t(engine::RunMouseMapHook(&copy));
  if (!over || code == action::kEnter) return EFI_UNSUPPORTED;
  if (code != action::kDrag) {
    l.dragging = 0;
    return EFI_SUCCESS;
  }
  uint32_t held_row = HeldRow(l);
  if (!l.dragging) {
    l.dragging = mouse.row == held_row;
    if (l.dragging) engine::DebugLog("Setup: list option %d held\n", int(l.popup->selected));
    return EFI_SUCCESS;
  }
  if (mouse.row == held_row) return EFI_SUCCESS;
  EFI_TRY(Move(l, mouse.row < held_row));
  engine::DebugLog("Setup: list option dragged to %d\n", int(l.popup->selected));
  return EFI_SUCCESS;
}

efi::Status ListAction(OrderedListControl& l, InputSource* source) {
  if (source->action.kind == ActionKind::Mouse) return DragAction(l, source->action.mouse);
  uint32_t code = MapKeyAction(*source);
  if (code == action::kPlus || code == action::kMinus) return Move(l, code == action::kPlus);
  UiObject* o = Obj(l.popup);
  efi::Status s = o->table->OnAction(o, source);
  l.selected = l.popup->selected;
  if (!l.popup_done) return efi::IsError(s) ? s : o->table->Draw(o);
  DestroyObject(&l.popup);
  l.popup_done = 0;
  l.control.active = 0;
  Report(l);
  engine::DebugLog("Setup: list closed\n");
  return EFI_SUCCESS;
}

efi::Status OnAction(UiObject* object, InputSource* source) {
  OrderedListControl* l = AsList(object);
  if (!source) return EFI_INVALID_PARAMETER;
  UiControl& c = l->control;
  if (source->action.kind == ActionKind::Tick)
    return TickQuestionRefresh(l->popup != nullptr, l->refresh, l->question);
  if ((c.record.flags & kReadOnlyFlag) || !c.focused) return EFI_UNSUPPORTED;
  if (l->popup) return ListAction(*l, source);
  if (source->action.kind != ActionKind::Key) return EFI_UNSUPPORTED;
  if (MapKeyAction(*source) != action::kEnter) return EFI_UNSUPPORTED;
  efi::Ignore(LoadInStoredOrder(*l));
  return OpenList(*l);
}

// One row per option, at least one for the prompt.
efi::Status RowsNeeded(UiObject* object, void*, uint16_t* rows) {
  if (!rows) return EFI_INVALID_PARAMETER;
  uint16_t count = AsList(object)->count;
  *rows = count ? count : 1;
  return EFI_SUCCESS;
}

}  // namespace

const ControlMethodTable& OrderedListControlTable() {
  static const ControlMethodTable table = MakeControlTable({
      .Create = Methods::Create<OrderedListControlTable>,
      .Destroy = Methods::Destroy<ReleaseParts>,
      .Initialize = Initialize,
      .Draw = Draw,
      .OnAction = OnAction,
      .SetNotify = Methods::SetNotifyWithCookie,
      .SetFocus = Methods::SetFocus<>,
      .RowsNeeded = RowsNeeded,
  });
  return table;
}

}  // namespace textui
