// The machine's parts, one per topic, and the state of the running scenario.
#pragma once
#include <csetjmp>
#include <deque>
#include <memory>
#include <vector>

#include "platform/uefi/status_code.h"
#include "tests/host/hardware.h"
#include "tests/host/internal/common.h"
#include "tests/host/internal/console.h"
#include "tests/host/internal/events.h"
#include "tests/host/internal/files.h"
#include "tests/host/internal/firmware_volume.h"
#include "tests/host/internal/graphics.h"
#include "tests/host/internal/handles.h"
#include "tests/host/internal/images.h"
#include "tests/host/internal/memory.h"
#include "tests/host/internal/pointer.h"
#include "tests/host/internal/variables.h"
#include "tests/host/machine.h"
#include "tests/host/volume.h"

namespace host {

struct Parts {
  explicit Parts(Machine& machine, Options options) : machine(machine), options(std::move(options)) {}

  Machine& machine;
  Options options;
  efi::SystemTable system_table{};
  efi::BootServices boot_services{};
  efi::RuntimeServices runtime_services{};
  std::vector<efi::ConfigurationTable> configuration;
  std::vector<char16_t> vendor;

  // Destroyed in reverse order: the devices go before the handle database and the pool.
  Memory memory;
  Events events;
  Handles handles;
  VariableStore variables;
  FakeHardware hardware;
  Console console;
  Graphics graphics;
  Pointer pointer;
  std::vector<std::unique_ptr<VolumeDevice>> volumes;
  std::vector<std::unique_ptr<FirmwareVolumeDevice>> firmware_volumes;
  Images images;
  std::deque<std::vector<uint8_t>> owned_paths;
  efi::StatusCodeProtocol status_code_protocol{};
  alignas(8) uint8_t hob_list[64] = {};
  std::vector<StatusCodeRecord> status_codes;

  efi::Handle driver_image = nullptr;
  int resets = 0;
  uint64_t monotonic = 0;
  uint64_t watchdog_timeout = 0;
  uint8_t next_usb_port = 1;

  // The running Run(), if any: an unwinding outcome jumps back to it.
  struct RunFrame {
    std::jmp_buf jump;
    Outcome outcome;
  };
  RunFrame* run = nullptr;
  bool running() const { return run != nullptr; }
  // Ends the running scenario with `outcome` (a reset also drops the volatile state). Without a running
  // scenario the test has broken the contract: it fails and the process stops.
  [[noreturn]] void Unwind(Outcome outcome);
};

void FillHandleServices(efi::BootServices& bs);
void FillEventServices(efi::BootServices& bs);
void FillMemoryServices(efi::BootServices& bs);
void FillImageServices(efi::BootServices& bs);
void FillVariableServices(efi::RuntimeServices& rt);
void FillTimeServices(efi::RuntimeServices& rt);
void InstallStatusCode(Parts& parts);

}  // namespace host
