#include "boot/launch/usb_boot.h"

#include "boot/launch/launch.h"
#include "engine/core/pool.h"
#include "platform/byte_reader.h"
#include "platform/system.h"
#include "platform/uefi/block_io.h"
#include "platform/uefi/file.h"
#include "platform/uefi/usb_io.h"

namespace boot {
namespace {

constexpr uint8_t kUsbClassSubtype = 15, kUsbWwidSubtype = 16;
// USB class node: vendor, product, class, subclass, protocol. USB WWID node: interface, vendor, product,
// then the serial number to the node's end.
constexpr size_t kClassNodeSize = 11, kClassVendorAt = 4, kClassProductAt = 6, kClassAt = 8, kSubClassAt = 9,
                 kProtocolAt = 10;
constexpr size_t kWwidVendorAt = 6, kWwidProductAt = 8, kWwidSerialAt = 10;
constexpr uint16_t kAnyId = 0xFFFF;
constexpr uint8_t kAnyClass = 0xFF;

bool SameSerial(efi::UsbIo* usb, uint8_t index, std::span<const uint8_t> wanted) {
  size_t wanted_chars = wanted.size() / sizeof(efi::Char16);
  platform::ByteReader want(wanted);
  // The node's serial may carry its terminator; an empty one matches only a device without a serial.
  while (wanted_chars && !want.PeekAt<uint16_t>((wanted_chars - 1) * sizeof(efi::Char16))) wanted_chars--;
  if (!index) return wanted_chars == 0;
  uint16_t* languages = nullptr;
  uint16_t table_bytes = 0;
  if (efi::IsError(usb->GetSupportedLanguages(usb, &languages, &table_bytes)) || !languages ||
      table_bytes < sizeof(uint16_t))
    return false;
  efi::Char16* serial = nullptr;
  if (efi::IsError(usb->GetStringDescriptor(usb, languages[0], index, &serial)) || !serial)
    return wanted_chars == 0;
  engine::PoolPtr<efi::Char16> own(serial);
  size_t n = 0;
  for (; serial[n] && n < wanted_chars; n++)
    if (serial[n] != want.PeekAt<uint16_t>(n * sizeof(efi::Char16))) return false;
  return n == wanted_chars && !serial[n];
}

bool Matches(efi::UsbIo* usb, const platform::ByteReader& node, uint8_t subtype, size_t node_size) {
  uint8_t device[efi::usb::kDeviceDescriptorSize] = {};
  if (efi::IsError(usb->GetDeviceDescriptor(usb, device))) return false;
  platform::ByteReader d(std::span<const uint8_t>(device, sizeof(device)));
  if (subtype == kUsbWwidSubtype) {
    if (node_size < kWwidSerialAt ||
        d.PeekAt<uint16_t>(efi::usb::kVendorAt) != node.PeekAt<uint16_t>(kWwidVendorAt) ||
        d.PeekAt<uint16_t>(efi::usb::kProductAt) != node.PeekAt<uint16_t>(kWwidProductAt))
      return false;
    return SameSerial(usb, d.PeekAt<uint8_t>(efi::usb::kSerialNumberIndexAt),
                      node.bytes().subspan(kWwidSerialAt, node_size - kWwidSerialAt));
  }
  if (node_size < kClassNodeSize) return false;
  auto id = [&](size_t at, size_t device_at) {
    uint16_t want = node.PeekAt<uint16_t>(at);
    return want == kAnyId || want == d.PeekAt<uint16_t>(device_at);
  };
  auto byte = [&](size_t at, size_t device_at) {
    uint8_t want = node.PeekAt<uint8_t>(at);
    return want == kAnyClass || want == d.PeekAt<uint8_t>(device_at);
  };
  return id(kClassVendorAt, efi::usb::kVendorAt) && id(kClassProductAt, efi::usb::kProductAt) &&
         byte(kClassAt, efi::usb::kDeviceClassAt) && byte(kSubClassAt, efi::usb::kDeviceSubClassAt) &&
         byte(kProtocolAt, efi::usb::kDeviceProtocolAt);
}

// A file system opened over the device's disk that loads the removable-media file.
efi::Handle BootableVolumeOf(efi::Handle device) {
  efi::OpenProtocolInformationEntry* opens = nullptr;
  uint64_t count = 0;
  if (efi::IsError(
          platform::Boot().OpenProtocolInformation(device, &efi::kDiskIoProtocolGuid, &opens, &count)))
    return nullptr;
  engine::PoolPtr<efi::OpenProtocolInformationEntry> own(opens);
  for (uint64_t i = 0; i < count; i++) {
    efi::Handle controller = opens[i].controller_handle;
    void* volume = nullptr;
    efi::DevicePath* path = nullptr;
    if (!controller ||
        efi::IsError(
            platform::Boot().HandleProtocol(controller, &efi::kSimpleFileSystemProtocolGuid, &volume)) ||
        efi::IsError(platform::Boot().HandleProtocol(controller, &efi::kDevicePathProtocolGuid,
                                                     reinterpret_cast<void**>(&path))))
      continue;
    engine::PoolPtr<efi::DevicePath> file(AppendFileNode(path, kRemovableMediaFile));
    efi::Handle image = nullptr;
    if (!file) continue;
    efi::Status status =
        platform::Boot().LoadImage(true, platform::Sys().image, file.get(), nullptr, 0, &image);
    // The trial load only tells whether the file is there: the launch loads it again.
    if (image) efi::Ignore(platform::Boot().UnloadImage(image));
    if (!efi::IsError(status)) return controller;
  }
  return nullptr;
}

}  // namespace

efi::Handle FindUsbBootHandle(const efi::DevicePath* path, size_t path_size) {
  platform::ByteReader node(path, path_size);
  if (!node.Fits(0, sizeof(efi::DevicePath)) ||
      (node.PeekAt<uint8_t>(0) & 0x7F) != efi::device_path::kMessaging)
    return nullptr;
  uint8_t subtype = node.PeekAt<uint8_t>(1);
  size_t node_size = node.PeekAt<uint16_t>(2);
  if ((subtype != kUsbClassSubtype && subtype != kUsbWwidSubtype) || !node.Fits(0, node_size)) return nullptr;
  platform::ByteReader first(node.bytes().subspan(0, node_size));
  efi::Handle* list = nullptr;
  uint64_t count = 0;
  // Without a USB device the look-up fails and hands out no buffer.
  if (efi::IsError(platform::Boot().LocateHandleBuffer(efi::LocateSearch::ByProtocol,
                                                       &efi::kUsbIoProtocolGuid, nullptr, &count, &list)))
    return nullptr;
  engine::PoolPtr<efi::Handle> usb(list);
  for (uint64_t i = 0; i < count; i++) {
    efi::UsbIo* io = nullptr;
    if (efi::IsError(platform::Boot().HandleProtocol(list[i], &efi::kUsbIoProtocolGuid,
                                                     reinterpret_cast<void**>(&io))) ||
        !io || !Matches(io, first, subtype, node_size))
      continue;
    if (efi::Handle volume = BootableVolumeOf(list[i])) return volume;
  }
  return nullptr;
}

}  // namespace boot
