// The bytes of a legacy device order ("LegacyDevOrder" and its default image): groups of {u32 device type,
// u16 length (2 + 2 per device), u16 BBS indexes}, laid end to end; and an active load option for a legacy
// device type, as a Legacy BIOS writes one.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace host {

inline std::vector<uint8_t> LegacyGroup(uint32_t type, std::vector<uint16_t> devices) {
  uint16_t length = uint16_t(2 + 2 * devices.size());
  std::vector<uint8_t> g{uint8_t(type), uint8_t(type >> 8), 0, 0, uint8_t(length), uint8_t(length >> 8)};
  for (uint16_t d : devices) g.insert(g.end(), {uint8_t(d), uint8_t(d >> 8)});
  return g;
}

inline std::vector<uint8_t> JoinBytes(std::initializer_list<std::vector<uint8_t>> parts) {
  std::vector<uint8_t> all;
  for (const std::vector<uint8_t>& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

// "Boot####" of an active option whose path is one BBS node of `type` and whose description is one letter.
inline std::vector<uint8_t> LegacyLoadOption(uint16_t type, char16_t description) {
  std::vector<uint8_t> path{5, 1, 8, 0, uint8_t(type), uint8_t(type >> 8), 0, 0, 0x7F, 0xFF, 4, 0};
  std::vector<uint8_t> b{1, 0, 0, 0, uint8_t(path.size()), 0, uint8_t(description), 0, 0, 0};
  b.insert(b.end(), path.begin(), path.end());
  return b;
}

}  // namespace host
