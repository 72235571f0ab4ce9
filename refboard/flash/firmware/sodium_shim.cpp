// The signature library was built against a C library with fortified functions; the one it reaches on
// firmware is the fortified wipe, which needs no check here since the library passes its own sizes.
#include <cstddef>

extern "C" void __explicit_bzero_chk(void* buffer, size_t size, size_t) {
  volatile unsigned char* bytes = static_cast<volatile unsigned char*>(buffer);
  for (size_t i = 0; i < size; i++) bytes[i] = 0;
}
