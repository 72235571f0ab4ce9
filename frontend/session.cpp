#include "frontend/session.h"

#include "boot/context.h"
#include "engine/core/debug_print.h"
#include "engine/core/firmware.h"
#include "engine/forms/callbacks.h"
#include "engine/forms/forms.h"
#include "engine/save/exit_commands.h"
#include "engine/vars/cache.h"
#include "frontend/blank_page.h"
#include "frontend/boot_menu.h"
#include "frontend/console_watch.h"
#include "frontend/cursor.h"
#include "frontend/screens/bbs_page.h"
#include "frontend/screens/boot_page.h"
#include "frontend/screens/change_log.h"
#include "frontend/screens/confirm_dialog.h"
#include "frontend/screens/dialogs.h"
#include "frontend/screens/exit_actions.h"
#include "frontend/screens/front_page.h"
#include "frontend/start.h"
#include "frontend/tree/item_event_handler.h"
#include "frontend/tree/item_model.h"
#include "frontend/tree/widget_factory.h"
#include "gui/toolkit/app/time_marks.h"
#include "gui/toolkit/core/root_container.h"
#include "gui/toolkit/text/label_box.h"
#include "platform/system.h"
#include "platform/uefi/firmware_volume.h"
#include "resources/embedded.h"
#include "resources/string_ids.h"

