// The program's own string package on a host machine, as the driver's start-up registers it: the utility's
// boxes and captions come from it.
#pragma once
#include <cstdint>
#include <vector>

#include "tests/host/machine.h"

namespace update::test {

// Declare it after the machine: it lets go of the engine's string state before the machine goes.
class ProgramStrings {
 public:
  explicit ProgramStrings(host::Machine& machine);
  ~ProgramStrings();
  ProgramStrings(const ProgramStrings&) = delete;
  ProgramStrings& operator=(const ProgramStrings&) = delete;

 private:
  std::vector<uint8_t> package_list_;
};

}  // namespace update::test
