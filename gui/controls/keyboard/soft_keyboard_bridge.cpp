#include "gui/controls/keyboard/soft_keyboard_bridge.h"

#include <cstring>

#include "gui/toolkit/core/gui_context.h"
#include "gui/toolkit/core/widget.h"
#include "gui/toolkit/render/compositor.h"
#include "platform/system.h"

namespace gui {

namespace {
constexpr int32_t kTitleShare = 5;  // the title bar is a fifth of the keyboard's height
CSoftKeyboardBridge* session_bridge = nullptr;
}  // namespace

CSoftKeyboardBridge* SoftKeyboard() { return session_bridge; }
void SetSoftKeyboard(CSoftKeyboardBridge* bridge) { session_bridge = bridge; }

CSoftKeyboardBridge::CSoftKeyboardBridge(CGuiContext& context) : context_(context) {
  fake_gop_.bridge = this;
  filtered_.bridge = this;
}

CSoftKeyboardBridge::~CSoftKeyboardBridge() {
  if (session_bridge == this) session_bridge = nullptr;
  if (CRefPtr<CSoftKeyboardContainer> window = window_.Lock())
    if (CWidget* w = window->widget()) w->RemoveFromParent();
}

efi::Status CSoftKeyboardBridge::Ensure() {
  if (!protocol_) {
    auto* keyboard = platform::LocateProtocol<efi::SoftKeyboardProtocol>(efi::kSoftKeyboardProtocolGuid);
    if (!keyboard) return EFI_NOT_FOUND;
    protocol_ = keyboard;
    real_gop_ = platform::LocateProtocol<efi::GraphicsOutput>(efi::kGraphicsOutputProtocolGuid);
    real_pointer_ = platform::LocateProtocol<efi::PointerProtocol>(efi::kPointerProtocolGuid);
    fake_gop_.gop = {};
    if (real_gop_) {
      fake_gop_.gop.QueryMode = real_gop_->QueryMode;
      fake_gop_.gop.SetMode = real_gop_->SetMode;
      fake_gop_.gop.mode = real_gop_->mode;
    }
    fake_gop_.gop.Blt = efi::kPublished<&KeyboardBlt>;
    filtered_.table = real_pointer_ ? *real_pointer_ : efi::PointerProtocol{};
    filtered_.table.ReadPosition = efi::kPublished<&KeyboardPointerState>;
    filtered_.table.ReadEvent = efi::kPublished<&KeyboardPointerEvent>;
    efi::Ignore(protocol_->SetPointer(protocol_, &filtered_.table));
    efi::Ignore(protocol_->SetSurfaces(protocol_, surfaces_, 1));
    efi::Ignore(protocol_->Start(protocol_));
  }
  if (!window_) {
    if (CWidget* root = context_.ContentLayer()) {
      // The window holds the only reference to itself, through its widget under the root.
      auto* window = new CSoftKeyboardContainer(root, *this);
      window->widget()->SetVisible(false);
      window_ = window;
      if (CWidget* cursor = context_.compositor().cursor()) cursor->BringToFront();
    }
  }
  if (window_ && window_->widget()) return EFI_SUCCESS;
  Release();
  return EFI_NOT_FOUND;
}

void CSoftKeyboardBridge::Release() {
  if (!protocol_) return;
  efi::Ignore(protocol_->Hide(protocol_));
  efi::Ignore(protocol_->Shutdown(protocol_));
  efi::Ignore(protocol_->SetSurfaces(protocol_, nullptr, 0));
  protocol_ = nullptr;
}

void CSoftKeyboardBridge::Teardown() {
  Release();
  user_shown_ = auto_shown_ = hidden_by_page_ = false;
}

void CSoftKeyboardBridge::ShowWindow() {
  CSoftKeyboardContainer* window = window_.get();
  if (!window || !protocol_) return;
  efi::Ignore(protocol_->Show(protocol_));
  window->widget()->SetVisible(true);
  UpdateWindow(true);
}

efi::Status CSoftKeyboardBridge::Toggle() {
  EFI_TRY(Ensure());
  CWidget* w = window_->widget();
  if (visible()) {
    efi::Ignore(protocol_->Hide(protocol_));
    w->SendToBack();
    user_shown_ = false;
  } else {
    ShowWindow();
    w->BringToFront();
    user_shown_ = true;
  }
  return EFI_SUCCESS;
}

void CSoftKeyboardBridge::ShowForEdit(efi::SoftKeyboardLayout layout) {
  if (efi::IsError(Ensure())) return;
  efi::Ignore(protocol_->SelectLayout(protocol_, layout));
  CWidget* w = window_->widget();
  if (user_shown_) {
    w->BringToFront();
    auto_shown_ = false;
    return;
  }
  if (!visible()) ShowWindow();
  UpdateWindow(true);
  w->BringToFront();
  auto_shown_ = true;
}

void CSoftKeyboardBridge::HideAfterEdit() {
  if (!protocol_) return;
  if (auto_shown_) {
    efi::Ignore(protocol_->Hide(protocol_));
    auto_shown_ = false;
    if (CSoftKeyboardContainer* window = window_.get()) window->widget()->SendToBack();
  }
  efi::Ignore(protocol_->SelectLayout(protocol_, efi::SoftKeyboardLayout::kNone));
}

bool CSoftKeyboardBridge::PutAway() {
  if (!protocol_ || !visible()) return false;
  efi::Ignore(protocol_->Hide(protocol_));
  if (CSoftKeyboardContainer* window = window_.get()) {
    window->widget()->SetVisible(false);
    window->widget()->SendToBack();
  }
  return true;
}

void CSoftKeyboardBridge::Hide() {
  if (PutAway()) user_shown_ = auto_shown_ = hidden_by_page_ = false;
}

void CSoftKeyboardBridge::HideForPage() {
  if (PutAway()) hidden_by_page_ = true;
}

void CSoftKeyboardBridge::RestoreAfterPage() {
  if (!hidden_by_page_) {
    if (CSoftKeyboardContainer* window = window_.get(); window && visible()) window->widget()->BringToFront();
    return;
  }
  hidden_by_page_ = false;
  // Shown again as it was: one that an edit box brought up still goes when that edit ends.
  bool by_user = user_shown_, by_edit = auto_shown_;
  if (efi::IsError(Toggle())) return;
  user_shown_ = by_user, auto_shown_ = by_edit;
}

CSoftKeyboardBridge::Box CSoftKeyboardBridge::KeyboardBox() const {
  Box box;
  if (!protocol_) return box;
  uint32_t w = 0, h = 0;
  if (!efi::IsError(protocol_->GetSize(protocol_, &w, &h))) box.width = int32_t(w), box.height = int32_t(h);
  efi::Ignore(protocol_->GetPosition(protocol_, 0, &box.y, &box.x));
  return box;
}

bool CSoftKeyboardBridge::HitTest(int32_t x, int32_t y) {
  if (!protocol_) return false;
  Box k = KeyboardBox();
  CSoftKeyboardContainer* window = window_.get();
  bool inside = visible() && x > k.x && x < k.x + k.width && y > k.y && y < k.y + k.height &&
                !(window && window->dragging());
  efi::Ignore(protocol_->SetPointer(protocol_, inside ? &filtered_.table : nullptr));
  return inside;
}

void CSoftKeyboardBridge::UpdateWindow(bool redraw, const uint32_t* pixels) {
  CSoftKeyboardContainer* window = window_.get();
  if (!window || !protocol_) return;
  Box k = KeyboardBox();
  if (k.height != 0) window->SetTitleHeight(k.height / kTitleShare);
  CWidget* w = window->widget();
  int32_t hm = window->HorizontalMargin(), vm = window->VerticalMargin(), title = window->titleHeight();
  constexpr int32_t kInset = CSoftKeyboardContainer::kImageInset;
  int32_t left = k.x - hm - kInset, top = k.y - vm - title;
  int32_t width = k.width + 2 * hm + 2 * kInset, height = title + 2 * vm + k.height + kInset;
  if (w->left() != left || w->top() != top) w->SetPosition(left, top);
  if (w->width() != width || w->height() != height) w->SetSize(width, height);
  size_t count = size_t(k.width) * size_t(k.height);
  if (redraw && count) {
    std::vector<uint32_t> rendered(count, 0);
    uint32_t* target = rendered.data();
    if (!efi::IsError(protocol_->Render(protocol_, &target))) pixels_ = std::move(rendered);
  } else if (pixels && count) {
    pixels_.assign(pixels, pixels + count);
  }
  pixels_width_ = k.width, pixels_height_ = k.height;
  ShowPixels();
}

void CSoftKeyboardBridge::ShowPixels() {
  CSoftKeyboardContainer* window = window_.get();
  size_t count = size_t(pixels_width_) * size_t(pixels_height_);
  if (!window || count == 0 || pixels_.size() != count) return;
  std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(pixels_.data()), count * sizeof(uint32_t));
  CImage* image = context_.images().FromMemory(bytes, uint32_t(pixels_width_), uint32_t(pixels_height_),
                                               efi::kSoftKeyboardProtocolGuid);
  window->image()->SetImage(image);
  window->image()->SetDrawImage(true);
}

