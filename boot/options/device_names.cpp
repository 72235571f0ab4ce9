/*
 * Builds the texts that tell a user where a boot device sits, from device paths and the protocols
 * on its handle. A legacy label comes from one walk over the path, in which a messaging node that
 * has a label replaces the label found before it. A hard-disk option goes another way: its stored
 * path is expanded, resolved to a volume and then to the whole disk, whose model and board
 * connector are put behind the old description. The labels and descriptions returned are pool
 * strings that the caller frees, and no state is kept between calls.
 */
#include "boot/options/device_names.h"

#include <cstdarg>
#include <cstring>
#include <vector>

#include "boot/context.h"
#include "boot/launch/launch.h"
#include "engine/core/device_paths.h"
#include "engine/core/firmware.h"
#include "engine/core/format.h"
#include "engine/core/pool.h"
#include "engine/core/text.h"
#include "engine/hii/strings.h"
#include "platform/byte_reader.h"
#include "platform/system.h"
#include "platform/uefi/block_io.h"
#include "platform/uefi/drive_location.h"
#include "platform/uefi/file.h"

namespace boot {
namespace {

namespace dp = efi::device_path;

constexpr size_t kLabelChars = 51, kModelChars = 100;
constexpr size_t kNodeHeader = 4;

// Messaging node subtypes that name a port.
enum MessagingNode : uint8_t {
  kAtapi = 1,
  kScsi = 2,
  kFibreChannel = 3,
  kIeee1394 = 4,
  kUsb = 5,
  kI2o = 6,
  kInfiniBand = 9,
  kVendor = 10,
  kMacAddress = 11,
  kIpv4 = 12,
  kIpv6 = 13,
  kUart = 14,
  kUsbClass = 15,
  kLogicalUnit = 17,
  kSata = 18,
  kIscsi = 19,
  kNvme = 23,
};
constexpr uint8_t kPciNode = 1;

// The own strings of the labels.
enum LabelString : efi::StringId {
  // The four IDE positions take the ids 13 to 16. NodeLabel adds the position to this first id, so
  // the four strings must stay adjacent and in order.
  kPrimaryMaster = 13,
  kSataPort = 17,
  kUsbPort = 89,
  kScsiDevice = 90,
  kFibreChannelDevice = 91,
  kDevice1394 = 92,
  kI2oDevice = 93,
  kInfiniBandDevice = 94,
  kVendorDevice = 95,
  kMacDevice = 96,
  kIpv4Device = 97,
  kIpv6Device = 98,
  kUartDevice = 99,
  kUsbClassDevice = 100,
  kUsbPhysicalDevice = 101,
  kUsbMassStorage = 102,
  kUsbLogicalDevice = 103,
  kUsbSataDevice = 104,
  kUsbIscsiDevice = 105,
};
constexpr uint8_t kUsbPhysicalClass = 5, kUsbMassStorageClass = 8;

// The legacy drive information: per entry the controller's 21 bytes, then the master's and the slave's
// IDENTIFY blocks; word 76 says whether the drive speaks Serial ATA.
constexpr size_t kHddInfoSize = 1045, kMasterIdentifyAt = 21, kSlaveIdentifyAt = 533;
constexpr size_t kSataCapabilitiesAt = 76 * 2;
// 0xFFFF has the two generation bits set as well, so it has to be ruled out before they are
// tested.
constexpr uint16_t kNoCapabilities = 0xFFFF, kSataGenerations = 0x0006;

// The MAC node: 32 address bytes from byte 4, the interface type at byte 36 (0 and 1: six-byte Ethernet).
constexpr size_t kMacAt = 4, kMacFieldBytes = 32, kMacTypeAt = 36, kEthernetBytes = 6;
constexpr uint8_t kLastEthernetType = 1;

// BBS index 0 has no drive entry. From 1 on, two indexes share an entry, the odd one as master and
// the even one as slave: index 3 is the master of entry 1, read at 1045 + 21 + 152 = 1218, and
// index 4 its slave, read at 1045 + 533 + 152 = 1730. An index past the table counts as not SATA.
bool IsSataDrive(uint16_t bbs_index, std::span<const uint8_t> hdd_info) {
  if (bbs_index == 0) return false;
  size_t entry = size_t(bbs_index - 1) / 2;
  size_t at =
      entry * kHddInfoSize + (bbs_index % 2 ? kMasterIdentifyAt : kSlaveIdentifyAt) + kSataCapabilitiesAt;
  platform::ByteReader r(hdd_info);
  if (!r.Fits(at, sizeof(uint16_t))) return false;
  uint16_t word = r.PeekAt<uint16_t>(at);
  return word != kNoCapabilities && (word & kSataGenerations);
}

// The id is taken as an unsigned int: va_start after a parameter that undergoes promotion is undefined.
efi::Char16* Label(unsigned id, ...) {
  // The conversions in the looked-up string decide how the arguments are read, so a caller must
  // pass the widths its string expects. The caller frees the result; the format is freed on
  // return.
  engine::PoolPtr<efi::Char16> format(engine::GetHiiString(engine::kOwnPackage, efi::StringId(id)));
  if (!format) return nullptr;
  auto* out = static_cast<efi::Char16*>(engine::PoolAllocZero((kLabelChars + 1) * sizeof(efi::Char16)));
  if (!out) return nullptr;
  va_list args;
  va_start(args, id);
  engine::FormatWideList(out, kLabelChars + 1, format.get(), args);
  va_end(args);
  return out;
}

efi::Char16* MacLabel(const platform::ByteReader& node) {
  // Types 0 and 1 print six bytes as 12 digits. Another type prints the whole field as 64 digits,
  // which is more than a label holds, so its end is cut off.
  size_t count = node.PeekAt<uint8_t>(kMacTypeAt) <= kLastEthernetType ? kEthernetBytes : kMacFieldBytes;
  constexpr char kHex[] = "0123456789ABCDEF";
  efi::Char16 text[kMacFieldBytes * 2 + 1] = {};
  for (size_t i = 0; i < count; i++) {
    uint8_t b = node.PeekAt<uint8_t>(kMacAt + i);
    text[2 * i] = efi::Char16(kHex[b >> 4]);
    text[2 * i + 1] = efi::Char16(kHex[b & 0x0F]);
  }
  return Label(kMacDevice, text);
}

efi::Char16* NodeLabel(const platform::ByteReader& n, uint8_t subtype, uint16_t bbs_index,
                       std::span<const uint8_t> hdd_info) {
  switch (subtype) {
    case kAtapi: {
      // Byte 4 picks the channel and byte 5 the drive on it: 1 and 1 give position 3, string 13 +
      // 3 = 16. The SATA test comes first because a SATA drive can sit behind the same kind of
      // node and then shows the number as its port.
      uint32_t number = 2u * n.PeekAt<uint8_t>(4) + n.PeekAt<uint8_t>(5);
      if (IsSataDrive(bbs_index, hdd_info)) return Label(kSataPort, number);
      constexpr uint32_t kIdePositions = 4;
      return number < kIdePositions ? Label(efi::StringId(kPrimaryMaster + number)) : nullptr;
    }
    case kScsi:
      return Label(kScsiDevice, uint32_t(n.PeekAt<uint16_t>(4)), uint32_t(n.PeekAt<uint16_t>(6)));
    case kFibreChannel:
      return Label(kFibreChannelDevice, n.PeekAt<uint64_t>(8), n.PeekAt<uint64_t>(16));
    case kIeee1394:
      return Label(kDevice1394);
    case kUsb:
      return Label(kUsbPort, uint32_t(n.PeekAt<uint8_t>(4)));
    case kI2o:
      return Label(kI2oDevice, n.PeekAt<uint32_t>(4));
    case kInfiniBand:
      return Label(kInfiniBandDevice, n.PeekAt<uint64_t>(40));
    case kVendor:
      return Label(kVendorDevice);
    case kMacAddress:
      return MacLabel(n);
    case kIpv4:
      // The port follows the header and two addresses: 4 + 4 + 4 = 12 here, 4 + 16 + 16 = 36 in
      // the IPv6 node.
      return Label(kIpv4Device, uint32_t(n.PeekAt<uint16_t>(12)));
    case kIpv6:
      return Label(kIpv6Device, uint32_t(n.PeekAt<uint16_t>(36)));
    case kUart:
      return Label(kUartDevice, n.PeekAt<uint64_t>(8));
    case kUsbClass: {
      uint8_t cls = n.PeekAt<uint8_t>(8);
      efi::StringId id = cls == kUsbPhysicalClass      ? efi::StringId(kUsbPhysicalDevice)
                         : cls == kUsbMassStorageClass ? efi::StringId(kUsbMassStorage)
                                                       : efi::StringId(kUsbClassDevice);
      return Label(id, uint32_t(cls));
    }
    case kLogicalUnit:
      return Label(kUsbLogicalDevice, uint32_t(n.PeekAt<uint8_t>(4)));
    case kSata:
      return Label(kUsbSataDevice, uint32_t(n.PeekAt<uint16_t>(4)));
    case kIscsi:
      return Label(kUsbIscsiDevice, n.PeekAt<uint64_t>(8));
    default:
      return nullptr;
  }
}

// Calls `visit(type, subtype, node)` for each node up to the end node; a node shorter than its header or
// past the size ends the walk.
template <class Visit>
void WalkPath(const efi::DevicePath* path, size_t size, Visit visit) {
  platform::ByteReader r(path, path ? size : 0);
  size_t at = 0;
  while (r.Fits(at, kNodeHeader)) {
    uint8_t type = r.PeekAt<uint8_t>(at), subtype = r.PeekAt<uint8_t>(at + 1);
    uint16_t length = r.PeekAt<uint16_t>(at + 2);
    // A length below four must end the walk: with a length of 0 it would stay on the same node for
    // ever.
    if (type == dp::kEnd || length < kNodeHeader || !r.Fits(at, length)) return;
    // The visitor gets the bytes of this node alone. Its size is the step to the next node, and
    // visitors add it up to learn node offsets.
    visit(type, subtype, platform::ByteReader(r.bytes().subspan(at, length)));
    at += length;
  }
}

// The path belongs to the handle's protocol and must not be freed. `size` is written on success
// alone, so callers start it at zero and test the pointer.
efi::DevicePath* HandlePath(efi::Handle handle, size_t* size) {
  void* path = nullptr;
  if (!handle ||
      efi::IsError(platform::Boot().HandleProtocol(handle, &efi::kDevicePathProtocolGuid, &path)) || !path)
    return nullptr;
  *size = engine::DevicePathByteSize(static_cast<efi::DevicePath*>(path));
  return static_cast<efi::DevicePath*>(path);
}

efi::BlockIo* BlockIoOf(efi::Handle handle) {
  void* io = nullptr;
  if (efi::IsError(platform::Boot().HandleProtocol(handle, &efi::kBlockIoProtocolGuid, &io))) return nullptr;
  return static_cast<efi::BlockIo*>(io);
}

void CutTrailingBlanks(efi::Char16* text) {
  size_t n = engine::StrLen(text);
  while (n && text[n - 1] == u' ') text[--n] = 0;
}

}  // namespace

efi::Char16* LegacyPortLabelFromPath(const efi::DevicePath* path, size_t size, uint16_t bbs_index,
                                     std::span<const uint8_t> hdd_info) {
  efi::Char16* label = nullptr;
  WalkPath(path, size, [&](uint8_t type, uint8_t subtype, const platform::ByteReader& node) {
    if (type != dp::kMessaging) return;
    // The earlier label is freed only once a new one exists. A USB port node followed by a logical
    // unit node ends with the logical unit's label.
    if (efi::Char16* next = NodeLabel(node, subtype, bbs_index, hdd_info)) {
      if (label) engine::FreePool(label);
      label = next;
    }
  });
  return label;
}

efi::Char16* GetLegacyPortLabel(efi::Handle handle, uint16_t bbs_index, std::span<const uint8_t> hdd_info) {
  size_t size = 0;
  efi::DevicePath* path = HandlePath(handle, &size);
  return path ? LegacyPortLabelFromPath(path, size, bbs_index, hdd_info) : nullptr;
}

// Climbs by cutting the last node off the path and asking for the nearest Block I/O handle above,
// until the media is no longer a logical partition. When a step fails, the handle first given
// comes back, not the one reached so far. The limit of 16 steps bounds the climb.
efi::Handle GetWholeDiskHandle(efi::Handle handle) {
  efi::Handle current = handle;
  for (int step = 0; step < 16; step++) {
    efi::BlockIo* io = BlockIoOf(current);
    if (!io || !io->media || !io->media->logical_partition) return current;
    size_t size = 0;
    efi::DevicePath* path = HandlePath(current, &size);
    if (!path || size <= kNodeHeader) return handle;
    // The path without its last node.
    size_t last = 0, at = 0;
    WalkPath(path, size, [&](uint8_t, uint8_t, const platform::ByteReader& node) {
      // After the walk `last` is the offset of the final node before the end node. With nodes of
      // 12, 6, 18 and 42 bytes it is 36, so the parent path takes 36 bytes and 4 for its new end
      // node.
      last = at;
      at += node.size();
    });
    engine::PoolPtr<uint8_t> parent(static_cast<uint8_t*>(engine::PoolAllocZero(last + kNodeHeader)));
    if (!parent || last == 0) return handle;
    std::memcpy(parent.get(), path, last);
    parent.get()[last] = dp::kEnd;
    parent.get()[last + 1] = dp::kEndEntire;
    parent.get()[last + 2] = kNodeHeader;
    // LocateDevicePath moves this pointer along the path, while `parent` keeps the address that
    // must be freed.
    auto* remaining = reinterpret_cast<efi::DevicePath*>(parent.get());
    efi::Handle found = nullptr;
    if (efi::IsError(platform::Boot().LocateDevicePath(&efi::kBlockIoProtocolGuid, &remaining, &found)) ||
        !found || found == current)
      return handle;
    current = found;
  }
  return handle;
}

// Asks for the whole disk's own name first, then asks the controllers above it, nearest first,
// what they call this child. The buffer is emptied before the search, so a failure leaves an empty
// string.
size_t GetDriveModelName(efi::Handle handle, efi::Char16* buffer) {
  if (!buffer) return 0;
  buffer[0] = 0;
  efi::Handle disk = GetWholeDiskHandle(handle);
  efi::Char16* name = nullptr;
  bool asked = false;
  if (efi::IsError(engine::GetControllerNameByDriver(disk, nullptr, &name, &asked)) || !name) {
    // Walk up the path: the controller above may name the disk as its child.
    size_t size = 0;
    efi::DevicePath* path = HandlePath(disk, &size);
    engine::PoolPtr<uint8_t> copy(path ? static_cast<uint8_t*>(engine::PoolAlloc(size)) : nullptr);
    if (copy) std::memcpy(copy.get(), path, size);
    size_t at = 0;
    std::vector<size_t> offsets;
    WalkPath(path, size, [&](uint8_t, uint8_t, const platform::ByteReader& node) {
      offsets.push_back(at);
      at += node.size();
    });
    // Going from the last node to the first, each turn writes an end node over one more node and
    // so shortens the copy in place. The four bytes fit because WalkPath reports no shorter node.
    for (size_t i = offsets.size(); copy && i-- > 0 && !name;) {
      uint8_t* end = copy.get() + offsets[i];
      end[0] = dp::kEnd;
      end[1] = dp::kEndEntire;
      end[2] = kNodeHeader;
      end[3] = 0;
      auto* remaining = reinterpret_cast<efi::DevicePath*>(copy.get());
      efi::Handle controller = nullptr;
      if (efi::IsError(
              platform::Boot().LocateDevicePath(&efi::kDevicePathProtocolGuid, &remaining, &controller)) ||
          !controller || controller == disk)
        continue;
      efi::Ignore(engine::GetControllerNameByDriver(controller, disk, &name, &asked));
    }
  }
  if (!name) return 0;
  engine::FormatWideSized(buffer, kModelChars + 1, u"%s", name);
  engine::FreePool(name);
  CutTrailingBlanks(buffer);
  return engine::StrLen(buffer);
}

// Combines three sources: the path gives the controller's PCI position and the last messaging
// node, the drive-location protocol gives port and channel, and the controller's PCI ids choose
// the wiring. A position that is not known gives kNoBoardPort.
uint8_t GetBoardSataPort(efi::Handle handle) {
  size_t size = 0;
  efi::DevicePath* path = HandlePath(handle, &size);
  if (!path) return kNoBoardPort;
  int pci_function = -1, pci_device = -1, last_messaging = -1;
  WalkPath(path, size, [&](uint8_t type, uint8_t subtype, const platform::ByteReader& node) {
    if (type == dp::kHardware && subtype == kPciNode) {
      pci_function = node.PeekAt<uint8_t>(4);
      pci_device = node.PeekAt<uint8_t>(5);
    }
    if (type == dp::kMessaging) last_messaging = subtype;
  });
  void* found = nullptr;
  if (efi::IsError(platform::Boot().HandleProtocol(handle, &efi::kDriveLocationProtocolGuid, &found)) ||
      !found)
    return kNoBoardPort;
  auto* location = static_cast<efi::DriveLocation*>(found);
  uint32_t port = 0, channel = 0;
  if (!location->GetLocation || efi::IsError(location->GetLocation(location, &port, &channel)))
    return kNoBoardPort;
  if (last_messaging == kNvme) return kNoBoardPort;
  if (last_messaging == kAtapi) {
    constexpr int kSecondControllerFunction = 5;
    constexpr uint32_t kSecondControllerPorts = 4;
    // Two ports to a channel, and the function 5 controller counts on after four ports: port 1 on
    // channel 1 of function 5 is 1 + 2 + 4 = 7.
    uint32_t result =
        port + 2 * channel + (pci_function == kSecondControllerFunction ? kSecondControllerPorts : 0);
    return result < kNoBoardPort ? uint8_t(result) : kNoBoardPort;
  }
  uint32_t id = 0;
  if (!location->pci_io || !location->pci_io->PciRead ||
      efi::IsError(location->pci_io->PciRead(location->pci_io, efi::kPciWidthUint32, 0, 1, &id)))
    return kNoBoardPort;
  constexpr uint32_t kChipsetSata[] = {0x43B51022, 0x43B61022, 0x43B71022, 0x43B81022, 0x43C81022};
  // Connector numbers from 1, indexed by the controller's port. Port 4 maps to connector 3, is
  // returned as 2 and is shown as SATA6G_3.
  constexpr uint8_t kChipsetConnectors[] = {1, 2, 5, 6, 3, 4, 7, 8};
  if (pci_device == 0 && pci_function == 1)
    for (uint32_t chipset : kChipsetSata)
      if (id == chipset)
        // Ports past the connector map have no board label.
        return port < sizeof(kChipsetConnectors) ? uint8_t(kChipsetConnectors[port] - 1) : kNoBoardPort;
  uint16_t device_id = uint16_t(id >> 16);
  constexpr uint16_t kCpuSataA = 0x7901, kCpuSataB = 0x7904;
  bool cpu_sata = device_id == kCpuSataA || device_id == kCpuSataB;
  // The port that serves the M.2 slot depends on the controller's position: port 1 at device 17
  // function 0 and at device 0 function 0, port 3 at device 0 function 2. The controllers at
  // device 0 must also carry one of the two CPU SATA device ids.
  constexpr int kSouthDevice = 0x11;
  if (pci_device == kSouthDevice && pci_function == 0) return port == 1 ? kM2BoardPort : uint8_t(port);
  if (pci_device == 0 && pci_function == 2 && cpu_sata) return port == 3 ? kM2BoardPort : uint8_t(port);
  if (pci_device == 0 && pci_function == 0 && cpu_sata) return port == 1 ? kM2BoardPort : uint8_t(port);
  return kNoBoardPort;
}

efi::Char16* GetHddOptionDescription(const efi::DevicePath* file_path, size_t file_path_size,
                                     const efi::Char16* description) {
  if (!file_path || !description) return nullptr;
  engine::PoolPtr<efi::DevicePath> expanded(ExpandHardDrivePath(file_path, file_path_size));
  efi::DevicePath* remaining = expanded.get();
  efi::Handle volume = nullptr;
  // A disk that is gone expands to nothing, or to a path without a file system on it.
  if (!expanded || efi::IsError(platform::Boot().LocateDevicePath(&efi::kSimpleFileSystemProtocolGuid,
                                                                  &remaining, &volume)))
    return engine::FormatWideAlloc(u"%s (Drive not present)", description);
  // The first lookup moved the pointer along the path, so the second has to start again at its
  // head.
  remaining = expanded.get();
  efi::Handle block = nullptr;
  if (efi::IsError(platform::Boot().LocateDevicePath(&efi::kBlockIoProtocolGuid, &remaining, &block)) ||
      !block)
    return nullptr;
  efi::Handle disk = GetWholeDiskHandle(block);
  if (disk == block) return nullptr;
  efi::Char16 model[kModelChars + 1] = {};
  size_t model_length = GetDriveModelName(disk, model);
  uint8_t port = GetBoardSataPort(disk);
  if (port == kM2BoardPort) return engine::FormatWideAlloc(u"%s (M.2: %s)", description, model);
  if (port != kNoBoardPort)
    return engine::FormatWideAlloc(u"%s (SATA6G_%d: %s)", description, port + 1, model);
  if (model_length) return engine::FormatWideAlloc(u"%s (%s)", description, model);
  return engine::FormatWideAlloc(u"%s", description);
}

uint64_t LabelHddBootOptionsHook(void*, uint64_t) {
  BootOptionList& list = BootCtx().boot_options;
  for (size_t i = 0; i < list.count; i++) {
    BootOptionEntry& e = list.entries[i];
    if (!e.file_path || e.file_path_size < kNodeHeader || e.file_path->type != dp::kMedia ||
        e.file_path->subtype != dp::kMediaHardDrive)
      continue;
    if (efi::Char16* labelled = GetHddOptionDescription(e.file_path, e.file_path_size, e.description)) {
      // The new text was formatted from the old description, so the old one can be freed only now.
      // The entry owns the new string.
      engine::FreePool(e.description);
      e.description = labelled;
    }
  }
  return 0;
}

}  // namespace boot
