// Objects on the C heap that can fail to allocate: the firmware build has no exception support, so the
// throwing and the nothrow operator new are both out.
#pragma once
#include <cstdlib>
#include <new>
#include <utility>

namespace update::net {

template <class T, class... A>
T* NewObject(A&&... args) {
  void* memory = malloc(sizeof(T));
  return memory ? new (memory) T(std::forward<A>(args)...) : nullptr;
}

template <class T>
void DeleteObject(T* object) {
  if (!object) return;
  object->~T();
  free(object);
}

}  // namespace update::net
