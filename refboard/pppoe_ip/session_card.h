// A network card that carries the PPPoE session's IP: its Simple Network transmit, receive and status slots
// are taken over in place (the managed network layer above keeps the card open and calls through them), and
// the card's own functions are called for every frame. While the published link record says a session runs
// over this card, outgoing IPv4 leaves wrapped, incoming session IPv4 arrives unwrapped, the stack's ARP
// requests are answered here and never sent (see session_frames.h); at all other times frames pass as they
// are. Every card with the session's address is taken over (the platform may show one card through more than
// one such protocol); where one is layered on another, the lower one sees only session frames, which pass.
// The slots stay ours until the end of boot services: frames may be in flight at any time, so handing them
// back could lose a buffer.
#pragma once
#include <array>
#include <cstdint>
#include <optional>

#include "platform/uefi/simple_network.h"
#include "refboard/pppoe_ip/session_frames.h"

namespace board::pppoe_ip {

class SessionCard {
 public:
  // Frames that the card's own queue may hold for us at once; more wait (EFI_NOT_READY) until it gives
  // some back.
  static constexpr size_t kTransmitSlots = 16;
  static constexpr size_t kAnswers = 4;

  void Attach(efi::SimpleNetwork* card);
  void Release();
  efi::SimpleNetwork* card() const { return card_; }

  efi::Status GetStatus(uint32_t* interrupt_status, void** tx_buffer);
  efi::Status Transmit(uint64_t header_size, uint64_t buffer_size, void* buffer, efi::MacAddress* source,
                       efi::MacAddress* destination, uint16_t* protocol);
  efi::Status Receive(uint64_t* header_size, uint64_t* buffer_size, void* buffer, efi::MacAddress* source,
                      efi::MacAddress* destination, uint16_t* protocol);

 private:
  struct TransmitSlot {
    bool busy = false;
    void* caller_buffer = nullptr;  // what GetStatus hands back once the card is done with `frame`
    uint8_t frame[kMaxSessionFrameBytes];
  };
  struct Answer {
    size_t size = 0;
    uint8_t frame[kArpFrameBytes];
  };

  // The session over this card, if one is recorded now.
  std::optional<SessionLink> Link() const;
  efi::Status SendWrapped(const SessionLink& link, std::span<const uint8_t> ip_packet, void* caller_buffer);
  efi::Status Answered(const SessionLink& link, std::span<const uint8_t> arp, void* caller_buffer);

  efi::SimpleNetwork* card_ = nullptr;
  efi::SimpleNetwork own_{};  // the card's slots as they were
  std::array<TransmitSlot, kTransmitSlots> slots_{};
  // Caller buffers that never went to the card (answered ARP requests): GetStatus returns these first.
  std::array<void*, kAnswers> finished_{};
  size_t finished_count_ = 0;
  std::array<Answer, kAnswers> answers_{};
  size_t answer_count_ = 0;
  uint16_t logged_session_ = 0;
};

inline constexpr size_t kMaxCards = 4;
// Takes over every card's slots once (at most kMaxCards cards). Returns how many cards are now carried.
size_t AttachAllCards();
// Puts every card's own slots back and forgets the cards: for a machine that goes away with its cards (a
// host test's end). Frames still queued in a card keep our copies: only call it when the card is idle.
void ReleaseAllCards();

}  // namespace board::pppoe_ip
