#include "textui/screen/setup_screen.h"

#include <cstring>

#include "engine/core/debug_print.h"
#include "engine/core/hooks.h"
#include "engine/core/pool.h"
#include "engine/core/text.h"
#include "engine/data/setup_data.h"
#include "engine/forms/callbacks.h"
#include "engine/forms/forms.h"
#include "engine/forms/special_controls.h"
#include "engine/hii/strings.h"
#include "engine/hii/version_strings.h"
#include "engine/text/screen.h"
#include "engine/vars/cache.h"
#include "textui/actions.h"
#include "textui/controls/button_control.h"
#include "textui/controls/date_time_control.h"
#include "textui/controls/numeric_control.h"
#include "textui/controls/ordered_list_control.h"
#include "textui/controls/password_control.h"
#include "textui/controls/popup_select_control.h"
#include "textui/controls/string_control.h"
#include "textui/controls/submenu_control.h"
#include "textui/controls/text_control.h"
#include "textui/dialog_environment.h"
#include "textui/option_lists.h"
#include "textui/paragraph.h"
#include "textui/post_dialogs.h"
#include "textui/screen/frame_layout.h"
#include "textui/text_screen.h"

namespace textui {
namespace {

using engine::forms::Access;
using engine::forms::ControlType;
constexpr uint8_t kScrollBarAttribute = 0x71;
constexpr efi::StringId kKeyHelpString = 151, kCommandsTitleString = 152, kWarningTitle = 72;
constexpr uint16_t kScrollBarCells = 1;

bool Shown(const engine::SetupControlRecord* record) {
  Access a = engine::forms::EvaluateControlAccess(record);
  return a == Access::Normal || a == Access::GrayedOut;
}

efi::HiiHandle HandleOf(uint32_t page) {
  return reinterpret_cast<efi::HiiHandle>(uintptr_t(engine::forms::Page(page)->record.hii_handle));
}

int32_t IndexOf(const SetupScreen& s, const UiObject* sender) {
  for (uint32_t i = 0; i < s.control_count; i++)
    if (s.controls[i] == sender) return int32_t(i);
  return -1;
}

// A language chosen on the page applies at once: the screen's strings come from the engine's copy of it.
void FollowLanguage() { engine::SetCurrentLanguage(engine::CachedPlatformLanguage(true)); }

size_t TextBytes(const efi::Char16* text, uint32_t width) {
  size_t bytes = (engine::StrLen(text) + 1) * sizeof(efi::Char16);
  return bytes < width ? bytes : width;
}

// The warning that the question's form gives for the value just stored, in the question's own words; the
// value stays. The box closes on a key, or by itself after the warning's time-out when it has one.
void TellStoredValueWarning(const engine::SetupControlRecord& record) {
  engine::forms::QuestionWarning warning;
  if (!engine::forms::FindQuestionWarning(&record, &warning)) return;
  engine::PoolPtr<efi::Char16> text(
      engine::GetHiiString(reinterpret_cast<efi::HiiHandle>(uintptr_t(record.hii_handle)), warning.text));
  if (!text) return;
  engine::PoolPtr<efi::Char16> title(engine::GetHiiString(engine::kOwnPackage, kWarningTitle));
  efi::Ignore(ShowTimedMessageBox(title.get(), text.get(), warning.timeout));
}

// What a question control reports goes through the engine's change road; a refusal goes back in the cookie.
void ChangeValue(void* context, UiObject* sender, void* cookie) {
  auto* s = static_cast<SetupScreen*>(context);
  auto* header = static_cast<ControlCallbackCookie*>(cookie);
  int32_t index = s && header ? IndexOf(*s, sender) : -1;
  if (index < 0) return;
  auto* record = const_cast<engine::SetupControlRecord*>(s->records[index]);
  auto type = ControlType(record->control_type & engine::forms::kControlTypeMask);
  efi::Status status = EFI_UNSUPPORTED;
  if (header->kind == CookieKind::ValueChange && header->size == sizeof(ValueChangeCookie)) {
    auto* change = static_cast<ValueChangeCookie*>(cookie);
    if (!change->text || !change->storage_width) return;
    if (s->rows[index] != kNotListRow) {
      // A row of a list reports the chosen option's place in the row; the list stores it (a new order, a
      // deleted option, a language) and the page's rows are built again, as their count or texts may change.
      uint64_t chosen = 0;
      std::memcpy(&chosen, change->text, sizeof(chosen));
      status = CommitOptionListRow(*record, s->rows[index], uint16_t(chosen));
      engine::DebugLog("Setup: row %d of list question %d took option %d: %r\n", int(s->rows[index]),
                       int(record->question_id), int(chosen), status);
      if (!efi::IsError(status) && record->variable_id == engine::variable_id::kLanguage) FollowLanguage();
      change->refused = efi::IsError(status);
      s->pending_rebuild = !change->refused;
      return;
    }
    // A text is handed over up to its terminator: the bytes behind it are not the control's.
    size_t size =
        type == ControlType::String ? TextBytes(change->text, change->storage_width) : change->storage_width;
    status = engine::forms::ChangeQuestionValue(record, change->text, size);
    if (!efi::IsError(status) && record->variable_id == engine::variable_id::kLanguage) FollowLanguage();
    change->refused = efi::IsError(status);
    if (!change->refused) TellStoredValueWarning(*record);
  } else if (header->kind == CookieKind::PasswordChange && header->size == sizeof(PasswordChangeCookie)) {
    auto* change = static_cast<PasswordChangeCookie*>(cookie);
    const efi::Char16* text = change->text ? change->text : u"";
    const DialogEnvironment& env = BoundDialogEnvironment();
    if (record->variable_id == engine::variable_id::kHddSecurity && env.store_hdd_password)
      status = env.store_hdd_password(record->variable_id, uint16_t(change->storage_offset), text);
    else
      status = engine::forms::ChangeQuestionValue(record, text, TextBytes(text, change->storage_width));
    change->refused = efi::IsError(status);
  }
}

void GoToPage(void* context, UiObject* sender, void* cookie) {
  auto* header = static_cast<ControlCallbackCookie*>(cookie);
  if (!context || !header) return;
  auto* s = static_cast<SetupScreen*>(context);
  // The page opens once the control's key is done: the control must not be destroyed under its own call.
  if (header->kind == CookieKind::GoToPage) {
    s->pending_page = PageNumberOfIndex(static_cast<GoToPageCookie*>(cookie)->page);
    s->pending_tab = false;
    // A link may name the question of its page that takes the focus there.
    int32_t index = IndexOf(*s, sender);
    s->pending_question = index >= 0 ? s->records[index]->ref_question : 0;
  } else if (header->kind == CookieKind::PageSelect) {
    s->pending_page = static_cast<PageSelectCookie*>(cookie)->page;
    s->pending_tab = true;
  }
}

struct ControlClass {
  ControlType type;
  const ControlMethodTable& (*table)();
  NotifyCallback notify;
};
const ControlClass kClasses[] = {
    {ControlType::Ref, SubmenuControlTable, GoToPage},
    {ControlType::Subtitle, ParagraphTable, nullptr},
    {ControlType::Text, TextControlTable, nullptr},
    {ControlType::OneOf, PopupSelectControlTable, ChangeValue},
    {ControlType::CheckBox, PopupSelectControlTable, ChangeValue},
    {ControlType::BoardCheckBox, PopupSelectControlTable, ChangeValue},
    {ControlType::Numeric, NumericControlTable, ChangeValue},
    {ControlType::String, StringControlTable, ChangeValue},
    {ControlType::Password, PasswordControlTable, ChangeValue},
    {ControlType::OrderedList, OrderedListControlTable, ChangeValue},
    {ControlType::Date, DateControlTable, nullptr},
    {ControlType::Time, TimeControlTable, nullptr},
    {ControlType::ResetButton, ResetButtonControlTable, nullptr},
    {ControlType::Action, ActionControlTable, nullptr},
};

// The rows of a link list are links, whether their question is a link or an action.
const ControlClass kLinkRowClass = {ControlType::Ref, SubmenuControlTable, GoToPage};

const ControlClass* ClassOf(const engine::SetupControlRecord& record) {
  auto type = ControlType(record.control_type & engine::forms::kControlTypeMask);
  for (const ControlClass& c : kClasses)
    if (c.type == type) return &c;
  return nullptr;
}

void DestroyControls(SetupScreen& s) {
  for (uint32_t i = 0; i < s.control_count; i++) DestroyObject(&s.controls[i]);
  DestroyObject(&s.tab_bar);
  s.control_count = 0;
  s.skipped = 0;
  s.focused = -1;
  s.first_visible = 0;
}

// The focused row's prompt, for whoever watches the debug log (a list's row by its own prompt).
void LogFocus(const SetupScreen& s, int32_t index) {
  const engine::SetupControlRecord* record = s.records[index];
  efi::Char16* prompt =
      s.rows[index] != kNotListRow
          ? OptionListRowPrompt(*record, s.rows[index])
          : engine::GetHiiString(HandleOf(s.page),
                                 engine::forms::GetPromptToken(engine::forms::QuestionOpcode(record)));
  if (!prompt) return;
  engine::DebugLog("Setup: text focus on \"%s\"\n", prompt);
  engine::FreePool(prompt);
}

bool Focus(SetupScreen& s, int32_t index) {
  UiObject* o = s.controls[index];
  if (!Shown(s.records[index]) || efi::IsError(o->table->SetFocus(o, 1))) return false;
  for (uint32_t i = 0; i < s.control_count; i++)
    if (int32_t(i) != index) efi::Ignore(s.controls[i]->table->SetFocus(s.controls[i], 0));
  s.focused = index;
  return true;
}

uint16_t ControlWidth() {
  const TextFrameLayout& pane = PaneOf(PaneType::PageControls);
  return uint16_t(pane.width - kPaneMargin - 2);
}

efi::Status Fill(SetupScreen& s, uint32_t page) {
  DestroyControls(s);
  bool commands = page == kCommandsPage;
  engine::forms::ParsedPage* parsed = commands ? nullptr : engine::forms::Page(page);
  if (!commands && !parsed) return EFI_NOT_FOUND;
  s.page = page;
  if (!efi::IsError(CreateObject(PageTabBarTable(), &s.tab_bar))) {
    TabBarRecord bar{page};
    UiObject* o = Obj(s.tab_bar);
    efi::Ignore(o->table->SetNotify(o, &s, GoToPage, nullptr));
    if (efi::IsError(o->table->Initialize(o, &bar))) DestroyObject(&s.tab_bar);
  }
  if (commands) {
    s.focused = 0;
    return EFI_SUCCESS;
  }
  for (uint32_t i = 0; i < parsed->record.control_count && s.control_count < kMaxPageControls; i++) {
    const engine::SetupControlRecord* record = parsed->controls[i];
    // The legacy groups' links are the graphical pages' only. A link or an action that stands for a link
    // list (the boot items, the dynamic pages, the drives, the health lists) is shown as one link per
    // element.
    if (record) engine::forms::AnnounceListRows(*record);
    bool links = record && engine::forms::IsLinkListTemplate(*record);
    const ControlClass* cls = !record || engine::forms::IsLegacyGroupLinkTemplate(*record) ? nullptr
                              : links                                                      ? &kLinkRowClass
                                                                                           : ClassOf(*record);
    // A question that stands for a list is shown as the list's rows (the boot order's "Boot Option #1"
    // ...); a list template that is not bound here would be one meaningless row.
    bool list = cls && cls->table == PopupSelectControlTable && IsOptionListQuestion(*record);
    if (!cls || (!list && engine::forms::IsOptionListTemplate(*record))) {
      s.skipped++;
      continue;
    }
    LinkRow* link_rows = nullptr;
    uint16_t link_count = 0;
    if (links && efi::IsError(LoadLinkListRows(*record, &link_rows, &link_count))) link_count = 0;
    uint16_t rows = links ? link_count : list ? OptionListRowCount(*record) : 1;
    if (rows == 0) s.skipped++;
    for (uint16_t row = 0; row < rows && s.control_count < kMaxPageControls; row++) {
      UiObject* o = nullptr;
      if (efi::IsError(cls->table().Create(&o))) {
        FreeLinkRows(&link_rows, link_count);
        return EFI_OUT_OF_RESOURCES;
      }
      if (cls->notify) efi::Ignore(o->table->SetNotify(o, &s, cls->notify, nullptr));
      if (efi::IsError(o->table->Initialize(o, record)) ||
          (list && efi::IsError(ShowOptionListRow(o, row))) ||
          (links && efi::IsError(ShowLinkListRow(o, link_rows[row]))) ||
          efi::IsError(o->table->Resize(o, ControlWidth(), 1))) {
        DestroyObject(&o);
        s.skipped++;
        continue;
      }
      s.records[s.control_count] = record;
      s.rows[s.control_count] = list ? row : kNotListRow;
      s.controls[s.control_count++] = o;
    }
    FreeLinkRows(&link_rows, link_count);
  }
  for (uint32_t i = 0; i < s.control_count && s.focused < 0; i++) Focus(s, int32_t(i));
  return EFI_SUCCESS;
}

void PushHistory(SetupScreen& s, uint32_t page) {
  if (s.history_count == kMaxPageHistory) {
    for (uint32_t i = 1; i < kMaxPageHistory; i++) s.history[i - 1] = s.history[i];
    s.history_count--;
  }
  s.history[s.history_count++] = page;
}

// The rows a shown control takes, never more than the pane has.
uint16_t RowsOf(const SetupScreen& s, uint32_t index) {
  uint16_t rows = 1;
  UiObject* o = s.controls[index];
  if (o->table->RowsNeeded && efi::IsError(o->table->RowsNeeded(o, nullptr, &rows))) rows = 1;
  uint16_t height = PaneOf(PaneType::PageControls).height;
  return rows == 0 ? 1 : rows > height ? height : rows;
}

uint32_t RowsBetween(const SetupScreen& s, uint32_t first, uint32_t last) {
  uint32_t rows = 0;
  for (uint32_t i = first; i <= last && i < s.control_count; i++)
    if (Shown(s.records[i])) rows += RowsOf(s, i);
  return rows;
}

// The page controls pane as the engine's visible-range walk sees it.
engine::forms::ControlPane PaneOfControls(const SetupScreen& s) {
  engine::forms::ControlPane pane;
  pane.first_shown = s.first_visible;
  pane.last_shown = s.first_visible;
  pane.control_count = s.control_count;
  pane.height = PaneOf(PaneType::PageControls).height;
  pane.context = &s;
  pane.access = [](const void* screen, uint32_t i) {
    return engine::forms::EvaluateControlAccess(static_cast<const SetupScreen*>(screen)->records[i]);
  };
  pane.rows = [](const void* screen, uint32_t i) {
    return RowsOf(*static_cast<const SetupScreen*>(screen), i);
  };
  return pane;
}

// The window follows the focus: the focused control is always shown whole.
void KeepFocusVisible(SetupScreen& s) {
  if (s.focused < 0) return;
  uint32_t focused = uint32_t(s.focused);
  if (focused < s.first_visible) {
    s.first_visible = focused;
    return;
  }
  engine::forms::ControlPane pane = PaneOfControls(s);
  if (engine::forms::FindVisibleControlRange(pane, engine::forms::PaneEnd::Last) >= focused) return;
  // Below the window: the window ends at the focused control.
  pane.last_shown = focused;
  s.first_visible = engine::forms::FindVisibleControlRange(pane, engine::forms::PaneEnd::First);
}

// Moves the focus by `steps` controls that take it, wrapping at the ends one step at a time, or stopping
// at them (`wrap` false).
void MoveFocus(SetupScreen& s, int32_t direction, uint32_t steps, bool wrap) {
  int32_t n = int32_t(s.control_count);
  if (n == 0) return;
  for (uint32_t k = 0; k < steps; k++) {
    int32_t from = s.focused < 0 ? 0 : s.focused;
    bool moved = false;
    for (int32_t step = 1; step <= n && !moved; step++) {
      int32_t i = from + direction * step;
      if (!wrap && (i < 0 || i >= n)) break;
      i = ((i % n) + n) % n;
      moved = Focus(s, i);
    }
    if (!moved) break;
  }
  KeepFocusVisible(s);
  // Only a move by the user is logged: the board may mirror the log to a serial console that also shows
  // this screen, and a line there before the first page is drawn would stand in it.
  if (s.focused >= 0) LogFocus(s, s.focused);
}

efi::Status Open(SetupScreen& s, uint32_t page, bool as_tab) {
  if (as_tab)
    s.history_count = 0;
  else
    PushHistory(s, s.page);
  return Fill(s, page);
}

efi::Status GoBack(SetupScreen& s) {
  if (s.history_count) return Fill(s, s.history[--s.history_count]);
  if (s.page == kCommandsPage) return EFI_ABORTED;
  uint16_t parent = engine::forms::Page(s.page)->record.parent_page;
  uint32_t to = parent ? PageNumberOfIndex(parent) : 0;
  return to ? Fill(s, to) : EFI_ABORTED;
}

// A line of the setup data's screen title record (own strings), or the program's default one.
efi::StringId OwnLine(uint16_t engine::ScreenTitleRecord::*line, efi::StringId fallback) {
  const engine::ScreenTitleRecord* title = engine::Tables().title;
  return title && title->*line ? title->*line : fallback;
}

// The bottom line: the firmware's version, centred.
void DrawBottomLine() {
  const TextFrameLayout& bottom = PaneOf(PaneType::BottomLine);
  engine::FillScreenRect(bottom.column, bottom.row, bottom.width, 1, bottom.Attribute());
  efi::Char16* text = engine::GetHiiString(
      engine::kOwnPackage, OwnLine(&engine::ScreenTitleRecord::version_string, engine::kVersionLineString));
  if (!text) return;
  engine::WriteAlignedString(bottom.column, uint16_t(bottom.column + bottom.width - 1), bottom.row,
                             engine::kAlignCenter, text, bottom.Attribute());
  engine::FreePool(text);
}

void DrawTitle(const SetupScreen& s) {
  const TextFrameLayout& title = PaneOf(PaneType::TitleLine);
  engine::FillScreenRect(title.column, title.row, title.width, 1, title.Attribute());
  efi::Char16* text =
      s.page == kCommandsPage
          ? engine::GetHiiString(engine::kOwnPackage, kCommandsTitleString)
          : engine::GetHiiString(HandleOf(s.page), engine::forms::Page(s.page)->record.title_string);
  // A page without a title of its own shows the program's.
  if (!text)
    text = engine::GetHiiString(engine::kOwnPackage,
                                OwnLine(&engine::ScreenTitleRecord::title_string, engine::kSetupTitleString));
  if (!text) return;
  engine::WriteAlignedString(title.column, uint16_t(title.column + title.width - 1), title.row,
                             engine::kAlignCenter, text, title.Attribute());
  engine::FreePool(text);
}

void DrawHelp(PaneType type, efi::HiiHandle package, efi::StringId id) {
  const TextFrameLayout& pane = PaneOf(type);
  engine::FillScreenRect(pane.column, pane.row, pane.width, pane.height, pane.Attribute());
  efi::Char16* text = id ? engine::GetHiiString(package, id) : nullptr;
  if (!text) return;
  engine::WriteWrappedText(pane.column, pane.row, pane.width, pane.height, text, pane.Attribute());
  engine::FreePool(text);
}

// The column right of the page controls: arrows at the ends, the thumb where the window lies.
void DrawScrollBar(const SetupScreen& s, uint32_t total_rows) {
  const TextFrameLayout& pane = PaneOf(PaneType::PageControls);
  uint16_t column = uint16_t(pane.column + pane.width);
  uint16_t top = pane.row, bottom = uint16_t(pane.row + pane.height - 2);
  engine::FillScreenRect(column, pane.row, kScrollBarCells, pane.height, pane.Attribute());
  uint32_t shown = 0;
  for (uint32_t i = 0; i < s.control_count; i++) shown += Shown(s.records[i]);
  if (total_rows <= pane.height || shown < 2) return;
  uint32_t above = s.first_visible ? RowsBetween(s, 0, s.first_visible - 1) : 0;
  uint32_t track = uint32_t(bottom - top - 1);
  // The thumb covers the window's share of the track, rounded out so that it reaches the end at the end.
  uint32_t window = total_rows - above < pane.height ? total_rows - above : pane.height;
  uint32_t thumb_top = above * track / total_rows;
  uint32_t thumb_end = ((above + window) * track + total_rows - 1) / total_rows;
  uint32_t thumb_rows = thumb_end > thumb_top ? thumb_end - thumb_top : 1;
  auto put = [&](uint16_t row, efi::Char16 c) {
    const efi::Char16 cell[] = {c, 0};
    engine::WriteStringAt(column, row, cell, kScrollBarAttribute);
  };
  put(top, glyph::kUpArrow);
  put(bottom, glyph::kDownArrow);
  for (uint32_t r = 0; r < track; r++)
    put(uint16_t(top + 1 + r),
        r >= thumb_top && r < thumb_top + thumb_rows ? glyph::kFullBlock : glyph::kLightShade);
}

void DrawControls(SetupScreen& s) {
  const TextFrameLayout& pane = PaneOf(PaneType::PageControls);
  KeepFocusVisible(s);
  uint16_t row = pane.row, end = uint16_t(pane.row + pane.height);
  uint32_t last = engine::forms::FindVisibleControlRange(PaneOfControls(s), engine::forms::PaneEnd::Last);
  for (uint32_t i = s.first_visible; i <= last && i < s.control_count; i++) {
    if (!Shown(s.records[i])) continue;
    UiObject* o = s.controls[i];
    uint16_t rows = RowsOf(s, i);
    if (row + rows > end) break;
    efi::Ignore(o->table->MoveTo(o, uint16_t(pane.column + kPaneMargin), row));
    efi::Ignore(o->table->Resize(o, ControlWidth(), rows));
    if (efi::IsError(o->table->Draw(o))) continue;
    row = uint16_t(row + rows);
  }
  DrawScrollBar(s, RowsBetween(s, 0, s.control_count ? s.control_count - 1 : 0));
}

// The control of the page shown that edits `question` of the page's form set takes the focus, when there is
// one that can take it.
void FocusQuestion(SetupScreen& s, uint16_t question) {
  if (!question || s.page == kCommandsPage) return;
  uint64_t handle = engine::forms::Page(s.page)->record.hii_handle;
  for (uint32_t i = 0; i < s.control_count; i++) {
    const engine::SetupControlRecord* r = s.records[i];
    if (r->question_id == question && r->hii_handle == handle && Focus(s, int32_t(i))) {
      KeepFocusVisible(s);
      return;
    }
  }
}

}  // namespace

// After a list's change, once the control that reported it is done: the page is built again with the
// focus on the same question's row (its last one, when the list got shorter). A list above it that lost a
// place moves it up; where the question is gone, the focus keeps its index, on the last row at the most.
void RebuildChangedRows(SetupScreen& s) {
  if (!s.pending_rebuild) return;
  s.pending_rebuild = false;
  int32_t focused = s.focused;
  uint32_t first = s.first_visible;
  uint16_t question = 0;
  uint64_t handle = 0;
  uint32_t element = 0;
  bool known = focused >= 0 && uint32_t(focused) < s.control_count;
  if (known) {
    question = s.records[focused]->question_id, handle = s.records[focused]->hii_handle;
    for (int32_t i = 0; i < focused; i++)
      element += s.records[i]->question_id == question && s.records[i]->hii_handle == handle;
  }
  if (efi::IsError(Fill(s, s.page))) return;
  if (known) {
    int32_t same = -1;
    for (uint32_t i = 0, n = 0; i < s.control_count && n <= element; i++)
      if (s.records[i]->question_id == question && s.records[i]->hii_handle == handle) same = int32_t(i), n++;
    if (same >= 0) focused = same;
  }
  if (focused >= int32_t(s.control_count)) focused = int32_t(s.control_count) - 1;
  if (focused >= 0 && Focus(s, focused)) {
    s.first_visible = first < s.control_count ? first : 0;
    KeepFocusVisible(s);
  }
}

bool ScreenEditing(const SetupScreen& s) {
  if (s.focused < 0 || uint32_t(s.focused) >= s.control_count) return false;
  return reinterpret_cast<const UiControl*>(s.controls[s.focused])->active != 0;
}

efi::Status OpenSetupScreen(SetupScreen& s, uint32_t page) {
  s.history_count = 0;
  s.outcome = ScreenOutcome::Running;
  return Fill(s, page);
}

void CloseSetupScreen(SetupScreen& s) { DestroyControls(s); }

efi::Status DrawSetupScreen(SetupScreen& s) {
  // While a control's popup or edit is open, only that control is drawn: the rest stays as it was.
  if (ScreenEditing(s)) {
    UiObject* o = s.controls[s.focused];
    efi::Ignore(o->table->Draw(o));
    engine::FlushTextScreen();
    return EFI_SUCCESS;
  }
  engine::TextScreenState& screen = engine::TextScreen();
  const TextFrameLayout& pane = PaneOf(PaneType::PageControls);
  engine::FillScreenRect(0, 0, screen.columns, screen.rows, pane.Attribute());
  DrawTitle(s);
  const TextFrameLayout& bar = PaneOf(PaneType::PageTabBar);
  engine::FillScreenRect(bar.column, bar.row, bar.width, 1, bar.Attribute());
  if (s.tab_bar) {
    UiObject* o = Obj(s.tab_bar);
    efi::Ignore(o->table->MoveTo(o, bar.column, bar.row));
    efi::Ignore(o->table->Resize(o, bar.width, 1));
    efi::Ignore(o->table->Draw(o));
  }
  if (s.page == kCommandsPage) {
    DrawCommandsPage(s);
  } else {
    DrawControls(s);
    efi::StringId help = 0;
    if (s.focused >= 0)
      help = engine::forms::GetHelpToken(engine::forms::QuestionOpcode(s.records[s.focused]));
    DrawHelp(PaneType::ItemHelp, HandleOf(s.page), help);
  }
  DrawHelp(PaneType::KeyHelp, engine::kOwnPackage, kKeyHelpString);
  DrawBottomLine();
  engine::MarkRowsDirty(0, uint16_t(screen.rows - 1));
  engine::FlushTextScreen();
  return EFI_SUCCESS;
}

efi::Status SetupScreenKey(SetupScreen& s, const efi::KeyCodeRecord& key) {
  // A key record without a key (a lock key's new state, a shift key on its own) is taken and does nothing:
  // handed on, it would end a number being typed.
  if (key.key.scan_code == 0 && key.key.unicode_char == 0) return EFI_SUCCESS;
  InputSource source{};
  source.action.kind = ActionKind::Key;
  source.action.key = key;
  uint32_t code = MapKeyAction(source);
  efi::Status status = EFI_UNSUPPORTED;
  if (s.page == kCommandsPage) {
    status = CommandsPageKey(s, code);
  } else if (s.focused >= 0) {
    UiObject* o = s.controls[s.focused];
    status = o->table->OnAction(o, &source);
  }
  RebuildChangedRows(s);
  if (s.pending_page) {
    uint32_t to = s.pending_page;
    uint16_t question = s.pending_question;
    s.pending_page = 0;
    s.pending_question = 0;
    if (!to) return EFI_NOT_FOUND;
    EFI_TRY(Open(s, to, s.pending_tab));
    FocusQuestion(s, question);
    return EFI_SUCCESS;
  }
  if (status != EFI_UNSUPPORTED || s.outcome != ScreenOutcome::Running) return status;
  bool navigation = code == action::kUp || code == action::kDown || code == action::kPageUp ||
                    code == action::kPageDown || code == action::kHome || code == action::kEnd ||
                    code == action::kLeft || code == action::kRight || code == action::kEscape;
  // Nothing moves away from a page whose values contradict each other: the box says why, the key goes.
  bool hot_key = IsScreenHotKey(key);
  if ((navigation || hot_key) && s.page != kCommandsPage && engine::forms::ReportInconsistentIf(s.page))
    return EFI_SUCCESS;
  if (hot_key) {
    RunScreenHotKey(s, key);
    return EFI_SUCCESS;
  }
  uint16_t window = PaneOf(PaneType::PageControls).height;
  switch (code) {
    case action::kUp:
    case action::kDown:
      MoveFocus(s, code == action::kDown ? 1 : -1, 1, true);
      return EFI_SUCCESS;
    case action::kPageUp:
    case action::kPageDown:
      MoveFocus(s, code == action::kPageDown ? 1 : -1, window, false);
      return EFI_SUCCESS;
    case action::kHome:
    case action::kEnd:
      MoveFocus(s, code == action::kEnd ? 1 : -1, kMaxPageControls, false);
      return EFI_SUCCESS;
    case action::kLeft:
    case action::kRight:
      if (s.tab_bar) {
        UiObject* o = Obj(s.tab_bar);
        efi::Ignore(o->table->OnAction(o, &source));
      }
      if (s.pending_page) {
        uint32_t to = s.pending_page;
        s.pending_page = 0;
        return Open(s, to, true);
      }
      return EFI_SUCCESS;
    case action::kEscape:
      return GoBack(s);
    default:
      return EFI_UNSUPPORTED;
  }
}

efi::Status SetupScreenClick(SetupScreen& s, uint32_t column, uint32_t row) {
  for (const ClickRect& area : CurrentClickRegions()) {
    if (!area.Holds(column, row)) continue;
    if (area.area == ClickArea::KeyHelp) {
      if (s.page != kCommandsPage && engine::forms::ReportInconsistentIf(s.page)) return EFI_SUCCESS;
      efi::Status status = GoBack(s);
      if (status == EFI_ABORTED) ConfirmLeave(s);
      return EFI_SUCCESS;
    }
    if (area.area != ClickArea::PageControls || s.page == kCommandsPage) return EFI_SUCCESS;
    for (uint32_t i = s.first_visible; i < s.control_count; i++) {
      const UiControl* c = reinterpret_cast<const UiControl*>(s.controls[i]);
      if (!Shown(s.records[i]) || row < c->row || row >= uint32_t(c->row + (c->height ? c->height : 1)))
        continue;
      // A click on the focused control acts as Enter; on another it moves the focus there.
      if (int32_t(i) == s.focused) {
        efi::KeyCodeRecord enter{};
        enter.key = {0, u'\r'};
        return SetupScreenKey(s, enter);
      }
      Focus(s, int32_t(i));
      return EFI_SUCCESS;
    }
    return EFI_SUCCESS;
  }
  return EFI_UNSUPPORTED;
}

efi::Status SetupScreenPointer(SetupScreen& s, const MouseAction& mouse) {
  if (ScreenEditing(s)) {
    InputSource source{};
    source.action.kind = ActionKind::Mouse;
    source.action.mouse = mouse;
    UiObject* control = s.controls[s.focused];
    efi::Status status = control->table->OnAction(control, &source);
    RebuildChangedRows(s);
    return status;
  }
  MouseAction copy = mouse;
  uint32_t code = uint32_t(engine::RunMouseMapHook(&copy));
  if (code != action::kEnter && code != action::kClick) return EFI_UNSUPPORTED;
  return SetupScreenClick(s, mouse.column, mouse.row);
}

void SetupScreenTick(SetupScreen& s) {
  InputSource source{};
  source.action.kind = ActionKind::Tick;
  source.action.ticks = 1;
  for (uint32_t i = 0; i < s.control_count; i++)
    efi::Ignore(s.controls[i]->table->OnAction(s.controls[i], &source));
}

void ApplyQueuedFormChanges(SetupScreen& s) {
  if (!engine::forms::HiiChangesQueued() || engine::forms::InCallback() || ScreenEditing(s)) return;
  // The page is found again by its form set and form: its number stays, unless its form set went away.
  uint64_t handle = 0;
  uint16_t form = 0;
  if (s.page != kCommandsPage) {
    handle = engine::forms::Page(s.page)->record.hii_handle;
    form = engine::forms::Page(s.page)->record.form_id;
  }
  int32_t focused = s.focused;
  DestroyControls(s);
  efi::Ignore(engine::forms::ProcessHiiChangeQueue());
  uint32_t page = s.page == kCommandsPage ? kCommandsPage : 0;
  for (uint32_t p = 1; p < engine::forms::PageCount() && !page; p++) {
    const engine::SetupPageRecord& r = engine::forms::Page(p)->record;
    if (r.hii_handle == handle && r.form_id == form) page = p;
  }
  if (!page) {
    uint16_t tabs[kMaxPageTabs];
    page = CollectPageTabs(tabs) ? tabs[0] : kCommandsPage;
    s.history_count = 0;
  }
  // Pages that no longer exist drop out of the way back.
  uint32_t kept = 0;
  for (uint32_t i = 0; i < s.history_count; i++)
    if (s.history[i] == kCommandsPage ||
        (s.history[i] < engine::forms::PageCount() &&
         engine::forms::IsLiveHandle(engine::forms::Page(s.history[i])->record.hii_handle)))
      s.history[kept++] = s.history[i];
  s.history_count = kept;
  if (efi::IsError(Fill(s, page))) return;
  if (focused >= 0 && uint32_t(focused) < s.control_count && Focus(s, focused)) KeepFocusVisible(s);
}

}  // namespace textui
