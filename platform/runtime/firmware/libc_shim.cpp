// What the Debian archives and libstdc++'s headers need beyond musl's pure functions: the C heap over pool
// memory, a few stand-ins that report "not available", and traps for what must never be reached.
// No libc header is included, so that the stand-ins need not match its prototypes.
#include <cstdarg>
#include <cstddef>
#include <cstdint>

#include "platform/system.h"
#include "platform/uefi/system_table.h"

namespace {
[[noreturn]] void Die(const char* why) {
  platform::DebugConsoleWrite("FATAL: ");
  platform::DebugConsoleWrite(why);
  platform::DebugConsoleWrite("\n");
  for (;;) asm volatile("cli; hlt");
}
}  // namespace

extern "C" {
void *memcpy(void*, const void*, size_t), *memset(void*, int, size_t);
int vsnprintf(char*, size_t, const char*, va_list);
[[noreturn]] void longjmp(void*, int);

// Pool memory is 8-aligned and compiled code expects 16: a header in front keeps the block and the size.
struct HeapHeader {
  void* block;
  size_t size;
};
static_assert(sizeof(HeapHeader) == 16);

void* malloc(size_t n) {
  void* block;
  if (n > SIZE_MAX - 64 || !platform::Sys().boot) return nullptr;
  if (efi::IsError(platform::Boot().AllocatePool(efi::MemoryType::LoaderData, n + 32, &block)))
    return nullptr;
  auto* h = reinterpret_cast<HeapHeader*>((uintptr_t(block) + 15) & ~uintptr_t(15));
  *h = {block, n};
  return h + 1;
}
void free(void* p) {
  if (p) efi::Ignore(platform::Boot().FreePool(static_cast<HeapHeader*>(p)[-1].block));
}
void* calloc(size_t a, size_t b) {
  size_t n;
  void* p = __builtin_mul_overflow(a, b, &n) ? nullptr : malloc(n);
  return p ? memset(p, 0, n) : p;
}
void* realloc(void* p, size_t n) {
  void* q = malloc(n);
  if (p && q) {
    size_t old = static_cast<HeapHeader*>(p)[-1].size;
    memcpy(q, p, old < n ? old : n);
    free(p);
  }
  return q;
}
void* aligned_alloc(size_t alignment, size_t n) { return alignment <= 16 ? malloc(n) : nullptr; }
int posix_memalign(void** out, size_t alignment, size_t n) {
  *out = aligned_alloc(alignment, n);
  return *out ? 0 : 12;
}

void* __dso_handle;
char __libc_single_threaded = 1;
void* stderr;
void* stdout;
int* __errno_location() {
  static int e;
  return &e;
}
int* ___errno_location() __attribute__((alias("__errno_location")));  // musl's internal name
void* __memcpy_chk(void* d, const void* s, size_t n, size_t room) {
  if (n > room) Die(__func__);
  return memcpy(d, s, n);
}
void* __memset_chk(void* d, int c, size_t n, size_t room) {
  if (n > room) Die(__func__);
  return memset(d, c, n);
}
// The wipe of the crypto library (built against a fortified C library): stores the compiler keeps.
void __explicit_bzero_chk(void* d, size_t n, size_t room) {
  if (n > room) Die(__func__);
  volatile unsigned char* bytes = static_cast<volatile unsigned char*>(d);
  for (size_t i = 0; i < n; i++) bytes[i] = 0;
}
int __sprintf_chk(char* s, int, size_t room, const char* f, ...) {
  va_list a;
  va_start(a, f);
  int n = vsnprintf(s, room > 0x7FFFFFFF ? 0x7FFFFFFF : room, f, a);
  va_end(a);
  return n;
}
int __snprintf_chk(char* s, size_t n, int, size_t, const char* f, ...) {
  va_list a;
  va_start(a, f);
  int r = vsnprintf(s, n, f, a);
  va_end(a);
  return r;
}
int __vsnprintf_chk(char* s, size_t n, int, size_t, const char* f, va_list a) {
  return vsnprintf(s, n, f, a);
}
void __longjmp_chk(void* b, int v) { longjmp(b, v); }
void __assert_fail(const char* text, const char*, int, const char*) { Die(text); }

#define RETURN_ZERO(f) \
  long f() { return 0; }
#define RETURN_FAILURE(f) \
  long f() { return -1; }
#define TRAP(f) \
  void f() { Die(#f); }
RETURN_ZERO(pthread_mutex_init)
RETURN_ZERO(pthread_mutex_destroy)
RETURN_ZERO(pthread_mutex_lock)
RETURN_ZERO(pthread_mutex_unlock)
RETURN_ZERO(pthread_mutexattr_init)
RETURN_ZERO(pthread_mutexattr_destroy)
RETURN_ZERO(pthread_mutexattr_settype)
RETURN_ZERO(pthread_once)
RETURN_ZERO(__cxa_atexit)
RETURN_ZERO(atexit)
RETURN_ZERO(getenv)
RETURN_ZERO(fopen)
RETURN_ZERO(fclose)
RETURN_ZERO(fread)
RETURN_ZERO(__wrap_fwrite)
RETURN_ZERO(fputc)
RETURN_ZERO(fputs)
RETURN_ZERO(fflush)
RETURN_ZERO(ferror)
RETURN_ZERO(fprintf)
RETURN_ZERO(__fprintf_chk)
RETURN_ZERO(__printf_chk)
RETURN_ZERO(__lockfile)
RETURN_ZERO(__unlockfile)
RETURN_ZERO(__stdio_exit_needed)
RETURN_ZERO(gmtime)
RETURN_ZERO(time)
RETURN_FAILURE(open)
RETURN_FAILURE(close)
RETURN_FAILURE(read)
RETURN_FAILURE(fstat)
RETURN_FAILURE(fcntl)
RETURN_FAILURE(mmap)
RETURN_FAILURE(munmap)
RETURN_FAILURE(access)
RETURN_FAILURE(remove)
TRAP(abort)
TRAP(__stack_chk_fail)
TRAP(__cxa_pure_virtual)
TRAP(newlocale)
TRAP(freelocale)
TRAP(strtod_l)
TRAP(strerror)
// Fontconfig is never asked: faces come from cairo_ft_font_face_create_for_ft_face.
TRAP(FcConfigGetCurrent)
TRAP(FcConfigSubstitute)
TRAP(FcDefaultSubstitute)
TRAP(FcFontMatch)
TRAP(FcInitBringUptoDate)
TRAP(FcPatternAddBool)
TRAP(FcPatternAddDouble)
TRAP(FcPatternAddInteger)
TRAP(FcPatternAddString)
TRAP(FcPatternCreate)
TRAP(FcPatternDel)
TRAP(FcPatternDestroy)
TRAP(FcPatternDuplicate)
TRAP(FcPatternGet)
TRAP(FcPatternGetBool)
TRAP(FcPatternGetFTFace)
TRAP(FcPatternGetInteger)
TRAP(FcPatternGetString)
// cairo_show_text and cairo_text_extents reach this one, so it is real (weak: not every image has FreeType).
unsigned FT_Get_Char_Index(void*, unsigned long) __attribute__((weak));
unsigned FcFreeTypeCharIndex(void* face, unsigned c) {
  return FT_Get_Char_Index ? FT_Get_Char_Index(face, c) : 0;
}
}

void* operator new(size_t n) {
  void* p = malloc(n);
  if (!p) Die("out of memory");
  return p;
}
void* operator new[](size_t n) { return operator new(n); }
void operator delete(void* p) noexcept { free(p); }
void operator delete[](void* p) noexcept { free(p); }
void operator delete(void* p, size_t) noexcept { free(p); }
void operator delete[](void* p, size_t) noexcept { free(p); }

namespace std {
class type_info;
struct _Sp_make_shared_tag {
  static bool _S_eq(const type_info&) noexcept;
};
bool _Sp_make_shared_tag::_S_eq(const type_info&) noexcept { return false; }
TRAP(__throw_bad_alloc)
TRAP(__throw_bad_array_new_length)
TRAP(__throw_bad_function_call)
TRAP(__throw_bad_optional_access)
TRAP(__throw_bad_variant_access)
void __throw_length_error(const char* why) { Die(why); }
void __throw_logic_error(const char* why) { Die(why); }
void __throw_out_of_range(const char* why) { Die(why); }
void __throw_out_of_range_fmt(const char* why, ...) { Die(why); }
void __throw_invalid_argument(const char* why) { Die(why); }
}  // namespace std
