// Configuration strings as a driver's ExtractConfig or the browser returns them: the element search, the hex
// decoders that turn their numbers and values into bytes, and the stripping of values from results.
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/core/hex.h"
#include "engine/forms/config_strings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // UCS-2 text of the input's pairs of bytes, terminated.
  std::vector<efi::Char16> text(size / 2 + 1, 0);
  for (size_t i = 0; i + 1 < size; i += 2) text[i / 2] = efi::Char16(data[i] | data[i + 1] << 8);
  const bool name_value = size & 1;
  efi::Ignore(engine::forms::FindConfigElement(text.data(), name_value));
  uint8_t buffer[32];
  size_t buffer_size = sizeof buffer;
  size_t digits = 0;
  efi::Ignore(engine::DecodeHexNumber(buffer, &buffer_size, text.data(), &digits));
  buffer_size = sizeof buffer;
  efi::Ignore(engine::DecodeHexWords(buffer, &buffer_size, text.data(), &digits));
  // The browser's results become a request: the text may only shrink, and stays terminated.
  engine::forms::StripConfigValues(text.data());
  if (text.back() != 0) __builtin_trap();
  return 0;
}
