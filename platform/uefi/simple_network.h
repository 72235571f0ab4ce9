// EFI_SIMPLE_NETWORK_PROTOCOL: the network card's frame interface, beneath the managed network layer.
#pragma once
#include <cstddef>

#include "platform/uefi/managed_network.h"

namespace efi {

namespace snp_interrupt {
inline constexpr uint32_t kReceive = 0x01;
inline constexpr uint32_t kTransmit = 0x02;
}  // namespace snp_interrupt

struct SimpleNetwork {
  uint64_t revision;
  Function<Status(SimpleNetwork*)> Start;
  Function<Status(SimpleNetwork*)> Stop;
  Function<Status(SimpleNetwork*, uint64_t extra_rx, uint64_t extra_tx)> Initialize;
  Function<Status(SimpleNetwork*, bool extended_verification)> Reset;
  Function<Status(SimpleNetwork*)> Shutdown;
  Function<Status(SimpleNetwork*, uint32_t enable, uint32_t disable, bool reset_mcast, uint64_t mcast_count,
                  MacAddress* mcast)>
      ReceiveFilters;
  Function<Status(SimpleNetwork*, bool reset, MacAddress* address)> StationAddress;
  Function<Status(SimpleNetwork*, bool reset, uint64_t* size, void* table)> Statistics;
  Function<Status(SimpleNetwork*, bool ipv6, void* ip, MacAddress* mac)> MCastIpToMac;
  Function<Status(SimpleNetwork*, bool read, uint64_t offset, uint64_t size, void* buffer)> NvData;
  // Reports the interrupt status, and hands back one transmitted buffer (null when none finished).
  Function<Status(SimpleNetwork*, uint32_t* interrupt_status, void** tx_buffer)> GetStatus;
  // header_size 0: `buffer` is the whole frame. Otherwise the card writes the media header into the first
  // header_size bytes from the addresses and protocol (host byte order) given.
  Function<Status(SimpleNetwork*, uint64_t header_size, uint64_t buffer_size, void* buffer,
                  MacAddress* source, MacAddress* destination, uint16_t* protocol)>
      Transmit;
  // On entry *buffer_size is the room in `buffer`; on return the frame's size (header included).
  Function<Status(SimpleNetwork*, uint64_t* header_size, uint64_t* buffer_size, void* buffer,
                  MacAddress* source, MacAddress* destination, uint16_t* protocol)>
      Receive;
  Event wait_for_packet;
  SimpleNetworkMode* mode;
};
static_assert(offsetof(SimpleNetwork, GetStatus) == 88 && offsetof(SimpleNetwork, Transmit) == 96);
static_assert(offsetof(SimpleNetwork, Receive) == 104 && offsetof(SimpleNetwork, mode) == 120);
static_assert(sizeof(SimpleNetwork) == 128);

inline constexpr Guid kSimpleNetworkProtocolGuid = MakeGuid("A19832B9-AC25-11D3-9A2D-0090273FC14D");

}  // namespace efi
