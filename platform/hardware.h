// The board's hardware as the driver reaches it directly: I/O ports, MSRs, CPUID, memory-mapped registers and
// the time-stamp counter. Firmware builds get the instructions; host tests install a fake.
#pragma once
#include <cstdint>

namespace platform {

struct CpuidResult {
  uint32_t eax, ebx, ecx, edx;
};

class Hardware {
 public:
  virtual ~Hardware() = default;
  virtual uint8_t In8(uint16_t port) = 0;
  virtual void Out8(uint16_t port, uint8_t value) = 0;
  virtual uint64_t ReadMsr(uint32_t index) = 0;
  virtual void WriteMsr(uint32_t index, uint64_t value) = 0;
  virtual CpuidResult Cpuid(uint32_t leaf, uint32_t subleaf) = 0;
  virtual uint32_t Read32(uint64_t address) = 0;
  virtual void Write32(uint64_t address, uint32_t value) = 0;
  virtual uint64_t TimeStamp() = 0;
};

// The installed hardware; the firmware runtime installs the real one at entry.
Hardware& Hw();
void InstallHardware(Hardware* hardware);

}  // namespace platform
