// CPointerDispatcher: turns the application's pointer events into widget events. It hit-tests under the hit
// root, tracks the hovered and the captured widget and the press point, and decides what is a click. Every
// widget it remembers is held weakly; the widget it calls is held for the length of the call.
#pragma once
#include <cstdint>
#include <optional>
#include <vector>

#include "gui/toolkit/app/listeners.h"
#include "gui/toolkit/core/ref_counted.h"

namespace gui {

class CGuiContext;
class CWidget;

// A release this close to the press point (in both directions) still clicks.
inline constexpr int32_t kClickTolerance = 20;

class CPointerDispatcher : public IPointerListener {
 public:
  struct Point {
    int32_t x, y;
  };
  explicit CPointerDispatcher(CGuiContext& context) : context_(context) {}

  void OnMove(int32_t x, int32_t y) override;
  void OnLeftPress(int32_t x, int32_t y) override;
  void OnLeftRelease(int32_t x, int32_t y) override;
  void OnRightPress(int32_t x, int32_t y) override;
  void OnRightRelease(int32_t x, int32_t y) override;
  void OnOtherHeld(int32_t x, int32_t y) override;
  void ForgetHover() override { hovered_ = nullptr; }

  // The hit root of the previous session is kept on a stack, as deep as sessions go.
  void PushHitRoot();
  void SetHitRoot(CWidget* root) { hit_root_ = root; }
  CWidget* HitRoot() const { return hit_root_.get(); }
  void ClearHitRoots();

  CWidget* hovered() const { return hovered_.get(); }
  CWidget* captured() const { return captured_.get(); }
  std::optional<Point> PressPoint() const { return press_point_; }
  void SetPressPoint(std::optional<Point> point) { press_point_ = point; }

 private:
  CRefPtr<CWidget> Hit(int32_t x, int32_t y);

  CGuiContext& context_;
  std::vector<CWeakPtr<CWidget>> hit_roots_;
  CWeakPtr<CWidget> hit_root_, captured_, hovered_;
  std::optional<Point> press_point_;
};

}  // namespace gui
