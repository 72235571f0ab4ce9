#include "refboard/pointer/hid_reports.h"

#include "platform/byte_reader.h"
#include "platform/uefi/usb_io.h"

namespace board {
namespace {
constexpr uint8_t kInterfaceDescriptorType = 0x04, kEndpointDescriptorType = 0x05;
}

bool EndpointInfo::IsInterruptIn() const {
  return (address & efi::usb::kEndpointIn) &&
         (attributes & efi::usb::kTransferTypeMask) == efi::usb::kTransferInterrupt;
}

bool ParseInterfaceDescriptor(std::span<const uint8_t> bytes, InterfaceInfo& info) {
  platform::ByteReader r(bytes);
  uint8_t length = r.U8(), type = r.U8();
  r.Skip(2);  // interface number, alternate setting
  info.endpoint_count = r.U8();
  info.interface_class = r.U8();
  info.subclass = r.U8();
  info.protocol = r.U8();
  return r.ok() && length >= efi::usb::kInterfaceDescriptorSize && type == kInterfaceDescriptorType;
}

bool ParseEndpointDescriptor(std::span<const uint8_t> bytes, EndpointInfo& info) {
  platform::ByteReader r(bytes);
  uint8_t length = r.U8(), type = r.U8();
  info.address = r.U8();
  info.attributes = r.U8();
  info.max_packet = r.U16();
  info.interval = r.U8();
  return r.ok() && length >= efi::usb::kEndpointDescriptorSize && type == kEndpointDescriptorType;
}

PointerKind KindOf(const InterfaceInfo& info) {
  if (info.interface_class != efi::usb::kClassHid) return PointerKind::kNone;
  if (info.protocol == efi::usb::kHidProtocolMouse) return PointerKind::kMouse;
  if (info.protocol == efi::usb::kHidProtocolNone) return PointerKind::kTablet;
  return PointerKind::kNone;
}

bool DecodeTabletReport(std::span<const uint8_t> bytes, TabletReport& report) {
  platform::ByteReader r(bytes);
  report.buttons = r.U8();
  report.x = r.U16();
  report.y = r.U16();
  if (!r.ok()) return false;
  report.wheel = r.AtEnd() ? 0 : int8_t(r.U8());
  return true;
}

bool DecodeMouseReport(std::span<const uint8_t> bytes, MouseReport& report) {
  platform::ByteReader r(bytes);
  report.buttons = r.U8();
  report.dx = int8_t(r.U8());
  report.dy = int8_t(r.U8());
  if (!r.ok()) return false;
  report.wheel = r.AtEnd() ? 0 : int8_t(r.U8());
  return true;
}

}  // namespace board
