// CAnimationManager: advances the running animations once per loop pass, through the animation hook, for as
// long as one runs; an idle session does no animation work.
#pragma once
#include <cstddef>
#include <vector>

#include "gui/toolkit/app/event_hook.h"

namespace gui {

class CAnimation;
class CGuiApplication;

// At most this many animations run at once; a further one never ticks.
inline constexpr size_t kAnimationSlots = 400;

class CAnimationManager : public IEventHook {
 public:
  explicit CAnimationManager(CGuiApplication& application);
  ~CAnimationManager();

  bool Register(CAnimation* animation);
  void Unregister(CAnimation* animation);
  void Wake();
  void OnHook(EventHookType type, uint32_t value) override;
  uint64_t NowMs();
  size_t registered() const;

 private:
  CGuiApplication& application_;
  std::vector<CAnimation*> slots_;
  bool active_ = false;
};

}  // namespace gui
