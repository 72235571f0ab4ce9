// CAnimation: a timed run from progress 0 to 1, owned by the object that animates. The animation manager only
// borrows it: an animation that is destroyed leaves the manager by itself.
#pragma once
#include <cstdint>

namespace gui {

class CAnimationManager;

class IAnimationClient {
 public:
  virtual void OnAnimationStarted(uint32_t id) {}
  virtual void OnAnimationFinished(uint32_t id) {}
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
  uint64_t start_ms_ = 0, paused_at_ms_ = 0;
  double progress_ = 0;
  Easing easing_ = Easing::Linear;
  Repeat repeat_ = Repeat::Once;
  Direction direction_ = Direction::Forward;
  bool running_ = false, registered_ = false;
  bool* alive_ = nullptr;  // cleared by the destructor while a client call runs
};

}  // namespace gui
