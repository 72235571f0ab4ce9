#include "refboard/loader/boot_options.h"

#include "platform/byte_reader.h"
#include "platform/uefi/device_path.h"

namespace board {
namespace {
constexpr size_t kDevicePathHeaderSize = sizeof(efi::DevicePath);
}

bool ParseLoadOption(std::span<const uint8_t> bytes, LoadOption& option) {
  platform::ByteReader r(bytes);
  option.attributes = r.U32();
  uint16_t path_length = r.U16();
  option.description.clear();
  for (;;) {
    char16_t c = r.U16();
    if (!r.ok()) return false;
    if (c == 0) break;
    option.description.push_back(c);
  }
  option.file_path = r.Bytes(path_length);
  return r.ok();
}

bool PathNamesFirmwareFile(std::span<const uint8_t> path, const efi::Guid& file) {
  platform::ByteReader r(path);
  while (r.remaining() >= kDevicePathHeaderSize) {
    uint8_t type = r.U8(), subtype = r.U8();
    uint16_t length = r.U16();
    if (length < kDevicePathHeaderSize || type == efi::device_path::kEnd) return false;
    platform::ByteReader node = r.Sub(length - kDevicePathHeaderSize);
    if (!r.ok()) return false;
    if (type == efi::device_path::kMedia && subtype == efi::device_path::kMediaFirmwareFile &&
        node.Read<efi::Guid>() == file && node.ok())
      return true;
  }
  return false;
}

bool IsStockMenuOption(std::span<const uint8_t> option_bytes) {
  LoadOption option;
  return ParseLoadOption(option_bytes, option) && PathNamesFirmwareFile(option.file_path, kStockMenuFileGuid);
}

std::vector<uint16_t> DecodeBootOrder(std::span<const uint8_t> bytes) {
  platform::ByteReader r(bytes);
  std::vector<uint16_t> order;
  while (r.remaining() >= sizeof(uint16_t)) order.push_back(r.U16());
  return order;
}

std::vector<uint8_t> EncodeBootOrder(std::span<const uint16_t> order) {
  std::vector<uint8_t> bytes;
  for (uint16_t n : order) {
    bytes.push_back(uint8_t(n));
    bytes.push_back(uint8_t(n >> 8));
  }
  return bytes;
}

std::u16string BootOptionName(uint16_t number) {
  constexpr char kHex[] = "0123456789ABCDEF";
  std::u16string name = u"Boot";
  for (int shift = 12; shift >= 0; shift -= 4) name.push_back(char16_t(kHex[(number >> shift) & 0xF]));
  return name;
}

}  // namespace board
