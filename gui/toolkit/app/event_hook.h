// Work that the event loop batches: each kind fires at most once per pass, when something asked for it.
#pragma once
#include <cstdint>

namespace gui {

enum class EventHookType : uint32_t { Layout = 1, Paint = 2, Animation = 3 };

class IEventHook {
 public:
  virtual void OnHook(EventHookType type, uint32_t value) = 0;

 protected:
  ~IEventHook() = default;
};

}  // namespace gui