efi::Status CSoftKeyboardBridge::Blt(efi::BltPixel* buffer, efi::BltOperation operation, uint64_t source_x,
                                     uint64_t source_y, uint64_t destination_x, uint64_t destination_y,
                                     uint64_t width, uint64_t height, uint64_t delta) {
  CSoftKeyboardContainer* window = window_.get();
  if (!window || !window->image()) return EFI_NOT_FOUND;
  if (operation != efi::BltOperation::VideoToBltBuffer && operation != efi::BltOperation::BufferToVideo)
    return EFI_SUCCESS;
  if (operation == efi::BltOperation::BufferToVideo && !buffer) {
    window->widget()->SetVisible(false);
    return EFI_SUCCESS;
  }
  if (!buffer) return EFI_INVALID_PARAMETER;
  Box k = KeyboardBox();
  size_t count = size_t(k.width) * size_t(k.height);
  if (count == 0) return EFI_SUCCESS;
  // Rows of the caller's buffer are `delta` bytes apart (0: exactly `width` pixels), as Blt has them.
  uint64_t stride = delta ? delta / sizeof(efi::BltPixel) : width;
  bool to_video = operation == efi::BltOperation::BufferToVideo;
  // Screen coordinates become keyboard-image coordinates; only what lies on the image is copied.
  int64_t screen_x = int64_t(to_video ? destination_x : source_x) - k.x;
  int64_t screen_y = int64_t(to_video ? destination_y : source_y) - k.y;
  uint64_t buffer_x = to_video ? source_x : destination_x, buffer_y = to_video ? source_y : destination_y;
  if (to_video) {
    if (!window->widget()->visible()) window->widget()->SetVisible(true);
    bool whole = width == uint64_t(k.width) && height == uint64_t(k.height) && screen_x == 0 &&
                 screen_y == 0 && stride == width && buffer_x == 0 && buffer_y == 0;
    if (pixels_.size() != count || pixels_width_ != k.width || pixels_height_ != k.height) {
      pixels_.assign(count, 0);
      pixels_width_ = k.width, pixels_height_ = k.height;
    }
    if (whole) {
      std::memcpy(pixels_.data(), buffer, count * sizeof(uint32_t));
      UpdateWindow(false, pixels_.data());
      return EFI_SUCCESS;
    }
  } else if (pixels_.size() != count) {
    return EFI_SUCCESS;
  }
  for (uint64_t row = 0; row < height; row++) {
    int64_t y = screen_y + int64_t(row);
    if (y < 0 || y >= k.height) continue;
    for (uint64_t column = 0; column < width; column++) {
      int64_t x = screen_x + int64_t(column);
      if (x < 0 || x >= k.width) continue;
      efi::BltPixel* cell = buffer + (buffer_y + row) * stride + buffer_x + column;
      uint32_t* pixel = &pixels_[size_t(y) * size_t(k.width) + size_t(x)];
      if (to_video)
        std::memcpy(pixel, cell, sizeof(uint32_t));
      else
        std::memcpy(cell, pixel, sizeof(uint32_t));
    }
  }
  if (to_video) ShowPixels();
  return EFI_SUCCESS;
}

