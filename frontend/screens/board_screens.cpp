#include "frontend/screens/board_screens.h"

#include <cairo.h>

#include <cstring>
#include <optional>
#include <vector>

#include "engine/core/debug_print.h"
#include "frontend/board/board_variables.h"
#include "frontend/board/board_volumes.h"
#include "frontend/board/screenshot_bmp.h"
#include "frontend/frame.h"
#include "frontend/hot_keys.h"
#include "frontend/screens/date_time_dialog.h"
#include "frontend/screens/dialogs.h"
#include "frontend/screens/drive_dialog_table.h"
#include "frontend/screens/exit_actions.h"
#include "frontend/screens/modal_dialog.h"
#include "frontend/screens/popup_sets.h"
#include "frontend/screens/ventra_tooltip.h"
#include "frontend/tree/item_event_handler.h"
#include "frontend/tree/item_payloads.h"
#include "gui/toolkit/render/compositor.h"
#include "platform/uefi/simple_text.h"
#include "resources/string_ids.h"

namespace frontend {
namespace {

// The screens of the session that is running, for the hot-key table's rows.
CBoardScreens* g_screens = nullptr;
// The shortest period the loop runs a timer at: its next pass.
constexpr uint32_t kDeferMs = 1;
// "Setup" byte that makes the one-page view the first screen of a session.
constexpr size_t kOnePageAtStartOffset = 448;
// The key that steps the DRAM profile choice in the one-page view.
constexpr char16_t kDramProfileKey = u'+';
template <void (CBoardScreens::*key)()>
void HotKey() {
  if (g_screens) g_screens->Defer(key);
}
MainPage ShownMainPage() { return g_screens ? g_screens->ShownMainPage() : MainPage::AdvancedFrame; }

// The screenshot's drive dialog: its table shown through the factory, the USB drives as its list's lines.
class CDriveDialog : public CModalDialog {
 public:
  CDriveDialog(const DialogContext& context, CBoardScreens& screens, std::vector<std::u16string> drives)
      : CModalDialog(context, {drive_dialog::DriveDialogTable().rows, drive_dialog::DriveDialogTable().sets,
                               drive_dialog::DriveDialogTable().item_type_of}),
        drives(std::move(drives)),
        screens(screens) {
    if (tree()) drive_dialog::CompleteDriveDialog(*tree());
  }
  static CDriveDialog* Of(GuiItemRecord& record) {
    return static_cast<CDriveDialog*>(CModalDialog::Of(record));
  }
  const std::vector<std::u16string> drives;
  CBoardScreens& screens;
  std::optional<size_t> chosen;
};

}  // namespace

CBoardScreens::CBoardScreens(gui::CGuiContext& gui, const ScreenGeometry& geometry,
                             gui::IKeyListener* frame_keys, gui::IPointerListener* frame_pointer,
                             CAdvancedFrame* advanced)
    : gui_(gui),
      geometry_(geometry),
      frame_keys_(frame_keys),
      frame_pointer_(frame_pointer),
      one_page_view_(std::make_unique<COnePageView>(gui, geometry)),
      ventra_page_(std::make_unique<CVentraPage>(gui, geometry)),
      tree_map_page_(std::make_unique<CTreeMapPage>(gui, geometry)),
      advanced_(advanced) {
  gui_.application().AddKeyListener(this);
  // The Advanced mode's keys come through the hot-key table. Rows bound there already (the driver's wiring,
  // a bench that counts the keys) keep what they were given; the board's pages fill the rows left empty.
  g_screens = this;
  kept_keys_ = BoundHotKeyScreens();
  HotKeyScreens keys = kept_keys_;
  if (!keys.my_favorite) keys.my_favorite = &HotKey<&CBoardScreens::MyFavoriteHotKey>;
  if (!keys.one_page_view) keys.one_page_view = &HotKey<&CBoardScreens::PimModeHotKey>;
  if (!keys.fan_control) keys.fan_control = &HotKey<&CBoardScreens::VentraHotKey>;
  if (!keys.screenshot) keys.screenshot = &HotKey<&CBoardScreens::ScreenshotHotKey>;
  if (!keys.main_page) keys.main_page = &frontend::ShownMainPage;
  BindHotKeyScreens(keys);
  one_page_view_->SetClient(this);
  // F4 on a favourite, or another pointer button: its question in the Advanced mode.
  tree_map_page_->SetFavoriteOpener(
      [](void* screens) {
        auto* self = static_cast<CBoardScreens*>(screens);
        self->GoToFavorite();
        self->UpdateCover();
      },
      this);
  // The tree map's tabs are the frame's.
  tree_map_page_->SetTabList(
      [](void* frame) {
        std::vector<uint16_t> pages;
        if (auto* advanced = static_cast<CAdvancedFrame*>(frame))
          for (size_t i = 0; i < advanced->tab_count(); i++) pages.push_back(advanced->tab_page(i));
        return pages;
      },
      advanced_);
  ventra_page_->SetOnePageView(one_page_view_.get());
  ventra_page_->SetFrame(advanced_);
  // A cancel from a page's own root with no popup up (Esc on the fan page) shows the main page again.
  CurrentItemEvents().BindMainPageAgain({this, [](void* screens) {
                                           auto* self = static_cast<CBoardScreens*>(screens);
                                           if (self->ventra_page_->shown()) self->ventra_page_->Hide();
                                           self->UpdateCover();
                                         }});
  if (board::SetupByte(u"Setup", board::kSetupVariableGuid, kOnePageAtStartOffset, 0))
    Defer(&CBoardScreens::PimModeHotKey);
}

CBoardScreens::~CBoardScreens() {
  CurrentItemEvents().BindMainPageAgain({});
  gui_.application().RemovePeriodicTimer(this);
  BindHotKeyScreens(kept_keys_);
  g_screens = nullptr;
  gui_.application().RemoveKeyListener(this);
  tree_map_page_->Hide();
  ventra_page_->Hide();
  one_page_view_->Hide();
  UpdateCover();  // the frame hears its keys again, whatever was shown last
}

void CBoardScreens::UpdateCover() {
  bool covered = one_page_view_->shown() || ventra_page_->shown() || tree_map_page_->shown();
  if (covered == frame_covered_) return;
  frame_covered_ = covered;
  gui::CGuiApplication& app = gui_.application();
  if (covered) {
    if (frame_keys_) app.RemoveKeyListener(frame_keys_);
    // Covered, the frame hears the pointer no more: what it showed under the pointer goes now.
    if (frame_pointer_) frame_pointer_->ForgetHover();
    if (frame_pointer_) app.RemovePointerListener(frame_pointer_);
  } else {
    if (frame_keys_) app.AddKeyListener(frame_keys_);
    if (frame_pointer_) app.AddPointerListener(frame_pointer_);
  }
}

MainPage CBoardScreens::ShownMainPage() const {
  if (one_page_view_->shown()) return MainPage::OnePageView;
  if (ventra_page_->shown() || tree_map_page_->shown()) return MainPage::Other;
  // Without the frame (a page on its own) the keys act as on it.
  return !advanced_ || advanced_->shown() ? MainPage::AdvancedFrame : MainPage::Other;
}

void CBoardScreens::PimModeHotKey() {
  if (ventra_page_->shown() || tree_map_page_->shown()) return;
  if (one_page_view_->shown())
    one_page_view_->Hide();
  else
    one_page_view_->Show();
  UpdateCover();
}

void CBoardScreens::VentraHotKey() {
  if (tree_map_page_->shown()) return;
  // The page covers the button whose tooltip may be showing, with the pointer still on it.
  HideVentraTooltip(gui_);
  if (!ventra_page_->shown()) ventra_page_->Show();
  UpdateCover();
}

void CBoardScreens::ScreenshotHotKey() {
  // F12 over the drive choice or its message saves nothing more.
  if (capture_busy_) return;
  // The picture is the screen as it is when the key comes, before the drive choice covers it.
  cairo_surface_t* image = gui_.compositor().ScreenImage();
  if (!image) return;
  cairo_surface_flush(image);
  board::ScreenCopy copy;
  copy.width = uint32_t(cairo_image_surface_get_width(image));
  copy.height = uint32_t(cairo_image_surface_get_height(image));
  copy.bytes_per_row = size_t(cairo_image_surface_get_stride(image));
  copy.size = copy.bytes_per_row * copy.height;
  const uint8_t* pixels = cairo_image_surface_get_data(image);
  if (!pixels) return;
  capture_pixels_.assign(pixels, pixels + copy.size);
  copy.pixels = capture_pixels_.data();
  capture_ = copy;
  capture_busy_ = true;
  char16_t labels[board::kMaxUsbDrives][board::kDriveLabelChars] = {};
  size_t drives = board::ListUsbDrives(labels);
  if (!drives) {
    engine::DebugLog("Setup: screen capture failed, no USB drive\n");
    GuiMessageBox({uint16_t(StringId::ScreenCaptureFailed), uint16_t(StringId::NoUsbDriveForCapture)},
                  kBoxOk);
    capture_busy_ = false;
    return;
  }
  engine::DebugLog("Setup: screen capture lists %d drives\n", int(drives));
  std::optional<size_t> chosen;
  {
    CDriveDialog dialog(DialogContext{&gui_, geometry_}, *this,
                        std::vector<std::u16string>(labels, labels + drives));
    dialog.RunFocused(0);
    chosen = dialog.chosen;
  }
  // The dialog is gone: the page below is there again when the message about the file comes.
  if (chosen && capture_busy_) SaveScreenToDrive(*chosen);
  CancelCapture();
}

void CBoardScreens::CancelCapture() { capture_busy_ = false; }

void CBoardScreens::SaveScreenToDrive(size_t drive) {
  const board::ScreenCopy& copy = capture_;
  char16_t path[board::kScreenshotPathChars] = {};
  board::ScreenshotFailure failure = board::ScreenshotFailure::kNone;
  efi::Status status = board::SaveScreenshotToDrive(copy, drive, path, board::kScreenshotPathChars, &failure);
  if (efi::IsError(status)) {
    engine::DebugLog("Setup: screen capture failed (%r)\n", status);
    StringId message = failure == board::ScreenshotFailure::kCannotCreate ? StringId::NtfsNotSupported
                       : failure == board::ScreenshotFailure::kNoDrive    ? StringId::NoUsbDriveForCapture
                                                                          : StringId::UsbOutOfResources;
    GuiMessageBox({uint16_t(StringId::ScreenCaptureFailed), uint16_t(message)}, kBoxOk);
  } else {
    engine::DebugLog("Setup: image saved in %s\n", path);
    std::u16string saved = OwnText(uint16_t(StringId::ImageSavedIn)) + u" " + path;
    efi::Ignore(GuiMessageBoxIdText(uint16_t(StringId::ScreenCaptureDone), saved.c_str(), kBoxOk, nullptr));
  }
}

void CBoardScreens::Defer(void (CBoardScreens::*key)()) {
  // The key is still being handed to the listeners: a page shown now would take the same key as its own.
  if (!deferred_) gui_.application().AddPeriodicTimer(this, kDeferMs);
  deferred_ = key;
}

void CBoardScreens::Tick() {
  gui_.application().RemovePeriodicTimer(this);
  auto key = deferred_;
  deferred_ = nullptr;
  if (key) (this->*key)();
}

void CBoardScreens::MyFavoriteHotKey() {
  // Only from the Advanced mode: the other pages have no favourites of their own to edit.
  if (one_page_view_->shown() || ventra_page_->shown()) return;
  if (tree_map_page_->shown())
    LeaveTreeMap();
  else
    tree_map_page_->Show();
  UpdateCover();
}

void CBoardScreens::LeaveTreeMap() {
  tree_map_page_->Hide();
  // The My Favorite tab shows the list as it is now.
  if (advanced_) advanced_->ReloadPage();
}

void CBoardScreens::GoToFavorite() {
  board::FavoriteQuestion question{};
  if (!tree_map_page_->ChosenFavorite(&question)) return;
  LeaveTreeMap();
  if (!advanced_) return;
  if (advanced_->ShowQuestion(question.page, question.position))
    engine::DebugLog("Setup: favourite's question shown on page %d\n", int(question.page));
  else
    engine::DebugLog("Setup: favourite's question on page %d not reached\n", int(question.page));
}

void CBoardScreens::OnAction(gui::ActionCode action) {
  // With the frame on screen its keys come through the hot-key table; a page that covers it takes them here.
  if (!frame_covered_ && frame_keys_) return;
  // A popup over a page takes every key itself, as over the frame (F12 too: the popup hands that on through
  // the hot-key table). Every listener hears each key, and this one hears it first, so without this the Esc
  // that closes the popup would also reach the page below: the view would ask to leave setup, the fan page
  // and the tree map would close.
  if (ModalDialogActive()) return;
  uint16_t scan = gui_.application().LastKey().scan_code;
  if (scan == efi::scan::kF12) {
    ScreenshotHotKey();
    return;
  }
  if (ventra_page_->shown()) {
    ventra_page_->OnAction(action);
    UpdateCover();
    return;
  }
  if (tree_map_page_->shown()) {
    // F4 reaches the favourite chosen itself (SetFavoriteOpener).
    if (scan == efi::scan::kF3)
      LeaveTreeMap();
    else if (tree_map_page_->OnAction(action) && !tree_map_page_->shown())
      LeaveTreeMap();
    UpdateCover();
    return;
  }
  if (scan == efi::scan::kF7)
    PimModeHotKey();
  else if (one_page_view_->shown() && gui_.application().LastKey().character == kDramProfileKey)
    one_page_view_->ChooseNextDramProfile();
  else if (scan == efi::scan::kF6)
    VentraHotKey();
  else if (scan == efi::scan::kF3 && !one_page_view_->shown())
    MyFavoriteHotKey();
  else if (one_page_view_->shown())
    OnePageViewKey(scan);
}

void CBoardScreens::OnViewKey(uint16_t scan) {
  switch (scan) {
    case efi::scan::kF7:
      PimModeHotKey();
      break;
    case efi::scan::kF6:
      VentraHotKey();
      break;
    case efi::scan::kF8:
      // The view's "Boot Menu(F8)" button opens the menu whatever the board's switch says; only the key
      // itself waits for the switch.
      ShowBootMenuPopup();
      break;
    default:
      OnePageViewKey(scan);
      break;
  }
}

void CBoardScreens::OnViewLanguageChanged() {
  if (advanced_) advanced_->ApplyLanguage();
}

// The keys that the view's buttons name, and Esc, which leaves setup from here as from any page.
void CBoardScreens::OnePageViewKey(uint16_t scan) {
  switch (scan) {
    case efi::scan::kEsc:
      ConfirmExitWithoutSaving();
      break;
    case efi::scan::kF5:
      // The defaults may name another boot order and tuning profile: once taken, the view shows what they
      // are (the values' reload reaches it).
      LoadDefaultsHotKey(MainPage::OnePageView);
      break;
    case efi::scan::kF10:
      // The view's tuning profile goes into the values with its boot order, before the dialog lists them.
      one_page_view_->CommitChoices();
      SaveAndResetHotKey(MainPage::OnePageView);
      if (one_page_view_->shown()) one_page_view_->Reload();
      break;
    case efi::scan::kLeft:
      one_page_view_->PreviousTuningProfile();
      break;
    case efi::scan::kRight:
      one_page_view_->NextTuningProfile();
      break;
    default:
      break;
  }
}

namespace drive_dialog {

void DriveDialogKeyHandler(GuiItemRecord& record, const void*) {
  // A key that no control took: Esc leaves without saving.
  CDriveDialog* dialog = CDriveDialog::Of(record);
  if (dialog && dialog->gui().application().LastKey().scan_code == efi::scan::kEsc) dialog->End();
}
void SaveScreenshot(GuiItemRecord& record, const void* data) {
  CDriveDialog* dialog = CDriveDialog::Of(record);
  if (!dialog) return;
  constexpr int32_t kUntakenKey = -2;
  int32_t request = -1;
  if (data) std::memcpy(&request, data, sizeof(request));
  if (IsFillRequest(data)) {
    if (auto* list = PayloadOf<TextListPayload>(record)) list->texts = dialog->drives;
    return;
  }
  if (request == kUntakenKey) {
    if (dialog->gui().application().LastKey().scan_code == efi::scan::kEsc) dialog->End();
    return;
  }
  if (request >= 0 && size_t(request) < dialog->drives.size()) dialog->chosen = size_t(request);
  dialog->End();
}
void CancelDriveDialog(GuiItemRecord& record, const void*) {
  if (CDriveDialog* dialog = CDriveDialog::Of(record)) dialog->End();
}

}  // namespace drive_dialog
}  // namespace frontend
