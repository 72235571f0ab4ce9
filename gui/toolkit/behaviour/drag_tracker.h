// CDragTracker: moves a target widget with the pointer while the left button is held and measures the
// pointer's speed. For the length of a drag it listens to every pointer move, even outside the widget; it
// acts only between its own press and release, and a cancelled drag simply ends.
#pragma once
#include <array>
#include <cstdint>
#include <optional>

#include "gui/toolkit/app/listeners.h"
#include "gui/toolkit/core/ref_counted.h"
#include "gui/toolkit/core/widget.h"

namespace gui {

class CGuiContext;

enum class DragAxis : int32_t { Horizontal = 0, Vertical = 1, Both = 2 };

// Limits of a position or size; an empty one is no limit.
struct DragLimits {
  std::optional<int32_t> min_x, min_y, max_x, max_y;
  int32_t ClampX(int32_t v) const;
  int32_t ClampY(int32_t v) const;
};

struct Velocity {
  double x = 0, y = 0;
};

class CDragTracker : public IPointerListener {
 public:
  // The scroll-bar mapping moves the target against the pointer over a track this long.
  static constexpr int32_t kScrollTrack = 456;
  static constexpr size_t kSamples = 5;
  static constexpr int32_t kStillDistance = 10;

  CDragTracker() = default;
  ~CDragTracker();
  CDragTracker(const CDragTracker&) = delete;
  CDragTracker& operator=(const CDragTracker&) = delete;

  void SetTarget(CWidget* target) { target_ = target; }
  CWidget* target() const { return target_.get(); }
  void SetAxis(DragAxis axis) { axis_ = axis; }
  void SetLimits(const DragLimits& limits) { limits_ = limits; }
  void SetScrollBarMapping(bool on) { scroll_bar_ = on; }

  void Press();
  // The velocity of the drag (zero for a short or still one).
  Velocity Release();
  bool active() const { return active_; }

  void OnMove(int32_t x, int32_t y) override;
  // Reached only when the pointer input is cancelled: the drag ends without a fling.
  void OnLeftRelease(int32_t x, int32_t y) override { EndDrag(); }

 private:
  void EndDrag();
  uint64_t NowMs() const;

  CWeakPtr<CWidget> target_;
  CWeakPtr<CGuiContext> context_;
  DragAxis axis_ = DragAxis::Both;
  DragLimits limits_;
  bool scroll_bar_ = false, active_ = false;
  int32_t start_x_ = 0, start_y_ = 0, offset_x_ = 0, offset_y_ = 0;
  int32_t last_x_ = 0, last_y_ = 0, pointer_x_ = 0, pointer_y_ = 0;
  uint64_t last_ms_ = 0;
  std::array<Velocity, kSamples> samples_{};
  size_t sample_index_ = 0, sample_count_ = 0;
};

}  // namespace gui
