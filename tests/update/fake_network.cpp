/*
 * Plays the firmware's network services for the update clients. A card installs a service binding
 * on a controller; the client creates a child through it and receives a protocol table whose
 * functions find the card again from their self pointer. A card has one child slot and, except for
 * DHCP, one slot for a posted receive token. Sending feeds the peer or the script, arriving data
 * waits in a queue, and Complete joins the queue's front with the posted token and signals its
 * event. DHCP instead ends its exchange through a timer on the machine's clock.
 */
#include "tests/update/fake_network.h"

#include <gtest/gtest.h>

#include <cstring>

namespace fake_network {

using ppp_test::Bytes;

constexpr efi::Guid kIp4ProtocolGuid = efi::MakeGuid("41D94CD2-35B6-455A-8258-D4E51334AADD");

BoardSetupStandIn::BoardSetupStandIn(host::Machine& machine) {
  table_.FindVariableByName = {&FindVariableByName};
  machine.Install(nullptr, efi::kBoardSetupInterfaceGuid, &table_);
}

efi::Status BoardSetupStandIn::FindVariableByName(const efi::Char16*, const efi::Guid*, void**, uint64_t*) {
  return EFI_NOT_FOUND;
}

MnpCard::MnpCard(host::Machine& machine, ppp_test::ScriptedPeer& peer, efi::Handle nic)
    : machine_(machine), peer_(peer) {
  // The protocol table is the first member of Binding and of Child, with the card pointer behind
  // it. That layout is what lets the static functions cast self back to the wrapper, so nothing
  // may be placed before the table.
  binding_ = {{{&CreateChild}, {&DestroyChild}}, this};
  // Null slots are protocol functions this card does not offer; a client that called one would
  // jump through a null pointer.
  child_ = {{{&GetModeData}, {&Configure}, {nullptr}, {nullptr}, {&Transmit}, {&Receive}, {&Cancel}, {&Poll}},
            this};
  // Passing a nic puts several cards' services on one handle, like a single adapter. Without it
  // the card adds a device of its own, with a device path that differs between the four card
  // types.
  controller_ = nic ? nic : machine.AddDevice(host::DevicePathOf({host::PciNode(0, 3)}));
  machine.Install(controller_, efi::kManagedNetworkServiceBindingProtocolGuid, &binding_);
  ip4_binding_ = {{{&CreateIp4Child}, {&DestroyIp4Child}}, this};
  machine.Install(controller_, efi::kIp4ServiceBindingProtocolGuid, &ip4_binding_);
}

void MnpCard::DropIp4() {
  machine_.Uninstall(controller_, efi::kIp4ServiceBindingProtocolGuid, &ip4_binding_);
}

// Separate from the Managed Network child: it has its own slot and count, so a test can see
// whether the client gave the IPv4 child back.
efi::Status MnpCard::CreateIp4Child(efi::ServiceBinding* self, efi::Handle* child) {
  MnpCard* card = reinterpret_cast<Binding*>(self)->card;
  if (card->ip4_child_) return EFI_OUT_OF_RESOURCES;
  card->ip4_child_ = card->machine_.Install(nullptr, kIp4ProtocolGuid, &card->ip4_protocol_);
  card->ip4_children_++;
  *child = card->ip4_child_;
  return EFI_SUCCESS;
}

efi::Status MnpCard::DestroyIp4Child(efi::ServiceBinding* self, efi::Handle child) {
  MnpCard* card = reinterpret_cast<Binding*>(self)->card;
  if (child != card->ip4_child_) return EFI_INVALID_PARAMETER;
  card->machine_.Uninstall(child, kIp4ProtocolGuid, &card->ip4_protocol_);
  card->ip4_child_ = nullptr;
  card->ip4_children_--;
  return EFI_SUCCESS;
}

efi::Status MnpCard::CreateChild(efi::ServiceBinding* self, efi::Handle* child) {
  MnpCard* card = reinterpret_cast<Binding*>(self)->card;
  if (card->child_handle_) return EFI_OUT_OF_RESOURCES;  // one child is all this card has
  card->child_handle_ = card->machine_.Install(nullptr, efi::kManagedNetworkProtocolGuid, &card->child_);
  card->children_++;
  *child = card->child_handle_;
  return EFI_SUCCESS;
}

// Accepts just the handle that CreateChild gave out. The count returns to 0 when the client cleans
// up, which is how a test notices a leaked child.
efi::Status MnpCard::DestroyChild(efi::ServiceBinding* self, efi::Handle child) {
  MnpCard* card = reinterpret_cast<Binding*>(self)->card;
  if (child != card->child_handle_) return EFI_INVALID_PARAMETER;
  // The token belongs to the client. One left posted could still be written and signalled by a
  // later Complete, so the client has to cancel it before destroying the child.
  EXPECT_EQ(card->receive_, nullptr) << "a receive is still posted when the child goes";
  card->machine_.Uninstall(child, efi::kManagedNetworkProtocolGuid, &card->child_);
  card->child_handle_ = nullptr;
  card->children_--;
  return EFI_SUCCESS;
}

efi::Status MnpCard::GetModeData(efi::ManagedNetwork*, efi::ManagedNetworkConfigData*,
                                 efi::SimpleNetworkMode* mode) {
  if (mode) {
    *mode = {};
    mode->media_header_size = 14;
    mode->hw_address_size = 6;
    memcpy(mode->current_address.addr, ppp_test::kClientMac.data(), 6);
  }
  return EFI_SUCCESS;
}

// A null config resets the filter to 0, which Deliver treats as taking any EtherType.
efi::Status MnpCard::Configure(efi::ManagedNetwork* self, const efi::ManagedNetworkConfigData* config) {
  reinterpret_cast<Child*>(self)->card->filter_ = config ? config->protocol_type_filter : 0;
  return EFI_SUCCESS;
}

efi::Status MnpCard::Transmit(efi::ManagedNetwork* self, efi::ManagedNetworkCompletionToken* token) {
  MnpCard* card = reinterpret_cast<Child*>(self)->card;
  const efi::ManagedNetworkTransmitData* tx = token->packet.tx_data;
  // The client must send the frame as one fragment with its header included: with a header of 14
  // and data of 46, the fragment has to be 60 bytes long.
  EXPECT_EQ(tx->fragment_count, 1);
  EXPECT_EQ(tx->header_length + tx->data_length, tx->fragment_table[0].fragment_length);
  card->peer_.SendFrame({static_cast<const uint8_t*>(tx->fragment_table[0].fragment_buffer),
                         tx->fragment_table[0].fragment_length});
  token->status = EFI_SUCCESS;
  // The event is signalled before Transmit returns, so the client must be ready for completion
  // when it makes the call.
  return card->machine_.boot()->SignalEvent(token->event);
}

efi::Status MnpCard::Receive(efi::ManagedNetwork* self, efi::ManagedNetworkCompletionToken* token) {
  MnpCard* card = reinterpret_cast<Child*>(self)->card;
  if (card->receive_) return EFI_ACCESS_DENIED;
  card->receive_ = token;
  // A frame may already be waiting, in which case the token completes inside this call. The TCP
  // and UDP cards differ: there a receive waits for the next Poll.
  card->Complete();
  return EFI_SUCCESS;
}

efi::Status MnpCard::Cancel(efi::ManagedNetwork* self, efi::ManagedNetworkCompletionToken* token) {
  MnpCard* card = reinterpret_cast<Child*>(self)->card;
  if (!token || token != card->receive_) return EFI_NOT_FOUND;
  // The slot is freed and the status set before the signal, so a notify function sees the final
  // status and can post a new receive.
  card->receive_ = nullptr;
  token->status = EFI_ABORTED;
  return card->machine_.boot()->SignalEvent(token->event);
}

efi::Status MnpCard::Poll(efi::ManagedNetwork* self) {
  MnpCard* card = reinterpret_cast<Child*>(self)->card;
  card->peer_.Pump();
  card->Complete();
  return EFI_SUCCESS;
}

// The frame needs at least its 14-byte Ethernet header. Bytes 12 and 13 hold the EtherType, high
// byte first: 0x88 0x63 gives 0x8863, which a filter of 0x8864 drops. Filtering happens on
// arrival, so changing the filter later does not affect frames already queued.
void MnpCard::Deliver(std::span<const uint8_t> frame) {
  uint16_t ether = uint16_t(frame[12] << 8 | frame[13]);
  if (filter_ && ether != filter_) return;
  queue_.emplace_back(frame.begin(), frame.end());
  Complete();
}

void MnpCard::Complete() {
  if (!receive_ || queue_.empty()) return;
  // The frame moves into a member because rx_ carries pointers into it, not a copy. They hold
  // until the next completion replaces rx_frame_, so the client must take what it needs before
  // then. A 60-byte frame is reported as 14 bytes of header and 46 of data.
  rx_frame_ = std::move(queue_.front());
  queue_.pop_front();
  rx_ = {};
  rx_.packet_length = uint32_t(rx_frame_.size());
  rx_.header_length = 14;
  rx_.data_length = uint32_t(rx_frame_.size() - 14);
  rx_.protocol_type = uint16_t(rx_frame_[12] << 8 | rx_frame_[13]);
  rx_.media_header = rx_frame_.data();
  rx_.destination_address = rx_frame_.data();
  rx_.source_address = rx_frame_.data() + 6;
  rx_.packet_data = rx_frame_.data() + 14;
  efi::ManagedNetworkCompletionToken* token = receive_;
  // Cleared before the signal: if the notify function posts another receive, it must find the slot
  // free, and clearing afterwards would wipe out that new token.
  receive_ = nullptr;
  token->status = EFI_SUCCESS;
  token->packet.rx_data = &rx_;
  efi::Ignore(machine_.boot()->SignalEvent(token->event));
}

DhcpCard::DhcpCard(host::Machine& machine, End end, efi::Handle nic) : machine_(machine), end_(end) {
  binding_ = {{{&CreateChild}, {&DestroyChild}}, this};
  child_ = {
      {{&GetModeData}, {&Configure}, {&Start}, {nullptr}, {nullptr}, {&Stop}, nullptr, nullptr, nullptr},
      this};
  controller_ = nic ? nic : machine.AddDevice(host::DevicePathOf({host::PciNode(0, 4)}));
  machine.Install(controller_, efi::kDhcp4ServiceBindingProtocolGuid, &binding_);
}

efi::Status DhcpCard::CreateChild(efi::ServiceBinding* self, efi::Handle* child) {
  DhcpCard* card = reinterpret_cast<Binding*>(self)->card;
  if (card->child_handle_) return EFI_OUT_OF_RESOURCES;
  card->child_handle_ = card->machine_.Install(nullptr, efi::kDhcp4ProtocolGuid, &card->child_);
  card->children_++;
  // A new child starts out stopped, whatever state the previous one ended in.
  card->state_ = efi::Dhcp4State::Stopped;
  *child = card->child_handle_;
  return EFI_SUCCESS;
}

efi::Status DhcpCard::DestroyChild(efi::ServiceBinding* self, efi::Handle child) {
  DhcpCard* card = reinterpret_cast<Binding*>(self)->card;
  if (child != card->child_handle_) return EFI_INVALID_PARAMETER;
  card->machine_.Uninstall(child, efi::kDhcp4ProtocolGuid, &card->child_);
  card->child_handle_ = nullptr;
  card->children_--;
  return EFI_SUCCESS;
}

efi::Status DhcpCard::GetModeData(efi::Dhcp4* self, efi::Dhcp4ModeData* mode) {
  DhcpCard* card = reinterpret_cast<Child*>(self)->card;
  *mode = {};
  mode->state = card->state_;
  // Address, mask and router are filled in for a bound lease alone; in other states they stay
  // zero.
  if (card->state_ == efi::Dhcp4State::Bound) {
    mode->client_address = {{192, 0, 2, 10}};
    mode->subnet_mask = {{255, 255, 255, 0}};
    mode->router_address = {{192, 0, 2, 1}};
  }
  return EFI_SUCCESS;
}

efi::Status DhcpCard::Configure(efi::Dhcp4* self, const efi::Dhcp4ConfigData* config) {
  DhcpCard* card = reinterpret_cast<Child*>(self)->card;
  card->state_ = efi::Dhcp4State::Init;
  // Option 55 is the DHCP parameter request list and code 3 is the router. A list of exactly three
  // codes with the router in the middle counts, such as 1, 3, 6. A null config or one without such
  // a list leaves asked_router_ as it was.
  for (uint32_t i = 0; config && i < config->option_count; i++)
    if (config->option_list[i]->op_code == 55 && config->option_list[i]->length == 3)
      card->asked_router_ = config->option_list[i]->data[1] == 3;
  return EFI_SUCCESS;
}

efi::Status DhcpCard::Start(efi::Dhcp4* self, efi::Event done) {
  DhcpCard* card = reinterpret_cast<Child*>(self)->card;
  EXPECT_TRUE(card->asked_router_);
  // The call succeeds but done is never signalled, so the client has to give up by its own
  // timeout.
  if (card->end_ == End::kNever) return EFI_SUCCESS;
  // The exchange takes two seconds of the machine's time; a NAK ends it at once.
  constexpr uint64_t kExchangeUs = 2000000, kNakUs = 100000;
  // The delay is picked now, but end_ is read again when the timer fires, so a set_end in between
  // changes the outcome and not the time. The callback keeps a pointer to the card, which must
  // outlive it.
  card->machine_.Schedule(card->end_ == End::kNak ? kNakUs : kExchangeUs, [card, done] {
    // If the child was destroyed meanwhile, the client may have closed its event too, so nothing
    // is signalled.
    if (!card->child_handle_) return;
    card->state_ = card->end_ == End::kBound ? efi::Dhcp4State::Bound : efi::Dhcp4State::Init;
    efi::Ignore(card->machine_.boot()->SignalEvent(done));
  });
  return EFI_SUCCESS;
}

efi::Status DhcpCard::Stop(efi::Dhcp4* self) {
  reinterpret_cast<Child*>(self)->card->state_ = efi::Dhcp4State::Stopped;
  return EFI_SUCCESS;
}

}  // namespace fake_network

