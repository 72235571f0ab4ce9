#include "boot/post/post_event.h"

#include "engine/core/firmware.h"
#include "platform/system.h"

namespace boot {
namespace {
efi::Event post_event = nullptr;
}  // namespace

void RecordPostEvent(efi::Event event) {
  CancelPostEvent();
  post_event = event;
}

efi::Event RecordedPostEvent() { return post_event; }

void CancelPostEvent() {
  if (!post_event) return;
  // An event that is no timer refuses the cancel; it is closed all the same.
  efi::Ignore(platform::Boot().SetTimer(post_event, efi::TimerDelay::Cancel, 0));
  engine::CloseTimerEvent(&post_event);
}

uint64_t CancelPostEventHook(void*, uint64_t) {
  CancelPostEvent();
  return 0;
}

void ForgetPostEvent() { post_event = nullptr; }

}  // namespace boot
