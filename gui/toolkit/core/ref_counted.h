// Ownership in the toolkit: counted pointers own, weak pointers point back.
//
// Handlers destroy widgets in mid-dispatch and a session's trees are rebuilt per session, so every reference
// that does not own (focus entries, hover, capture, delegates, timer and drag targets, the application's
// listener and periodic-timer tables) is a CWeakPtr: it reads null once its object is gone. Code that calls
// out of a dispatch keeps a CRefPtr to the target for the length of the call, so the object outlives its own
// handler.
#pragma once
#include <cstdint>
#include <utility>

namespace gui {

class CWeakTarget;

// The shared record behind every weak pointer to one object; it outlives the object while weak pointers
// exist.
struct WeakLink {
  CWeakTarget* target;
  int32_t weak_count;
};

// What a weak pointer can point to. Counted objects are weak targets, and so are the listener and timer
// interfaces, whose tables must never call an object that is gone: the link reads null from the moment the
// target's destruction reaches this base.
class CWeakTarget {
 public:
  CWeakTarget() = default;
  // A copy is another object: it starts without weak pointers of its own.
  CWeakTarget(const CWeakTarget&) {}
  CWeakTarget& operator=(const CWeakTarget& other) {
    if (this != &other) {
      // The weak pointers to this object stay with it: nothing of the other's is taken.
    }
    return *this;
  }

  WeakLink* Link() {
    if (!link_) link_ = new WeakLink{this, 0};
    return link_;
  }

 protected:
  ~CWeakTarget() {
    if (!link_) return;
    link_->target = nullptr;
    if (link_->weak_count == 0) delete link_;
  }

 private:
  WeakLink* link_ = nullptr;
};

class CRefCounted : public CWeakTarget {
 public:
  CRefCounted() = default;
  CRefCounted(const CRefCounted&) = delete;
  CRefCounted& operator=(const CRefCounted&) = delete;

  void AddReference() { references_++; }
  void DropReference() {
    if (--references_ == 0) delete this;
  }
  int32_t references() const { return references_; }

 protected:
  virtual ~CRefCounted() = default;

 private:
  int32_t references_ = 0;
};

// An owning pointer. `Adopt` is never needed: objects start with no references and the first CRefPtr takes
// one.
template <class T>
class CRefPtr {
 public:
  CRefPtr() = default;
  CRefPtr(std::nullptr_t) {}
  CRefPtr(T* object) : object_(object) {
    if (object_) object_->AddReference();
  }
  CRefPtr(const CRefPtr& other) : CRefPtr(other.object_) {}
  CRefPtr(CRefPtr&& other) noexcept : object_(std::exchange(other.object_, nullptr)) {}
  template <class U>
  CRefPtr(const CRefPtr<U>& other) : CRefPtr(other.get()) {}
  ~CRefPtr() { Reset(); }

  CRefPtr& operator=(CRefPtr other) {
    std::swap(object_, other.object_);
    return *this;
  }
  void Reset() {
    if (T* old = std::exchange(object_, nullptr)) old->DropReference();
  }

  T* get() const { return object_; }
  T* operator->() const { return object_; }
  T& operator*() const { return *object_; }
  explicit operator bool() const { return object_ != nullptr; }
  bool operator==(const CRefPtr& other) const = default;

 private:
  T* object_ = nullptr;
};

template <class T, class... A>
CRefPtr<T> MakeRef(A&&... args) {
  return CRefPtr<T>(new T(std::forward<A>(args)...));
}

// A pointer that does not own and reads null once the object is destroyed.
template <class T>
class CWeakPtr {
 public:
  CWeakPtr() = default;
  CWeakPtr(std::nullptr_t) {}
  CWeakPtr(T* object) { Bind(object); }
  CWeakPtr(const CWeakPtr& other) { Bind(other.get()); }
  CWeakPtr& operator=(const CWeakPtr& other) {
    if (this != &other) Reset(other.get());
    return *this;
  }
  CWeakPtr& operator=(T* object) {
    Reset(object);
    return *this;
  }
  ~CWeakPtr() { Unbind(); }

  T* get() const { return link_ && link_->target ? static_cast<T*>(link_->target) : nullptr; }
  T* operator->() const { return get(); }
  explicit operator bool() const { return get() != nullptr; }
  // A counted reference for the length of a call into the object.
  CRefPtr<T> Lock() const { return CRefPtr<T>(get()); }
  void Reset(T* object = nullptr) {
    Unbind();
    Bind(object);
  }

 private:
  void Bind(T* object) {
    if (!object) return;
    link_ = object->Link();
    link_->weak_count++;
  }
  void Unbind() {
    if (!link_) return;
    if (--link_->weak_count == 0 && !link_->target) delete link_;
    link_ = nullptr;
  }

  WeakLink* link_ = nullptr;
};

}  // namespace gui
