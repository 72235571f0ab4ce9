// CSpinnerContainer: the busy indicator. An endless animation ticks it; each tick turns it by 24 degrees and
// moves to the next frame. It shows a turning picture, a still one, or the frames of the image package;
// without any picture it draws its own ring of spokes.
#pragma once
#include <functional>
#include <memory>

#include "gui/toolkit/app/animation.h"
#include "gui/toolkit/control/control_container.h"

namespace gui {

enum class SpinnerSpeed : uint8_t { Fast = 0, FastTenFrames = 1, Slow = 4, Medium = 5 };
enum class Running { No, Yes };
enum class Turning { Off, On };

class CSpinnerContainer : public CControlContainer {
 public:
  static constexpr uint32_t kFastMs = 33, kSlowMs = 500, kMediumMs = 62, kDefaultMs = 50;
  static constexpr uint16_t kDegreesPerTick = 24, kFullTurn = 360;
  static constexpr int32_t kFrames = 6, kTenFrames = 10;
  static constexpr uint16_t kLastFrame = 1844, kLastTenFrame = 1854;
  static constexpr uint32_t kSpokeColour = 0xFFF2B700;

  explicit CSpinnerContainer(CWidget* parent);
  ~CSpinnerContainer() override;

  void SetSpeed(SpinnerSpeed speed);
  void SetRunning(Running running);
  void SetTurningImage(uint16_t id) { turning_id_ = id; }
  void SetStillImage(uint16_t id) { still_id_ = id; }
  void SetTurning(Turning turning) { turning_ = turning; }
  void SetTickCallback(std::function<void(uint64_t)> callback) { on_tick_ = std::move(callback); }
  uint16_t angle() const { return angle_; }
  int32_t frame() const { return frame_; }
  uint64_t ticks() const { return ticks_; }
  // The picture id drawn now.
  uint16_t ImageId() const;

  void SetState(ControlState state) override;
  void Draw(cairo_t* canvas) override;
  void OnAnimationStep(uint32_t id, double eased) override;
  void OnAnimationFinished(uint32_t id) override;

 private:
  static constexpr uint32_t kSpinAnimation = 1;
  void Tick();
  void DrawSpokes(cairo_t* canvas);

  std::unique_ptr<CAnimation> animation_;
  uint16_t angle_ = 0, turning_id_ = 0, still_id_ = 0;
  Running running_ = Running::No;
  std::function<void(uint64_t)> on_tick_;
  uint64_t ticks_ = 0;
  int32_t frame_ = 0;
  bool ten_frames_ = false;
  Turning turning_ = Turning::On;
};

}  // namespace gui
