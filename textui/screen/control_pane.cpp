// The panes of a text page: the page-controls pane with its registry-made controls, its focus, its scrolled
// window and its scroll bar; the text panes with their one paragraph.
#include <cstring>

#include "engine/core/debug_print.h"
#include "engine/core/pool.h"
#include "engine/forms/forms.h"
#include "engine/forms/special_controls.h"
#include "engine/hii/strings.h"
#include "engine/text/screen.h"
#include "textui/controls/popup_select_control.h"
#include "textui/controls/submenu_control.h"
#include "textui/option_lists.h"
#include "textui/screen/control_registry.h"
#include "textui/screen/screen_app.h"
#include "textui/text_screen.h"

namespace textui {
namespace {

using engine::forms::Access;
constexpr uint8_t kScrollBarAttribute = 0x71;
constexpr uint16_t kScrollBarCells = 1;
constexpr int32_t kNoFocus = -1;

ControlPane* AsPane(UiObject* o) { return reinterpret_cast<ControlPane*>(o); }

bool Shown(const engine::SetupControlRecord* record) {
  Access a = engine::forms::EvaluateControlAccess(record);
  return a == Access::Normal || a == Access::GrayedOut;
}

efi::HiiHandle HandleOf(uint32_t page) {
  return reinterpret_cast<efi::HiiHandle>(uintptr_t(engine::forms::Page(page)->record.hii_handle));
}

uint16_t ControlWidth(const ControlPane& pane) { return uint16_t(pane.layout.width - kPaneMargin - 2); }

// The focused row's prompt, for whoever watches the debug log (a list's row by its own prompt).
void LogFocus(const ControlPane& pane, int32_t index) {
  const engine::SetupControlRecord* record = pane.records[index];
  if (!record || pane.page == kCommandsPage) return;
  efi::Char16* prompt =
      pane.rows[index] != kNotListRow
          ? OptionListRowPrompt(*record, pane.rows[index])
          : engine::GetHiiString(HandleOf(pane.page),
                                 engine::forms::GetPromptToken(engine::forms::QuestionOpcode(record)));
  if (!prompt) return;
  engine::DebugLog("Setup: text focus on \"%s\"\n", prompt);
  engine::FreePool(prompt);
}

// The rows a shown control takes, never more than the pane has.
uint16_t RowsOf(const ControlPane& pane, uint32_t index) {
  uint16_t rows = 1;
  UiObject* o = pane.controls[index];
  if (o->table->RowsNeeded && efi::IsError(o->table->RowsNeeded(o, nullptr, &rows))) rows = 1;
  return rows == 0 ? 1 : rows > pane.layout.height ? pane.layout.height : rows;
}

uint32_t RowsBetween(const ControlPane& pane, uint32_t first, uint32_t last) {
  uint32_t rows = 0;
  for (uint32_t i = first; i <= last && i < pane.control_count; i++)
    if (Shown(pane.records[i])) rows += RowsOf(pane, i);
  return rows;
}

// The pane as the engine's visible-range walk sees it.
engine::forms::ControlPane WindowOf(const ControlPane& pane) {
  engine::forms::ControlPane window;
  window.first_shown = pane.first_visible;
  window.last_shown = pane.first_visible;
  window.control_count = pane.control_count;
  window.height = pane.layout.height;
  window.context = &pane;
  window.access = [](const void* p, uint32_t i) {
    return engine::forms::EvaluateControlAccess(static_cast<const ControlPane*>(p)->records[i]);
  };
  window.rows = [](const void* p, uint32_t i) { return RowsOf(*static_cast<const ControlPane*>(p), i); };
  return window;
}

// The column right of the page controls: arrows at the ends, the thumb where the window lies.
void DrawScrollBar(const ControlPane& pane, uint32_t total_rows) {
  const TextFrameLayout& l = pane.layout;
  uint16_t column = uint16_t(l.column + l.width);
  uint16_t top = l.row, bottom = uint16_t(l.row + l.height - 2);
  engine::FillScreenRect(column, l.row, kScrollBarCells, l.height, l.Attribute());
  uint32_t shown = 0;
  for (uint32_t i = 0; i < pane.control_count; i++) shown += Shown(pane.records[i]);
  if (total_rows <= l.height || shown < 2) return;
  uint32_t above = pane.first_visible ? RowsBetween(pane, 0, pane.first_visible - 1) : 0;
  uint32_t track = uint32_t(bottom - top - 1);
  // The thumb covers the window's share of the track, rounded out so that it reaches the end at the end.
  uint32_t window = total_rows - above < l.height ? total_rows - above : l.height;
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

void DrawControls(ControlPane& pane) {
  const TextFrameLayout& l = pane.layout;
  PaneKeepFocusVisible(&pane);
  // Each control's rows are blanked just before it draws them, and the rows below the last one at the end: a
  // control shows its rows at once, and what goes out then must be the rows as they stay, not a blanked pane.
  uint16_t row = l.row, end = uint16_t(l.row + l.height);
  uint32_t last = engine::forms::FindVisibleControlRange(WindowOf(pane), engine::forms::PaneEnd::Last);
  for (uint32_t i = pane.first_visible; i <= last && i < pane.control_count; i++) {
    if (!Shown(pane.records[i])) continue;
    UiObject* o = pane.controls[i];
    uint16_t rows = RowsOf(pane, i);
    if (row + rows > end) break;
    efi::Ignore(o->table->MoveTo(o, uint16_t(l.column + kPaneMargin), row));
    efi::Ignore(o->table->Resize(o, ControlWidth(pane), rows));
    pane.positions[i] = {row, uint16_t(l.column + kPaneMargin)};
    engine::FillScreenRect(l.column, row, l.width, rows, l.Attribute());
    if (efi::IsError(o->table->Draw(o))) continue;
    pane.last_visible = i;
    row = uint16_t(row + rows);
  }
  if (row < end) engine::FillScreenRect(l.column, row, l.width, uint16_t(end - row), l.Attribute());
  if (pane.layout.type == PaneType::PageControls)
    DrawScrollBar(pane, RowsBetween(pane, 0, pane.control_count ? pane.control_count - 1 : 0));
}

// A text pane's paragraph fills the pane (the item help keeps its last column for the scroll mark); the tab
// bar takes its whole row.
void DrawOwn(ControlPane& pane) {
  const TextFrameLayout& l = pane.layout;
  engine::FillScreenRect(l.column, l.row, l.width, l.height, l.Attribute());
  for (uint32_t i = 0; i < pane.control_count; i++) {
    UiObject* o = pane.controls[i];
    uint16_t width = pane.layout.type == PaneType::ItemHelp ? uint16_t(l.width - 1) : l.width;
    efi::Ignore(o->table->MoveTo(o, l.column, l.row));
    efi::Ignore(o->table->Resize(o, width, l.height));
    efi::Ignore(o->table->Draw(o));
  }
}

efi::Status Create(UiObject** object) {
  EFI_TRY(CreateDerived(object, sizeof(ControlPane), UiObjectTable(), ControlPaneTable()));
  AsPane(*object)->focused = kNoFocus;
  return EFI_SUCCESS;
}

efi::Status Destroy(UiObject* object, bool free_object) {
  if (!object) return EFI_SUCCESS;
  PaneDestroyControls(AsPane(object));
  if (free_object) engine::FreePool(object);
  return EFI_SUCCESS;
}

efi::Status Initialize(UiObject* object, const void* record) {
  if (!record) return EFI_INVALID_PARAMETER;
  ControlPane* pane = AsPane(object);
  std::memcpy(&pane->layout, record, sizeof(pane->layout));
  pane->first_visible = 0;
  pane->focused = kNoFocus;
  return EFI_SUCCESS;
}

efi::Status Draw(UiObject* object) {
  ControlPane* pane = AsPane(object);
  if (!pane->layout.shown || pane->control_count == 0) return EFI_UNSUPPORTED;
  // While a control's popup or edit is open, only that control is drawn: the rest stays as it was.
  if (pane->focused >= 0 && reinterpret_cast<UiControl*>(pane->controls[pane->focused])->active) {
    UiObject* o = pane->controls[pane->focused];
    return o->table->Draw(o);
  }
  if (pane->layout.type == PaneType::PageControls)
    DrawControls(*pane);
  else
    DrawOwn(*pane);
  return EFI_SUCCESS;
}

bool IsNavigation(uint32_t code) {
  return code == action::kUp || code == action::kDown || code == action::kPageUp ||
         code == action::kPageDown || code == action::kHome || code == action::kEnd;
}

// A key goes to the focused control first; what it leaves moves the focus. A tick goes to every control. A
// text pane offers keys to its paragraph (the item help scrolls).
efi::Status OnAction(UiObject* object, InputSource* source) {
  ControlPane* pane = AsPane(object);
  const ActionRecord& a = source->action;
  if (a.kind == ActionKind::Tick) {
    for (uint32_t i = 0; i < pane->control_count; i++)
      efi::Ignore(pane->controls[i]->table->OnAction(pane->controls[i], source));
    return EFI_UNSUPPORTED;
  }
  if (a.kind != ActionKind::Key) return EFI_UNSUPPORTED;
  if (pane->layout.type != PaneType::PageControls) {
    for (uint32_t i = 0; i < pane->control_count; i++) {
      UiObject* o = pane->controls[i];
      if (o->table->OnAction(o, source) != EFI_UNSUPPORTED) return EFI_SUCCESS;
    }
    return EFI_UNSUPPORTED;
  }
  if (pane->focused >= 0) {
    UiObject* o = pane->controls[pane->focused];
    efi::Status status = o->table->OnAction(o, source);
    if (status != EFI_UNSUPPORTED) return status;
  }
  uint32_t code = MapKeyAction(*source);
  if (!IsNavigation(code)) return EFI_UNSUPPORTED;
  // Nothing moves away from a page whose values contradict each other: the box says why, the key goes.
  if (pane->page != kCommandsPage && engine::forms::ReportInconsistentIf(pane->page)) return EFI_SUCCESS;
  uint16_t window = pane->layout.height;
  switch (code) {
    case action::kUp:
    case action::kDown:
      PaneMoveFocus(pane, code == action::kDown ? 1 : -1, 1, true);
      break;
    case action::kPageUp:
    case action::kPageDown:
      PaneMoveFocus(pane, code == action::kPageDown ? 1 : -1, window, false);
      break;
    default:
      PaneMoveFocus(pane, code == action::kEnd ? 1 : -1, kMaxPageControls, false);
      break;
  }
  return EFI_SUCCESS;
}

efi::Status AddControl(UiObject* object, const void* record) {
  return PaneAddControl(AsPane(object), static_cast<const engine::SetupControlRecord*>(record));
}

const ControlMethodTable kPaneTable = [] {
  ControlMethodTable t = UiObjectTable();
  t.Create = Create;
  t.Destroy = Destroy;
  t.Initialize = Initialize;
  t.Draw = Draw;
  t.OnAction = OnAction;
  t.extra[0] = reinterpret_cast<void*>(&AddControl);
  return t;
}();

// Adds one record's controls: a list's rows one by one, a link list's links, or the one control.
efi::Status AddRecordControls(ControlPane* pane, const engine::SetupControlRecord* record) {
  // A link or an action that stands for a link list (the boot items, the dynamic pages, the drives, the
  // health lists, the legacy device groups) is shown as one link per element.
  engine::forms::AnnounceListRows(*record);
  bool links =
      engine::forms::IsLinkListTemplate(*record) || engine::forms::IsLegacyGroupLinkTemplate(*record);
  const ControlTypeRow* row = links ? &LinkRowType() : FindControlType(record->control_type);
  // A question that stands for a list is shown as the list's rows (the boot order's "Boot Option #1" ...);
  // a list template that is not bound here would be one meaningless row.
  bool list = row && row->table == PopupSelectControlTable && IsOptionListQuestion(*record);
  if (!row || (!list && engine::forms::IsOptionListTemplate(*record))) {
    pane->skipped++;
    return EFI_UNSUPPORTED;
  }
  LinkRow* link_rows = nullptr;
  uint16_t link_count = 0;
  if (links && efi::IsError(LoadLinkListRows(*record, &link_rows, &link_count))) link_count = 0;
  uint16_t rows = links ? link_count : list ? OptionListRowCount(*record) : 1;
  if (rows == 0) pane->skipped++;
  efi::Status status = EFI_SUCCESS;
  for (uint16_t r = 0; r < rows && pane->control_count < kMaxPageControls; r++) {
    UiObject* o = nullptr;
    status = PaneAddObject(pane, row->table(), record, row->notify,
                           const_cast<ControlCallbackCookie*>(&row->cookie), &o);
    if (status == EFI_OUT_OF_RESOURCES) break;
    if (efi::IsError(status)) {
      pane->skipped++;
      continue;
    }
    if ((list && efi::IsError(ShowOptionListRow(o, r))) ||
        (links && efi::IsError(ShowLinkListRow(o, link_rows[r])))) {
      DestroyObject(&pane->controls[--pane->control_count]);
      pane->skipped++;
      continue;
    }
    pane->rows[pane->control_count - 1] = list ? r : kNotListRow;
  }
  FreeLinkRows(&link_rows, link_count);
  return status == EFI_OUT_OF_RESOURCES ? status : EFI_SUCCESS;
}

}  // namespace

const ControlMethodTable& ControlPaneTable() { return kPaneTable; }

ParagraphControl* PaneParagraph(ControlPane* pane) {
  if (!pane || pane->layout.type == PaneType::PageControls || pane->layout.type == PaneType::PageTabBar ||
      pane->control_count == 0)
    return nullptr;
  return reinterpret_cast<ParagraphControl*>(pane->controls[0]);
}

engine::SetupControlRecord* PaneOwnRecord(ControlPane* pane, size_t index, const void* opcode) {
  engine::SetupControlRecord& r = pane->own_records[index];
  r = {};
  r.hii_handle = kOwnPackageHandle;
  r.flags = kRecordValid;
  r.opcode = uint64_t(uintptr_t(opcode));
  r.ref_page = 0xFFFF;
  return &r;
}

efi::Status PaneAddObject(ControlPane* pane, const ControlMethodTable& table, const void* record,
                          NotifyCallback notify, void* cookie, UiObject** out) {
  if (pane->control_count >= kMaxPageControls) return EFI_BUFFER_TOO_SMALL;
  UiObject* o = nullptr;
  if (efi::IsError(table.Create(&o))) return EFI_OUT_OF_RESOURCES;
  if (notify) efi::Ignore(o->table->SetNotify(o, pane, notify, cookie));
  uint16_t width = pane->layout.type == PaneType::PageTabBar ? pane->layout.width : ControlWidth(*pane);
  if (efi::IsError(o->table->Initialize(o, record)) || efi::IsError(o->table->Resize(o, width, 1))) {
    DestroyObject(&o);
    return EFI_UNSUPPORTED;
  }
  reinterpret_cast<UiControl*>(o)->pane_type = uint32_t(pane->layout.type);
  uint32_t index = pane->control_count++;
  pane->controls[index] = o;
  pane->records[index] = static_cast<const engine::SetupControlRecord*>(
      pane->layout.type == PaneType::PageControls ? record : nullptr);
  pane->rows[index] = kNotListRow;
  uint16_t column = uint16_t(pane->layout.column + kPaneMargin), row = uint16_t(pane->layout.row + index);
  efi::Ignore(o->table->MoveTo(o, column, row));
  pane->positions[index] = {row, column};
  pane->last_visible = index < pane->layout.height ? index : pane->layout.height - 1u;
  if (out) *out = o;
  return EFI_SUCCESS;
}

efi::Status PaneAddControl(ControlPane* pane, const engine::SetupControlRecord* record) {
  if (!record) {
    pane->skipped++;
    return EFI_UNSUPPORTED;
  }
  return AddRecordControls(pane, record);
}

efi::Status PaneFillControls(ControlPane* pane) {
  PaneDestroyControls(pane);
  engine::forms::ParsedPage* parsed = engine::forms::Page(pane->page);
  if (!parsed) return EFI_NOT_FOUND;
  for (uint32_t i = 0; i < parsed->record.control_count && pane->control_count < kMaxPageControls; i++)
    if (PaneAddControl(pane, parsed->controls[i]) == EFI_OUT_OF_RESOURCES) return EFI_OUT_OF_RESOURCES;
  for (uint32_t i = 0; i < pane->control_count && pane->focused < 0; i++) PaneSelectControl(pane, int32_t(i));
  return EFI_SUCCESS;
}

void PaneDestroyControls(ControlPane* pane) {
  for (uint32_t i = 0; i < pane->control_count; i++) DestroyObject(&pane->controls[i]);
  pane->control_count = 0;
  pane->skipped = 0;
  pane->focused = kNoFocus;
  pane->first_visible = 0;
  pane->last_visible = 0;
}

bool PaneSelectControl(ControlPane* pane, int32_t index) {
  UiObject* o = pane->controls[index];
  if ((pane->records[index] && !Shown(pane->records[index])) || efi::IsError(o->table->SetFocus(o, 1)))
    return false;
  for (uint32_t i = 0; i < pane->control_count; i++)
    if (int32_t(i) != index) efi::Ignore(pane->controls[i]->table->SetFocus(pane->controls[i], 0));
  pane->focused = index;
  return true;
}

// The window follows the focus: the focused control is always shown whole.
void PaneKeepFocusVisible(ControlPane* pane) {
  if (pane->focused < 0) return;
  uint32_t focused = uint32_t(pane->focused);
  if (focused < pane->first_visible) {
    pane->first_visible = focused;
    return;
  }
  engine::forms::ControlPane window = WindowOf(*pane);
  if (engine::forms::FindVisibleControlRange(window, engine::forms::PaneEnd::Last) >= focused) return;
  // Below the window: the window ends at the focused control.
  window.last_shown = focused;
  pane->first_visible = engine::forms::FindVisibleControlRange(window, engine::forms::PaneEnd::First);
}

// Moves the focus by `steps` controls that take it, wrapping at the ends one step at a time, or stopping at
// them (`wrap` false).
void PaneMoveFocus(ControlPane* pane, int32_t direction, uint32_t steps, bool wrap) {
  int32_t n = int32_t(pane->control_count);
  if (n == 0) return;
  for (uint32_t k = 0; k < steps; k++) {
    int32_t from = pane->focused < 0 ? 0 : pane->focused;
    bool moved = false;
    for (int32_t step = 1; step <= n && !moved; step++) {
      int32_t i = from + direction * step;
      if (!wrap && (i < 0 || i >= n)) break;
      i = ((i % n) + n) % n;
      moved = PaneSelectControl(pane, i);
    }
    if (!moved) break;
  }
  PaneKeepFocusVisible(pane);
  // Only a move by the user is logged: the board may mirror the log to a serial console that also shows
  // this screen, and a line there before the first page is drawn would stand in it.
  if (pane->focused >= 0) LogFocus(*pane, pane->focused);
}

// The control of the pane that edits `question` of the page's form set takes the focus, when there is one
// that can take it.
void PaneFocusQuestion(ControlPane* pane, uint16_t question) {
  if (!question || pane->page == kCommandsPage) return;
  uint64_t handle = engine::forms::Page(pane->page)->record.hii_handle;
  for (uint32_t i = 0; i < pane->control_count; i++) {
    const engine::SetupControlRecord* r = pane->records[i];
    if (r && r->question_id == question && r->hii_handle == handle && PaneSelectControl(pane, int32_t(i))) {
      PaneKeepFocusVisible(pane);
      return;
    }
  }
}

}  // namespace textui
