// The PPPoE session's link data, published for the module that carries IP over the session. Its layout is
// read by other modules: the byte order of each field is part of it.
#pragma once
#include <cstdint>

#include "platform/uefi/base.h"

namespace update::net::pppoe {

#pragma pack(push, 1)
struct VornPppoeData {
  uint8_t valid;  // 1 while the session is up
  uint8_t client_address[6];
  uint8_t server_address[6];
  uint8_t reserved;
  uint16_t ether_type;    // 0x8864, little-endian
  uint8_t version_type;   // 0x11
  uint8_t code;           // 0
  uint8_t session_id[2];  // as on the wire
  uint16_t ppp_protocol;  // 0x0021, little-endian
};
#pragma pack(pop)
static_assert(sizeof(VornPppoeData) == 22);
static_assert(offsetof(VornPppoeData, ether_type) == 14 && offsetof(VornPppoeData, session_id) == 18);

inline constexpr efi::Guid kVornPppoeDataGuid = efi::MakeGuid("A9ED37BF-4A20-469B-86C2-B90FB6F3F7F4");

}  // namespace update::net::pppoe
