#include "textui/setup_screen.h"

#include "engine/core/pool.h"
#include "engine/forms/forms.h"
#include "engine/hii/strings.h"
#include "engine/text/screen.h"
#include "textui/actions.h"
#include "textui/button_control.h"
#include "textui/date_time_control.h"
#include "textui/numeric_control.h"
#include "textui/paragraph.h"
#include "textui/popup_select_control.h"
#include "textui/submenu_control.h"
#include "textui/text_control.h"

namespace textui {
namespace {

using engine::forms::Access;
using engine::forms::ControlType;
constexpr uint8_t kFrameAttribute = 0x1F, kTabAttribute = 0x17, kCurrentTabAttribute = 0x71,
                  kPaneAttribute = 0x70, kHelpAttribute = 0x70;
constexpr size_t kLineCapacity = 128;

void GoToPage(void* context, UiObject*, void* cookie) {
  auto* header = static_cast<ControlCallbackCookie*>(cookie);
  if (!context || !header || header->kind != CookieKind::GoToPage) return;
  // The page opens once the control's key is done: the control must not be destroyed under its own call.
  static_cast<SetupScreen*>(context)->pending_page = static_cast<GoToPageCookie*>(cookie)->page;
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
    {ControlType::OneOf, PopupSelectControlTable, StoreValueChange},
    {ControlType::CheckBox, PopupSelectControlTable, StoreValueChange},
    {ControlType::Numeric, NumericControlTable, StoreValueChange},
    {ControlType::Date, DateControlTable, nullptr},
    {ControlType::Time, TimeControlTable, nullptr},
    {ControlType::ResetButton, ResetButtonControlTable, nullptr},
    {ControlType::Action, ActionControlTable, nullptr},
};

const ControlClass* ClassOf(const engine::SetupControlRecord& record) {
  auto type = ControlType(record.control_type & engine::forms::kControlTypeMask);
  for (const ControlClass& c : kClasses)
    if (c.type == type) return &c;
  return nullptr;
}

bool Shown(const engine::SetupControlRecord* record) {
  Access a = engine::forms::EvaluateControlAccess(record);
  return a == Access::Normal || a == Access::GrayedOut;
}

void BuildTabs(SetupScreen& s) {
  // The top pages are the tabs; a form set with one root page has its linked pages as the tabs.
  s.tab_count = 0;
  uint32_t pages = engine::forms::PageCount(), roots = 0, root = 0;
  for (uint32_t p = 1; p < pages; p++) {
    const engine::SetupPageRecord& r = engine::forms::Page(p)->record;
    if (r.parent_page == 0 && engine::forms::IsLiveHandle(r.hii_handle)) roots++, root = p;
  }
  for (uint32_t p = 1; p < pages && s.tab_count < kMaxPageTabs; p++) {
    const engine::SetupPageRecord& r = engine::forms::Page(p)->record;
    if (!engine::forms::IsLiveHandle(r.hii_handle)) continue;
    bool tab = roots == 1 ? r.parent_page == engine::forms::Page(root)->record.page_index && p != root
                          : r.parent_page == 0;
    if (tab) s.tabs[s.tab_count++] = uint16_t(p);
  }
}

void DestroyControls(SetupScreen& s) {
  for (uint32_t i = 0; i < s.control_count; i++) DestroyObject(&s.controls[i]);
  s.control_count = 0;
  s.skipped = 0;
  s.focused = -1;
}

bool Focus(SetupScreen& s, int32_t index) {
  UiObject* o = s.controls[index];
  if (!Shown(s.records[index]) || efi::IsError(o->table->SetFocus(o, 1))) return false;
  for (uint32_t i = 0; i < s.control_count; i++)
    if (int32_t(i) != index) efi::Ignore(s.controls[i]->table->SetFocus(s.controls[i], 0));
  s.focused = index;
  return true;
}

efi::Status Fill(SetupScreen& s, uint32_t page) {
  DestroyControls(s);
  engine::forms::ParsedPage* parsed = engine::forms::Page(page);
  if (!parsed) return EFI_NOT_FOUND;
  s.page = page;
  uint16_t width = kPaneWidth - 2 * kPaneMargin;
  for (uint32_t i = 0; i < parsed->record.control_count && s.control_count < kMaxPageControls; i++) {
    const engine::SetupControlRecord* record = parsed->controls[i];
    const ControlClass* cls = record ? ClassOf(*record) : nullptr;
    if (!cls) {
      s.skipped++;
      continue;
    }
    UiObject* o = nullptr;
    if (efi::IsError(cls->table().Create(&o))) return EFI_OUT_OF_RESOURCES;
    if (cls->notify) efi::Ignore(o->table->SetNotify(o, &s, cls->notify, nullptr));
    if (efi::IsError(o->table->Initialize(o, record)) || efi::IsError(o->table->Resize(o, width, 1))) {
      DestroyObject(&o);
      s.skipped++;
      continue;
    }
    s.records[s.control_count] = record;
    s.controls[s.control_count++] = o;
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

// Moves the focus to the next shown control that takes it, wrapping at the ends.
void MoveFocus(SetupScreen& s, int32_t direction) {
  int32_t n = int32_t(s.control_count);
  for (int32_t step = 1; step <= n; step++) {
    int32_t i = ((s.focused < 0 ? 0 : s.focused) + direction * step + n * (step + 1)) % n;
    if (Focus(s, i)) return;
  }
}

efi::Status GoBack(SetupScreen& s) {
  if (s.history_count) return Fill(s, s.history[--s.history_count]);
  uint16_t parent = engine::forms::Page(s.page)->record.parent_page;
  if (parent == 0) return EFI_ABORTED;
  for (uint32_t p = 1; p < engine::forms::PageCount(); p++)
    if (engine::forms::Page(p)->record.page_index == parent) return Fill(s, p);
  return EFI_ABORTED;
}

void WriteCut(uint16_t column, uint16_t row, const efi::Char16* text, uint16_t cells, uint8_t attribute) {
  efi::Char16 line[kLineCapacity] = {};
  size_t n = text ? engine::CountCharsInWidth(text, cells < kLineCapacity ? cells : kLineCapacity - 1) : 0;
  for (size_t i = 0; i < n; i++) line[i] = text[i];
  engine::WriteStringAt(column, row, line, attribute);
}

efi::HiiHandle HandleOf(uint32_t page) {
  return reinterpret_cast<efi::HiiHandle>(uintptr_t(engine::forms::Page(page)->record.hii_handle));
}

}  // namespace

int32_t CurrentTab(const SetupScreen& s) {
  // Up through the parents to the page that is a tab.
  uint32_t page = s.page;
  for (uint32_t depth = 0; page && depth < kMaxPageHistory; depth++) {
    for (uint32_t t = 0; t < s.tab_count; t++)
      if (s.tabs[t] == page) return int32_t(t);
    uint16_t parent = engine::forms::Page(page)->record.parent_page;
    uint32_t next = 0;
    for (uint32_t p = 1; p < engine::forms::PageCount() && parent; p++)
      if (engine::forms::Page(p)->record.page_index == parent) next = p;
    page = next;
  }
  return -1;
}

efi::Status OpenSetupScreen(SetupScreen& s, uint32_t page) {
  BuildTabs(s);
  s.history_count = 0;
  return Fill(s, page);
}

void CloseSetupScreen(SetupScreen& s) { DestroyControls(s); }

efi::Status DrawSetupScreen(SetupScreen& s) {
  engine::TextScreenState& screen = engine::TextScreen();
  engine::FillScreenRect(0, 0, screen.columns, screen.rows, kPaneAttribute);
  engine::FillScreenRect(0, kTitleRow, screen.columns, 1, kFrameAttribute);
  efi::Char16* title =
      engine::GetHiiString(HandleOf(s.page), engine::forms::Page(s.page)->record.title_string);
  if (title) {
    engine::WriteAlignedString(0, uint16_t(screen.columns - 1), kTitleRow, 1, title, kFrameAttribute);
    engine::FreePool(title);
  }
  engine::FillScreenRect(0, kTabRow, screen.columns, 1, kTabAttribute);
  int32_t current = CurrentTab(s);
  uint16_t column = 1;
  for (uint32_t t = 0; t < s.tab_count; t++) {
    efi::Char16* name =
        engine::GetHiiString(HandleOf(s.tabs[t]), engine::forms::Page(s.tabs[t])->record.title_string);
    if (!name) continue;
    uint16_t cells = uint16_t(engine::TextCells(name) + 2);
    if (column + cells >= screen.columns) {
      engine::FreePool(name);
      break;
    }
    uint8_t attribute = int32_t(t) == current ? kCurrentTabAttribute : kTabAttribute;
    engine::FillScreenRect(column, kTabRow, cells, 1, attribute);
    engine::WriteStringAt(uint16_t(column + 1), kTabRow, name, attribute);
    engine::FreePool(name);
    column = uint16_t(column + cells + 1);
  }
  // The controls that show, one under the other while they fit.
  uint16_t row = kPaneRow;
  for (uint32_t i = 0; i < s.control_count && row < kPaneRow + kPaneHeight; i++) {
    if (!Shown(s.records[i])) continue;
    UiObject* o = s.controls[i];
    efi::Ignore(o->table->MoveTo(o, kPaneColumn + kPaneMargin, row));
    if (efi::IsError(o->table->Draw(o))) continue;
    row++;
  }
  if (s.focused >= 0) {
    std::span<const uint8_t> opcode = engine::forms::QuestionOpcode(s.records[s.focused]);
    efi::Char16* help = engine::GetHiiString(HandleOf(s.page), engine::forms::GetHelpToken(opcode));
    if (help) {
      WriteCut(kHelpColumn, kPaneRow, help, kHelpWidth, kHelpAttribute);
      engine::FreePool(help);
    }
  }
  engine::FillScreenRect(0, kBottomRow, screen.columns, 1, kFrameAttribute);
  engine::MarkRowsDirty(0, uint16_t(screen.rows - 1));
  engine::FlushTextScreen();
  return EFI_SUCCESS;
}

efi::Status SetupScreenKey(SetupScreen& s, const efi::KeyCodeRecord& key) {
  InputSource source{};
  source.action.kind = ActionKind::Key;
  source.action.key = key;
  efi::Status status = EFI_UNSUPPORTED;
  if (s.focused >= 0) {
    UiObject* o = s.controls[s.focused];
    status = o->table->OnAction(o, &source);
  }
  if (s.pending_page) {
    uint32_t to = s.pending_page;
    s.pending_page = 0;
    for (uint32_t p = 1; p < engine::forms::PageCount(); p++)
      if (engine::forms::Page(p)->record.page_index == to) {
        PushHistory(s, s.page);
        return Fill(s, p);
      }
    return EFI_NOT_FOUND;
  }
  if (status != EFI_UNSUPPORTED) return status;
  switch (MapKeyAction(source)) {
    case action::kUp:
      MoveFocus(s, -1);
      return EFI_SUCCESS;
    case action::kDown:
      MoveFocus(s, 1);
      return EFI_SUCCESS;
    case action::kLeft:
    case action::kRight: {
      int32_t tab = CurrentTab(s);
      // Only a tab page itself changes tabs; below one the arrows do nothing.
      if (tab < 0 || s.tabs[tab] != s.page || s.tab_count == 0) return EFI_SUCCESS;
      int32_t n = int32_t(s.tab_count);
      int32_t next = (tab + (MapKeyAction(source) == action::kRight ? 1 : n - 1)) % n;
      s.history_count = 0;
      return Fill(s, s.tabs[next]);
    }
    case action::kEscape:
      return GoBack(s);
    default:
      return EFI_UNSUPPORTED;
  }
}

void SetupScreenTick(SetupScreen& s) {
  InputSource source{};
  source.action.kind = ActionKind::Tick;
  source.action.ticks = 1;
  for (uint32_t i = 0; i < s.control_count; i++)
    efi::Ignore(s.controls[i]->table->OnAction(s.controls[i], &source));
}

}  // namespace textui
