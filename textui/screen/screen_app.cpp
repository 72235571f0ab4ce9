// The text setup screen's application: its pages, the page shown and the way back, the hot keys and the
// click regions.
#include "textui/screen/screen_app.h"

#include "engine/core/hooks.h"
#include "engine/core/pool.h"
#include "engine/data/setup_data.h"
#include "engine/forms/callbacks.h"
#include "engine/forms/forms.h"
#include "engine/text/screen.h"
#include "textui/option_lists.h"

namespace textui {

efi::Status CreateScreenPage(ScreenApp* app, uint32_t number, ScreenPage** out);
// Puts the console's cursor where a line written beside the screen does the least harm.
void RestConsoleCursor();

namespace {

ScreenApp* current_app = nullptr;
TextFrameServices frame_services;

ScreenApp* AsApp(UiObject* o) { return reinterpret_cast<ScreenApp*>(o); }

// The pages' slots: one per page number of the parsed forms, and the exit commands' page last.
uint32_t SlotOf(const ScreenApp& app, uint32_t page) {
  return page == kCommandsPage ? app.page_count - 1 : page;
}

ScreenPage* PageAt(const ScreenApp& app, uint32_t page) {
  uint32_t slot = SlotOf(app, page);
  return slot < app.page_count ? app.pages[slot] : nullptr;
}

void DestroyPages(ScreenApp& app) {
  for (uint32_t i = 0; i < app.page_count; i++) DestroyObject(&app.pages[i]);
  engine::FreePool(app.pages);
  app.pages = nullptr;
  app.page_count = 0;
}

// A free record or a removed page leaves its slot empty; a page that cannot be built too.
efi::Status AddPage(UiObject* object, const void* record) {
  ScreenApp* app = AsApp(object);
  auto number = *static_cast<const uint32_t*>(record);
  auto** grown =
      // NOLINTNEXTLINE(bugprone-sizeof-expression): an array of pointers to the pages
      static_cast<ScreenPage**>(engine::PoolAllocZero((app->page_count + 1) * sizeof(ScreenPage*)));
  if (!grown) return EFI_OUT_OF_RESOURCES;
  for (uint32_t i = 0; i < app->page_count; i++) grown[i] = app->pages[i];
  engine::FreePool(app->pages);
  app->pages = grown;
  ScreenPage*& slot = app->pages[app->page_count++];
  if (number != kCommandsPage && !engine::forms::IsLiveHandle(engine::forms::Page(number)->record.hii_handle))
    return EFI_SUCCESS;
  efi::Status status = CreateScreenPage(app, number, &slot);
  return status == EFI_NOT_READY ? status : EFI_SUCCESS;
}

efi::Status AddAllPages(ScreenApp& app) {
  DestroyPages(app);
  uint32_t count = engine::forms::PageCount();
  for (uint32_t p = 0; p < count; p++) {
    app.current_page = p;
    EFI_TRY(AddPage(Obj(&app), &p));
  }
  uint32_t commands = kCommandsPage;
  return AddPage(Obj(&app), &commands);
}

// A hot key runs its row's handler once the page's inconsistency checks let the focus go.
void RunBinding(void* context, UiObject* sender, void*) {
  auto* app = static_cast<ScreenApp*>(context);
  const HotKeyRow* rows = TextHotKeyRows();
  for (size_t i = 0; rows && i < kHotKeyCount; i++) {
    if (Obj(app->bindings[i]) != sender) continue;
    if (app->current_page != kCommandsPage && engine::forms::ReportInconsistentIf(app->current_page)) return;
    if (void (*handler)() = rows[i].handler) handler();
  }
}

// Clicks reach the regions while a page is shown that is not modal.
bool ClicksEnabled() {
  ScreenApp* app = current_app;
  if (!app || !CurrentPage(app)) return false;
  return app->current_page == kCommandsPage ||
         !engine::IsModalPage(engine::forms::Page(app->current_page)->record.page_index);
}

// The page controls: a click on a control takes the focus; on the focused one it acts as Enter.
void PageAreaClicked(void* context, UiObject*, void*) {
  auto* app = static_cast<ScreenApp*>(context);
  ControlPane* pane = CurrentControls(app);
  if (!pane) return;
  uint32_t row = app->pointer.row;
  for (uint32_t i = pane->first_visible; i < pane->control_count; i++) {
    const UiControl* c = reinterpret_cast<const UiControl*>(pane->controls[i]);
    if ((pane->records[i] &&
         engine::forms::EvaluateControlAccess(pane->records[i]) != engine::forms::Access::Normal &&
         engine::forms::EvaluateControlAccess(pane->records[i]) != engine::forms::Access::GrayedOut) ||
        row < c->row || row >= uint32_t(c->row + (c->height ? c->height : 1)))
      continue;
    if (frame_services.page_area_click && frame_services.page_area_click(app, i)) {
      PaneSelectControl(pane, int32_t(i));
      return;
    }
    if (int32_t(i) == pane->focused) {
      efi::KeyCodeRecord enter{};
      enter.key = {0, u'\r'};
      efi::Ignore(ScreenAppKey(app, enter));
      return;
    }
    PaneSelectControl(pane, int32_t(i));
    return;
  }
}

void KeyHelpClicked(void* context, UiObject*, void*) {
  auto* app = static_cast<ScreenApp*>(context);
  if (frame_services.command_area_click) frame_services.command_area_click(app, app->pointer);
}

// The click regions: the page controls, the item help (no action) and the key help, for each screen size.
constexpr ClickRow kClickRows[kClickRowCount] = {
    {1, 3, 65, 29, nullptr, 0}, {67, 3, 99, 14, nullptr, 0}, {67, 16, 99, 29, nullptr, 0},
    {1, 3, 52, 21, nullptr, 0}, {54, 3, 78, 11, nullptr, 0}, {54, 13, 78, 21, nullptr, 0},
    {0, 0, 0, 0, nullptr, 0},
};
constexpr NotifyCallback kClickHandlers[kClickRowCount] = {
    PageAreaClicked, nullptr, KeyHelpClicked, PageAreaClicked, nullptr, KeyHelpClicked, nullptr,
};
constexpr size_t kFullSizeRegions = 0, kSmallRegions = 3, kRegionsPerSize = 3;

efi::Status Create(UiObject** object) {
  EFI_TRY(CreateDerived(object, sizeof(ScreenApp), UiObjectTable(), ScreenAppTable()));
  AsApp(*object)->redraw = 1;
  return EFI_SUCCESS;
}

efi::Status Destroy(UiObject* object, bool free_object) {
  if (!object) return EFI_SUCCESS;
  ScreenApp* app = AsApp(object);
  DestroyInputSource(&app->source);
  DestroyPages(*app);
  engine::FreePool(app->history);
  app->history = nullptr;
  app->history_count = app->history_capacity = 0;
  for (KeyBinding*& b : app->bindings) DestroyObject(&b);
  for (ClickRegion*& r : app->regions) DestroyObject(&r);
  if (current_app == app) current_app = nullptr;
  if (free_object) engine::FreePool(object);
  return EFI_SUCCESS;
}

efi::Status Initialize(UiObject* object, const void*) {
  ScreenApp* app = AsApp(object);
  if (!frame_services.fill_pane) return EFI_NOT_READY;
  if (engine::forms::PageCount() == 0) return EFI_OUT_OF_RESOURCES;
  EFI_TRY(AddAllPages(*app));
  const HotKeyRow* rows = TextHotKeyRows();
  for (size_t i = 0; rows && i < kHotKeyCount; i++) {
    EFI_TRY(CreateObject(KeyBindingTable(), &app->bindings[i]));
    UiObject* o = Obj(app->bindings[i]);
    EFI_TRY(o->table->Initialize(o, &rows[i]));
    efi::Ignore(o->table->SetNotify(o, app, RunBinding, nullptr));
  }
  for (size_t i = 0; i < kClickRowCount; i++) {
    EFI_TRY(CreateObject(ClickRegionTable(), &app->regions[i]));
    UiObject* o = Obj(app->regions[i]);
    EFI_TRY(o->table->Initialize(o, &kClickRows[i]));
    if (kClickHandlers[i]) efi::Ignore(o->table->SetNotify(o, app, kClickHandlers[i], nullptr));
  }
  SetClickRegionsEnabled(ClicksEnabled);
  return EFI_SUCCESS;
}

// The hot keys in their order; what none takes, the click regions of the screen's size.
efi::Status OnAction(UiObject* object, InputSource* source) {
  ScreenApp* app = AsApp(object);
  const ActionRecord& a = source->action;
  if (a.kind == ActionKind::Key) {
    // A lock key's new state, or a key record without a key, is taken and does nothing.
    if (a.key.key.scan_code == 0 && a.key.key.unicode_char == 0) return EFI_SUCCESS;
    for (KeyBinding* b : app->bindings)
      if (b && Obj(b)->table->OnAction(Obj(b), source) == EFI_SUCCESS) return EFI_SUCCESS;
    return EFI_UNSUPPORTED;
  }
  if (a.kind != ActionKind::Mouse) return EFI_UNSUPPORTED;
  bool full = PaneOf(PaneType::TitleLine).width >= engine::kDefaultTextColumns;
  size_t first = full ? kFullSizeRegions : kSmallRegions;
  ScreenApp* running = current_app;
  current_app = app;
  efi::Status status = EFI_UNSUPPORTED;
  for (size_t i = first; i < first + kRegionsPerSize && status == EFI_UNSUPPORTED; i++)
    if (app->regions[i]) status = Obj(app->regions[i])->table->OnAction(Obj(app->regions[i]), source);
  current_app = running;
  return status;
}

const ControlMethodTable kAppTable = [] {
  ControlMethodTable t = UiObjectTable();
  t.Create = Create;
  t.Destroy = Destroy;
  t.Initialize = Initialize;
  t.OnAction = OnAction;
  t.extra[0] = reinterpret_cast<void*>(&AddPage);
  return t;
}();

PageKey KeyOf(uint32_t page) {
  if (page == kCommandsPage || page >= engine::forms::PageCount()) return {0, page};
  const engine::SetupPageRecord& r = engine::forms::Page(page)->record;
  return {r.hii_handle, r.form_id};
}

// The page number of a key, or 0 when no live page has it now.
uint32_t PageOfKey(const PageKey& key) {
  if (key.handle == 0) return key.form == kCommandsPage ? kCommandsPage : 0;
  for (uint32_t p = 1; p < engine::forms::PageCount(); p++) {
    const engine::SetupPageRecord& r = engine::forms::Page(p)->record;
    if (r.hii_handle == key.handle && r.form_id == key.form && engine::forms::IsLiveHandle(r.hii_handle))
      return p;
  }
  return 0;
}

int32_t HistoryIndexOf(const ScreenApp& app, const PageKey& page) {
  for (uint32_t i = 0; i < app.history_count; i++)
    if (app.history[i].page == page) return int32_t(i);
  return -1;
}

// Stepping from page `from` into page `to`: a page already on the way back cuts it after its own entry (the
// user walked round to it again); any other is added with the page it was entered from. A history that
// cannot grow keeps what it has.
void PushHistory(ScreenApp& app, uint32_t from, uint32_t to) {
  if (from == to) return;
  PageKey key = KeyOf(to);
  if (int32_t at = HistoryIndexOf(app, key); at >= 0) {
    app.history_count = uint32_t(at) + 1;
    return;
  }
  if (app.history_count == app.history_capacity) {
    uint32_t capacity = app.history_capacity ? app.history_capacity + kPageHistoryGrowth
                                             : engine::forms::PageCount() + kPageHistoryGrowth;
    auto* grown = static_cast<PageHistoryEntry*>(engine::PoolAllocZero(capacity * sizeof(PageHistoryEntry)));
    if (!grown) return;
    for (uint32_t i = 0; i < app.history_count; i++) grown[i] = app.history[i];
    engine::FreePool(app.history);
    app.history = grown;
    app.history_capacity = capacity;
  }
  app.history[app.history_count++] = {key, KeyOf(from)};
}

// Shows `page`: the controls of the page left go, the new page's are made.
efi::Status Show(ScreenApp& app, uint32_t page) {
  ScreenPage* to = PageAt(app, page);
  if (!to) return EFI_NOT_FOUND;
  if (ControlPane* old = CurrentControls(&app)) PaneDestroyControls(old);
  app.current_page = page;
  app.redraw_level = 2;
  ControlPane* pane = PaneOfPage(to, PaneType::PageControls);
  return pane ? frame_services.fill_pane(pane, to) : EFI_NOT_FOUND;
}

}  // namespace

const ControlMethodTable& ScreenAppTable() { return kAppTable; }
ScreenApp* CurrentScreenApp() { return current_app; }
void BindTextFrame(const TextFrameServices& services) { frame_services = services; }
const TextFrameServices& BoundTextFrame() { return frame_services; }

ScreenPage* CurrentPage(const ScreenApp* app) { return app ? PageAt(*app, app->current_page) : nullptr; }
ControlPane* CurrentControls(const ScreenApp* app) {
  return PaneOfPage(CurrentPage(app), PaneType::PageControls);
}

efi::Status OpenScreenApp(ScreenApp** out, uint32_t page) {
  ScreenApp* app = nullptr;
  EFI_TRY(CreateObject(ScreenAppTable(), &app));
  efi::Status status = Obj(app)->table->Initialize(Obj(app), nullptr);
  if (!efi::IsError(status)) status = Show(*app, page);
  if (efi::IsError(status)) {
    DestroyObject(&app);
    return status;
  }
  app->history_count = 0;
  app->outcome = ScreenOutcome::Running;
  current_app = app;
  *out = app;
  return EFI_SUCCESS;
}

void CloseScreenApp(ScreenApp** app) {
  if (app && *app && current_app == *app) current_app = nullptr;
  DestroyObject(app);
}

efi::Status OpenPage(ScreenApp* app, uint32_t page, bool as_tab) {
  if (as_tab)
    app->history_count = 0;
  else
    PushHistory(*app, app->current_page, page);
  return Show(*app, page);
}

efi::Status GoBack(ScreenApp* app) {
  // The page this one was entered from, while it is still there; the entries from this page on go.
  if (int32_t at = HistoryIndexOf(*app, KeyOf(app->current_page)); at >= 0) {
    uint32_t previous = PageOfKey(app->history[at].previous);
    app->history_count = uint32_t(at);
    if (previous) return Show(*app, previous);
  }
  if (app->current_page == kCommandsPage) return EFI_ABORTED;
  uint16_t parent = engine::forms::Page(app->current_page)->record.parent_page;
  uint32_t to = parent ? PageNumberOfIndex(parent) : 0;
  return to ? Show(*app, to) : EFI_ABORTED;
}

void GoToParentPage(ScreenApp* app) {
  if (app->current_page != kCommandsPage && engine::forms::ReportInconsistentIf(app->current_page)) return;
  if (GoBack(app) == EFI_ABORTED) ConfirmLeave(app);
}

bool ScreenEditing(const ScreenApp* app) {
  ControlPane* pane = CurrentControls(app);
  if (!pane || pane->focused < 0 || uint32_t(pane->focused) >= pane->control_count) return false;
  return reinterpret_cast<const UiControl*>(pane->controls[pane->focused])->active != 0;
}

efi::Status DrawScreenApp(ScreenApp* app) {
  ScreenPage* page = CurrentPage(app);
  if (!page) return EFI_NOT_FOUND;
  efi::Status status = Obj(page)->table->Draw(Obj(page));
  app->redraw_level = 0;
  engine::FlushTextScreen();
  RestConsoleCursor();
  return status;
}

efi::Status ScreenAppKey(ScreenApp* app, const efi::KeyCodeRecord& key) {
  // A key record without a key (a lock key's new state, a shift key on its own) is taken and does nothing:
  // handed on, it would end a number being typed.
  if (key.key.scan_code == 0 && key.key.unicode_char == 0) return EFI_SUCCESS;
  InputSource source{};
  source.action.kind = ActionKind::Key;
  source.action.key = key;
  // A key may have shown a box over the screen: the next draw covers every cell again.
  if (!app->redraw_level) app->redraw_level = 1;
  ScreenPage* page = CurrentPage(app);
  if (!page) return EFI_NOT_FOUND;
  efi::Status status = Obj(page)->table->OnAction(Obj(page), &source);
  RebuildChangedRows(app);
  if (app->pending_page) {
    uint32_t to = app->pending_page;
    uint16_t question = app->pending_question;
    app->pending_page = 0;
    app->pending_question = 0;
    EFI_TRY(OpenPage(app, to, app->pending_tab));
    PaneFocusQuestion(CurrentControls(app), question);
    return EFI_SUCCESS;
  }
  if (status != EFI_UNSUPPORTED || app->outcome != ScreenOutcome::Running) return status;
  return Obj(app)->table->OnAction(Obj(app), &source);
}

efi::Status ScreenAppClick(ScreenApp* app, uint32_t column, uint32_t row) {
  InputSource source{};
  source.action.kind = ActionKind::Mouse;
  source.action.mouse = {row, column, mouse_event::kLeftClick};
  app->pointer = source.action.mouse;
  return Obj(app)->table->OnAction(Obj(app), &source);
}

efi::Status ScreenAppPointer(ScreenApp* app, const MouseAction& mouse) {
  if (ScreenEditing(app)) {
    InputSource source{};
    source.action.kind = ActionKind::Mouse;
    source.action.mouse = mouse;
    ControlPane* pane = CurrentControls(app);
    UiObject* control = pane->controls[pane->focused];
    efi::Status status = control->table->OnAction(control, &source);
    RebuildChangedRows(app);
    return status;
  }
  MouseAction copy = mouse;
  uint32_t code = uint32_t(engine::RunMouseMapHook(&copy));
  if (code != action::kEnter && code != action::kClick) return EFI_UNSUPPORTED;
  if (!app->redraw_level) app->redraw_level = 1;
  return ScreenAppClick(app, mouse.column, mouse.row);
}

void ScreenAppTick(ScreenApp* app) {
  InputSource source{};
  source.action.kind = ActionKind::Tick;
  source.action.ticks = 1;
  if (ControlPane* pane = CurrentControls(app)) efi::Ignore(Obj(pane)->table->OnAction(Obj(pane), &source));
}

// After a list's change, once the control that reported it is done: the page's controls are made again with
// the focus on the same question's row (its last one, when the list got shorter). A list above it that lost a
// place moves it up; where the question is gone, the focus keeps its index, on the last row at the most.
void RebuildChangedRows(ScreenApp* app) {
  if (!app->pending_rebuild) return;
  app->pending_rebuild = false;
  ControlPane* pane = CurrentControls(app);
  if (!pane || app->current_page == kCommandsPage) return;
  int32_t focused = pane->focused;
  uint32_t first = pane->first_visible;
  uint16_t question = 0;
  uint64_t handle = 0;
  uint32_t element = 0;
  bool known = focused >= 0 && uint32_t(focused) < pane->control_count;
  if (known) {
    question = pane->records[focused]->question_id, handle = pane->records[focused]->hii_handle;
    for (int32_t i = 0; i < focused; i++)
      element += pane->records[i]->question_id == question && pane->records[i]->hii_handle == handle;
  }
  if (efi::IsError(PaneFillControls(pane))) return;
  if (known) {
    int32_t same = -1;
    for (uint32_t i = 0, n = 0; i < pane->control_count && n <= element; i++)
      if (pane->records[i]->question_id == question && pane->records[i]->hii_handle == handle)
        same = int32_t(i), n++;
    if (same >= 0) focused = same;
  }
  if (focused >= int32_t(pane->control_count)) focused = int32_t(pane->control_count) - 1;
  if (focused >= 0 && PaneSelectControl(pane, focused)) {
    pane->first_visible = first < pane->control_count ? first : 0;
    PaneKeepFocusVisible(pane);
  }
}

void ApplyQueuedFormChanges(ScreenApp* app) {
  if (!engine::forms::HiiChangesQueued() || engine::forms::InCallback() || ScreenEditing(app)) return;
  // The page is found again by its form set and form: its number stays, unless its form set went away.
  uint64_t handle = 0;
  uint16_t form = 0;
  if (app->current_page != kCommandsPage) {
    handle = engine::forms::Page(app->current_page)->record.hii_handle;
    form = engine::forms::Page(app->current_page)->record.form_id;
  }
  ControlPane* pane = CurrentControls(app);
  int32_t focused = pane ? pane->focused : -1;
  DestroyPages(*app);
  efi::Ignore(engine::forms::ProcessHiiChangeQueue());
  uint32_t page = app->current_page == kCommandsPage ? kCommandsPage : 0;
  for (uint32_t p = 1; p < engine::forms::PageCount() && !page; p++) {
    const engine::SetupPageRecord& r = engine::forms::Page(p)->record;
    if (r.hii_handle == handle && r.form_id == form) page = p;
  }
  if (!page) {
    uint16_t tabs[kMaxPageTabs];
    page = CollectPageTabs(tabs) ? tabs[0] : kCommandsPage;
    app->history_count = 0;
  }
  // Pages that no longer exist drop out of the way back (the others are named by package and form, whatever
  // their new numbers).
  uint32_t kept = 0;
  for (uint32_t i = 0; i < app->history_count; i++)
    if (PageOfKey(app->history[i].page) && PageOfKey(app->history[i].previous))
      app->history[kept++] = app->history[i];
  app->history_count = kept;
  uint32_t shown = app->current_page;
  if (efi::IsError(AddAllPages(*app))) return;
  app->current_page = shown;
  if (efi::IsError(Show(*app, page))) return;
  pane = CurrentControls(app);
  if (pane && focused >= 0 && uint32_t(focused) < pane->control_count && PaneSelectControl(pane, focused))
    PaneKeepFocusVisible(pane);
}

}  // namespace textui
