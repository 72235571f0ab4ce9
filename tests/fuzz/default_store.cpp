// A default store image ("StdDefaults", "MfgDefaults") as NVRAM may hold it: every record walked, every
// variable's current value read, and one named look-up.
#include <cstdint>
#include <vector>

#include "engine/data/nvar.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // An owned copy of exactly the input's size, so that a read past the image is a fault.
  std::vector<uint8_t> image(data, data + size);
  const size_t start = size ? data[0] % 32 : 0;
  engine::NvarStore store;
  engine::InitNvarStore(&store, image.data(), image.size(), start);
  size_t steps = 0;
  for (size_t record = engine::FirstNvarRecord(store); record != engine::kNoNvarRecord;
       record = engine::NextNvarRecord(record, store)) {
    if (++steps > image.size() + 1) __builtin_trap();  // the walk must end
    size_t name_size = 0;
    if (!engine::MatchNvarRecord(record, u"Setup", engine::kDefaultStoresGuid, &name_size, store)) continue;
    size_t data_size = 0;
    if (const uint8_t* value = engine::GetNvarData(record, name_size, &data_size, store)) {
      volatile uint8_t sink = 0;
      for (size_t i = 0; i < data_size; ++i) sink = sink ^ value[i];
    }
  }
  uint8_t buffer[64];
  size_t buffer_size = sizeof buffer;
  efi::Ignore(engine::ReadNvarVariable(u"Setup", &engine::kDefaultStoresGuid, &buffer_size, buffer, store));
  return 0;
}
