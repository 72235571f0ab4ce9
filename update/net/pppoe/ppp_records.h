// The PPP side of the client's data: the PPP context, its list of protocols and the four records on it
// (LCP, PAP, CHAP, IPCP). The client builds the list once and reaches every record through it.
#pragma once
#include <cstdint>
#include <span>

#include "platform/uefi/service_binding.h"
#include "update/net/owned_bytes.h"
#include "update/net/pppoe/pppoe_frame.h"

namespace update::net::pppoe {

class PppoeHost;

// A login text holds up to this many characters, as the update front end takes them.
inline constexpr size_t kLoginChars = 40;

// RFC 1661 state numbering.
enum class PppState : uint8_t {
  kInitial = 0,
  kStarting = 1,
  kClosed = 2,
  kStopped = 3,
  kClosing = 4,
  kStopping = 5,
  kReqSent = 6,
  kAckRcvd = 7,
  kAckSent = 8,
  kOpened = 9,
};
enum class AuthChoice : uint8_t { kNone = 0, kChap = 1, kPap = 2 };

// What the session is doing, and so what the send-next routine sends.
enum class PppPhase : uint16_t {
  kNone = 0,
  kLcp = 1,
  kPapAuthentication = 2,
  kChapAuthentication = 3,
  kIpcp = 4
};
enum class PppProtocolId : uint16_t { kNone = 0, kLcp = 1, kPap = 2, kChap = 3, kIpcp = 4 };
// The client only ever authenticates itself.
inline constexpr uint16_t kRoleAuthenticatingPeer = 1;

// A node's tag: four characters that read as text in memory.
constexpr uint32_t NodeTag(const char (&text)[5]) {
  return uint32_t(uint8_t(text[0])) | uint32_t(uint8_t(text[1])) << 8 | uint32_t(uint8_t(text[2])) << 16 |
         uint32_t(uint8_t(text[3])) << 24;
}
inline constexpr uint32_t kLcpNodeTag = NodeTag("PLCP");
inline constexpr uint32_t kPapNodeTag = NodeTag("PPAP");
inline constexpr uint32_t kChapNodeTag = NodeTag("CHAP");
inline constexpr uint32_t kIpcpNodeTag = NodeTag("IPCP");

// The reply flags of a Configure-Request check.
namespace reply_flag {
inline constexpr uint8_t kRejectPending = 0x01;
inline constexpr uint8_t kNakPending = 0x02;
}  // namespace reply_flag

// The PPPoE link under the session: the two ends and the session id (as a number; high byte first on the
// wire).
struct PppoePeerAddress {
  MacAddress concentrator;
  MacAddress own;
  uint16_t session_id;
};

// One side's LCP options: 1 in a flag means the option is requested.
struct PppOptions {
  uint32_t magic;
  uint32_t accm;
  uint16_t auth_protocol;
  uint8_t pfc_flag, acfc_flag, accm_flag, mru_flag;
  uint8_t magic_flag;  // cleared when the peer rejects our Magic-Number
  uint8_t reserved;
};
static_assert(sizeof(PppOptions) == 16);

// The RFC 1661 restart timer and counter of one control protocol, and the identifier of its latest request.
struct PppRestart {
  uint8_t request_id;
  uint32_t ticks;
  uint32_t tries;
};

// The LCP record. It is also the packet context of IPCP: its received-packet fields describe the packet
// being answered and its Nak and Reject buffers collect the options of either protocol's reply.
struct LCPService {
  uint8_t reply_flags;
  PppState LCPCurrentState;
  uint16_t mru;  // our Maximum-Receive-Unit
  uint16_t nak_length, reject_length;
  // Protocol and length of our next Configure-Request: 0 until the session starts, then LCP's, then IPCP's.
  uint16_t request_protocol, request_length;
  uint16_t peer_mru;
  uint16_t received_protocol, received_length;
  uint8_t ReceiveIdentifier;
  PppOptions ours;
  PppOptions peers;                      // kept zero
  OwnedBytes nak_buffer, reject_buffer;  // MRU bytes each
  PppRestart restart;
};

struct PAPService {
  uint8_t status;  // see pap_status
  uint8_t name_length, password_length;
  uint16_t request_length;
  uint16_t protocol;
  char name[kLoginChars];
  char password[kLoginChars];
};
namespace pap_status {
inline constexpr uint8_t kRequestSent = 1;
inline constexpr uint8_t kNakReceived = 3;
}  // namespace pap_status

struct CHAPService {
  uint16_t status;  // kChapFailureReceived once the authenticator said no
  uint16_t name_length;
  uint16_t PasswordLength;
  char name[kLoginChars + 1];
  char secret[kLoginChars + 1];
};
inline constexpr uint16_t kChapFailureReceived = 4;

struct IPCPService {
  uint8_t reply_flags;
  uint8_t ask_primary_dns, ask_secondary_dns;
  PppState IPCPCurrentState;
  efi::Ipv4Address own, peer, primary_dns, secondary_dns;  // network byte order
  PppRestart restart;
  bool address_from_nak;  // the peer assigned our address: its own address never replaces it
};

struct PppProtocolNode {
  uint32_t tag;
  PppProtocolNode* next;
  PppProtocolId id;
  void* record;
  LCPService* lcp;  // for PAP, CHAP and IPCP
};

struct PPPService {
  PppPhase phase;
  uint16_t link_up;
  uint16_t role;
  uint16_t last_protocol;  // of the last session frame received
  PppProtocolNode* protocols;
  PppoePeerAddress* peer_address;
  PppoeHost* service;  // the PPPoE service that carries the session
};

// The record of a node, by the node's own id: null for a node of another protocol.
template <class Record>
Record* RecordOf(PppProtocolNode* node);
template <>
inline LCPService* RecordOf<LCPService>(PppProtocolNode* node) {
  return node && node->id == PppProtocolId::kLcp ? static_cast<LCPService*>(node->record) : nullptr;
}
template <>
inline PAPService* RecordOf<PAPService>(PppProtocolNode* node) {
  return node && node->id == PppProtocolId::kPap ? static_cast<PAPService*>(node->record) : nullptr;
}
template <>
inline CHAPService* RecordOf<CHAPService>(PppProtocolNode* node) {
  return node && node->id == PppProtocolId::kChap ? static_cast<CHAPService*>(node->record) : nullptr;
}
template <>
inline IPCPService* RecordOf<IPCPService>(PppProtocolNode* node) {
  return node && node->id == PppProtocolId::kIpcp ? static_cast<IPCPService*>(node->record) : nullptr;
}

// The first node with `id`, walking from the head.
inline PppProtocolNode* FindProtocol(const PPPService& ppp, PppProtocolId id) {
  for (PppProtocolNode* n = ppp.protocols; n; n = n->next)
    if (n->id == id) return n;
  return nullptr;
}

}  // namespace update::net::pppoe
