// What the board features' tests share: a machine, the setup's cached variables as a map, and a monitor chip
// whose register writes are recorded.
#pragma once
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "frontend/board/board_variables.h"
#include "frontend/board/fan_model.h"
#include "platform/uefi/board_hardware.h"
#include "platform/uefi/board_setup.h"
#include "tests/host/machine.h"

namespace board_test {

// The host's Open Sans that the board's screens draw with in the tests; empty when the build found none.
inline std::vector<uint8_t> BoardTestFont() {
#ifdef BOARD_TEST_FONT
  std::ifstream in(BOARD_TEST_FONT, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
#else
  return {};
#endif
}

struct CachedVariables {
  static std::map<std::u16string, std::vector<uint8_t>>& Map() {
    static std::map<std::u16string, std::vector<uint8_t>> map;
    return map;
  }
  static frontend::board::CachedVariable Find(const char16_t* name, const efi::Guid&) {
    auto it = Map().find(name);
    if (it == Map().end()) return {};
    return {it->second.data(), it->second.size()};
  }
};

struct RegisterWrite {
  uint8_t bank, index, value;
  bool operator==(const RegisterWrite&) const = default;
};

// A monitor that records every write and reads back what was written.
struct RecordingMonitor {
  static RecordingMonitor*& Current() {
    static RecordingMonitor* current = nullptr;
    return current;
  }
  static efi::Status Unused(efi::HwMonitorRegisterProtocol*) { return EFI_UNSUPPORTED; }
  static efi::Status Read(efi::HwMonitorRegisterProtocol*, uint8_t bank, uint8_t index, uint8_t* value) {
    *value = Current()->registers[bank][index];
    return EFI_SUCCESS;
  }
  static efi::Status Write(efi::HwMonitorRegisterProtocol*, uint8_t bank, uint8_t index, uint8_t value) {
    Current()->registers[bank][index] = value;
    Current()->writes.push_back({bank, index, value});
    return EFI_SUCCESS;
  }
  RecordingMonitor() {
    Current() = this;
    protocol.reserved0 = protocol.reserved1 = protocol.reserved2 = protocol.reserved3 =
        efi::kPublished<&Unused>;
    protocol.ReadRegister = efi::kPublished<&Read>;
    protocol.WriteRegister = efi::kPublished<&Write>;
  }
  ~RecordingMonitor() { Current() = nullptr; }
  efi::HwMonitorRegisterProtocol protocol{};
  uint8_t registers[3][256] = {};
  std::vector<RegisterWrite> writes;
};

class BoardTest : public testing::Test {
 protected:
  BoardTest() {
    CachedVariables::Map().clear();
    frontend::board::BindVariableFinder(&CachedVariables::Find);
    frontend::board::ResetFanModel();
  }
  ~BoardTest() override { frontend::board::BindVariableFinder(nullptr); }
  // The board setup interface as a setup session publishes it: its presence is what the fan model asks for.
  void InstallBoardSetup() { m.Install(nullptr, efi::kBoardSetupInterfaceGuid, &board_setup_); }
  std::vector<uint8_t>& Cached(const char16_t* name, size_t size) {
    auto& v = CachedVariables::Map()[name];
    v.assign(size, 0);
    return v;
  }
  host::Machine m;
  efi::BoardSetupInterface board_setup_{};
};

}  // namespace board_test
