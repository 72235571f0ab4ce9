// A connected byte stream as the HTTP client sees it. The TCP4 glue implements it over the firmware's TCP4
// child; tests implement it with a scripted server.
#pragma once
#include <cstdint>
#include <span>

#include "platform/uefi/base.h"

namespace update::net {

// The TCP4 completion statuses of UEFI.
inline constexpr efi::Status EFI_CONNECTION_FIN = efi::ErrorCode(104);
inline constexpr efi::Status EFI_CONNECTION_RESET = efi::ErrorCode(105);
inline constexpr efi::Status EFI_CONNECTION_REFUSED = efi::ErrorCode(106);

class ByteStream {
 public:
  virtual bool IsConnected() const = 0;
  virtual efi::Status Connect() = 0;
  // Sends all bytes and waits for the transmit to complete.
  virtual efi::Status Send(std::span<const uint8_t> bytes) = 0;
  // Waits up to `idle_ms` for the next segment. EFI_TIMEOUT when nothing came, EFI_CONNECTION_FIN or
  // EFI_CONNECTION_RESET when the peer ended the connection; `received` is 0 then.
  virtual efi::Status Receive(std::span<uint8_t> buffer, size_t* received, uint32_t idle_ms) = 0;
  // Ends the connection; IsConnected is false afterwards.
  virtual void Close() = 0;

 protected:
  ~ByteStream() = default;
};

}  // namespace update::net
