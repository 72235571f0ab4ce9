// Fake network cards for the update clients' glue, on the host machine: Managed Network frames go to and come
// from a scripted PPPoE peer; a DHCP4 service ends its exchange as the test says.
#pragma once
#include <deque>
#include <vector>

#include "platform/uefi/board_setup.h"
#include "platform/uefi/dhcp4.h"
#include "platform/uefi/managed_network.h"
#include "platform/uefi/tcp4.h"
#include "platform/uefi/udp4.h"
#include "tests/host/machine.h"
#include "tests/update/ppp_peer.h"

namespace fake_network {

// The board setup interface as the board's modules publish it, knowing no variable: the PPPoE client asks
// for it before it starts.
class BoardSetupStandIn final : public host::Service {
 public:
  explicit BoardSetupStandIn(host::Machine& machine);

 private:
  static efi::Status EFIAPI FindVariableByName(const efi::Char16*, const efi::Guid*, void**, uint64_t*);
  efi::BoardSetupInterface table_{};
};

class MnpCard final : public host::Service {
 public:
  // Each card is a controller of its own, or one more service of `nic` (a network card's handle).
  MnpCard(host::Machine& machine, ppp_test::ScriptedPeer& peer, efi::Handle nic = nullptr);
  efi::Handle controller() const { return controller_; }
  int children() const { return children_; }
  bool receive_posted() const { return receive_ != nullptr; }
  uint16_t filter() const { return filter_; }
  int ip4_children() const { return ip4_children_; }
  // Leaves the card without an IPv4 stack (the binding is never there).
  void DropIp4();
  // A frame from the peer; dropped unless the filter takes its EtherType.
  void Deliver(std::span<const uint8_t> frame);

 private:
  struct Binding {
    efi::ServiceBinding binding;
    MnpCard* card;
  };
  struct Child {
    efi::ManagedNetwork mnp;
    MnpCard* card;
  };
  static efi::Status EFIAPI CreateChild(efi::ServiceBinding* self, efi::Handle* child);
  static efi::Status EFIAPI CreateIp4Child(efi::ServiceBinding* self, efi::Handle* child);
  static efi::Status EFIAPI DestroyIp4Child(efi::ServiceBinding* self, efi::Handle child);
  static efi::Status EFIAPI DestroyChild(efi::ServiceBinding* self, efi::Handle child);
  static efi::Status EFIAPI GetModeData(efi::ManagedNetwork*, efi::ManagedNetworkConfigData*,
                                        efi::SimpleNetworkMode*);
  static efi::Status EFIAPI Configure(efi::ManagedNetwork*, const efi::ManagedNetworkConfigData*);
  static efi::Status EFIAPI Transmit(efi::ManagedNetwork*, efi::ManagedNetworkCompletionToken*);
  static efi::Status EFIAPI Receive(efi::ManagedNetwork*, efi::ManagedNetworkCompletionToken*);
  static efi::Status EFIAPI Cancel(efi::ManagedNetwork*, efi::ManagedNetworkCompletionToken*);
  static efi::Status EFIAPI Poll(efi::ManagedNetwork*);
  void Complete();

  host::Machine& machine_;
  ppp_test::ScriptedPeer& peer_;
  efi::Handle controller_ = nullptr;
  Binding binding_;
  Binding ip4_binding_;
  uint64_t ip4_protocol_ = 0;  // an IPv4 child's interface: the client never calls into it
  efi::Handle ip4_child_ = nullptr;
  int ip4_children_ = 0;
  Child child_;
  efi::Handle child_handle_ = nullptr;
  int children_ = 0;
  uint16_t filter_ = 0;
  std::deque<ppp_test::Bytes> queue_;
  efi::ManagedNetworkCompletionToken* receive_ = nullptr;
  efi::ManagedNetworkReceiveData rx_{};
  ppp_test::Bytes rx_frame_;
};

// DHCP4 on a controller; each exchange ends as `end` says: a lease after two seconds, no offer (the
// driver gives up after two seconds, unbound), a NAK (unbound at once), or never.
class DhcpCard final : public host::Service {
 public:
  enum class End { kBound, kUnbound, kNak, kNever };
  DhcpCard(host::Machine& machine, End end, efi::Handle nic = nullptr);
  efi::Handle controller() const { return controller_; }
  int children() const { return children_; }
  void set_end(End end) { end_ = end; }

 private:
  struct Binding {
    efi::ServiceBinding binding;
    DhcpCard* card;
  };
  struct Child {
    efi::Dhcp4 dhcp;
    DhcpCard* card;
  };
  static efi::Status EFIAPI CreateChild(efi::ServiceBinding* self, efi::Handle* child);
  static efi::Status EFIAPI CreateIp4Child(efi::ServiceBinding* self, efi::Handle* child);
  static efi::Status EFIAPI DestroyIp4Child(efi::ServiceBinding* self, efi::Handle child);
  static efi::Status EFIAPI DestroyChild(efi::ServiceBinding* self, efi::Handle child);
  static efi::Status EFIAPI GetModeData(efi::Dhcp4*, efi::Dhcp4ModeData*);
  static efi::Status EFIAPI Configure(efi::Dhcp4*, const efi::Dhcp4ConfigData*);
  static efi::Status EFIAPI Start(efi::Dhcp4*, efi::Event);
  static efi::Status EFIAPI Stop(efi::Dhcp4*);

