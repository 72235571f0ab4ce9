// The PPPoE configuration record: allocated and owned by the caller of PPPOEInit, who fills only the login
// texts; the service fills the rest at init and what it learns on the way, and keeps it for its life.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/uefi/service_binding.h"
#include "update/net/pppoe/pppoe_client.h"

namespace update::net {

struct PppoeConfigData {
  uint8_t* service_name;
  uint32_t service_name_length;
  uint8_t* ac_name;  // from the first offer taken
  uint32_t ac_name_length;
  uint8_t* ac_cookie;  // likewise
  uint32_t ac_cookie_length;
  uint32_t retry_count;                                // resends of the current PADI or PADR
  uint16_t current_protocol, lcp_request_length, mru;  // the PPP protocol being negotiated
  uint8_t accm_flag, mru_flag, login_name_length, login_password_length;
  char login_name[pppoe::kLoginChars + 1];
  char login_password[pppoe::kLoginChars + 1];
  efi::Ipv4Address peer, primary_dns, secondary_dns;
};
static_assert(offsetof(PppoeConfigData, retry_count) == 44 && offsetof(PppoeConfigData, login_name) == 58);
static_assert(offsetof(PppoeConfigData, peer) == 140 && sizeof(PppoeConfigData) == 152);

}  // namespace update::net
