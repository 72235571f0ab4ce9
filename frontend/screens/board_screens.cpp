#include "frontend/screens/board_screens.h"

#include <cairo.h>

#include "engine/core/debug_print.h"
#include "frontend/board/screenshot_bmp.h"
#include "frontend/hot_keys.h"
#include "frontend/screens/dialogs.h"
#include "frontend/screens/exit_actions.h"
#include "gui/toolkit/render/compositor.h"
#include "platform/uefi/simple_text.h"

namespace frontend {

CBoardScreens::CBoardScreens(gui::CGuiContext& gui, const ScreenGeometry& geometry,
                             gui::IKeyListener* frame_keys, gui::IPointerListener* frame_pointer)
    : gui_(gui),
      frame_keys_(frame_keys),
      frame_pointer_(frame_pointer),
      one_page_view_(std::make_unique<COnePageView>(gui, geometry)),
      ventra_page_(std::make_unique<CVentraPage>(gui, geometry)) {
  gui_.application().AddKeyListener(this);
}

CBoardScreens::~CBoardScreens() {
  gui_.application().RemoveKeyListener(this);
  ventra_page_->Hide();
  one_page_view_->Hide();
  UpdateCover();  // the frame hears its keys again, whatever was shown last
}

void CBoardScreens::UpdateCover() {
  bool covered = one_page_view_->shown() || ventra_page_->shown();
  if (covered == frame_covered_) return;
  frame_covered_ = covered;
  if (!in_key_) frame_changed_at_key_ = gui_.application().KeySerial();
  gui::CGuiApplication& app = gui_.application();
  if (covered) {
    if (frame_keys_) app.RemoveKeyListener(frame_keys_);
    if (frame_pointer_) app.RemovePointerListener(frame_pointer_);
  } else {
    if (frame_keys_) app.AddKeyListener(frame_keys_);
    if (frame_pointer_) app.AddPointerListener(frame_pointer_);
  }
}

void CBoardScreens::PimModeHotKey() {
  if (ventra_page_->shown()) return;
  if (one_page_view_->shown())
    one_page_view_->Hide();
  else
    one_page_view_->Show();
  UpdateCover();
}

void CBoardScreens::VentraHotKey() {
  if (!ventra_page_->shown()) ventra_page_->Show();
  UpdateCover();
}

void CBoardScreens::ScreenshotHotKey() {
  // The picture is the screen as it is when the key comes, before anything answers it.
  cairo_surface_t* image = gui_.compositor().ScreenImage();
  if (!image) return;
  cairo_surface_flush(image);
  board::ScreenCopy copy;
  copy.pixels = cairo_image_surface_get_data(image);
  copy.width = uint32_t(cairo_image_surface_get_width(image));
  copy.height = uint32_t(cairo_image_surface_get_height(image));
  copy.bytes_per_row = size_t(cairo_image_surface_get_stride(image));
  copy.size = copy.bytes_per_row * copy.height;
  char16_t path[board::kScreenshotPathChars] = {};
  efi::Status status = board::SaveScreenshotToFirstDrive(copy, path, board::kScreenshotPathChars);
  if (efi::IsError(status))
    engine::DebugLog("Setup: screen capture failed (%r)\n", status);
  else
    engine::DebugLog("Setup: image saved in %s\n", path);
}

// Uncovered, the frame hears the keys and its hot-key table serves F3 to F12; while a page covers it, the
// keys that the page leaves go to the same table, so that no key is served twice.
void CBoardScreens::OnAction(gui::ActionCode action) {
  // Without a frame beneath (a page shown on its own) the pages hear the hot keys themselves.
  if ((frame_keys_ && !frame_covered_) || ModalDialogActive()) return;
  if (frame_changed_at_key_ == gui_.application().KeySerial()) return;
  const gui::KeyRecord key = gui_.application().LastKey();
  in_key_ = true;
  if (ventra_page_->shown()) {
    // Over the fan page only the screenshot works; the page's own keys close it.
    if (!ventra_page_->OnAction(action) && action == gui::action::kNone && key.scan_code == efi::scan::kF12)
      (void)DispatchHotKey(key);
    in_key_ = false;
    UpdateCover();
    return;
  }
  if (action == gui::action::kEscape) {
    // Esc leaves setup from the one-page view as from any page.
    ConfirmExitWithoutSaving();
  } else {
    (void)DispatchHotKey(key);  // only the table's keys do anything
  }
  in_key_ = false;
  UpdateCover();
}

}  // namespace frontend
