/*
 * Supplies the text setup screen with its frame: the geometry, the contents of the panes and the
 * reactions to clicks. TextFrameServicesForScreen hands these functions over as callbacks. A click
 * is wrapped in a FrameClickRegion, which carries the control in and the outcome back out. The
 * geometry and the saved flag share one file-level state: InitTextFrameLayout rewrites just the
 * geometry, while ResetTextFrame clears both, so the geometry is blank until the layout is
 * initialised again.
 */
#include "boot/post/text_frame.h"

#include "boot/post/hot_keys.h"
#include "engine/core/hooks.h"
#include "engine/core/pool.h"
#include "engine/hii/strings.h"
#include "engine/hii/version_strings.h"
#include "engine/save/exit_commands.h"
#include "engine/text/screen.h"
#include "engine/vars/cache.h"
#include "textui/message_dialog.h"
#include "textui/paragraph.h"
#include "textui/screen/control_registry.h"

namespace boot {
namespace {

constexpr uint8_t kPaneTop = 2, kSmallHelpSplit = 24, kFullHelpSplit = 37, kHelpWidth = 27, kPaneMargin = 2;
constexpr uint8_t kFullHelpAttribute = 66, kFullFrameAttribute = 15;
constexpr uint8_t kExitCommandKind = 1;
// The fixed commands of a page, counted from its first control id.
enum CommandOffset : uint32_t { kHelp = 4, kPrevious = 5, kOptimized = 6, kSaveAndExit = 7, kParent = 8 };
// General help: left-aligned text over an Ok button.
constexpr uint8_t kHelpDialogType = textui::kMessageOk | 1 << textui::kMessageJustifyShift;

struct FrameState {
  TextFrameGeometry geometry;
  bool values_saved = false;
};
FrameState state;

void ShowGeneralHelp() {
  textui::MessageRecord box{};
  box.length = sizeof(box);
  box.title = engine::StringId::kGeneralHelp;
  box.package = textui::kOwnPackageHandle;
  box.text = engine::StringId::kGeneralHelpText;
  (void)textui::RunMessageDialog(&box, kHelpDialogType);
}

// Enter on a command item runs its command.
void CommandChosen(void* context, textui::UiObject* sender, void*) {
  // The position in the pane doubles as the command number. This holds because AddCommandItems
  // empties the pane and then adds the items in index order.
  auto* pane = static_cast<textui::ControlPane*>(context);
  for (uint32_t i = 0; i < pane->control_count; i++)
    if (pane->controls[i] == sender) textui::RunCommandItem(pane->app, i);
}

// A line of the setup data's screen title record (own strings), or the program's default one.
efi::StringId OwnLine(uint16_t engine::ScreenTitleRecord::*line, efi::StringId fallback) {
  const engine::ScreenTitleRecord* title = engine::Tables().title;
  // A missing title record and a string id of 0 both lead to the fallback.
  return title && title->*line ? title->*line : fallback;
}

// One paragraph over the pane, in the pane's colours; its text is set when the page is drawn.
efi::Status AddText(textui::ControlPane* pane, textui::Justify justify) {
  // The opcode is stored in the pane and not on the stack, so its address outlives this call. The
  // pane has one slot for it, so a second paragraph in the same pane would overwrite the first
  // one's opcode.
  pane->text_opcode = {textui::kSubtitleOpcode, textui::kSubtitleLength, 0, 0, 0};
  textui::UiObject* o = nullptr;
  EFI_TRY(textui::PaneAddObject(pane, textui::ParagraphTable(),
                                textui::PaneOwnRecord(pane, 0, &pane->text_opcode), nullptr, nullptr, &o));
  auto* paragraph = reinterpret_cast<textui::ParagraphControl*>(o);
  efi::Ignore(textui::ParagraphSetJustify(paragraph, uint8_t(justify)));
  efi::Ignore(o->table->SetColors(o, pane->layout.foreground, pane->layout.background));
  return EFI_SUCCESS;
}

efi::Status AddTabBar(textui::ControlPane* pane, const textui::ScreenPage* page) {
  const textui::ControlTypeRow* row = textui::FindControlType(textui::kPageTabBarControlType);
  if (!row) return EFI_NOT_FOUND;
  // Kept in the pane for the same reason as the text opcode: the address passed on below must stay
  // valid after the return.
  pane->tab_bar = {page->page};
  // A page whose tabs cannot be collected shows an empty bar.
  efi::Ignore(textui::PaneAddObject(pane, row->table(), &pane->tab_bar, row->notify,
                                    const_cast<textui::ControlCallbackCookie*>(&row->cookie), nullptr));
  return EFI_SUCCESS;
}

efi::Status AddCommandItems(textui::ControlPane* pane) {
  // Clearing first keeps a refill from appending a second set of items, and keeps control 0 equal
  // to command 0.
  textui::PaneDestroyControls(pane);
  for (size_t i = 0; i < textui::kCommandCount; i++) EFI_TRY(PaneAddCommandItem(pane, i));
  (void)textui::PaneSelectControl(pane, 0);
  return EFI_SUCCESS;
}

void KeyHelpClick(textui::ScreenApp* app, const textui::MouseAction& pointer) {
  // Every click on the key help asks for one page up: the help names no command cell by cell.
  constexpr uint32_t kFirstCommand = 0;
  FrameClickRegion region{};
  // With a first id of 0 the control id is 8, which CommandAreaClick resolves to kParent. That
  // function still filters the pointer action, so not every mouse event leads to the parent page.
  region.control_id = kFirstCommand + kParent;
  // The lambda captures nothing, so it converts to the plain function pointer that FramePage
  // holds; the app reaches it through the context member.
  FramePage page{kFirstCommand,
                 [](void* context) { textui::GoToParentPage(static_cast<textui::ScreenApp*>(context)); },
                 app};
  CommandAreaClick(region, page, pointer);
}

// The page area: the exit command item is the frame's exit command; once the user leaves, the language picked
// and not saved goes back with the values, and the screen closes.
bool PageClick(textui::ScreenApp* app, uint32_t index) {
  FrameClickRegion region{};
  region.control_id = index;
  if (app->current_page == textui::kCommandsPage && index == textui::kExitWithoutSavingItem)
    region.control_kind = kExitCommandKind;
  PageAreaClick(region);
  // True tells the caller that the exit item was hit, whether or not leaving succeeded. The
  // outcome becomes Leave only when the exit answered EFI_SUCCESS.
  if (region.control_kind != kExitCommandKind) return false;
  if (region.status == EFI_SUCCESS) {
    engine::SetCurrentLanguage(engine::CachedPlatformLanguage(true));
    app->outcome = textui::ScreenOutcome::Leave;
  }
  return true;
}

}  // namespace

efi::Status PaneFillByType(textui::ControlPane* pane, const textui::ScreenPage* page) {
  using textui::PaneType;
  // What the pane's controls read from the colour set as they are made is the pane's own colours.
  PaneColorSet colors(pane->layout.foreground, pane->layout.background);
  switch (pane->layout.type) {
    case PaneType::PageControls:
      return page->page == textui::kCommandsPage ? AddCommandItems(pane) : textui::PaneFillControls(pane);
    case PaneType::PageTabBar:
      return AddTabBar(pane, page);
    case PaneType::TitleLine:
      return AddText(pane, textui::Justify::Centre);
    case PaneType::BottomLine: {
      // The paragraph has to exist before PaneParagraph can fetch it. Unlike the title and help
      // panes, the bottom line gets its text here.
      EFI_TRY(AddText(pane, textui::Justify::Centre));
      engine::PoolPtr<efi::Char16> version(engine::GetHiiString(
          engine::kOwnPackage,
          OwnLine(&engine::ScreenTitleRecord::version_string, engine::kVersionLineString)));
      return textui::ParagraphSetText(textui::PaneParagraph(pane), version.get());
    }
    case PaneType::ItemHelp:
    case PaneType::KeyHelp:
      return AddText(pane, textui::Justify::Left);
    case PaneType::Empty:
      return EFI_SUCCESS;
  }
  // A type value outside the cases above leaves the pane as it is and counts as success.
  return EFI_SUCCESS;
}

efi::Status PaneAddCommandItem(textui::ControlPane* pane, size_t index) {
  const textui::ControlTypeRow* row = textui::FindControlType(textui::kLabelControlType);
  // The index is checked here, before CommandItemAt uses it.
  if (!row || index >= textui::kCommandCount) return EFI_NOT_FOUND;
  engine::SetupControlRecord* record = textui::PaneOwnRecord(pane, index, &textui::CommandItemAt(index));
  // The record gets the same type whose registry row supplies the control table, so both describe
  // a label.
  record->control_type = textui::kLabelControlType;
  return textui::PaneAddObject(pane, row->table(), record, CommandChosen, nullptr, nullptr);
}

textui::TextFrameServices TextFrameServicesForScreen() {
  textui::TextFrameServices services;
  services.init_layout = InitTextFrameLayout;
  services.fill_pane = PaneFillByType;
  services.command_area_click = KeyHelpClick;
  services.page_area_click = PageClick;
  return services;
}

void InitTextFrameLayout() {
  // The mode is selected first, since the column and row counts read below must be those of the
  // mode in force.
  engine::SelectTextMode();
  TextFrameGeometry& g = state.geometry;
  // Starting from blank clears the two attribute bytes that an earlier full-size layout may have
  // left.
  g = {};
  g.panes = textui::CurrentFrameLayout();
  g.pane_top = kPaneTop;
  g.help_width = kHelpWidth;
  g.pane_margin = kPaneMargin;
  // Both dimensions must reach the default size. A screen that is wide enough but too short still
  // gets the small frame, with a help split of 24 and both attributes 0.
  bool full = engine::TextScreen().columns >= engine::kDefaultTextColumns &&
              engine::TextScreen().rows >= engine::kDefaultTextRows;
  g.help_split = full ? kFullHelpSplit : kSmallHelpSplit;
  if (full) {
    g.help_attribute = kFullHelpAttribute;
    g.frame_attribute = kFullFrameAttribute;
  }
}

const TextFrameGeometry& TextFrame() { return state.geometry; }
bool TextFrameValuesSaved() { return state.values_saved; }
void ResetTextFrame() { state = {}; }

void PageAreaClick(FrameClickRegion& region) {
  // Any other kind leaves status as the caller set it, so PageClick tests the kind before it looks
  // at the status.
  if (region.control_kind == kExitCommandKind) region.status = engine::ExitWithoutSaving();
}

void CommandAreaClick(FrameClickRegion& region, const FramePage& page, const textui::MouseAction& pointer) {
  // The hook's answer decides which action the click stands for; codes other than the two below
  // end the call with the region unchanged.
  auto action = ActionCode(engine::RunMouseMapHook(const_cast<textui::MouseAction*>(&pointer)));
  if (action != ActionCode::Enter && action != ActionCode::PointerKind2) return;
  // Keeps the unsigned subtraction below from wrapping. With a first id of 100, control 107 gives
  // 7 and saves, while control 99 stops here.
  if (region.control_id < page.first_control_id) return;
  switch (region.control_id - page.first_control_id) {
    case kHelp:
      if (region.enabled) ShowGeneralHelp();
      return;
    case kPrevious:
      if (region.enabled) efi::Ignore(engine::LoadPreviousValues(false));
      return;
    case kOptimized:
      if (region.enabled)
        engine::RunDefaultsCommand(engine::VariableCaches().std_defaults,
                                   &engine::ExitCommandRow(engine::ExitCommand::LoadOptimizedDefaults));
      return;
    case kSaveAndExit: {
      bool saved = engine::SaveChanges(&engine::ExitCommandRow(engine::ExitCommand::SaveAndExit));
      // The flag stays set once a save has worked, even if a later one fails; region.result speaks
      // for this click alone.
      if (saved) state.values_saved = true;
      region.result = saved ? 1 : 0;
      return;
    }
    case kParent:
      if (page.go_to_parent) page.go_to_parent(page.context);
      return;
    default:
      return;
  }
}

}  // namespace boot
