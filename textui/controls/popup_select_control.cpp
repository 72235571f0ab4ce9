#include "textui/controls/popup_select_control.h"

#include <algorithm>

#include "engine/context.h"
#include "engine/core/debug_print.h"
#include "engine/core/hooks.h"
#include "engine/core/pool.h"
#include "engine/core/text.h"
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
#include "textui/option_lists.h"
#include "textui/text_screen.h"

namespace textui {
namespace {

using engine::forms::Access;
constexpr uint8_t kGrayed = 0x08;
constexpr uint16_t kFrameMargin = 2, kBrackets = 2, kEllipsisRoom = 3;
constexpr int kRefreshIntervalShift = 8;
constexpr uint32_t kReadOnlyFlag = 0x10;
constexpr uint32_t kBootOrder = 7, kDriverOrder = 23;
constexpr size_t kLineCapacity = 256;
// The list keeps this many columns of the screen free.
constexpr uint16_t kListScreenMargin = 5;

using Methods = ControlMethods<PopupSelectControl>;
constexpr auto AsPopup = Methods::As;

void ReleaseParts(PopupSelectControl& p) {
  DestroyObject(&p.popup);
  efi::Ignore(engine::FreePoolAndClear(&p.options));
  efi::Ignore(engine::FreePoolAndClear(&p.row_prompt));
}

bool Listed(const PopupSelectControl& p) { return p.row != kNotListRow; }

efi::Status LoadOptions(PopupSelectControl& p) {
  if (!Listed(p)) return LoadQuestionOptions(p.question, &p.options, &p.count, &p.package);
  efi::Ignore(engine::FreePoolAndClear(&p.options));
  p.count = 0;
  p.row_current = 0;
  return LoadOptionListRow(*p.question, p.row, &p.options, &p.count, &p.package, &p.row_current);
}

void LoadRowPrompt(PopupSelectControl& p) {
  efi::Ignore(engine::FreePoolAndClear(&p.row_prompt));
  if (Listed(p)) p.row_prompt = OptionListRowPrompt(*p.question, p.row);
}

efi::Status Initialize(UiObject* object, const void* record) {
  EFI_TRY(UiControlTable().Initialize(object, record));
  PopupSelectControl* p = AsPopup(object);
  UiControl& c = p->control;
  p->question = static_cast<const ControlRecord*>(record);
  p->package = reinterpret_cast<efi::HiiHandle>(uintptr_t(c.record.hii_handle));
  p->width = engine::forms::GetValueWidth(engine::forms::QuestionOpcode(p->question));
  // A list question shows its first row until it is told another.
  p->row = IsOptionListQuestion(*p->question) ? 0 : kNotListRow;
  p->row_prompt = nullptr;
  LoadRowPrompt(*p);
  EFI_TRY(LoadOptions(*p));
  p->refresh = MakeRefreshCountdown(uint8_t(c.record.flags >> kRefreshIntervalShift));
  p->value_offset = kValueColumnOffset;
  auto [background, foreground, value_focused, value_focused_background, value, prompt_focused, prompt] =
      AskListRowColours();
  c.foreground = foreground;
  c.background = background;
  p->prompt_colour = prompt;
  p->prompt_focused_colour = prompt_focused;
  p->value_colour = value;
  p->value_focused_colour = uint8_t(value_focused | value_focused_background);
  p->cookie = ValueChangeCookie{};
  p->cookie.variable_id = c.record.variable_id;
  p->cookie.storage_offset = engine::forms::GetQuestionOffset(p->question);
  p->cookie.storage_width = p->width;
  return EFI_SUCCESS;
}

ptrdiff_t IndexOf(const PopupSelectControl& p, uint64_t value) {
  for (uint16_t i = 0; i < p.count; i++)
    if (p.options[i].value == value) return i;
  return -1;
}

// Stores the value at the question's own width: a two-byte write would cut a wider value and spill past a
// one-byte question into its neighbour.
bool WriteCurrent(const PopupSelectControl& p, uint64_t value) {
  uint16_t offset = engine::forms::GetQuestionOffset(p.question);
  return !efi::IsError(WriteQuestionValue(p.control.record.variable_id, offset, p.width, value));
}

// The prompt (a list's row has its own), as a new pool string; the cells left of the value column.
efi::Char16* Prompt(const PopupSelectControl& p) {
  if (p.row_prompt) return engine::DuplicateString(p.row_prompt);
  auto package = reinterpret_cast<efi::HiiHandle>(uintptr_t(p.control.record.hii_handle));
  return engine::GetHiiString(package,
                              engine::forms::GetPromptToken(engine::forms::QuestionOpcode(p.question)));
}
uint16_t PromptCells(const PopupSelectControl& p) {
  return p.value_offset > kFrameMargin ? uint16_t(p.value_offset - kFrameMargin) : 1;
}

void Report(PopupSelectControl& p) {
  UiObject& o = p.control.base;
  p.reported = Listed(p) ? p.selected : p.options[p.selected].value;
  p.cookie.text = reinterpret_cast<const efi::Char16*>(&p.reported);
  p.cookie.refused = 0;
  if (o.notify && o.cookie) o.notify(o.notify_context, &o, o.cookie);
  // A driver that refused the option leaves the stored one shown.
  if (p.cookie.refused) FindCurrentOption(p);
}

efi::Status Draw(UiObject* object) {
  PopupSelectControl* p = AsPopup(object);
  UiControl& c = p->control;
  if (p->popup) return Obj(p->popup)->table->Draw(Obj(p->popup));
  Access access = engine::forms::EvaluateControlAccess(p->question);
  if (access != Access::Normal && access != Access::GrayedOut) return EFI_UNSUPPORTED;
  efi::Ignore(LoadOptions(*p));
  FindCurrentOption(*p);
  bool grayed = access == Access::GrayedOut;
  uint8_t prompt_colour =
      grayed ? kGrayed : uint8_t((c.focused ? p->prompt_focused_colour : p->prompt_colour) | c.background);
  uint8_t value_colour = grayed      ? kGrayed
                         : c.focused ? p->value_focused_colour
                                     : uint8_t(p->value_colour | c.background);
  uint16_t room = PromptCells(*p);
  uint16_t height = c.height ? c.height : 1;
  efi::Char16* prompt = Prompt(*p);
  WritePromptLines(prompt, c.column, c.row, room, height, prompt_colour);
  if (prompt) engine::FreePool(prompt);
  uint16_t value_width = c.width > p->value_offset ? uint16_t(c.width - p->value_offset) : 0;
  engine::FillScreenRect(uint16_t(c.column + p->value_offset), c.row, value_width, height,
                         uint8_t(p->value_colour | c.background));
  efi::Char16 line[kLineCapacity] = {};
  efi::Char16* text =
      p->count ? engine::GetHiiString(p->package, p->options[p->selected].string_id) : nullptr;
  size_t at = 0;
  line[at++] = u'[';
  size_t fits = value_width > kBrackets + kEllipsisRoom ? value_width - kBrackets : 0;
  size_t cells = text ? engine::CountCharsInWidth(text, kLineCapacity - 8) : 0;
  bool cut = cells > fits;
  size_t keep = cut ? (fits > kEllipsisRoom ? fits - kEllipsisRoom : 0) : cells;
  for (size_t i = 0; i < keep && text && at + 5 < kLineCapacity; i++) line[at++] = text[i];
  if (cut)
    for (int i = 0; i < 3; i++) line[at++] = u'.';
  line[at++] = u']';
  line[at] = 0;
  if (text) engine::FreePool(text);
  engine::WriteStringAt(uint16_t(c.column + p->value_offset), c.row, line, value_colour);
  engine::MarkRowsDirty(c.row, uint16_t(c.row + height - 1));
  engine::FlushTextScreen();
  return grayed ? efi::Status(3) : EFI_SUCCESS;
}

// A prompt longer than its cells takes more rows.
efi::Status RowsNeeded(UiObject* object, void*, uint16_t* rows) {
  if (!rows) return EFI_INVALID_PARAMETER;
  PopupSelectControl* p = AsPopup(object);
  efi::Char16* prompt = Prompt(*p);
  if (!prompt) return EFI_OUT_OF_RESOURCES;
  *rows = PromptRows(prompt, PromptCells(*p));
  engine::FreePool(prompt);
  return EFI_SUCCESS;
}

// The list's answer: a pointer to the chosen index, or none for Esc.
void ListFinished(void* context, UiObject*, void* index) {
  auto* p = static_cast<PopupSelectControl*>(context);
  p->popup_done = 1;
  p->popup_chose = index != nullptr;
  if (index) p->popup_choice = *static_cast<uint16_t*>(index);
}

efi::Status OpenList(PopupSelectControl& p) {
  if (p.count == 0) return EFI_SUCCESS;
  efi::StringId* ids = static_cast<efi::StringId*>(engine::PoolAlloc(sizeof(efi::StringId) * p.count));
  if (!ids) return EFI_SUCCESS;
  for (uint16_t i = 0; i < p.count; i++) ids[i] = p.options[i].string_id;
  // The list of the question's options, titled with its prompt (a list's row with the row's own); the
  // options shown are the control's, whose texts need not live in the question's package (a check box's
  // own two, the platform's languages, a list's names).
  ListPopup* list = nullptr;
  efi::Status s = CreateObject(ListPopupTable(), &list);
  UiObject* o = list ? Obj(list) : nullptr;
  if (!efi::IsError(s) && !o) s = EFI_OUT_OF_RESOURCES;
  if (!efi::IsError(s)) s = o->table->Initialize(o, p.question);
  if (!efi::IsError(s) && p.row_prompt) s = SetPopupTitle(&list->popup, p.row_prompt);
  if (!efi::IsError(s)) s = ListPopupSetOptions(list, p.package, ids, p.count);
  engine::FreePool(ids);
  // A list that cannot be shown leaves the control as it was.
  if (efi::IsError(s)) {
    DestroyObject(&list);
    return EFI_SUCCESS;
  }
  UiControl& box = list->popup.control;
  uint16_t widest = uint16_t(ScreenColumns() - kListScreenMargin);
  if (box.width > widest) box.width = widest;
  efi::Ignore(o->table->SetNotify(o, &p, ListFinished, nullptr));
  list->selected = p.selected;
  p.popup = list;
  p.popup_done = p.popup_chose = 0;
  p.control.active = 1;
  engine::DebugLog("Setup: %d options opened at option %d\n", int(p.count), int(p.selected));
  return o->table->Draw(o);
}

efi::Status ListAction(PopupSelectControl& p, InputSource* source) {
  UiObject* o = Obj(p.popup);
  efi::Status s = o->table->OnAction(o, source);
  if (!p.popup_done) return efi::IsError(s) ? s : o->table->Draw(o);
  if (p.popup_chose && p.popup_choice < p.count && p.popup_choice != p.selected) {
    p.selected = p.popup_choice;
    Report(p);
  }
  DestroyObject(&p.popup);
  p.popup_done = p.popup_chose = 0;
  p.control.active = 0;
  return s;
}

bool IsOrderList(uint32_t id) {
  return id == kBootOrder || id == kDriverOrder || id == engine::variable_id::kLegacyDevOrder;
}

// The number '+' or '-' gives a position of the boot or driver order: the neighbour's. A position that holds
// the list's marker of disabled options keeps it; the last enabled position has nothing below it.
bool StepListOrder(PopupSelectControl& p, bool up, uint16_t* out) {
  uint32_t id = p.control.record.variable_id;
  size_t size = 0;
  auto* entries = static_cast<uint16_t*>(engine::GetCachedVariableCopy(id, &size));
  if (!entries) return false;
  size_t count = size / sizeof(uint16_t);
  size_t at = Listed(p) ? p.row : engine::forms::GetQuestionOffset(p.question) / sizeof(uint16_t);
  const engine::BootListServices& lists = engine::Ctx().boot_lists;
  uint16_t (*marker_of)() = id == kBootOrder ? lists.boot_disabled_number : lists.driver_disabled_number;
  bool has_marker = marker_of != nullptr;
  uint16_t marker = has_marker ? marker_of() : 0;
  bool found = at < count;
  if (found) {
    uint16_t number = entries[at];
    if (!(has_marker && number == marker)) {
      if (up)
        number = at > 0 ? entries[at - 1] : entries[0];
      else if (at + 1 < count && !(has_marker && entries[at + 1] == marker))
        number = entries[at + 1];
    }
    *out = number;
  }
  engine::FreePool(entries);
  return found;
}

// '+' and '-' on a position of an order list: the option number of the neighbouring position goes to the
// owner, whose store rearranges the list around it.
efi::Status StepOrder(PopupSelectControl& p, bool up) {
  uint32_t id = p.control.record.variable_id;
  if (Listed(p) && efi::IsError(LoadOptions(p))) return EFI_SUCCESS;
  uint16_t number = 0;
  if (id == engine::variable_id::kLegacyDevOrder) {
    // The legacy device order's current group: the boot flow knows its positions ('-' goes backwards).
    if (!StepLegacyOrder(*p.question, Listed(p) ? p.row : kNotListRow, !up, &number)) return EFI_SUCCESS;
  } else if (!StepListOrder(p, up, &number)) {
    return EFI_SUCCESS;
  }
  p.reported = number;
  // A row of the list reports the option's place in the row, as a choice from its list does.
  ptrdiff_t option = Listed(p) ? IndexOf(p, number) : 0;
  if (option < 0) return EFI_SUCCESS;
  if (Listed(p)) p.reported = uint64_t(option);
  UiObject& o = p.control.base;
  ValueChangeCookie cookie = p.cookie;
  cookie.storage_width = sizeof(uint16_t);
  cookie.text = reinterpret_cast<const efi::Char16*>(&p.reported);
  if (o.notify) o.notify(o.notify_context, &o, &cookie.header);
  return EFI_SUCCESS;
}

efi::Status OnAction(UiObject* object, InputSource* source) {
  PopupSelectControl* p = AsPopup(object);
  if (!source) return EFI_INVALID_PARAMETER;
  UiControl& c = p->control;
  if (source->action.kind == ActionKind::Tick)
    return TickQuestionRefresh(p->popup != nullptr, p->refresh, p->question);
  if ((c.record.flags & kReadOnlyFlag) || !c.focused) return EFI_UNSUPPORTED;
  if (p->popup) return ListAction(*p, source);
  if (source->action.kind != ActionKind::Key) return EFI_UNSUPPORTED;
  uint32_t code = MapKeyAction(*source);
  if (code == action::kEnter) {
    FindCurrentOption(*p);
    return OpenList(*p);
  }
  if (code != action::kPlus && code != action::kMinus) return EFI_UNSUPPORTED;
  if (IsOrderList(c.record.variable_id)) return StepOrder(*p, code == action::kPlus);
  if (p->count == 0) return EFI_UNSUPPORTED;
  FindCurrentOption(*p);
  if (code == action::kPlus)
    p->selected = uint16_t((p->selected + 1) % p->count);
  else
    p->selected = uint16_t(p->selected == 0 ? p->count - 1 : p->selected - 1);
  Report(*p);
  return PopupSelectControlTable().Draw(object);
}

}  // namespace

efi::Status LoadQuestionOptions(const ControlRecord* question, OptionEntry** options, uint16_t* count,
                                efi::HiiHandle* package) {
  engine::forms::OneOfOptions found;
  EFI_TRY(engine::forms::GetOneOfOptions(question, &found));
  efi::Ignore(engine::FreePoolAndClear(options));
  *count = 0;
  if (found.count) {
    *options = static_cast<OptionEntry*>(engine::PoolAlloc(found.count * sizeof(OptionEntry)));
    if (!*options) {
      engine::forms::FreeOneOfOptions(&found);
      return EFI_OUT_OF_RESOURCES;
    }
    for (uint32_t i = 0; i < found.count; i++) (*options)[i] = {found.ids[i], found.values[i]};
    *count = uint16_t(found.count);
  }
  if (found.handle) *package = found.handle;
  engine::forms::FreeOneOfOptions(&found);
  return EFI_SUCCESS;
}

uint16_t FindCurrentOption(PopupSelectControl& p) {
  p.selected = 0;
  if (Listed(p)) {
    // The list says which option is current; it is never written back from here.
    efi::Ignore(LoadOptions(p));
    return p.selected = p.row_current < p.count ? p.row_current : 0;
  }
  if (p.count == 0) return 0;
  uint32_t id = p.control.record.variable_id;
  uint16_t offset = engine::forms::GetQuestionOffset(p.question);
  uint64_t value = 0;
  if (efi::IsError(ReadQuestionValue(id, offset, p.width, &value))) return 0;
  ptrdiff_t found = IndexOf(p, value);
  if (found >= 0) return p.selected = uint16_t(found);
  if (id == kBootOrder || id == kDriverOrder) return 0;
  uint64_t fallback = 0;
  if (p.width != 0 && !efi::IsError(ReadQuestionValue(id, offset, p.width, &fallback, true))) {
    found = IndexOf(p, fallback);
    if (found >= 0 && WriteCurrent(p, fallback)) return p.selected = uint16_t(found);
  }
  // No option and no default matches: the option of the smallest value.
  uint16_t smallest = 0;
  for (uint16_t i = 1; i < p.count; i++)
    if (p.options[i].value < p.options[smallest].value) smallest = i;
  (void)WriteCurrent(p, p.options[smallest].value);
  return p.selected = smallest;
}

efi::Status ShowOptionListRow(UiObject* object, uint16_t row) {
  PopupSelectControl* p = AsPopup(object);
  if (!p || !p->question || !Listed(*p)) return EFI_INVALID_PARAMETER;
  p->row = row;
  p->cookie.storage_offset = uint32_t(row) * sizeof(uint16_t);
  LoadRowPrompt(*p);
  return LoadOptions(*p);
}

const ControlMethodTable& PopupSelectControlTable() {
  static const ControlMethodTable table = MakeControlTable({
      .Create = Methods::Create<PopupSelectControlTable>,
      .Destroy = Methods::Destroy<ReleaseParts>,
      .Initialize = Initialize,
      .Draw = Draw,
      .OnAction = OnAction,
      .SetNotify = Methods::SetNotifyWithCookie,
      .SetFocus = Methods::SetFocus<WithoutQuestion::Refused>,
      .RowsNeeded = RowsNeeded,
  });
  return table;
}

}  // namespace textui
