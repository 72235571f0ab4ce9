// A page of the text setup screen: its six panes, the texts of its text panes, and where its keys go.
#include "engine/core/pool.h"
#include "engine/data/setup_data.h"
#include "engine/forms/forms.h"
#include "engine/hii/strings.h"
#include "engine/hii/version_strings.h"
#include "engine/text/screen.h"
#include "platform/system.h"
#include "platform/uefi/simple_text.h"
#include "textui/screen/screen_app.h"

namespace textui {
namespace {

constexpr efi::StringId kKeyHelpString = 151, kNoHelpString = 75;

ScreenPage* AsPage(UiObject* o) { return reinterpret_cast<ScreenPage*>(o); }

// What a page is initialized from: its page number and the app it belongs to.
struct PageInit {
  uint32_t page;
  ScreenApp* app;
};

efi::HiiHandle HandleOf(const ScreenPage& page) {
  return reinterpret_cast<efi::HiiHandle>(uintptr_t(page.head.hii_handle));
}

// A line of the setup data's screen title record (own strings), or the program's default one.
efi::StringId OwnLine(uint16_t engine::ScreenTitleRecord::*line, efi::StringId fallback) {
  const engine::ScreenTitleRecord* title = engine::Tables().title;
  return title && title->*line ? title->*line : fallback;
}

void SetPaneText(ControlPane* pane, efi::Char16* text) {
  if (ParagraphControl* p = PaneParagraph(pane)) efi::Ignore(ParagraphSetText(p, text));
  engine::FreePool(text);
}

void SetTitle(const ScreenPage& page) {
  efi::Char16* text = page.page == kCommandsPage
                          ? engine::GetHiiString(engine::kOwnPackage, kCommandsTitleString)
                          : engine::GetHiiString(HandleOf(page), page.head.title_string);
  // A page without a title of its own shows the program's.
  if (!text)
    text = engine::GetHiiString(engine::kOwnPackage,
                                OwnLine(&engine::ScreenTitleRecord::title_string, engine::kSetupTitleString));
  SetPaneText(PaneOfPage(&page, PaneType::TitleLine), text);
}

// The item help follows the focus; a help that changes starts at its first line.
void SetItemHelp(const ScreenPage& page) {
  ControlPane* controls = PaneOfPage(&page, PaneType::PageControls);
  ControlPane* help = PaneOfPage(&page, PaneType::ItemHelp);
  ParagraphControl* paragraph = PaneParagraph(help);
  if (!controls || !paragraph) return;
  efi::HiiHandle package = HandleOf(page);
  efi::StringId id = 0;
  if (controls->focused >= 0 && page.page == kCommandsPage) {
    package = engine::kOwnPackage;
    id = CommandItemAt(size_t(controls->focused)).help;
  } else if (controls->focused >= 0) {
    id = engine::forms::GetHelpToken(engine::forms::QuestionOpcode(controls->records[controls->focused]));
  }
  if (!id) package = engine::kOwnPackage, id = kNoHelpString;
  if (id == help->help_shown && controls->focused == help->help_owner && paragraph->text) return;
  help->help_shown = id;
  help->help_owner = controls->focused;
  paragraph->first_line = 0;
  SetPaneText(help, engine::GetHiiString(package, id));
}

constexpr uint32_t kPageChanged = 2;
// A character no cell holds: the next flush finds every cell changed.
constexpr efi::Char16 kNeverShown = 0xFFFF;

// The row between the tab bar and the panes: the console's cursor rests there between draws, so that a line
// written beside the screen (the debug log, which a board may mirror on the serial console that shows this
// screen) lands there; after a key or a click its cells go out again.
constexpr uint16_t kRestRow = 2;

void ForgetFlushedRestRow() {
  engine::TextScreenState& screen = engine::TextScreen();
  if (!screen.flushed) return;
  for (uint16_t column = 0; column < screen.columns; column++)
    screen.flushed->cells[size_t(kRestRow) * screen.columns + column] = kNeverShown;
}

// Blanks the cells that no pane covers (the page controls' pane with its scroll bar column).
void FillFrameGaps(const ScreenPage& page) {
  const engine::TextScreenState& screen = engine::TextScreen();
  uint8_t attribute = PaneOf(PaneType::PageControls).Attribute();
  for (uint16_t row = 0; row < screen.rows; row++) {
    uint16_t run = 0;
    for (uint16_t column = 0; column <= screen.columns; column++) {
      bool covered = column == screen.columns;
      for (const ControlPane* pane : page.panes) {
        if (covered || !pane) continue;
        const TextFrameLayout& l = pane->layout;
        uint16_t right = uint16_t(l.column + l.width + (l.type == PaneType::PageControls ? 1 : 0));
        covered = row >= l.row && row < l.row + l.height && column >= l.column && column < right;
      }
      if (!covered) continue;
      if (column > run) engine::FillScreenRect(run, row, uint16_t(column - run), 1, attribute);
      run = uint16_t(column + 1);
    }
  }
}

efi::Status Create(UiObject** object) {
  return CreateDerived(object, sizeof(ScreenPage), UiObjectTable(), ScreenPageTable());
}

efi::Status Destroy(UiObject* object, bool free_object) {
  if (!object) return EFI_SUCCESS;
  ScreenPage* page = AsPage(object);
  for (ControlPane*& pane : page->panes) DestroyObject(&pane);
  if (free_object) engine::FreePool(object);
  return EFI_SUCCESS;
}

efi::Status Initialize(UiObject* object, const void* record) {
  auto* init = static_cast<const PageInit*>(record);
  if (!init) return EFI_INVALID_PARAMETER;
  ScreenPage* page = AsPage(object);
  page->page = init->page;
  page->app = init->app;
  if (init->page != kCommandsPage) page->head = engine::forms::Page(init->page)->record;
  const TextFrameServices& frame = BoundTextFrame();
  if (!frame.fill_pane) return EFI_NOT_READY;
  std::span<const TextFrameLayout> layout = CurrentFrameLayout();
  for (size_t i = 0; i < kPaneCount && i < layout.size(); i++) {
    EFI_TRY(CreateObject(ControlPaneTable(), &page->panes[i]));
    ControlPane* pane = page->panes[i];
    pane->page = page->page;
    pane->app = page->app;
    EFI_TRY(Obj(pane)->table->Initialize(Obj(pane), &layout[i]));
    page->pane_count++;
    // The page's controls are made when the page is shown (their lists follow the values of the moment).
    if (pane->layout.type != PaneType::PageControls) EFI_TRY(frame.fill_pane(pane, page));
  }
  return EFI_SUCCESS;
}

efi::Status Draw(UiObject* object) {
  ScreenPage* page = AsPage(object);
  ControlPane* controls = PaneOfPage(page, PaneType::PageControls);
  // While a control's popup or edit is open, only the page controls are drawn: the rest stays as it was.
  if (controls && controls->focused >= 0 &&
      reinterpret_cast<UiControl*>(controls->controls[controls->focused])->active)
    return Obj(controls)->table->Draw(Obj(controls));
  SetTitle(*page);
  SetPaneText(PaneOfPage(page, PaneType::KeyHelp), engine::GetHiiString(engine::kOwnPackage, kKeyHelpString));
  engine::TextScreenState& screen = engine::TextScreen();
  // The whole screen is blanked only when the page changed; otherwise each pane draws over its own cells, and
  // after a key or a click (a box may have been shown) the cells between the panes are blanked too.
  if (page->app->redraw_level >= kPageChanged)
    engine::FillScreenRect(0, 0, screen.columns, screen.rows, PaneOf(PaneType::PageControls).Attribute());
  else if (page->app->redraw_level)
    FillFrameGaps(*page);
  // What handled the key may have written beside the screen.
  if (page->app->redraw_level) ForgetFlushedRestRow();
  // The controls first (drawing moves the window with the focus, and the item help follows the focus); the
  // key help comes last, so that a screen showing it shows the whole page.
  if (controls) efi::Ignore(Obj(controls)->table->Draw(Obj(controls)));
  SetItemHelp(*page);
  for (ControlPane* pane : page->panes)
    if (pane && pane != controls) efi::Ignore(Obj(pane)->table->Draw(Obj(pane)));
  engine::MarkRowsDirty(0, uint16_t(screen.rows - 1));
  return EFI_SUCCESS;
}

// The panes in pane-type order take the action until one takes it; then Esc goes back the way the user came.
efi::Status OnAction(UiObject* object, InputSource* source) {
  ScreenPage* page = AsPage(object);
  for (uint32_t type = 0; type <= uint32_t(PaneType::BottomLine); type++) {
    ControlPane* pane = PaneOfPage(page, PaneType(type));
    if (!pane) continue;
    efi::Status status = Obj(pane)->table->OnAction(Obj(pane), source);
    if (status != EFI_UNSUPPORTED) return status;
  }
  if (source->action.kind != ActionKind::Key || MapKeyAction(*source) != action::kEscape)
    return EFI_UNSUPPORTED;
  if (page->page != kCommandsPage && engine::forms::ReportInconsistentIf(page->page)) return EFI_SUCCESS;
  return GoBack(page->app);
}

const ControlMethodTable kPageTable = [] {
  ControlMethodTable t = UiObjectTable();
  t.Create = Create;
  t.Destroy = Destroy;
  t.Initialize = Initialize;
  t.Draw = Draw;
  t.OnAction = OnAction;
  return t;
}();

}  // namespace

const ControlMethodTable& ScreenPageTable() { return kPageTable; }

void RestConsoleCursor() {
  efi::SimpleTextOutput* out = platform::Sys().table ? platform::Sys().table->con_out : nullptr;
  if (out) efi::Ignore(out->SetCursorPosition(out, 0, kRestRow));
}

ControlPane* PaneOfPage(const ScreenPage* page, PaneType type) {
  if (!page) return nullptr;
  for (ControlPane* pane : page->panes)
    if (pane && pane->layout.type == type) return pane;
  return nullptr;
}

efi::Status CreateScreenPage(ScreenApp* app, uint32_t number, ScreenPage** out) {
  ScreenPage* page = nullptr;
  EFI_TRY(CreateObject(ScreenPageTable(), &page));
  PageInit init{number, app};
  efi::Status status = Obj(page)->table->Initialize(Obj(page), &init);
  if (efi::IsError(status)) {
    DestroyObject(&page);
    return status;
  }
  *out = page;
  return EFI_SUCCESS;
}

}  // namespace textui
