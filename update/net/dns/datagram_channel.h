// A connected datagram socket as the DNS client sees it. The UDP4 glue implements it over the firmware's
// UDP4 child; tests implement it with a scripted resolver.
#pragma once
#include <cstdint>
#include <span>

#include "platform/uefi/base.h"

namespace update::net {

class DatagramChannel {
 public:
  virtual efi::Status Send(std::span<const uint8_t> datagram) = 0;
  // Waits up to `timeout_ms` for one datagram (cut to the buffer): EFI_NO_RESPONSE when none came, and then
  // nothing stays posted.
  virtual efi::Status Receive(std::span<uint8_t> buffer, size_t* received, uint32_t timeout_ms) = 0;

 protected:
  ~DatagramChannel() = default;
};

}  // namespace update::net
