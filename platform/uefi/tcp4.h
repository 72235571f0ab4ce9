// EFI_TCP4_PROTOCOL and its service binding.
#pragma once
#include "platform/uefi/service_binding.h"

namespace efi {

struct Tcp4AccessPoint {
  bool use_default_address;
  Ipv4Address station_address, subnet_mask;
  uint16_t station_port;
  Ipv4Address remote_address;
  uint16_t remote_port;
  bool active_flag;
};
static_assert(offsetof(Tcp4AccessPoint, station_port) == 10 && offsetof(Tcp4AccessPoint, remote_port) == 16);
static_assert(sizeof(Tcp4AccessPoint) == 20);

struct Tcp4Option {
  uint32_t receive_buffer_size, send_buffer_size, max_syn_backlog, connection_timeout, data_retries,
      fin_timeout, time_wait_timeout, keep_alive_probes, keep_alive_time, keep_alive_interval;
  bool enable_nagle, enable_time_stamp, enable_window_scaling, enable_selective_ack,
      enable_path_mtu_discovery;
};
static_assert(sizeof(Tcp4Option) == 48);

struct Tcp4ConfigData {
  uint8_t type_of_service, time_to_live;
  Tcp4AccessPoint access_point;
  Tcp4Option* control_option;
};
static_assert(offsetof(Tcp4ConfigData, control_option) == 24 && sizeof(Tcp4ConfigData) == 32);

struct Tcp4CompletionToken {
  Event event;
  Status status;
};

struct Tcp4FragmentData {
  uint32_t fragment_length;
  void* fragment_buffer;
};

struct Tcp4ReceiveData {
  bool urgent_flag;
  uint32_t data_length, fragment_count;
  Tcp4FragmentData fragment_table[1];
};
static_assert(offsetof(Tcp4ReceiveData, fragment_table) == 16 && sizeof(Tcp4ReceiveData) == 32);

struct Tcp4TransmitData {
  bool push, urgent;
  uint32_t data_length, fragment_count;
  Tcp4FragmentData fragment_table[1];
};
static_assert(offsetof(Tcp4TransmitData, data_length) == 4 && sizeof(Tcp4TransmitData) == 32);

struct Tcp4IoToken {
  Tcp4CompletionToken completion_token;
  union {
    Tcp4ReceiveData* rx_data;
    Tcp4TransmitData* tx_data;
  } packet;
};
static_assert(sizeof(Tcp4IoToken) == 24);

struct Tcp4CloseToken {
  Tcp4CompletionToken completion_token;
  bool abort_on_close;
};
static_assert(sizeof(Tcp4CloseToken) == 24);

enum class Tcp4ConnectionState : uint32_t {
  Closed,
  Listen,
  SynSent,
  SynReceived,
  Established,
  FinWait1,
  FinWait2,
  Closing,
  TimeWait,
  CloseWait,
  LastAck,
};

struct Tcp4 {
  Function<Status(Tcp4*, Tcp4ConnectionState*, Tcp4ConfigData*, Ip4ModeData*, ManagedNetworkConfigData*,
                  SimpleNetworkMode*)>
      GetModeData;
  Function<Status(Tcp4*, const Tcp4ConfigData*)> Configure;
  Function<Status(Tcp4*, bool delete_route, const Ipv4Address* subnet, const Ipv4Address* mask,
                  const Ipv4Address* gateway)>
      Routes;
  Function<Status(Tcp4*, Tcp4CompletionToken* connection_token)> Connect;
  Function<Status(Tcp4*, void* listen_token)> Accept;
  Function<Status(Tcp4*, Tcp4IoToken*)> Transmit;
  Function<Status(Tcp4*, Tcp4IoToken*)> Receive;
  Function<Status(Tcp4*, Tcp4CloseToken*)> Close;
  Function<Status(Tcp4*, Tcp4CompletionToken*)> Cancel;
  Function<Status(Tcp4*)> Poll;
};
static_assert(sizeof(Tcp4) == 10 * 8);

inline constexpr Guid kTcp4ServiceBindingProtocolGuid = MakeGuid("00720665-67EB-4A99-BAF7-D3C33A1C7CC9");
inline constexpr Guid kTcp4ProtocolGuid = MakeGuid("65530BC7-A359-410F-B010-5AADC7EC2B62");

}  // namespace efi
