#include "update/net/network_wait.h"

#include "platform/system.h"

namespace update::net {
namespace {
// Timer periods count 100 ns.
constexpr uint64_t kTimerTicksPerMillisecond = 10000;
}  // namespace

void TokenEvent::Notify(efi::Event, void* context) {
  static_cast<TokenEvent*>(context)->signalled_.store(true, std::memory_order_release);
}

efi::Status TokenEvent::Create() {
  Close();
  Clear();
  return platform::Boot().CreateEvent(efi::event_type::kNotifySignal, efi::kTplCallback,
                                      &efi::EfiEntry<&TokenEvent::Notify>::Call, this, &event_);
}

void TokenEvent::Close() {
  if (event_) efi::Ignore(platform::Boot().CloseEvent(event_));
  event_ = nullptr;
}

Deadline::~Deadline() {
  if (timer_) efi::Ignore(platform::Boot().CloseEvent(timer_));
}

efi::Status Deadline::Start(uint32_t milliseconds) {
  if (!timer_) EFI_TRY(platform::Boot().CreateEvent(efi::event_type::kTimer, 0, nullptr, nullptr, &timer_));
  return platform::Boot().SetTimer(timer_, efi::TimerDelay::Relative,
                                   milliseconds * kTimerTicksPerMillisecond);
}

bool Deadline::Passed() const { return !timer_ || platform::Boot().CheckEvent(timer_) == EFI_SUCCESS; }

void StallForPoll() { efi::Ignore(platform::Boot().Stall(kPollStallMicroseconds)); }

efi::Status NetworkChild::Open(efi::Handle image, efi::Handle device, const efi::Guid& binding,
                               const efi::Guid& protocol, void** interface) {
  Close();
  void* sb = nullptr;
  EFI_TRY(platform::Boot().HandleProtocol(device, &binding, &sb));
  binding_ = static_cast<efi::ServiceBinding*>(sb);
  EFI_TRY(binding_->CreateChild(binding_, &child_));
  image_ = image;
  protocol_ = &protocol;
  efi::Status status = platform::Boot().OpenProtocol(child_, &protocol, interface, image, child_,
                                                     efi::open_protocol::kByDriver);
  if (efi::IsError(status)) {
    efi::Ignore(binding_->DestroyChild(binding_, child_));
    child_ = nullptr;
  }
  return status;
}

void NetworkChild::Close() {
  if (!child_) return;
  efi::Ignore(platform::Boot().CloseProtocol(child_, protocol_, image_, child_));
  efi::Ignore(binding_->DestroyChild(binding_, child_));
  child_ = nullptr;
}

}  // namespace update::net
