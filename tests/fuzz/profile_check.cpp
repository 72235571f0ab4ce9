// Overclocking profiles as a USB drive hands them back: the board's check that takes a file whole or not at
// all. Whatever the bytes, the check answers without reading past them.
#include <cstdint>
#include <span>

#include "refboard/board_forms.h"
#include "refboard/setup_forms/oc_profile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  constexpr uint32_t kFamily = 0x00800F10;
  std::span<const uint8_t> file(data, size);
  (void)board_forms::CheckProfile(file, board_forms::store_oc_setup::kSize, kFamily);
  (void)board_forms::CheckProfile(
      file, size > board_forms::kProfileHeaderSize ? size - board_forms::kProfileHeaderSize : 0, kFamily);
  return 0;
}
