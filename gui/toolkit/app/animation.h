// CAnimation: a timed run from progress 0 to 1, owned by the object that animates. The animation manager only
// borrows it: an animation that is destroyed leaves the manager by itself.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

namespace gui {

class CAnimationManager;

class IAnimationClient {
 public:
  virtual void OnAnimationStarted(uint32_t id) {}
  virtual void OnAnimationFinished(uint32_t id) {}
  // A key point of the run was reached (its index among the animation's key points).
  virtual void OnAnimationKeyPoint(uint32_t id, uint32_t index) {}
  virtual void OnAnimationStep(uint32_t id, double eased) = 0;

 protected:
  ~IAnimationClient() = default;
};

enum class Easing { Linear, EaseOutQuad, EaseInCubic };
enum class Repeat { Once, Loop, PingPong };
enum class Direction { Forward, Backward };

class CAnimation {
 public:
  CAnimation(CAnimationManager& manager, IAnimationClient& client, uint32_t id, uint32_t duration_ms);
  ~CAnimation();
  CAnimation(const CAnimation&) = delete;
  CAnimation& operator=(const CAnimation&) = delete;

  void SetEasing(Easing easing) { easing_ = easing; }
  void SetRepeat(Repeat repeat) { repeat_ = repeat; }
  void SetDuration(uint32_t ms) { duration_ms_ = ms; }
  // Time between the start and the beginning of the run; progress stays at its start value until then.
  void SetDelay(uint32_t ms) { delay_ms_ = ms; }
  // A key point fires once, on the first tick at or after `ms` from the start (delay included).
  static constexpr size_t kKeyPoints = 5;
  static constexpr uint32_t kNoKeyPoint = 0xFFFFFFFF;
  void SetKeyPoint(size_t index, uint32_t ms) {
    if (index < kKeyPoints) key_points_[index] = ms;
  }
  // Starts again from progress 0.
  void Start();
  void Stop();
  // Sets running again without a restart: the run resumes where it stopped.
  void Resume() { running_ = true; }
  bool running() const { return running_; }
  double progress() const { return progress_; }
  double Eased() const;
  bool HasSlot() const { return registered_; }

 private:
  friend class CAnimationManager;
  void Advance(uint64_t now_ms);

  CAnimationManager& manager_;
  IAnimationClient& client_;
  uint32_t id_;
  uint32_t duration_ms_;
  uint32_t delay_ms_ = 0;
  std::array<uint32_t, kKeyPoints> key_points_{kNoKeyPoint, kNoKeyPoint, kNoKeyPoint, kNoKeyPoint,
                                               kNoKeyPoint};
  uint64_t start_ms_ = 0, paused_at_ms_ = 0;
  double progress_ = 0;
  Easing easing_ = Easing::Linear;
  Repeat repeat_ = Repeat::Once;
  Direction direction_ = Direction::Forward;
  bool running_ = false, registered_ = false;
  bool* alive_ = nullptr;  // cleared by the destructor while a client call runs
};

}  // namespace gui
