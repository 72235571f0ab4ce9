#include "gui/toolkit/input/pointer_dispatcher.h"

#include <cstdlib>

#include "gui/toolkit/core/gui_context.h"
#include "gui/toolkit/core/widget.h"
#include "gui/toolkit/input/focus_manager.h"

namespace gui {

namespace {
PointerArgs LocalTo(const CWidget& widget, int32_t x, int32_t y) {
  return PointerArgs{x - widget.AbsoluteX(), y - widget.AbsoluteY(), 0};
}
}  // namespace

CRefPtr<CWidget> CPointerDispatcher::Hit(int32_t x, int32_t y) {
  CRefPtr<CWidget> root = hit_root_.Lock();
  if (!root) return nullptr;
  return CRefPtr<CWidget>(root->HitTest(x, y, HitFilter::AcceptingOnly));
}

void CPointerDispatcher::PushHitRoot() { hit_roots_.push_back(hit_root_); }

void CPointerDispatcher::ClearHitRoots() {
  hit_roots_.clear();
  hit_root_ = nullptr;
}

void CPointerDispatcher::OnMove(int32_t x, int32_t y) {
  press_point_.reset();
  if (!hit_root_) return;
  CRefPtr<CWidget> hit = Hit(x, y);
  if (CRefPtr<CWidget> old = hovered_.Lock(); old && old != hit) {
    hovered_ = nullptr;
    old->Leave(LocalTo(*old, x, y));
  }
  if (CRefPtr<CWidget> captured = captured_.Lock()) {
    captured->CapturedMove(LocalTo(*captured, x, y));
  } else if (hit) {
    hovered_ = hit.get();
    hit->Enter(LocalTo(*hit, x, y));
  }
}

void CPointerDispatcher::OnLeftPress(int32_t x, int32_t y) {
  CRefPtr<CWidget> hit = Hit(x, y);
  if (!hit) return;
  captured_ = hit.get();
  press_point_ = Point{x, y};
  hit->Press(LocalTo(*hit, x, y));
}

void CPointerDispatcher::OnLeftRelease(int32_t x, int32_t y) {
  std::optional<Point> press = press_point_;
  press_point_.reset();
  CRefPtr<CWidget> captured = captured_.Lock();
  captured_ = nullptr;
  if (!captured || !hit_root_) return;
  CRefPtr<CWidget> hit = Hit(x, y);
  CRefPtr<CWidget> focused(context_.focus().current());
  if (focused && focused != captured && hit) focused->ReleaseElsewhere(LocalTo(*hit, x, y));
  captured->Release(LocalTo(*captured, x, y));
  // Without a press point there is no click: a move came between, or the press was cancelled.
  if (!press || std::abs(x - press->x) > kClickTolerance || std::abs(y - press->y) > kClickTolerance) return;
  focused = CRefPtr<CWidget>(context_.focus().current());
  if (focused && focused != captured) context_.focus().SetFocus(captured.get());
  captured->Click(LocalTo(*captured, x, y));
}

void CPointerDispatcher::OnRightPress(int32_t x, int32_t y) {
  CRefPtr<CWidget> hit = Hit(x, y);
  if (hit) captured_ = hit.get();
}

void CPointerDispatcher::OnRightRelease(int32_t x, int32_t y) { captured_ = nullptr; }

void CPointerDispatcher::OnOtherHeld(int32_t x, int32_t y) {
  if (CRefPtr<CWidget> hit = Hit(x, y)) hit->OtherButton(LocalTo(*hit, x, y));
}

}  // namespace gui
