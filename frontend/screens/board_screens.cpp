#include "frontend/screens/board_screens.h"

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

void CBoardScreens::OnAction(gui::ActionCode action) {
  uint16_t scan = gui_.application().LastKey().scan_code;
  if (ventra_page_->shown()) {
    ventra_page_->OnAction(action);
    UpdateCover();
    return;
  }
  if (scan == efi::scan::kF7)
    PimModeHotKey();
  else if (scan == efi::scan::kF6)
    VentraHotKey();
}

}  // namespace frontend