bool CSoftKeyboardBridge::PointerOverKeyboard(efi::Status* refusal) {
  if (!protocol_) {
    *refusal = EFI_SUCCESS;
    return false;
  }
  if (!protocol_->visible) {
    *refusal = EFI_UNSUPPORTED;
    return false;
  }
  *refusal = EFI_NOT_READY;
  if (!real_pointer_) return false;
  Box k = KeyboardBox();
  int32_t x = 0, y = 0;
  uint32_t buttons = 0;
  if (efi::IsError(real_pointer_->ReadPosition(real_pointer_, &x, &y, &buttons))) return false;
  CSoftKeyboardContainer* window = window_.get();
  return x > k.x && x < k.x + k.width && y > k.y && y < k.y + k.height && !(window && window->dragging());
}

efi::Status CSoftKeyboardBridge::PointerState(int32_t* x, int32_t* y, uint32_t* buttons) {
  efi::Status refusal = EFI_SUCCESS;
  if (PointerOverKeyboard(&refusal)) return real_pointer_->ReadPosition(real_pointer_, x, y, buttons);
  if (refusal == EFI_NOT_READY) {
    if (x) *x = 0;
    if (y) *y = 0;
    if (buttons) *buttons = 0;
  }
  return refusal;
}

efi::Status CSoftKeyboardBridge::PointerEvent(efi::PointerEvent* event) {
  efi::Status refusal = EFI_SUCCESS;
  if (PointerOverKeyboard(&refusal)) return real_pointer_->ReadEvent(real_pointer_, event);
  if (refusal == EFI_NOT_READY && event) *event = efi::PointerEvent::kMove;
  return refusal;
}

efi::Status CSoftKeyboardBridge::KeyboardBlt(efi::GraphicsOutput* gop, efi::BltPixel* buffer,
                                             efi::BltOperation operation, uint64_t source_x,
                                             uint64_t source_y, uint64_t destination_x,
                                             uint64_t destination_y, uint64_t width, uint64_t height,
                                             uint64_t delta) {
  if (!gop) return EFI_INVALID_PARAMETER;
  // The table stands first in the record that names its bridge.
  auto* fake = reinterpret_cast<FakeGop*>(gop);
  return fake->bridge->Blt(buffer, operation, source_x, source_y, destination_x, destination_y, width, height,
                           delta);
}

efi::Status CSoftKeyboardBridge::KeyboardPointerState(efi::PointerProtocol* table, int32_t* x, int32_t* y,
                                                      uint32_t* buttons) {
  if (!table) return EFI_INVALID_PARAMETER;
  return reinterpret_cast<FilteredPointer*>(table)->bridge->PointerState(x, y, buttons);
}

efi::Status CSoftKeyboardBridge::KeyboardPointerEvent(efi::PointerProtocol* table, efi::PointerEvent* event) {
  if (!table) return EFI_INVALID_PARAMETER;
  return reinterpret_cast<FilteredPointer*>(table)->bridge->PointerEvent(event);
}

}  // namespace gui
