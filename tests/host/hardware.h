// The fake board hardware behind platform::Hw() in host tests: ports are recorded and reads scripted,
// MSRs, CPUID and memory-mapped registers are tables, and the time-stamp counter follows the virtual clock.
#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <utility>
#include <vector>

#include "platform/hardware.h"

namespace host {

class FakeHardware : public platform::Hardware {
 public:
  // Time-stamp ticks per virtual microsecond (a 2 GHz counter). Each read moves the clock by one tick's
  // worth of nanoseconds at least, so a loop that spins on the counter ends.
  static constexpr uint64_t kTicksPerMicrosecond = 2000;
  static constexpr uint16_t kResetControlPort = 0xCF9;
  static constexpr uint8_t kColdReset = 0x0E, kWarmReset = 0x06;

  struct PortWrite {
    uint16_t port;
    uint8_t value;
  };

  // Reads of `port` return the queued values first, then `fallback` (0xFF unless set).
  void QueuePortReads(uint16_t port, std::vector<uint8_t> values);
  void SetPortValue(uint16_t port, uint8_t value);
  // Called for every write to `port` (after recording it).
  void OnPortWrite(uint16_t port, std::function<void(uint8_t value)> handler);
  const std::vector<PortWrite>& port_writes() const { return port_writes_; }
  std::vector<uint8_t> WritesTo(uint16_t port) const;
  void ClearPortWrites() { port_writes_.clear(); }

  std::map<uint32_t, uint64_t> msrs;                                     // unknown MSRs read 0
  std::map<std::pair<uint32_t, uint32_t>, platform::CpuidResult> cpuid;  // (leaf, subleaf); unknown: zeros
  std::map<uint64_t, uint32_t> mmio;                                     // unknown addresses read all ones

  uint8_t In8(uint16_t port) override;
  void Out8(uint16_t port, uint8_t value) override;
  uint64_t ReadMsr(uint32_t index) override;
  void WriteMsr(uint32_t index, uint64_t value) override;
  platform::CpuidResult Cpuid(uint32_t leaf, uint32_t subleaf) override;
  uint32_t Read32(uint64_t address) override;
  void Write32(uint64_t address, uint32_t value) override;
  uint64_t TimeStamp() override;

 private:
  std::vector<PortWrite> port_writes_;
  std::map<uint16_t, std::deque<uint8_t>> queued_reads_;
  std::map<uint16_t, uint8_t> port_values_;
  std::map<uint16_t, std::function<void(uint8_t)>> write_handlers_;
};

}  // namespace host