namespace fake_network {

// The script is indexed by connection, then by request on that connection, and yields the segments
// to send back.
TcpCard::TcpCard(host::Machine& machine, std::vector<std::vector<Answer>> connections, efi::Handle nic)
    : machine_(machine), connections_(std::move(connections)) {
  binding_ = {{{&CreateChild}, {&DestroyChild}}, this};
  child_ = {{{nullptr},
             {&Configure},
             {&Routes},
             {&Connect},
             {nullptr},
             {&Transmit},
             {&Receive},
             {&Close},
             {&Cancel},
             {&Poll}},
            this};
  controller_ = nic ? nic : machine.AddDevice(host::DevicePathOf({host::PciNode(0, 5)}));
  machine.Install(controller_, efi::kTcp4ServiceBindingProtocolGuid, &binding_);
}

// Counting restarts with the new script, so connects() is relative to it. The recorded requests
// and any segments still queued are kept.
void TcpCard::Rescript(std::vector<std::vector<Answer>> connections) {
  connections_ = std::move(connections);
  connects_ = 0;
  answered_ = 0;
}

efi::Status TcpCard::CreateChild(efi::ServiceBinding* self, efi::Handle* child) {
  TcpCard* card = reinterpret_cast<Binding*>(self)->card;
  if (card->child_handle_) return EFI_OUT_OF_RESOURCES;
  card->child_handle_ = card->machine_.Install(nullptr, efi::kTcp4ProtocolGuid, &card->child_);
  card->children_++;
  *child = card->child_handle_;
  return EFI_SUCCESS;
}

efi::Status TcpCard::DestroyChild(efi::ServiceBinding* self, efi::Handle child) {
  TcpCard* card = reinterpret_cast<Binding*>(self)->card;
  if (child != card->child_handle_) return EFI_INVALID_PARAMETER;
  EXPECT_EQ(card->receive_, nullptr) << "a receive is still posted when the child goes";
  card->machine_.Uninstall(child, efi::kTcp4ProtocolGuid, &card->child_);
  card->child_handle_ = nullptr;
  card->children_--;
  // Drops unread segments, so the next child does not receive the tail of an old answer.
  card->segments_.clear();
  return EFI_SUCCESS;
}

efi::Status TcpCard::Configure(efi::Tcp4*, const efi::Tcp4ConfigData* config) {
  EXPECT_EQ(config->access_point.remote_port, 80);
  EXPECT_TRUE(config->access_point.active_flag);
  return EFI_SUCCESS;
}

// Accepts whatever route it is given and records nothing.
efi::Status TcpCard::Routes(efi::Tcp4*, bool, const efi::Ipv4Address*, const efi::Ipv4Address*,
                            const efi::Ipv4Address*) {
  return EFI_SUCCESS;
}

efi::Status TcpCard::Connect(efi::Tcp4* self, efi::Tcp4CompletionToken* token) {
  TcpCard* card = reinterpret_cast<Child*>(self)->card;
  // Once the scripted connections are used up, further ones are refused. With one scripted, the
  // first Connect raises connects_ to 1; the second finds 1 >= 1 and leaves it there. The refusal
  // travels in the token's status, while the return value is that of the signal.
  bool refused = size_t(card->connects_) >= card->connections_.size();
  card->answered_ = 0;
  if (!refused) card->connects_++;
  token->status = refused ? efi::Status(efi::ErrorCode(106)) : EFI_SUCCESS;
  return card->machine_.boot()->SignalEvent(token->event);
}

efi::Status TcpCard::Transmit(efi::Tcp4* self, efi::Tcp4IoToken* token) {
  TcpCard* card = reinterpret_cast<Child*>(self)->card;
  const efi::Tcp4TransmitData* tx = token->packet.tx_data;
  card->requests_.emplace_back(static_cast<const char*>(tx->fragment_table[0].fragment_buffer),
                               tx->fragment_table[0].fragment_length);
  // connects_ counts from 1, so the current connection is one below it; a Connect must have
  // succeeded first. Just the first fragment is recorded, so a request has to fit in one.
  const std::vector<Answer>& answers = card->connections_[card->connects_ - 1];
  if (card->answered_ < answers.size())
    for (const std::string& s : answers[card->answered_]) card->segments_.push_back(s);
  card->answered_++;
  // The transmit completes at once, before the caller gets to poll.
  token->completion_token.status = EFI_SUCCESS;
  return card->machine_.boot()->SignalEvent(token->completion_token.event);
}

efi::Status TcpCard::Receive(efi::Tcp4* self, efi::Tcp4IoToken* token) {
  TcpCard* card = reinterpret_cast<Child*>(self)->card;
  if (card->receive_) return EFI_ACCESS_DENIED;
  card->receive_ = token;
  return EFI_SUCCESS;
}

// Completes at once and leaves a posted receive alone; the client still has to cancel that before
// it destroys the child.
efi::Status TcpCard::Close(efi::Tcp4* self, efi::Tcp4CloseToken* token) {
  TcpCard* card = reinterpret_cast<Child*>(self)->card;
  token->completion_token.status = EFI_SUCCESS;
  return card->machine_.boot()->SignalEvent(token->completion_token.event);
}

efi::Status TcpCard::Cancel(efi::Tcp4* self, efi::Tcp4CompletionToken* token) {
  TcpCard* card = reinterpret_cast<Child*>(self)->card;
  // Cancel is handed the completion token, whereas Receive stored the I/O token around it, so the
  // comparison uses the address of the embedded member.
  if (!card->receive_ || token != &card->receive_->completion_token) return EFI_NOT_FOUND;
  card->receive_ = nullptr;
  token->status = EFI_ABORTED;
  return card->machine_.boot()->SignalEvent(token->event);
}

efi::Status TcpCard::Poll(efi::Tcp4* self) {
  reinterpret_cast<Child*>(self)->card->Complete();
  return EFI_SUCCESS;
}

void TcpCard::Complete() {
  if (!receive_ || segments_.empty()) return;
  efi::Tcp4IoToken* token = receive_;
  receive_ = nullptr;
  std::string& next = segments_.front();
  // The empty segment stays at the front, so later receives on this child report the closed
  // connection too, and segments scripted behind it are not delivered.
  if (next.empty()) {
    token->completion_token.status = efi::ErrorCode(104);  // the server closed the connection
  } else {
    efi::Tcp4ReceiveData* rx = token->packet.rx_data;
    // A segment larger than the client's buffer is spread over several receives: 10 bytes into a
    // 4-byte buffer arrive as 4, 4 and 2. Because fragment_length is overwritten with the size
    // received, the client must set it back to its capacity before posting again.
    size_t n = std::min<size_t>(next.size(), rx->fragment_table[0].fragment_length);
    memcpy(rx->fragment_table[0].fragment_buffer, next.data(), n);
    rx->data_length = uint32_t(n);
    rx->fragment_table[0].fragment_length = uint32_t(n);
    next.erase(0, n);
    // A fully read segment must be removed here, or its empty remainder would be taken for a
    // close.
    if (next.empty()) segments_.pop_front();
    token->completion_token.status = EFI_SUCCESS;
  }
  efi::Ignore(machine_.boot()->SignalEvent(token->completion_token.event));
}

}  // namespace fake_network

