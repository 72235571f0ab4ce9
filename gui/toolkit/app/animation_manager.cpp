/*
 * Ticks the registered animations from the application's animation hook. Wake asks for one pass,
 * and OnHook asks for the next while it finds an animation running. The slots hold borrowed
 * pointers, null when free.
 */
#include "gui/toolkit/app/animation_manager.h"

#include <algorithm>

#include "gui/toolkit/app/animation.h"
#include "gui/toolkit/app/gui_application.h"

namespace gui {

CAnimationManager::CAnimationManager(CGuiApplication& application) : application_(application) {
  application_.AddEventHook(this, EventHookType::Animation, 0);
}

CAnimationManager::~CAnimationManager() {
  application_.RemoveEventHooks(this);
  // An animation that outlives the manager must not call Unregister on it from its destructor.
  for (CAnimation* animation : slots_)
    if (animation) animation->registered_ = false;
}

uint64_t CAnimationManager::NowMs() { return application_.clock().NowMs(); }

bool CAnimationManager::Register(CAnimation* animation) {
  for (CAnimation*& slot : slots_) {
    if (slot) continue;
    slot = animation;
    return true;
  }
  if (slots_.size() == kAnimationSlots) return false;
  slots_.push_back(animation);
  return true;
}

void CAnimationManager::Unregister(CAnimation* animation) {
  // Nulled, not erased, so that indexes hold for an OnHook loop in progress.
  std::replace(slots_.begin(), slots_.end(), animation, static_cast<CAnimation*>(nullptr));
}

size_t CAnimationManager::registered() const {
  return size_t(std::count_if(slots_.begin(), slots_.end(), [](CAnimation* a) { return a != nullptr; }));
}

void CAnimationManager::Wake() {
  if (active_) return;
  active_ = true;
  application_.RequestPass(EventHookType::Animation);
}

void CAnimationManager::OnHook(EventHookType type, uint32_t value) {
  uint64_t now = NowMs();
  bool any_running = false;
  // A step may destroy animations (their slots read null) or start new ones (appended or in freed slots).
  for (size_t i = 0; i < slots_.size(); i++) {
    if (CAnimation* animation = slots_[i]) animation->Advance(now);
    // The slot is read again, as Advance may have led to the animation's destruction.
    if (i < slots_.size() && slots_[i] && slots_[i]->running()) any_running = true;
  }
  // Cleared first, since Wake returns early while it is set.
  active_ = false;
  if (any_running) Wake();
}

}  // namespace gui
