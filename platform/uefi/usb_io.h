// EFI_USB_IO_PROTOCOL, as far as a HID pointer needs it: descriptors and asynchronous interrupt transfers.
// Descriptors come back packed; they are read as bytes (see the sizes below).
#pragma once
#include "platform/uefi/system_table.h"

namespace efi {

// Called from the host controller's poll timer (TPL_NOTIFY) with each completed interrupt transfer.
using UsbTransferCallback = Status(EFIAPI*)(void* data, uint64_t length, void* context, uint32_t result);

struct UsbIo {
  void* ControlTransfer;
  void* BulkTransfer;
  Function<Status(UsbIo*, uint8_t endpoint, bool is_new_transfer, uint64_t polling_interval_ms,
                  uint64_t length, UsbTransferCallback, void* context)>
      AsyncInterruptTransfer;
  Function<Status(UsbIo*, uint8_t endpoint, void* data, uint64_t* length, uint64_t timeout_ms,
                  uint32_t* result)>
      SyncInterruptTransfer;
  void* IsochronousTransfer;
  void* AsyncIsochronousTransfer;
  Function<Status(UsbIo*, void* descriptor)> GetDeviceDescriptor;
  Function<Status(UsbIo*, void* descriptor)> GetConfigDescriptor;
  Function<Status(UsbIo*, void* descriptor)> GetInterfaceDescriptor;
  Function<Status(UsbIo*, uint8_t index, void* descriptor)> GetEndpointDescriptor;
  // A new pool string that the caller frees.
  Function<Status(UsbIo*, uint16_t language, uint8_t index, Char16** text)> GetStringDescriptor;
  Function<Status(UsbIo*, uint16_t** languages, uint16_t* table_bytes)> GetSupportedLanguages;
  void* PortReset;
};
static_assert(offsetof(UsbIo, AsyncInterruptTransfer) == 16);
static_assert(offsetof(UsbIo, GetEndpointDescriptor) == 72);
static_assert(sizeof(UsbIo) == 13 * 8);

static_assert(offsetof(UsbIo, GetStringDescriptor) == 80);

namespace usb {
inline constexpr size_t kInterfaceDescriptorSize = 9, kEndpointDescriptorSize = 7;
// The device descriptor: ids, class triple and the serial number's string index.
inline constexpr size_t kDeviceDescriptorSize = 18, kDeviceClassAt = 4, kDeviceSubClassAt = 5,
                        kDeviceProtocolAt = 6, kVendorAt = 8, kProductAt = 10, kSerialNumberIndexAt = 16;
inline constexpr uint8_t kClassHid = 0x03;
inline constexpr uint8_t kHidProtocolNone = 0, kHidProtocolKeyboard = 1, kHidProtocolMouse = 2;
inline constexpr uint8_t kEndpointIn = 0x80, kTransferTypeMask = 0x03, kTransferInterrupt = 0x03;
}  // namespace usb

inline constexpr Guid kUsbIoProtocolGuid = MakeGuid("2B2F68D6-0CD2-44CF-8E8B-BBA20B1B5B75");

}  // namespace efi
