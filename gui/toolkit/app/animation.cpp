/*
 * Turns the manager's clock into eased progress for one timed run and reports it to the client.
 * Start takes a slot in the manager and wakes it. Each tick then enters Advance, which fires due
 * key points, moves progress_ and, at the end, stops, loops or turns round.
 */
#include "gui/toolkit/app/animation.h"

#include "gui/toolkit/app/animation_manager.h"

namespace gui {

CAnimation::CAnimation(CAnimationManager& manager, IAnimationClient& client, uint32_t id,
                       uint32_t duration_ms)
    : manager_(manager), client_(client), id_(id), duration_ms_(duration_ms) {}

CAnimation::~CAnimation() {
  // Tells an Advance still on the stack that its object is gone.
  if (alive_) *alive_ = false;
  if (registered_) manager_.Unregister(this);
}

void CAnimation::Start() {
  start_ms_ = manager_.NowMs();
  paused_at_ms_ = 0;
  running_ = true;
  progress_ = direction_ == Direction::Forward ? 0.0 : 1.0;
  client_.OnAnimationStarted(id_);
  if (!registered_) registered_ = manager_.Register(this);
  manager_.Wake();
}

void CAnimation::Stop() { running_ = false; }

double CAnimation::Eased() const {
  double t = progress_;
  switch (easing_) {
    case Easing::Linear:
      return t;
    case Easing::EaseOutQuad:
      return t * (2 - t);
    case Easing::EaseInCubic:
      return t * t * t;
  }
  return t;
}

void CAnimation::Advance(uint64_t now_ms) {
  if (!running_) {
    if (paused_at_ms_ == 0) paused_at_ms_ = now_ms;
    return;
  }
  if (paused_at_ms_ != 0) {
    // Moves the start by the pause: start 1000, paused 1400, resumed 2000 gives start 1600,
    // elapsed still 400.
    start_ms_ += now_ms - paused_at_ms_;
    paused_at_ms_ = 0;
  }
  uint32_t elapsed = uint32_t(now_ms - start_ms_);
  // The client may destroy this animation, and itself, in any call below.
  bool alive = true;
  alive_ = &alive;
  for (uint32_t i = 0; i < kKeyPoints; i++) {
    if (key_points_[i] == kNoKeyPoint || elapsed < key_points_[i]) continue;
    // Cleared before the call, so a value the client sets from inside it survives.
    key_points_[i] = kNoKeyPoint;
    client_.OnAnimationKeyPoint(id_, i);
    if (!alive) return;
  }
  alive_ = nullptr;
  // The 64-bit sum cannot wrap. Delay 200, duration 300 and elapsed 350 give t = 0.5; a zero
  // duration never reaches the division.
  if (uint64_t(elapsed) < uint64_t(delay_ms_) + duration_ms_) {
    // Before the delay is over the run stands at its start.
    double t = elapsed < delay_ms_ ? 0.0 : double(elapsed - delay_ms_) / duration_ms_;
    progress_ = direction_ == Direction::Forward ? t : 1 - t;
    client_.OnAnimationStep(id_, Eased());
    return;
  }
  progress_ = direction_ == Direction::Forward ? 1.0 : 0.0;
  if (repeat_ == Repeat::PingPong) {
    direction_ = direction_ == Direction::Forward ? Direction::Backward : Direction::Forward;
    start_ms_ = now_ms;
  } else if (repeat_ == Repeat::Loop) {
    start_ms_ = now_ms;
  } else {
    running_ = false;
  }
  alive_ = &alive;
  client_.OnAnimationStep(id_, Eased());
  if (!alive) return;
  // Loop and PingPong report a finish at each end too.
  client_.OnAnimationFinished(id_);
  if (alive) alive_ = nullptr;
}

}  // namespace gui
