// Interrupt masking, thread pointer and private stack around every entry into the driver.
//
// Interrupts are masked while our code runs: the Debian archives (zlib, pixman, FreeType, Cairo, libpng) and
// musl and libgcc address below the stack pointer, and a firmware timer interrupt taken there overwrites live
// data. They come back on inside firmware calls only, so a wait loop must call Stall to let timers run.
#include "platform/runtime.h"

#include <cstdint>
#include <cstring>

namespace platform::runtime {
namespace {

constexpr uint64_t kInterruptFlag = 0x200;
constexpr uint32_t kFsBaseMsr = 0xC0000100;
constexpr size_t kStackSize = 1 << 20;
constexpr uint8_t kStackFill = 0xA5;

alignas(16) uint8_t stack[kStackSize];
// Thread-local data lies below the thread pointer; the linker script checks that it fits.
struct alignas(64) ThreadBlock {
  uint8_t tls[1024];
  uint64_t tcb[64];
} thread;
uint64_t firmware_flags;  // the interrupt state the firmware believes it has
// While one of our entries waits in a call out, its frames sit at the top of the stack. An entry that comes
// back through another image (its flash driver calling our progress callback from its own stack) must start
// below them and below that image's entry frames, which also lie on our stack.
unsigned entry_depth = 0;
uint8_t* call_out_frame = nullptr;
constexpr size_t kReentryGap = 16 << 10;
constexpr uintptr_t kStackAlignment = 16;

uint64_t Flags() {
  uint64_t f;
  asm volatile("pushfq; pop %0" : "=r"(f));
  return f;
}
uint64_t ReadMsr(uint32_t r) {
  uint32_t lo, hi;
  asm volatile("rdmsr" : "=a"(lo), "=d"(hi) : "c"(r));
  return uint64_t(hi) << 32 | lo;
}
void WriteMsr(uint32_t r, uint64_t v) {
  asm volatile("wrmsr" ::"c"(r), "a"(uint32_t(v)), "d"(uint32_t(v >> 32)) : "memory");
}
uint64_t Mask() {
  uint64_t f = Flags();
  asm volatile("cli" ::: "memory");
  return f;
}
void Unmask(uint64_t f) {
  if (f & kInterruptFlag) asm volatile("sti" ::: "memory");
}

extern "C" void call_on_stack(void* context, EntryFunction function, void* top);
asm(R"(.text
.type call_on_stack,@function
call_on_stack: push %rbp; mov %rsp,%rbp; mov %rdx,%rsp; call *%rsi; leave; ret)");

}  // namespace

void PrepareFirstEntry() {
  thread.tcb[0] = uint64_t(thread.tcb);
  thread.tcb[5] = __builtin_ia32_rdtsc() << 8;  // %fs:0x28, the stack protector's value
  memset(stack, kStackFill, sizeof stack);
}

void BeforeFirmwareCall() {
  auto* here = static_cast<uint8_t*>(__builtin_frame_address(0));
  if (size_t(here - stack) < sizeof stack) call_out_frame = here;
  Unmask(firmware_flags);
}
void AfterFirmwareCall() { firmware_flags = Mask(); }  // RaiseTPL and RestoreTPL may have changed it

void EnterRaw(EntryFunction function, void* context) {
  uint64_t entry = Mask();
  uint64_t outer = firmware_flags, fs = ReadMsr(kFsBaseMsr);
  firmware_flags = entry;
  WriteMsr(kFsBaseMsr, uint64_t(thread.tcb));
  bool nested = uint64_t(__builtin_frame_address(0)) - uint64_t(stack) < sizeof stack;
  uint8_t* waiting = call_out_frame;
  entry_depth++;
  if (nested) {
    function(context);
  } else {
    uint8_t* top = stack + sizeof stack;
    if (entry_depth > 1 && waiting && size_t(waiting - stack) > kReentryGap)
      top = reinterpret_cast<uint8_t*>((uintptr_t(waiting) - kReentryGap) & ~(kStackAlignment - 1));
    call_on_stack(context, function, top);
  }
  entry_depth--;
  call_out_frame = waiting;
  WriteMsr(kFsBaseMsr, fs);
  firmware_flags = outer;
  Unmask(entry);
}

size_t StackUsed() {
  size_t i = 0;
  while (i < sizeof stack && stack[i] == kStackFill) i++;
  return sizeof stack - i;
}

}  // namespace platform::runtime
