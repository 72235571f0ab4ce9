#include "frontend/saved_screen.h"

#include "boot/post/screen.h"
#include "frontend/session.h"
#include "platform/system.h"

namespace frontend {

CSavedScreen::CSavedScreen() {
  void* found = nullptr;
  if (efi::IsError(platform::Boot().LocateProtocol(&efi::kGraphicsOutputProtocolGuid, nullptr, &found)))
    return;
  gop_ = static_cast<efi::GraphicsOutput*>(found);
  width_ = gop_->mode->info->horizontal_resolution;
  height_ = gop_->mode->info->vertical_resolution;
  display_.emplace(gop_);
  screen_.emplace(*display_);
  screen_->Save();
}
CSavedScreen::~CSavedScreen() {
  if (!gop_) return;
  efi::Ignore(boot::SetClosestGopMode(width_, height_));
  screen_->Restore();
}

namespace {
efi::PointerProtocol* SessionPointer() {
  CFrontEndSession* session = CurrentSession();
  return session ? session->pointer() : nullptr;
}
}  // namespace

CPointerPause::CPointerPause(PointerOff off, PauseStart start) : pointer_(SessionPointer()), off_(off) {
  if (start == PauseStart::Now) SwitchOff();
}

void CPointerPause::SwitchOff() {
  if (!pointer_) return;
  efi::Ignore(pointer_->Hide(pointer_));
  efi::Ignore(off_ == PointerOff::Stop ? pointer_->Stop(pointer_) : pointer_->Release(pointer_));
}

CPointerPause::~CPointerPause() {
  if (!pointer_) return;
  efi::Ignore(pointer_->SetInputMask(pointer_, efi::pointer_input::kAll));
  efi::Ignore(pointer_->Start(pointer_));
}

}  // namespace frontend
