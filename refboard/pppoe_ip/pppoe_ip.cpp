// The module that carries IP over the PPPoE session of the setup's update utility. The utility negotiates the
// session itself and publishes its link record; the platform's IPv4 stack knows nothing of PPPoE. So once a
// record appears, this module takes over the network cards' frame slots (session_card.h), and from then on
// frames are rewritten whenever the record says that a session runs over that card.
#include "platform/system.h"
#include "refboard/common/board.h"
#include "refboard/common/modules.h"
#include "refboard/pppoe_ip/session_card.h"
#include "update/net/pppoe/vorn_pppoe_data.h"

namespace {

using update::net::pppoe::kVornPppoeDataGuid;

// Lives for the boot: the record may appear at any time.
efi::Event record_arrival = nullptr;
void* record_registration = nullptr;

void OnRecord(efi::Event, void*) {
  if (!board::LocateProtocol<void>(kVornPppoeDataGuid)) return;
  size_t carried = board::pppoe_ip::AttachAllCards();
  board::Log("pppoe_ip: a PPPoE session was recorded; %zu card(s) carry its IP\n", carried);
}

}  // namespace

namespace board {

efi::Status StartPppoeIp(efi::Handle, efi::SystemTable*) {
  efi::Status s = platform::Boot().CreateEvent(efi::event_type::kNotifySignal, efi::kTplCallback,
                                               &efi::EfiEntry<&OnRecord>::Call, nullptr, &record_arrival);
  if (!efi::IsError(s))
    s = platform::Boot().RegisterProtocolNotify(&kVornPppoeDataGuid, record_arrival, &record_registration);
  if (efi::IsError(s)) {
    Log("pppoe_ip: no notification of the session record (status %llx)\n", (unsigned long long)s);
    if (record_arrival) efi::Ignore(platform::Boot().CloseEvent(record_arrival));
    record_arrival = nullptr;
    return s;
  }
  // A record published before this module started is taken at once.
  efi::Ignore(platform::Boot().SignalEvent(record_arrival));
  Log("pppoe_ip: waiting for a PPPoE session\n");
  return EFI_SUCCESS;
}

}  // namespace board