namespace fake_network {

UdpCard::UdpCard(host::Machine& machine, Resolver resolver, efi::Handle nic)
    : machine_(machine), resolver_(resolver) {
  binding_ = {{{&CreateChild}, {&DestroyChild}}, this};
  child_ = {{{nullptr}, {&Configure}, {nullptr}, {&Routes}, {&Transmit}, {&Receive}, {&Cancel}, {&Poll}},
            this};
  controller_ = nic ? nic : machine.AddDevice(host::DevicePathOf({host::PciNode(0, 6)}));
  machine.Install(controller_, efi::kUdp4ServiceBindingProtocolGuid, &binding_);
}

efi::Status UdpCard::CreateChild(efi::ServiceBinding* self, efi::Handle* child) {
  UdpCard* card = reinterpret_cast<Binding*>(self)->card;
  if (card->child_handle_) return EFI_OUT_OF_RESOURCES;
  card->child_handle_ = card->machine_.Install(nullptr, efi::kUdp4ProtocolGuid, &card->child_);
  card->children_++;
  *child = card->child_handle_;
  return EFI_SUCCESS;
}

efi::Status UdpCard::DestroyChild(efi::ServiceBinding* self, efi::Handle child) {
  UdpCard* card = reinterpret_cast<Binding*>(self)->card;
  if (child != card->child_handle_) return EFI_INVALID_PARAMETER;
  EXPECT_EQ(card->receive_, nullptr) << "a receive is still posted when the child goes";
  card->machine_.Uninstall(child, efi::kUdp4ProtocolGuid, &card->child_);
  card->child_handle_ = nullptr;
  card->children_--;
  return EFI_SUCCESS;
}

efi::Status UdpCard::Configure(efi::Udp4* self, const efi::Udp4ConfigData* config) {
  EXPECT_EQ(config->remote_port, 53);
  // Adds an entry per call, so configuring the same address twice lists it twice.
  reinterpret_cast<Child*>(self)->card->remotes_.push_back(config->remote_address);
  return EFI_SUCCESS;
}

efi::Status UdpCard::Routes(efi::Udp4*, bool, const efi::Ipv4Address*, const efi::Ipv4Address*,
                            const efi::Ipv4Address*) {
  return EFI_SUCCESS;
}

// Turns the query itself into the answer, which keeps its id and question matching. Then it
// patches the header, appends an A record and damages the result as the resolver mode asks.
efi::Status UdpCard::Transmit(efi::Udp4* self, efi::Udp4CompletionToken* token) {
  UdpCard* card = reinterpret_cast<Child*>(self)->card;
  const efi::Udp4FragmentData& f = token->packet.tx_data->fragment_table[0];
  Bytes answer(static_cast<const uint8_t*>(f.fragment_buffer),
               static_cast<const uint8_t*>(f.fragment_buffer) + f.fragment_length);
  card->queries_++;
  // Bytes 2 and 3 become the flags of a successful response, and byte 7 is the low byte of the
  // answer count.
  answer[2] = 0x81, answer[3] = 0x80, answer[7] = 1;
  // The record's fields are a pointer to the name at offset 12, type 1, class 1, a lifetime of 60
  // seconds, length 4 and the address.
  answer.insert(answer.end(), {0xC0, 0x0C, 0, 1, 0, 1, 0, 0, 0, 60, 0, 4, 192, 0, 2, 80});
  // Keeps the 12-byte header and two bytes of the question, so the message breaks off inside the
  // name.
  constexpr size_t kTruncatedBytes = 14;
  switch (card->resolver_) {
    case Resolver::kAnswers:
      break;
    case Resolver::kSilent:
      answer.clear();
      break;
    case Resolver::kNxDomain:
      answer[3] = 0x83, answer[7] = 0;  // name error, no answer
      break;
    case Resolver::kTruncated:
      answer.resize(kTruncatedBytes);
      break;
    case Resolver::kWrongId:
      // Flips the lowest bit of the id: 0xBEEF would come back as 0xBEEE.
      answer[1] ^= 1;
      break;
  }
  // A silent resolver queues nothing, so the transmit succeeds while the receive stays pending
  // until it is cancelled.
  if (!answer.empty()) card->answers_.push_back(answer);
  token->status = EFI_SUCCESS;
  return card->machine_.boot()->SignalEvent(token->event);
}

efi::Status UdpCard::Receive(efi::Udp4* self, efi::Udp4CompletionToken* token) {
  UdpCard* card = reinterpret_cast<Child*>(self)->card;
  if (card->receive_) return EFI_ACCESS_DENIED;
  card->receive_ = token;
  return EFI_SUCCESS;
}

efi::Status UdpCard::Cancel(efi::Udp4* self, efi::Udp4CompletionToken* token) {
  UdpCard* card = reinterpret_cast<Child*>(self)->card;
  if (token != card->receive_) return EFI_NOT_FOUND;
  card->receive_ = nullptr;
  token->status = EFI_ABORTED;
  return card->machine_.boot()->SignalEvent(token->event);
}

efi::Status UdpCard::Poll(efi::Udp4* self) {
  reinterpret_cast<Child*>(self)->card->Complete();
  return EFI_SUCCESS;
}

void UdpCard::Complete() {
  if (!receive_ || answers_.empty()) return;
  // rx_ points into rx_bytes_, so the datagram stays readable until the next completion overwrites
  // it. As on the other cards, the token is detached before its event is signalled.
  rx_bytes_ = std::move(answers_.front());
  answers_.pop_front();
  rx_ = {};
  rx_.data_length = uint32_t(rx_bytes_.size());
  rx_.fragment_count = 1;
  rx_.fragment_table[0] = {uint32_t(rx_bytes_.size()), rx_bytes_.data()};
  efi::Udp4CompletionToken* token = receive_;
  receive_ = nullptr;
  token->status = EFI_SUCCESS;
  token->packet.rx_data = &rx_;
  efi::Ignore(machine_.boot()->SignalEvent(token->event));
}

}  // namespace fake_network