  host::Machine& machine_;
  End end_;
  efi::Handle controller_ = nullptr;
  Binding binding_;
  Child child_;
  efi::Handle child_handle_ = nullptr;
  int children_ = 0;
  efi::Dhcp4State state_ = efi::Dhcp4State::Stopped;
  bool asked_router_ = false;
};

}  // namespace fake_network

namespace fake_network {

// TCP4 to a scripted web server: per connection, per request, the segments it answers with; an empty
// segment closes the connection, a request without a scripted answer meets silence.
class TcpCard final : public host::Service {
 public:
  using Answer = std::vector<std::string>;
  TcpCard(host::Machine& machine, std::vector<std::vector<Answer>> connections, efi::Handle nic = nullptr);
  efi::Handle controller() const { return controller_; }
  int children() const { return children_; }
  bool receive_posted() const { return receive_ != nullptr; }
  // A new script for the connections from now on.
  void Rescript(std::vector<std::vector<Answer>> connections);
  int connects() const { return connects_; }
  const std::vector<std::string>& requests() const { return requests_; }

 private:
  struct Binding {
    efi::ServiceBinding binding;
    TcpCard* card;
  };
  struct Child {
    efi::Tcp4 tcp;
    TcpCard* card;
  };
  static efi::Status EFIAPI CreateChild(efi::ServiceBinding* self, efi::Handle* child);
  static efi::Status EFIAPI CreateIp4Child(efi::ServiceBinding* self, efi::Handle* child);
  static efi::Status EFIAPI DestroyIp4Child(efi::ServiceBinding* self, efi::Handle child);
  static efi::Status EFIAPI DestroyChild(efi::ServiceBinding* self, efi::Handle child);
  static efi::Status EFIAPI Configure(efi::Tcp4*, const efi::Tcp4ConfigData*);
  static efi::Status EFIAPI Routes(efi::Tcp4*, bool, const efi::Ipv4Address*, const efi::Ipv4Address*,
                                   const efi::Ipv4Address*);
  static efi::Status EFIAPI Connect(efi::Tcp4*, efi::Tcp4CompletionToken*);
  static efi::Status EFIAPI Transmit(efi::Tcp4*, efi::Tcp4IoToken*);
  static efi::Status EFIAPI Receive(efi::Tcp4*, efi::Tcp4IoToken*);
  static efi::Status EFIAPI Close(efi::Tcp4*, efi::Tcp4CloseToken*);
  static efi::Status EFIAPI Cancel(efi::Tcp4*, efi::Tcp4CompletionToken*);
  static efi::Status EFIAPI Poll(efi::Tcp4*);
  void Complete();

  host::Machine& machine_;
  std::vector<std::vector<Answer>> connections_;
  efi::Handle controller_ = nullptr;
  Binding binding_;
  Child child_;
  efi::Handle child_handle_ = nullptr;
  int children_ = 0, connects_ = 0;
  size_t answered_ = 0;
  std::deque<std::string> segments_;
  efi::Tcp4IoToken* receive_ = nullptr;
  std::vector<std::string> requests_;
};

}  // namespace fake_network

namespace fake_network {

// UDP4 to a resolver that answers every A query with 192.0.2.80, or misbehaves as `resolver` says.
class UdpCard final : public host::Service {
 public:
  enum class Resolver { kAnswers, kSilent, kNxDomain, kTruncated, kWrongId };
  UdpCard(host::Machine& machine, Resolver resolver, efi::Handle nic = nullptr);
  efi::Handle controller() const { return controller_; }
  int children() const { return children_; }
  int queries() const { return queries_; }
  bool receive_posted() const { return receive_ != nullptr; }
  void set_resolver(Resolver resolver) { resolver_ = resolver; }
  // The resolver each child was configured for, in order.
  const std::vector<efi::Ipv4Address>& remotes() const { return remotes_; }

 private:
  struct Binding {
    efi::ServiceBinding binding;
    UdpCard* card;
  };
  struct Child {
    efi::Udp4 udp;
    UdpCard* card;
  };
  static efi::Status EFIAPI CreateChild(efi::ServiceBinding* self, efi::Handle* child);
  static efi::Status EFIAPI CreateIp4Child(efi::ServiceBinding* self, efi::Handle* child);
  static efi::Status EFIAPI DestroyIp4Child(efi::ServiceBinding* self, efi::Handle child);
  static efi::Status EFIAPI DestroyChild(efi::ServiceBinding* self, efi::Handle child);
  static efi::Status EFIAPI Configure(efi::Udp4*, const efi::Udp4ConfigData*);
  static efi::Status EFIAPI Routes(efi::Udp4*, bool, const efi::Ipv4Address*, const efi::Ipv4Address*,
                                   const efi::Ipv4Address*);
  static efi::Status EFIAPI Transmit(efi::Udp4*, efi::Udp4CompletionToken*);
  static efi::Status EFIAPI Receive(efi::Udp4*, efi::Udp4CompletionToken*);
  static efi::Status EFIAPI Cancel(efi::Udp4*, efi::Udp4CompletionToken*);
  static efi::Status EFIAPI Poll(efi::Udp4*);
  void Complete();

  host::Machine& machine_;
  Resolver resolver_;
  std::vector<efi::Ipv4Address> remotes_;
  efi::Handle controller_ = nullptr;
  Binding binding_;
  Child child_;
  efi::Handle child_handle_ = nullptr;
  int children_ = 0, queries_ = 0;
  std::deque<ppp_test::Bytes> answers_;
  efi::Udp4CompletionToken* receive_ = nullptr;
  efi::Udp4ReceiveData rx_{};
  ppp_test::Bytes rx_bytes_;
};

}  // namespace fake_network
