// Small helpers that every board module uses: a log line on the debug console, typed protocol look-ups, and
// RAII for task priority, events and pool memory.
#pragma once
#include <cstdarg>
#include <cstdint>

#include "platform/system.h"

namespace board {

// Formats one line (printf style) and writes it to the debug console.
void Log(const char* format, ...) __attribute__((format(printf, 1, 2)));

using platform::LocateProtocol;

template <class T>
T* HandleProtocol(efi::Handle handle, const efi::Guid& guid) {
  void* interface = nullptr;
  if (efi::IsError(platform::Boot().HandleProtocol(handle, &guid, &interface))) return nullptr;
  return static_cast<T*>(interface);
}

// Raises the task priority level for its lifetime: state that a notification also touches is read and
// written under it.
class TplGuard {
 public:
  explicit TplGuard(efi::Tpl level) : previous_(platform::Boot().RaiseTPL(level)) {}
  ~TplGuard() { platform::Boot().RestoreTPL(previous_); }
  TplGuard(const TplGuard&) = delete;
  TplGuard& operator=(const TplGuard&) = delete;

 private:
  efi::Tpl previous_;
};

// An event that is closed with its owner.
class ScopedEvent {
 public:
  ScopedEvent() = default;
  explicit ScopedEvent(efi::Event event) : event_(event) {}
  ~ScopedEvent() { Reset(); }
  ScopedEvent(ScopedEvent&& other) : event_(other.event_) { other.event_ = nullptr; }
  ScopedEvent& operator=(ScopedEvent&& other) {
    if (this != &other) {
      Reset();
      event_ = other.event_;
      other.event_ = nullptr;
    }
    return *this;
  }
  efi::Event get() const { return event_; }
  efi::Event* out() {
    Reset();
    return &event_;
  }
  void Reset() {
    if (event_) efi::Ignore(platform::Boot().CloseEvent(event_));
    event_ = nullptr;
  }

 private:
  efi::Event event_ = nullptr;
};

// Boot-services pool memory, freed with its owner.
class PoolBuffer {
 public:
  PoolBuffer() = default;
  ~PoolBuffer() { Reset(); }
  PoolBuffer(const PoolBuffer&) = delete;
  PoolBuffer& operator=(const PoolBuffer&) = delete;
  efi::Status Allocate(uint64_t size) {
    Reset();
    efi::Status s = platform::Boot().AllocatePool(efi::MemoryType::BootServicesData, size, &data_);
    if (efi::IsError(s)) data_ = nullptr;
    size_ = data_ ? size : 0;
    return s;
  }
  void Reset() {
    if (data_) efi::Ignore(platform::Boot().FreePool(data_));
    data_ = nullptr;
    size_ = 0;
  }
  void* data() const { return data_; }
  uint64_t size() const { return size_; }

 private:
  void* data_ = nullptr;
  uint64_t size_ = 0;
};

// A handle buffer from LocateHandleBuffer, freed with its owner.
class HandleBuffer {
 public:
  explicit HandleBuffer(const efi::Guid& protocol) {
    if (efi::IsError(platform::Boot().LocateHandleBuffer(efi::LocateSearch::ByProtocol, &protocol, nullptr,
                                                         &count_, &handles_)))
      handles_ = nullptr, count_ = 0;
  }
  // Every handle in the database.
  HandleBuffer() {
    if (efi::IsError(platform::Boot().LocateHandleBuffer(efi::LocateSearch::AllHandles, nullptr, nullptr,
                                                         &count_, &handles_)))
      handles_ = nullptr, count_ = 0;
  }
  ~HandleBuffer() {
    if (handles_) efi::Ignore(platform::Boot().FreePool(handles_));
  }
  HandleBuffer(const HandleBuffer&) = delete;
  HandleBuffer& operator=(const HandleBuffer&) = delete;
  efi::Handle* begin() const { return handles_; }
  efi::Handle* end() const { return handles_ + count_; }
  uint64_t size() const { return count_; }

 private:
  efi::Handle* handles_ = nullptr;
  uint64_t count_ = 0;
};

}  // namespace board
