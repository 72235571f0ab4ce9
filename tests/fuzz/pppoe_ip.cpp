// The board module that carries IP over the PPPoE session: frames from the wire (and the stack's own) go
// through the unwrapping, ARP answering and segment-size lowering. The link is taken from the frame's own
// header, so that inputs reach past the address checks.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "refboard/pppoe_ip/session_frames.h"

using namespace board::pppoe_ip;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::span<const uint8_t> input(data, size);
  (void)ReadLink(input);
  SessionLink link;
  if (size >= 20) {
    std::copy(data, data + 6, link.client.begin());
    std::copy(data + 6, data + 12, link.server.begin());
    link.session_id = uint16_t(data[16] << 8 | data[17]);
  }
  std::vector<uint8_t> frame(input.begin(), input.end());
  if (size_t unwrapped = UnwrapIpv4(link, frame))
    ClampSegmentSize(
        std::span<uint8_t>(frame).subspan(kEthernetHeaderBytes, unwrapped - kEthernetHeaderBytes));
  std::vector<uint8_t> out(kMaxSessionFrameBytes);
  if (size > kEthernetHeaderBytes) {
    (void)AnswerArp(link, input.subspan(kEthernetHeaderBytes), out);
    (void)WrapIpv4(link, input.subspan(kEthernetHeaderBytes), out);
  }
  std::vector<uint8_t> packet(input.begin(), input.end());
  ClampSegmentSize(packet);
  return 0;
}
