// The boot variables as NVRAM may hold them: load options (with their device paths), orders and key options.
#include <cstdint>
#include <vector>

#include "boot/options/load_option.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> bytes(data, data + size);  // exact size: a read past it is a fault
  boot::LoadOptionView view;
  (void)boot::ParseLoadOption(bytes, &view);
  (void)boot::IsWellFormedDevicePath(bytes);
  uint16_t numbers[64];
  if (boot::ParseOrder(bytes, numbers) > std::size(numbers)) __builtin_trap();
  boot::KeyOptionEntry key;
  (void)boot::ParseKeyOption(bytes, &key);
  return 0;
}
