// PPPoE discovery: offers, confirmations and terminations from anyone on the wire, then the session stage's
// frames. Records: a length byte (0: a tick), then a whole Ethernet frame of that many bytes.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "update/net/net_log.h"
#include "update/net/pppoe/pppoe_client.h"
#include "update/net/pppoe/pppoe_frame.h"

namespace {

using namespace update::net::pppoe;
constexpr MacAddress kOwn = {0x52, 0x54, 0, 0x12, 0x34, 0x56};

class Host final : public PppoeHost {
 public:
  void SendFrame(std::span<const uint8_t>) override {}
  uint32_t TimeValue() override { return 0x12345678; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool quiet = (update::net::SetLogSink([](const char*) {}), true);
  (void)quiet;
  Host host;
  Login login{};
  strcpy(login.name, "user");
  strcpy(login.password, "secret");
  const uint8_t name[] = {'B', 'I', 'O', 'S'};
  PppoeClient client(host, kOwn, name, login);
  client.StartDiscovery();
  size_t at = 0;
  while (at < size) {
    size_t n = data[at++];
    if (n == 0) {
      client.OnTick();
      continue;
    }
    n = std::min(n, size - at);
    std::vector<uint8_t> frame(data + at, data + at + n);
    FrameView view;
    if (ParseFrame(frame, &view)) (void)TagsAreValid(view.payload);
    client.OnFrame(frame);
    if (client.pppoe_state() == PppoeState::kSession) (void)client.StartSession();
    at += n;
  }
  client.Stop();
  return 0;
}
