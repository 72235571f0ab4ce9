// EFI_MANAGED_NETWORK_PROTOCOL, its service binding, and the Simple Network mode data it reports.
#pragma once
#include "platform/uefi/service_binding.h"

namespace efi {

struct SimpleNetworkMode {
  uint32_t state, hw_address_size, media_header_size, max_packet_size, nv_ram_size, nv_ram_access_size,
      receive_filter_mask, receive_filter_setting, max_mcast_filter_count, mcast_filter_count;
  MacAddress mcast_filter[16];
  MacAddress current_address, broadcast_address, permanent_address;
  uint8_t if_type;
  bool mac_address_changeable, multiple_tx_supported, media_present_supported, media_present;
};
static_assert(offsetof(SimpleNetworkMode, current_address) == 552);
static_assert(offsetof(SimpleNetworkMode, if_type) == 648 && sizeof(SimpleNetworkMode) == 656);

struct ManagedNetworkConfigData {
  uint32_t received_queue_timeout_value, transmit_queue_timeout_value;
  uint16_t protocol_type_filter;
  bool enable_unicast_receive, enable_multicast_receive, enable_broadcast_receive, enable_promiscuous_receive,
      flush_queues_on_reset, enable_receive_timestamps, disable_background_polling;
};
static_assert(offsetof(ManagedNetworkConfigData, enable_unicast_receive) == 10);
static_assert(sizeof(ManagedNetworkConfigData) == 20);

struct ManagedNetworkReceiveData {
  Time timestamp;
  Event recycle_event;
  uint32_t packet_length, header_length, address_length, data_length;
  bool broadcast_flag, multicast_flag, promiscuous_flag;
  uint16_t protocol_type;
  void* destination_address;
  void* source_address;
  void* media_header;
  void* packet_data;
};
static_assert(offsetof(ManagedNetworkReceiveData, protocol_type) == 44);
static_assert(offsetof(ManagedNetworkReceiveData, packet_data) == 72 &&
              sizeof(ManagedNetworkReceiveData) == 80);

struct ManagedNetworkFragmentData {
  uint32_t fragment_length;
  void* fragment_buffer;
};

struct ManagedNetworkTransmitData {
  MacAddress* destination_address;
  MacAddress* source_address;
  uint16_t protocol_type;
  uint32_t data_length;
  uint16_t header_length, fragment_count;
  ManagedNetworkFragmentData fragment_table[1];
};
static_assert(offsetof(ManagedNetworkTransmitData, data_length) == 20);
static_assert(offsetof(ManagedNetworkTransmitData, fragment_table) == 32);
static_assert(sizeof(ManagedNetworkTransmitData) == 48);

struct ManagedNetworkCompletionToken {
  Event event;
  Status status;
  union {
    ManagedNetworkReceiveData* rx_data;
    ManagedNetworkTransmitData* tx_data;
  } packet;
};
static_assert(sizeof(ManagedNetworkCompletionToken) == 24);

struct ManagedNetwork {
  Function<Status(ManagedNetwork*, ManagedNetworkConfigData*, SimpleNetworkMode*)> GetModeData;
  Function<Status(ManagedNetwork*, const ManagedNetworkConfigData*)> Configure;
  Function<Status(ManagedNetwork*, bool ipv6, const void* ip_address, MacAddress*)> McastIpToMac;
  Function<Status(ManagedNetwork*, bool join, const MacAddress*)> Groups;
  Function<Status(ManagedNetwork*, ManagedNetworkCompletionToken*)> Transmit;
  Function<Status(ManagedNetwork*, ManagedNetworkCompletionToken*)> Receive;
  Function<Status(ManagedNetwork*, ManagedNetworkCompletionToken*)> Cancel;
  Function<Status(ManagedNetwork*)> Poll;
};
static_assert(sizeof(ManagedNetwork) == 8 * 8);

inline constexpr Guid kManagedNetworkServiceBindingProtocolGuid =
    MakeGuid("F36FF770-A7E1-42CF-9ED2-56F0F271F44C");
inline constexpr Guid kManagedNetworkProtocolGuid = MakeGuid("7AB33A91-ACE5-4326-B572-E7EE33D39F16");
inline constexpr Guid kIp4ServiceBindingProtocolGuid = MakeGuid("C51711E7-B4BF-404A-BFB8-0A048EF1FFE4");

}  // namespace efi
