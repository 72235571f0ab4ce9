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

std::vector<uint8_t> DevicePathWithoutEnd(const uint8_t* path) {
  constexpr uint8_t kEndType = 0x7F;
  constexpr size_t kMaxPathBytes = 4096;
  std::vector<uint8_t> bytes;
  // The path is the firmware's own: its nodes are read in place, bounded by a generous limit.
  for (size_t offset = 0; path && offset + kDevicePathHeaderSize <= kMaxPathBytes;) {
    uint8_t type = path[offset];
    uint16_t length = uint16_t(path[offset + 2] | path[offset + 3] << 8);
    if ((type & kEndType) == kEndType || length < kDevicePathHeaderSize || offset + length > kMaxPathBytes)
      break;
    bytes.insert(bytes.end(), path + offset, path + offset + length);
    offset += length;
  }
  return bytes;
}

namespace {
void Put16(std::vector<uint8_t>& b, uint16_t v) { b.insert(b.end(), {uint8_t(v), uint8_t(v >> 8)}); }
void PutText(std::vector<uint8_t>& b, std::u16string_view text) {
  for (char16_t c : text) Put16(b, c);
  Put16(b, 0);
}
}  // namespace

std::vector<uint8_t> EncodeFileLoadOption(std::u16string_view description,
                                          std::span<const uint8_t> volume_path, std::u16string_view file,
                                          std::u16string_view load_options) {
  constexpr uint8_t kMediaType = 0x04, kFilePathSubtype = 0x04, kEndType = 0x7F, kEndEntire = 0xFF;
  constexpr uint32_t kActive = 0x01;
  std::vector<uint8_t> path(volume_path.begin(), volume_path.end());
  path.insert(path.end(), {kMediaType, kFilePathSubtype});
  Put16(path, uint16_t(kDevicePathHeaderSize + (file.size() + 1) * 2));
  PutText(path, file);
  path.insert(path.end(), {kEndType, kEndEntire, uint8_t(kDevicePathHeaderSize), 0});
  std::vector<uint8_t> option;
  Put16(option, uint16_t(kActive));
  Put16(option, 0);
  Put16(option, uint16_t(path.size()));
  PutText(option, description);
  option.insert(option.end(), path.begin(), path.end());
  PutText(option, load_options);
  return option;
}

std::vector<uint16_t> PutInFront(std::span<const uint16_t> order, std::span<const uint16_t> front) {
  auto in = [](std::span<const uint16_t> list, uint16_t number) {
    for (uint16_t n : list)
      if (n == number) return true;
    return false;
  };
  // The front entries that the order holds already keep the order the user gave them; new ones follow.
  std::vector<uint16_t> result;
  for (uint16_t number : order)
    if (in(front, number) && !in(result, number)) result.push_back(number);
  for (uint16_t number : front)
    if (!in(result, number)) result.push_back(number);
  for (uint16_t number : order)
    if (!in(result, number)) result.push_back(number);
  return result;
}

}  // namespace board
