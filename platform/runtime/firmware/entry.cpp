// The image entry of every firmware image built here: self-relocation, thread pointer, private stack,
// interrupt masking (runtime.cpp), real hardware, static constructors, then the image's own main.
#include <cstring>

#include "platform/hardware.h"
#include "platform/runtime.h"
#include "platform/system.h"

namespace {

struct Rela {
  uint64_t offset, info, addend;
};

#pragma GCC visibility push(hidden)
extern "C" {
extern char image_base[];
extern Rela rela_start[], rela_end[];
extern void (*init_start[])(), (*init_end[])();
}
#pragma GCC visibility pop

class RealHardware final : public platform::Hardware {
 public:
  uint8_t In8(uint16_t port) override {
    uint8_t v;
    asm volatile("inb %1,%0" : "=a"(v) : "d"(port));
    return v;
  }
  void Out8(uint16_t port, uint8_t value) override { asm volatile("outb %0,%1" ::"a"(value), "d"(port)); }
  uint64_t ReadMsr(uint32_t index) override {
    uint32_t lo, hi;
    asm volatile("rdmsr" : "=a"(lo), "=d"(hi) : "c"(index));
    return uint64_t(hi) << 32 | lo;
  }
  void WriteMsr(uint32_t index, uint64_t value) override {
    asm volatile("wrmsr" ::"c"(index), "a"(uint32_t(value)), "d"(uint32_t(value >> 32)) : "memory");
  }
  platform::CpuidResult Cpuid(uint32_t leaf, uint32_t subleaf) override {
    platform::CpuidResult r;
    asm volatile("cpuid" : "=a"(r.eax), "=b"(r.ebx), "=c"(r.ecx), "=d"(r.edx) : "a"(leaf), "c"(subleaf));
    return r;
  }
  uint32_t Read32(uint64_t address) override { return *reinterpret_cast<volatile uint32_t*>(address); }
  void Write32(uint64_t address, uint32_t value) override {
    *reinterpret_cast<volatile uint32_t*>(address) = value;
  }
  uint64_t TimeStamp() override { return __builtin_ia32_rdtsc(); }
};

RealHardware* real_hardware;

}  // namespace

namespace platform::runtime {
void PrepareFirstEntry();
}

namespace platform {
void DebugConsoleWrite(const char* text) {
  constexpr uint16_t kDebugConsolePort = 0xE9;
  for (const char* p = text; *p; p++) asm volatile("outb %0,%1" ::"a"(*p), "d"(kDebugConsolePort));
}
}  // namespace platform

extern "C" EFIAPI efi::Status efi_entry(efi::Handle image, efi::SystemTable* table) {
  // The link step rejects every relocation kind but R_X86_64_RELATIVE.
  for (Rela* r = rela_start; r < rela_end; r++)
    *reinterpret_cast<uint64_t*>(image_base + r->offset) = uint64_t(image_base) + r->addend;
  asm volatile("" ::: "memory");
  platform::runtime::PrepareFirstEntry();
  return platform::runtime::Enter([&] {
    static RealHardware hardware;
    real_hardware = &hardware;
    platform::InstallHardware(real_hardware);
    platform::BindSystem(image, table);
    for (auto f = init_start; f < init_end; f++) (*f)();
    return platform::ImageMain(image, table);
  });
}
