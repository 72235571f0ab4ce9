// The fake hardware: recorded ports with scripted reads, tables for MSRs, CPUID and registers, a time-stamp
// counter on the virtual clock, and the reset control port.
#include "tests/host/hardware.h"

#include "tests/host/internal/parts.h"

namespace host {

namespace {
constexpr uint8_t kFloatingBus = 0xFF;
constexpr uint32_t kUnmappedRegister = 0xFFFFFFFF;
// Each counter read takes one clock unit (100 ns), so that a loop spinning on it ends.
constexpr uint64_t kUnitsPerRead = 1;
}  // namespace

void FakeHardware::QueuePortReads(uint16_t port, std::vector<uint8_t> values) {
  auto& queue = queued_reads_[port];
  queue.insert(queue.end(), values.begin(), values.end());
}

void FakeHardware::SetPortValue(uint16_t port, uint8_t value) { port_values_[port] = value; }

void FakeHardware::OnPortWrite(uint16_t port, std::function<void(uint8_t)> handler) {
  write_handlers_[port] = std::move(handler);
}

std::vector<uint8_t> FakeHardware::WritesTo(uint16_t port) const {
  std::vector<uint8_t> values;
  for (const PortWrite& write : port_writes_)
    if (write.port == port) values.push_back(write.value);
  return values;
}

uint8_t FakeHardware::In8(uint16_t port) {
  auto queued = queued_reads_.find(port);
  if (queued != queued_reads_.end() && !queued->second.empty()) {
    uint8_t value = queued->second.front();
    queued->second.pop_front();
    return value;
  }
  auto fixed = port_values_.find(port);
  return fixed != port_values_.end() ? fixed->second : kFloatingBus;
}

void FakeHardware::Out8(uint16_t port, uint8_t value) {
  port_writes_.push_back(PortWrite{port, value});
  if (auto handler = write_handlers_.find(port); handler != write_handlers_.end()) handler->second(value);
  if (port == kResetControlPort && (value == kColdReset || value == kWarmReset))
    P().machine.Reset(value == kColdReset ? efi::ResetType::Cold : efi::ResetType::Warm);
}

uint64_t FakeHardware::ReadMsr(uint32_t index) {
  auto it = msrs.find(index);
  return it != msrs.end() ? it->second : 0;
}

void FakeHardware::WriteMsr(uint32_t index, uint64_t value) { msrs[index] = value; }

platform::CpuidResult FakeHardware::Cpuid(uint32_t leaf, uint32_t subleaf) {
  auto it = cpuid.find({leaf, subleaf});
  return it != cpuid.end() ? it->second : platform::CpuidResult{};
}

uint32_t FakeHardware::Read32(uint64_t address) {
  auto it = mmio.find(address);
  return it != mmio.end() ? it->second : kUnmappedRegister;
}

void FakeHardware::Write32(uint64_t address, uint32_t value) { mmio[address] = value; }

uint64_t FakeHardware::TimeStamp() {
  Events& events = P().events;
  events.Nudge(kUnitsPerRead);
  events.CheckTimeLimit();
  return events.now() * kTicksPerMicrosecond / Events::kUnitsPerMicrosecond;
}

}  // namespace host
