// The PPPoE client in its session, fed with arbitrary PPP payloads and ticks.
#include <cstdint>
#include <cstring>
#include <vector>

#include "update/net/net_log.h"
#include "update/net/pppoe/pppoe_client.h"

namespace {

using namespace update::net::pppoe;
// Walks a client through discovery with a canned offer and confirmation, starts the session, then
// plays the input as session frames and ticks. The order matters: the replies answer
// StartDiscovery, and the input's frames carry the session number 0x1234 that the confirmation
// assigned.
constexpr MacAddress kOwn = {0x52, 0x54, 0, 0x12, 0x34, 0x56};
constexpr MacAddress kAc = {2, 0xAC, 0, 0, 0, 1};

class Host final : public PppoeHost {
 public:
  void SendFrame(std::span<const uint8_t>) override {}
  uint32_t TimeValue() override { return 0x12345678; }
};

// Puts the destination first, so the frame is addressed to the client, and writes 16-bit fields
// high byte first: the 21-byte offer gets the length bytes 0x00, 0x15.
std::vector<uint8_t> Frame(uint16_t ether, uint8_t code, uint16_t session, std::span<const uint8_t> payload) {
  std::vector<uint8_t> f(kOwn.begin(), kOwn.end());
  f.insert(f.end(), kAc.begin(), kAc.end());
  f.insert(f.end(), {uint8_t(ether >> 8), uint8_t(ether), 0x11, code, uint8_t(session >> 8), uint8_t(session),
                     uint8_t(payload.size() >> 8), uint8_t(payload.size())});
  f.insert(f.end(), payload.begin(), payload.end());
  return f;
}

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
  // Each tag is a two-byte type, a two-byte length and its value; the last one, Host-Uniq, starts
  // with 1 here and 2 in the confirmation.
  const uint8_t pado[] = {1, 1, 0, 4, 'B', 'I', 'O', 'S', 1, 2, 0, 1, 'a', 1, 3, 0, 4, 1, 0, 0, 0};
  client.OnFrame(Frame(0x8863, 0x07, 0, pado));
  const uint8_t pads[] = {1, 1, 0, 4, 'B', 'I', 'O', 'S', 1, 3, 0, 4, 2, 0, 0, 0};
  client.OnFrame(Frame(0x8863, 0x65, 0x1234, pads));
  client.StartSession();
  // Records: a length byte (0: a tick), then that many payload bytes.
  size_t at = 0;
  while (at < size) {
    size_t n = data[at++];
    if (n == 0) {
      client.OnTick();
      continue;
    }
    // A length of 200 with 10 bytes left becomes 10; a length byte that ends the input sends an
    // empty payload.
    n = std::min(n, size - at);
    client.OnFrame(Frame(0x8864, 0, 0x1234, {data + at, n}));
    at += n;
  }
  client.Stop();
  return 0;
}