namespace frontend {
namespace {

CFrontEndSession* current_session = nullptr;
SessionStartScreen start_screen;

// The firmware files whose RAW sections carry the board's faces, in the order they are tried.
constexpr efi::Guid kBoardFontFiles[] = {
    efi::MakeGuid("10131007-9EDD-469F-A07A-6D875C1FF85F"),
    efi::MakeGuid("5C617E2E-B148-41C2-A6BA-886BC6A09420"),
    efi::MakeGuid("F1D5B606-ABF8-4DD1-93F3-165EFB07C8A1"),
};

// Drivers that ask for a message box during setup get the graphical one.
efi::Status SessionMessageBox(const efi::Char16* title, const efi::Char16* message, uint8_t type,
                              uint8_t* choice) {
  return GuiMessageBoxTexts(title, message, type, choice);
}
// Select from list: (package, title, subtitle, items, count, chosen index).
efi::Status SessionSelectFromList(uint64_t package, uint64_t title, uint64_t subtitle, uint64_t items,
                                  uint64_t count, uint64_t index, uint64_t, uint64_t) {
  return GuiSelectFromList(reinterpret_cast<efi::HiiHandle>(package), uint16_t(title), uint16_t(subtitle),
                           reinterpret_cast<textui::ListItem*>(items), uint16_t(count),
                           reinterpret_cast<uint16_t*>(index));
}
// The progress box: (state, title, text, legend, percentage, box); the legend has no place on this screen.
efi::Status SessionProgressBox(uint64_t state, uint64_t title, uint64_t text, uint64_t, uint64_t percentage,
                               uint64_t box, uint64_t, uint64_t) {
  if (!platform::Sys().table->con_out) return EFI_NOT_READY;
  return GuiProgressBox(uint8_t(state), reinterpret_cast<const char16_t*>(title),
                        reinterpret_cast<const char16_t*>(text), percentage, reinterpret_cast<void**>(box));
}
// The POST progress bar has no place on a setup screen.
efi::Status ProgressBarStart(uint64_t, uint64_t, uint64_t, uint64_t, uint64_t) { return EFI_SUCCESS; }
efi::Status ProgressBarStep() { return EFI_SUCCESS; }

}  // namespace

CFrontEndSession* CurrentSession() { return current_session; }
pages::CPageTimer* pages::CurrentPageTimer() {
  return current_session ? &current_session->page_timer() : nullptr;
}
CBlankPage* SessionBlankPage() { return current_session ? current_session->blank_page() : nullptr; }

void LeaveToFrontPage() {
  if (current_session) current_session->ShowFrontPage();
}

void BindSessionStartScreen(const SessionStartScreen& screen) { start_screen = screen; }

namespace {
void ValuesReloaded() {
  if (!current_session) return;
  if (current_session->frame()) current_session->frame()->ValuesReloaded();
  // The one-page view shows the boot order and tuning profile that the values hold now.
  if (CBoardScreens* screens = current_session->board_screens(); screens && screens->one_page_view().shown())
    screens->one_page_view().Reload();
}
// A Save & reset keeps the front page's tile order with the settings.
void SaveTileOrder() {
  if (!current_session || !current_session->front_page()) return;
  efi::Status status = SaveFrontPageOrder(current_session->front_page()->order());
  if (efi::IsError(status)) engine::DebugLog("Setup: the tile order was not stored: %r\n", status);
}
}  // namespace

void CPostOperationSwap::Replace() {
  void* found = nullptr;
  if (efi::IsError(platform::Boot().LocateProtocol(&efi::kPostInterfaceGuid, nullptr, &found)) || !found)
    return;
  table_ = static_cast<efi::PostInterface*>(found);
  message_box_ = table_->PostMessageBox;
  bar_start_ = table_->PostProgressBarStart;
  bar_step_ = table_->PostProgressBarStep;
  popup_menu_ = table_->PostPopupMenu;
  progress_box_ = table_->PostProgressBox;
  table_->PostPopupMenu = efi::kPublished<&SessionSelectFromList>;
  table_->PostMessageBox = efi::kPublished<&SessionMessageBox>;
  table_->PostProgressBarStart = efi::kPublished<&ProgressBarStart>;
  table_->PostProgressBarStep = efi::kPublished<&ProgressBarStep>;
  table_->PostProgressBox = efi::kPublished<&SessionProgressBox>;
}

void CPostOperationSwap::Restore() {
  if (!table_) return;
  table_->PostPopupMenu = popup_menu_;
  table_->PostMessageBox = message_box_;
  table_->PostProgressBarStart = bar_start_;
  table_->PostProgressBarStep = bar_step_;
  table_->PostProgressBox = progress_box_;
  table_ = nullptr;
}

namespace {

// The files the program carries in its own data, opened by name through the file layer.
constexpr std::string_view kEmbeddedFontName = "setup_font.ttf";
std::span<const gui::EmbeddedFile> EmbeddedFiles() {
  static gui::EmbeddedFile files[1];
  resources::EmbeddedBlob font = resources::EmbeddedFont();
  files[0] = {kEmbeddedFontName, {font.data, font.size}};
  return files;
}

}  // namespace

CFrontEndSession::CFrontEndSession(efi::GraphicsOutput* gop, efi::PointerProtocol* pointer,
                                   const ScreenGeometry& geometry)
    : geometry_(geometry),
      control_services_(geometry),
      pointer_protocol_(pointer),
      display_(gop),
      keys_(gui::CConsoleKeySource::Open(&platform::Boot(), platform::Sys().table->console_in_handle)),
      pointer_(pointer, geometry.width, geometry.height),
      files_(&platform::Boot(), platform::Sys().image, EmbeddedFiles()),
      firmware_pictures_(&platform::Boot(), files_),
      pictures_(&firmware_pictures_),
      gui_(new gui::CGuiContext(display_, clock_)) {
  gui_->SetImageSource(&pictures_);
  gui::CGuiApplication& app = gui_->application();
  app.SetKeySource(keys_.get());
  app.SetKeyMapper(&key_mapper_);
  app.SetPointerProvider(&pointer_);
  app.SetLoopClient(this);
  gui::SetControlServices(&control_services_);
  tree_host_ = std::make_unique<TreeHost>();
  item_events_ = std::make_unique<CItemEventHandler>();
  dialog_values_ = std::make_unique<DialogValues>();
  page_timer_ = std::make_unique<pages::CPageTimer>(gui_->timers());
  tree_host_->gui = gui_.get();
  tree_host_->geometry = geometry_;
  tree_host_->owner = item_events_.get();
  SetCurrentTreeHost(tree_host_.get());
  SetCurrentItemEvents(item_events_.get());
  SetCurrentDialogValues(dialog_values_.get());
  current_session = this;
}

CFrontEndSession::~CFrontEndSession() {
  post_operations_.Restore();
  // The keyboard is hidden and given no surface before the screens it painted into go.
  if (keyboard_) keyboard_->Teardown();
  gui::SetSoftKeyboard(nullptr);
  ReleaseDialogs();
  board_screens_.reset();
  keyboard_.reset();
  frame_.reset();
  blank_page_.reset();
  bbs_page_.reset();
  boot_page_.reset();
  front_page_.reset();
  page_timer_.reset();
  gui::CGuiApplication& app = gui_->application();
  app.SetKeySource(nullptr);
  app.SetPointerProvider(nullptr);
  app.SetKeyMapper(nullptr);
  app.SetLoopClient(nullptr);
  gui_->ReleaseTrees();
  SetCurrentDialogValues(nullptr);
  SetCurrentItemEvents(nullptr);
  SetCurrentTreeHost(nullptr);
  gui_->fonts().Clear();
  gui_.Reset();
  gui::SetControlServices(nullptr);
  if (current_session == this) current_session = nullptr;
}

void CFrontEndSession::LoadFonts() {
  // The face inside the image is there whatever the board's volumes carry; the board's own faces, when its
  // volumes have them, come first for the labels that name them.
  embedded_font_ = files_.ReadAll(kEmbeddedFontName);
  (void)gui_->fonts().SetEmbedded(embedded_font_);
  for (const efi::Guid& file : kBoardFontFiles) {
    void* bytes = nullptr;
    size_t size = 0;
    if (efi::IsError(engine::ReadFirmwareFileRawSection(file, &bytes, &size))) continue;
    if (size) (void)gui_->fonts().Add(file, {static_cast<const uint8_t*>(bytes), size});
    efi::Ignore(platform::Boot().FreePool(bytes));
  }
}

void CFrontEndSession::BuildRoots() {
  gui_->BuildScreen();
  tree_host_->content_layer = gui_->ContentLayer();
  gui::CWidget* root = gui_->ScreenRoot();
  root->SetNeedsRender(false);
  auto* tooltip = new gui::CLabelBox(root, geometry_.scale_y);
  tooltip->widget()->SetVisible(false);
  gui::CWidget* cursor = BuildCursor(root);
  gui::CRootContainer* container = gui_->RootContainer();
  container->SetTooltip(tooltip->widget());
  container->SetCursor(cursor);
  gui_->compositor().SetTooltip(tooltip->widget());
  gui_->compositor().SetCursor(cursor);
  cursor->SetPosition(int32_t(geometry_.width / 2), int32_t(geometry_.height / 2));
}

efi::Status CFrontEndSession::Run() {
  LoadFonts();
  gui::marks::Note("fonts loaded");
  BuildRoots();
  post_operations_.Replace();
  keyboard_ = std::make_unique<gui::CSoftKeyboardBridge>(*gui_);
  gui::SetSoftKeyboard(keyboard_.get());
  // The trees kept for the session are built now, not at their first show.
  front_page_ = std::make_unique<CFrontPage>(*tree_host_, this);
  BuildConfirmDialog();
  boot_page_ = std::make_unique<CBootPage>(*tree_host_, this);
  bbs_page_ = std::make_unique<CBbsPage>(*tree_host_, this);
  BuildProgressDialog();
  blank_page_ = std::make_unique<CBlankPage>(*tree_host_);
  gui::marks::Note("static pages built");
  // The boot-menu key brought the user here: the menu first; its choice boots at once, and whatever
  // returns goes on into setup.
  boot::BootContext& flow = boot::BootCtx();
  if (boot::GetPostStatus() == boot::PostStatus::BootMenuAsked) {
    flow.enter_setup_request = 0;
    RunPostBootMenu();
    flow.enter_setup_request = 1;
  }
  boot::SetPostStatus(boot::PostStatus::FrontEndRunning);
  if (start_screen.open && start_screen.replaces_setup && start_screen.replaces_setup()) {
    // A machine that needs recovery reaches the utility even when the forms cannot be parsed; the utility
    // runs its own loop, and leaving it resets the machine.
    efi::Status status = start_screen.open();
    post_operations_.Restore();
    return status;
  }
  StartPlan plan;
  efi::Status status = GuiStart(plan);
  if (!efi::IsError(status)) {
    // What the Save & reset dialog compares against: the values of the first entry of this boot.
    RememberEntryValues();
    frame_ = std::make_unique<CAdvancedFrame>(*gui_, geometry_, std::move(plan.tabs), plan.first_tab);
    gui::marks::Note("frame built");
    // The frame is the page on screen now: the black page behind it goes.
    blank_page_->Hide();
    SetValuesReloadedHandler(&ValuesReloaded);
    AddSaveAndResetStep(&SaveTileOrder);
    if (start_screen.open) efi::Ignore(start_screen.open());
    // The frame is sent to the screen before the screens kept for later are built (the one-page view, the
    // fan page and the tree map, none of which is shown yet): they take a third of the start. The keys typed
    // before the frame showed (the power-on key, pressed again and again) go first, so that a key typed on
    // the frame while those screens are built is the first one the event loop reads and counts.
    gui_->application().DropPendingKeys();
    gui_->application().RunPaintPass();
    board_screens_ =
        std::make_unique<CBoardScreens>(*gui_, geometry_, frame_.get(), frame_.get(), frame_.get());
    gui::marks::Note("board screens built");
    CConsoleWatch console;
    gui_->application().RunEventLoop();
    SetValuesReloadedHandler(nullptr);
  }
  post_operations_.Restore();
  return status;
}

void CFrontEndSession::ShowFrontPage() {
  GuiExit();
  if (frame_) frame_->Show(false);
  gui_->application().CancelPointerInput();
  if (!front_page_) return;
  // The language may have changed in the Advanced mode (saved there, or put back by GuiExit).
  front_page_->RefreshTexts();
  front_page_->Show(true);
}

void CFrontEndSession::ApplyQueuedFormChanges() {
  if (!engine::forms::HiiChangesQueued() || engine::forms::InCallback() || !frame_) return;
  // A board page over the frame may show rows of the pages (the Setup Tree Map): the changes wait for it.
  if (board_screens_ && board_screens_->covering()) return;
  frame_->ApplyQueuedFormChanges();
}

void CFrontEndSession::RedrawIfOverdrawn() {
  if (!CConsoleWatch::TakeWritten()) return;
  engine::DebugLog("Setup: the text console was written: the screen is drawn again\n");
  gui::CCompositor& compositor = gui_->compositor();
  compositor.InvalidateArea(compositor.ScreenRect());
}

void CFrontEndSession::OnBootPageBack() {
  // "Save configuration and exit?": Yes stores the order shown and goes back; No stays on the page. An order
  // that could not be stored says so, and the page stays for another try.
  namespace sid = engine::StringId;
  if (GuiMessageBox({sid::kSaveAndExit, sid::kSaveAndExitQuestion}, kBoxYesNo) != kBoxConfirmed) return;
  efi::Status status = StoreBootOrder(boot_page_->held_order());
  if (efi::IsError(status)) {
    engine::DebugLog("Setup: the boot order was not stored: %r\n", status);
    GuiMessageBox({sid::kErrorTitle, uint16_t(::StringId::SaveFailed)}, kBoxOk);
    return;
  }
  engine::DebugLog("Setup: boot order of the Boot page stored\n");
  boot_page_->Show(false);
  front_page_->Show(true);
}

void CFrontEndSession::OnBbsPageBack() {
  // "Save configuration and exit?": Yes goes back to the front page, No stays on the page.
  namespace sid = engine::StringId;
  if (GuiMessageBox({sid::kSaveAndExit, sid::kSaveAndExitQuestion}, kBoxYesNo) != kBoxConfirmed) return;
  bbs_page_->Show(false);
  front_page_->Show(true);
}

void CFrontEndSession::OnFrontTile(FrontTile tile) {
  switch (tile) {
    case FrontTile::EnterSetup:
      if (!frame_) return;
      front_page_->Show(false);
      frame_->Show(true);
      return;
    case FrontTile::BootPage:
      gui_->application().CancelPointerInput();
      front_page_->Show(false);
      efi::Ignore(boot_page_->Reload());
      boot_page_->Show(true);
      return;
    case FrontTile::Exit:
      return gui_->application().Quit();
    case FrontTile::Shell:
      LaunchShell();
      return;
    case FrontTile::BbsPage:
      gui_->application().CancelPointerInput();
      front_page_->Show(false);
      bbs_page_->Reload();
      bbs_page_->Show(true);
      return;
  }
}

}  // namespace frontend
