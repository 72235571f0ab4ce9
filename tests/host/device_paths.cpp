// Device path bytes for tests.
#include <cstring>

#include "tests/host/machine.h"

namespace host {

namespace {
constexpr uint8_t kAcpiNode = 0x01, kPciNode = 0x01, kUsbNode = 0x05;
constexpr uint32_t kPciRootHid = 0x0A0341D0;  // EISA "PNP0A03"
constexpr uint8_t kXhciFunction = 0, kXhciDevice = 4;

std::vector<uint8_t> Node(uint8_t type, uint8_t subtype, std::vector<uint8_t> data) {
  // The length counts the four header bytes and is stored low byte first: a PCI node with two data
  // bytes gets length 6, written as 6, 0.
  size_t length = data.size() + sizeof(efi::DevicePath);
  std::vector<uint8_t> node = {type, subtype, uint8_t(length), uint8_t(length >> 8)};
  node.insert(node.end(), data.begin(), data.end());
  return node;
}
}  // namespace

std::vector<uint8_t> DevicePathOf(std::initializer_list<std::vector<uint8_t>> nodes) {
  std::vector<uint8_t> path;
  for (const auto& node : nodes) path.insert(path.end(), node.begin(), node.end());
  // The end node is added here, so callers pass only the nodes before it. An empty list gives a
  // path of just these four bytes.
  path.insert(path.end(), {efi::device_path::kEnd, efi::device_path::kEndEntire, 4, 0});
  return path;
}

std::vector<uint8_t> PciNode(uint8_t function, uint8_t device) {
  // The node stores the function before the device, the reverse of the usual way of naming a PCI
  // address.
  return Node(efi::device_path::kHardware, kPciNode, {function, device});
}

std::vector<uint8_t> UsbNode(uint8_t port, uint8_t interface) {
  return Node(efi::device_path::kMessaging, kUsbNode, {port, interface});
}

std::vector<uint8_t> AcpiRootNode() {
  // Eight bytes hold the hardware ID and then the unique ID, which stays zero.
  std::vector<uint8_t> data(8, 0);
  std::memcpy(data.data(), &kPciRootHid, sizeof kPciRootHid);
  return Node(efi::device_path::kAcpi, kAcpiNode, data);
}

std::vector<uint8_t> FilePathNode(std::u16string_view path) {
  // The extra character is the terminator, left zero by the fill: "ab" takes 6 data bytes and a
  // node length of 10.
  std::vector<uint8_t> data((path.size() + 1) * sizeof(char16_t), 0);
  std::memcpy(data.data(), path.data(), path.size() * sizeof(char16_t));
  return Node(efi::device_path::kMedia, efi::device_path::kMediaFilePath, data);
}

std::vector<uint8_t> FirmwareFileNode(const efi::Guid& file) {
  std::vector<uint8_t> data(sizeof file);
  std::memcpy(data.data(), &file, sizeof file);
  return Node(efi::device_path::kMedia, efi::device_path::kMediaFirmwareFile, data);
}

std::vector<uint8_t> UsbStickPath(uint8_t port) {
  return DevicePathOf({AcpiRootNode(), PciNode(kXhciFunction, kXhciDevice), UsbNode(port)});
}

}  // namespace host
