#include "refboard/pppoe_ip/session_card.h"

#include <algorithm>
#include <cstring>

#include "platform/system.h"
#include "refboard/common/board.h"
#include "update/net/pppoe/vorn_pppoe_data.h"

namespace board::pppoe_ip {
namespace {

using update::net::pppoe::kVornPppoeDataGuid;
using update::net::pppoe::VornPppoeData;

// Our bookkeeping is touched from the stack's calls and from its poll timer: it is changed at this level,
// never across a call into the card (which raises to its own, lower level).
constexpr efi::Tpl kBookkeepingTpl = efi::kTplNotify;

SessionCard cards[kMaxCards];

SessionCard* CardFor(const efi::SimpleNetwork* card) {
  if (!card) return nullptr;
  for (SessionCard& c : cards)
    if (c.card() == card) return &c;
  return nullptr;
}

SessionCard* FreeEntry() {
  for (SessionCard& c : cards)
    if (!c.card()) return &c;
  return nullptr;
}

efi::Status HookGetStatus(efi::SimpleNetwork* self, uint32_t* interrupt_status, void** tx_buffer) {
  SessionCard* c = CardFor(self);
  return c ? c->GetStatus(interrupt_status, tx_buffer) : EFI_INVALID_PARAMETER;
}

efi::Status HookTransmit(efi::SimpleNetwork* self, uint64_t header_size, uint64_t buffer_size, void* buffer,
                         efi::MacAddress* source, efi::MacAddress* destination, uint16_t* protocol) {
  SessionCard* c = CardFor(self);
  return c ? c->Transmit(header_size, buffer_size, buffer, source, destination, protocol)
           : EFI_INVALID_PARAMETER;
}

efi::Status HookReceive(efi::SimpleNetwork* self, uint64_t* header_size, uint64_t* buffer_size, void* buffer,
                        efi::MacAddress* source, efi::MacAddress* destination, uint16_t* protocol) {
  SessionCard* c = CardFor(self);
  return c ? c->Receive(header_size, buffer_size, buffer, source, destination, protocol)
           : EFI_INVALID_PARAMETER;
}

void PutMac(efi::MacAddress* out, std::span<const uint8_t> mac) {
  if (out) memcpy(out->addr, mac.data(), mac.size());
}

// Fills the receive's optional outputs from an Ethernet frame that we made or rewrote.
void DescribeFrame(std::span<const uint8_t> frame, uint64_t* header_size, efi::MacAddress* source,
                   efi::MacAddress* destination, uint16_t* protocol) {
  if (header_size) *header_size = kEthernetHeaderBytes;
  PutMac(destination, frame.first(kMacBytes));
  PutMac(source, frame.subspan(kMacBytes, kMacBytes));
  if (protocol) *protocol = EtherTypeOf(frame);
}

}  // namespace

void SessionCard::Attach(efi::SimpleNetwork* card) {
  TplGuard guard(kBookkeepingTpl);
  own_ = *card;
  card_ = card;
  card->GetStatus = efi::kPublished<&HookGetStatus>;
  card->Receive = efi::kPublished<&HookReceive>;
  card->Transmit = efi::kPublished<&HookTransmit>;
}

void SessionCard::Release() {
  TplGuard guard(kBookkeepingTpl);
  if (card_) {
    card_->GetStatus = own_.GetStatus;
    card_->Receive = own_.Receive;
    card_->Transmit = own_.Transmit;
  }
  card_ = nullptr;
  own_ = {};
  for (TransmitSlot& slot : slots_) slot.busy = false, slot.caller_buffer = nullptr;
  finished_count_ = answer_count_ = 0;
  logged_session_ = 0;
}

std::optional<SessionLink> SessionCard::Link() const {
  void* record = nullptr;
  if (efi::IsError(platform::Boot().LocateProtocol(&kVornPppoeDataGuid, nullptr, &record)) || !record ||
      !card_->mode)
    return std::nullopt;
  std::optional<SessionLink> link = ReadLink({static_cast<const uint8_t*>(record), sizeof(VornPppoeData)});
  if (!link || !std::equal(link->client.begin(), link->client.end(), card_->mode->current_address.addr))
    return std::nullopt;
  return link;
}

efi::Status SessionCard::GetStatus(uint32_t* interrupt_status, void** tx_buffer) {
  if (tx_buffer) {
    void* finished = nullptr;
    {
      TplGuard guard(kBookkeepingTpl);
      if (finished_count_) {
        finished = finished_[0];
        std::copy(finished_.begin() + 1, finished_.begin() + finished_count_, finished_.begin());
        finished_count_--;
      }
    }
    if (finished) {
      *tx_buffer = finished;
      if (!interrupt_status) return EFI_SUCCESS;
      efi::Status status = own_.GetStatus(card_, interrupt_status, nullptr);
      *interrupt_status |= efi::snp_interrupt::kTransmit;
      return status;
    }
  }
  efi::Status status = own_.GetStatus(card_, interrupt_status, tx_buffer);
  if (efi::IsError(status) || !tx_buffer || !*tx_buffer) return status;
  TplGuard guard(kBookkeepingTpl);
  for (TransmitSlot& slot : slots_) {
    if (slot.busy && *tx_buffer == slot.frame) {
      *tx_buffer = slot.caller_buffer;
      slot.busy = false;
      break;
    }
  }
  return status;
}

efi::Status SessionCard::Transmit(uint64_t header_size, uint64_t buffer_size, void* buffer,
                                  efi::MacAddress* source, efi::MacAddress* destination, uint16_t* protocol) {
  std::optional<SessionLink> link = buffer ? Link() : std::nullopt;
  if (link) {
    std::span<const uint8_t> bytes(static_cast<const uint8_t*>(buffer), buffer_size);
    uint16_t type = 0;
    std::span<const uint8_t> payload;
    if (header_size == 0 && bytes.size() >= kEthernetHeaderBytes) {
      type = EtherTypeOf(bytes);
      payload = bytes.subspan(kEthernetHeaderBytes);
    } else if (header_size == kEthernetHeaderBytes && header_size <= buffer_size && protocol && destination) {
      // The card was to write the header: the payload follows the room left for it.
      type = *protocol;
      payload = bytes.subspan(header_size);
    }
    if (type == kEtherTypeIpv4) return SendWrapped(*link, payload, buffer);
    if (type == kEtherTypeArp) {
      efi::Status answered = Answered(*link, payload, buffer);
      if (answered != EFI_NOT_FOUND) return answered;
    }
  }
  return own_.Transmit(card_, header_size, buffer_size, buffer, source, destination, protocol);
}

efi::Status SessionCard::SendWrapped(const SessionLink& link, std::span<const uint8_t> ip_packet,
                                     void* caller_buffer) {
  TransmitSlot* slot = nullptr;
  {
    TplGuard guard(kBookkeepingTpl);
    for (TransmitSlot& s : slots_) {
      if (!s.busy) {
        s.busy = true;
        s.caller_buffer = caller_buffer;
        slot = &s;
        break;
      }
    }
  }
  if (!slot) return EFI_NOT_READY;  // the stack gathers finished buffers through GetStatus and sends again
  size_t size = WrapIpv4(link, ip_packet, slot->frame);
  if (!size) {
    {
      TplGuard guard(kBookkeepingTpl);
      slot->busy = false;
    }
    Log("pppoe_ip: an IPv4 packet of %zu bytes is malformed or over the session's MTU; dropped\n",
        ip_packet.size());
    return EFI_BAD_BUFFER_SIZE;
  }
  constexpr size_t kIpStart = kEthernetHeaderBytes + kSessionHeaderBytes;
  ClampSegmentSize(std::span<uint8_t>(slot->frame + kIpStart, size - kIpStart));
  if (logged_session_ != link.session_id) {
    logged_session_ = link.session_id;
    Log("pppoe_ip: carrying IPv4 over session %04x\n", link.session_id);
  }
  efi::Status status = own_.Transmit(card_, 0, size, slot->frame, nullptr, nullptr, nullptr);
  if (efi::IsError(status)) {
    TplGuard guard(kBookkeepingTpl);
    slot->busy = false;
  }
  return status;
}

efi::Status SessionCard::Answered(const SessionLink& link, std::span<const uint8_t> arp,
                                  void* caller_buffer) {
  Answer answer;
  answer.size = AnswerArp(link, arp, answer.frame);
  if (!answer.size) return EFI_NOT_FOUND;  // not one for us to answer: it goes out as it is
  TplGuard guard(kBookkeepingTpl);
  if (answer_count_ == kAnswers || finished_count_ == kAnswers) return EFI_NOT_READY;
  answers_[answer_count_++] = answer;
  finished_[finished_count_++] = caller_buffer;
  return EFI_SUCCESS;
}

efi::Status SessionCard::Receive(uint64_t* header_size, uint64_t* buffer_size, void* buffer,
                                 efi::MacAddress* source, efi::MacAddress* destination, uint16_t* protocol) {
  if (buffer_size && buffer) {
    std::optional<Answer> answer;
    {
      TplGuard guard(kBookkeepingTpl);
      if (answer_count_) {
        if (*buffer_size < answers_[0].size) {
          *buffer_size = answers_[0].size;
          return EFI_BUFFER_TOO_SMALL;
        }
        answer = answers_[0];
        std::copy(answers_.begin() + 1, answers_.begin() + answer_count_, answers_.begin());
        answer_count_--;
      }
    }
    if (answer) {
      std::span<const uint8_t> frame(answer->frame, answer->size);
      memcpy(buffer, frame.data(), frame.size());
      *buffer_size = frame.size();
      DescribeFrame(frame, header_size, source, destination, protocol);
      return EFI_SUCCESS;
    }
  }
  efi::Status status = own_.Receive(card_, header_size, buffer_size, buffer, source, destination, protocol);
  if (efi::IsError(status) || !buffer_size || !buffer) return status;
  std::span<uint8_t> frame(static_cast<uint8_t*>(buffer), *buffer_size);
  if (EtherTypeOf(frame) != kEtherTypeSession) return status;
  std::optional<SessionLink> link = Link();
  size_t size = link ? UnwrapIpv4(*link, frame) : 0;
  if (!size) return status;  // discovery and PPP's own packets go up as they came
  ClampSegmentSize(frame.subspan(kEthernetHeaderBytes, size - kEthernetHeaderBytes));
  *buffer_size = size;
  DescribeFrame(frame.first(size), header_size, source, destination, protocol);
  return status;
}

size_t AttachAllCards() {
  HandleBuffer handles(efi::kSimpleNetworkProtocolGuid);
  size_t carried = 0;
  for (efi::Handle handle : handles) {
    auto* card = HandleProtocol<efi::SimpleNetwork>(handle, efi::kSimpleNetworkProtocolGuid);
    if (!card) continue;
    if (CardFor(card)) {
      carried++;
      continue;
    }
    SessionCard* free_entry = FreeEntry();
    if (!free_entry) break;
    free_entry->Attach(card);
    carried++;
  }
  return carried;
}

void ReleaseAllCards() {
  for (SessionCard& c : cards) c.Release();
}

}  // namespace board::pppoe_ip
