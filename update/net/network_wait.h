// Waiting on the network stack from the caller's thread: token events whose notification only sets a
// flag, a deadline timer, and the poll loop between them.
#pragma once
#include <atomic>
#include <cstdint>

#include "platform/uefi/service_binding.h"

namespace update::net {

// Each pass of a wait loop lets the stack run, then gives the firmware's interrupts a moment.
inline constexpr uint64_t kPollStallMicroseconds = 1000;

// An EVT_NOTIFY_SIGNAL event at TPL_CALLBACK whose notification sets `signalled`.
class TokenEvent {
 public:
  TokenEvent() = default;
  TokenEvent(const TokenEvent&) = delete;
  TokenEvent& operator=(const TokenEvent&) = delete;
  ~TokenEvent() { Close(); }

  efi::Status Create();
  void Close();
  efi::Event event() const { return event_; }
  bool signalled() const { return signalled_.load(std::memory_order_acquire); }
  void Clear() { signalled_.store(false, std::memory_order_release); }

 private:
  static void Notify(efi::Event event, void* context);
  efi::Event event_ = nullptr;
  std::atomic<bool> signalled_{false};
};

// A one-shot timer; Passed() turns true `milliseconds` after Start.
class Deadline {
 public:
  Deadline() = default;
  Deadline(const Deadline&) = delete;
  Deadline& operator=(const Deadline&) = delete;
  ~Deadline();
  efi::Status Start(uint32_t milliseconds);
  bool Passed() const;

 private:
  efi::Event timer_ = nullptr;
};

// Calls `poll` until `done` signals or `milliseconds` pass: EFI_SUCCESS or EFI_TIMEOUT.
template <class Poll>
efi::Status WaitForSignal(const TokenEvent& done, uint32_t milliseconds, Poll&& poll);

// One child of a service binding, with its protocol opened by this driver; destroyed with the owner.
class NetworkChild {
 public:
  NetworkChild() = default;
  NetworkChild(const NetworkChild&) = delete;
  NetworkChild& operator=(const NetworkChild&) = delete;
  ~NetworkChild() { Close(); }

  efi::Status Open(efi::Handle image, efi::Handle device, const efi::Guid& binding, const efi::Guid& protocol,
                   void** interface);
  void Close();
  bool IsOpen() const { return child_ != nullptr; }

 private:
  efi::Handle image_ = nullptr;
  efi::Handle child_ = nullptr;
  efi::ServiceBinding* binding_ = nullptr;
  const efi::Guid* protocol_ = nullptr;
};

void StallForPoll();

template <class Poll>
efi::Status WaitForSignal(const TokenEvent& done, uint32_t milliseconds, Poll&& poll) {
  Deadline deadline;
  EFI_TRY(deadline.Start(milliseconds));
  while (!done.signalled()) {
    if (deadline.Passed()) return EFI_TIMEOUT;
    poll();
    if (!done.signalled()) StallForPoll();
  }
  return EFI_SUCCESS;
}

}  // namespace update::net
