// EFI_UDP4_PROTOCOL and its service binding.
#pragma once
#include "platform/uefi/service_binding.h"

namespace efi {

struct Udp4ConfigData {
  bool accept_broadcast, accept_promiscuous, accept_any_port, allow_duplicate_port;
  uint8_t type_of_service, time_to_live;
  bool do_not_fragment;
  uint32_t receive_timeout, transmit_timeout;
  bool use_default_address;
  Ipv4Address station_address, subnet_mask;
  uint16_t station_port;
  Ipv4Address remote_address;
  uint16_t remote_port;
};
static_assert(offsetof(Udp4ConfigData, station_address) == 17);
static_assert(offsetof(Udp4ConfigData, station_port) == 26);
static_assert(offsetof(Udp4ConfigData, remote_port) == 32);
static_assert(sizeof(Udp4ConfigData) == 36);

struct Udp4SessionData {
  Ipv4Address source_address;
  uint16_t source_port;
  Ipv4Address destination_address;
  uint16_t destination_port;
};
static_assert(offsetof(Udp4SessionData, destination_port) == 10 && sizeof(Udp4SessionData) == 12);

struct Udp4FragmentData {
  uint32_t fragment_length;
  void* fragment_buffer;
};
static_assert(sizeof(Udp4FragmentData) == 16);

struct Udp4TransmitData {
  Udp4SessionData* session_data;
  Ipv4Address* gateway_address;
  uint32_t data_length, fragment_count;
  Udp4FragmentData fragment_table[1];
};
static_assert(sizeof(Udp4TransmitData) == 40);

struct Udp4ReceiveData {
  Time time_stamp;
  Event recycle_signal;
  Udp4SessionData session;
  uint32_t data_length, fragment_count;
  Udp4FragmentData fragment_table[1];
};
static_assert(offsetof(Udp4ReceiveData, data_length) == 36);
static_assert(offsetof(Udp4ReceiveData, fragment_table) == 48 && sizeof(Udp4ReceiveData) == 64);

struct Udp4CompletionToken {
  Event event;
  Status status;
  union {
    Udp4ReceiveData* rx_data;
    Udp4TransmitData* tx_data;
  } packet;
};
static_assert(sizeof(Udp4CompletionToken) == 24);

struct Udp4 {
  Function<Status(Udp4*, Udp4ConfigData*, Ip4ModeData*, ManagedNetworkConfigData*, SimpleNetworkMode*)>
      GetModeData;
  Function<Status(Udp4*, const Udp4ConfigData*)> Configure;
  Function<Status(Udp4*, bool join, const Ipv4Address* multicast)> Groups;
  Function<Status(Udp4*, bool delete_route, const Ipv4Address* subnet, const Ipv4Address* mask,
                  const Ipv4Address* gateway)>
      Routes;
  Function<Status(Udp4*, Udp4CompletionToken*)> Transmit;
  Function<Status(Udp4*, Udp4CompletionToken*)> Receive;
  Function<Status(Udp4*, Udp4CompletionToken*)> Cancel;
  Function<Status(Udp4*)> Poll;
};
static_assert(sizeof(Udp4) == 8 * 8);

inline constexpr Guid kUdp4ServiceBindingProtocolGuid = MakeGuid("83F01464-99BD-45E5-B383-AF6305D8E9E6");
inline constexpr Guid kUdp4ProtocolGuid = MakeGuid("3AD9DF29-4501-478D-B1F8-7F7FE70E50F3");

}  // namespace efi
