// The storage port lines: which drive sits at which SATA or M.2 port, from the drives' Disk Info, their
// controllers' place on the PCI bus (as the processor's tables say) and their IDENTIFY data.
#include "boot/board/platform_members.h"
#include "engine/core/debug_print.h"
#include "engine/core/format.h"
#include "engine/core/pool.h"
#include "frontend/board/hardware_info.h"
#include "platform/byte_reader.h"
#include "platform/hardware.h"
#include "platform/system.h"
#include "platform/uefi/board_hardware.h"
#include "platform/uefi/device_path.h"
#include "platform/uefi/disk_info.h"

namespace frontend::board {
namespace {

// The mask drops the stepping and the low model digit, so one row covers a group of processors:
// EAX 0x00800F82 becomes 0x800F00. The package type is the top four bits of EBX, hence the shift
// by 28.
constexpr uint32_t kSignatureLeaf = 0x80000001, kSignatureMask = 0x0FFF0F00, kPackageShift = 28;
constexpr uint32_t kBoardPackage = 2;
constexpr uint32_t kSig660 = 0x660F00, kSig800 = 0x800F00, kSig810 = 0x810F00;

struct DeviceFunction {
  uint8_t device, function;
  bool operator==(const DeviceFunction&) const = default;
};
// The signature is compared after masking, and the device and function are a place on bus 0.
struct ProcessorRow {
  uint32_t signature;
  DeviceFunction at;
};
// The processor's own SATA path: the integrated controller, or the PCIe bridge in front of one.
constexpr ProcessorRow kSataPath[] = {{kSig660, {0x11, 0}}, {kSig800, {8, 1}}, {kSig810, {8, 2}}};
// The bridge that leads to the chipset.
constexpr ProcessorRow kChipsetBridge[] = {{kSig660, {2, 4}},  {kSig800, {1, 3}},  {0x810F00, {1, 2}},
                                           {0x820F00, {1, 2}}, {0x810F80, {1, 2}}, {0x870F00, {1, 3}}};
// Bridge index of the location record -> the bridge's device.function on bus 0.
constexpr DeviceFunction kBridges[] = {{2, 1}, {2, 2}, {2, 3}, {2, 4}, {2, 5}, {1, 1}, {1, 2}, {1, 3}};
// Chipset AHCI port -> line + 1.
constexpr uint8_t kChipsetPortMap[] = {1, 2, 5, 6, 3, 4, 7, 8};

// Offsets in PCI configuration space. The secondary bus number exists only in a bridge's header,
// so it is read from bridges and never from the controller itself.
constexpr uint32_t kSubClassRegister = 0x0A, kSecondaryBusRegister = 0x19;
constexpr uint8_t kIdeSubClass = 1;
constexpr uint8_t kIdeFunctionOffset = 5;
constexpr uint32_t kIdeSecondPortBase = 4;
constexpr uint64_t kPciWindow = 0xF8000000;
constexpr uint8_t kPciSubtype = 0x01;

// IDENTIFY words.
constexpr size_t kIdentifyBytes = 512, kModelOffset = 54, kModelBytes = 40;
// These are word numbers, not byte offsets. Word() doubles them, while the model offset above is
// already in bytes.
constexpr size_t kCommandSetWord = 83, kLbaWord = 100, kSectorSizeInfoWord = 106, kSectorSizeWord = 117,
                 kSectorsWord = 60;
constexpr uint16_t kAtapiBit = 1u << 15, kLba48Bit = 1u << 10, kSizeValidMask = 0xC000, kSizeValid = 0x4000,
                   kLongSectorBit = 1u << 12;
constexpr uint64_t kDefaultSectorSize = 512, kGigabyte = 1000000000, kTenthGigabyte = 100000000;

// GetStorageLine hands out pointers into this array, so a later build changes the text behind a
// pointer that a caller still holds.
char16_t g_lines[kStorageLineCount][kStorageLineChars];
bool g_built;

// Gives every line its N/A text. Both the builder and the first read after a reset go through
// here, so a line without a drive still has a complete label.
void InitialLines() {
  for (size_t i = 0; i < kStorageLineCount; i++) {
    if (i == kM2Line)
      engine::FormatWideSized(g_lines[i], kStorageLineChars, u"%sM.2: %sN/A", kLabelColour, kValueColour);
    else
      engine::FormatWideSized(g_lines[i], kStorageLineChars, u"%sSATA6G_%d: %sN/A", kLabelColour,
                              int32_t(i + 1), kValueColour);
  }
  g_built = true;
}

// Null means that the processor has no row. The rows are constants, so the result stays valid for
// as long as the program runs.
const ProcessorRow* Find(std::span<const ProcessorRow> rows, uint32_t signature) {
  for (const ProcessorRow& r : rows)
    if (r.signature == signature) return &r;
  return nullptr;
}

// The first hardware PCI node of a device path, read through the bounds-checked reader.
bool FirstPciNode(const void* path, DeviceFunction* out) {
  // Device paths end with an end node; nodes are read one header at a time.
  const auto* p = static_cast<const uint8_t*>(path);
  // The guard ends the walk after 64 nodes if a path has no end node.
  for (int guard = 0; p && guard < 64; guard++) {
    platform::ByteReader header(p, sizeof(efi::DevicePath));
    uint8_t type = header.U8(), subtype = header.U8();
    uint16_t length = header.U16();
    // A length shorter than the node's own header would stall or misplace the next step, so the
    // path is given up there.
    if (type == efi::device_path::kEnd || length < sizeof(efi::DevicePath)) return false;
    if (type == efi::device_path::kHardware && subtype == kPciSubtype && length >= 6) {
      platform::ByteReader node(p, length);
      // In a PCI node the function byte follows the four-byte header and the device byte comes
      // after it, the reverse of the order in DeviceFunction.
      out->function = node.PeekAt<uint8_t>(4);
      out->device = node.PeekAt<uint8_t>(5);
      return true;
    }
    p += length;
  }
  return false;
}

// A failed read gives 0xFF, the value PCI returns for an absent device. It differs from the IDE
// sub-class, so the caller then takes the port numbering for other controllers.
uint8_t ReadByte(efi::PciRootBridgeIo* io, uint32_t bus, uint32_t device, uint32_t function, uint32_t reg) {
  uint8_t value = 0xFF;
  if (efi::IsError(io->Pci.Read(io, efi::PciWidth::kUint8, efi::PciConfigAddress(bus, device, function, reg),
                                1, &value)))
    return 0xFF;
  return value;
}

// The secondary bus behind a bridge on bus 0, through the chipset's configuration window.
uint32_t SecondaryBus(DeviceFunction bridge) {
  // Each device takes 32 KB of the window and each function 4 KB. Bridge 1.3 is therefore at
  // 0xF800B000, and the aligned read is at 0xF800B018. Register 0x19 is the second byte of that
  // dword, so the result is shifted by 8.
  uint64_t address = kPciWindow + (uint64_t(bridge.device) << 15 | uint64_t(bridge.function) << 12) +
                     (kSecondaryBusRegister & ~3u);
  return (platform::Hw().Read32(address) >> 8 * (kSecondaryBusRegister & 3)) & 0xFF;
}

uint16_t Word(const uint8_t* id, size_t word) { return uint16_t(id[2 * word] | id[2 * word + 1] << 8); }

// Replaces the N/A text of one port. The caller guarantees that port is below kStorageLineCount
// and that identify holds at least 512 bytes, as nothing is checked here.
void WriteLine(size_t port, const uint8_t* identify) {
  char model[kModelBytes + 1];
  // IDENTIFY strings keep the first character of each pair in the high byte of a word, so the
  // bytes are swapped pair by pair.
  for (size_t i = 0; i < kModelBytes; i += 2) {
    model[i] = char(identify[kModelOffset + i + 1]);
    model[i + 1] = char(identify[kModelOffset + i]);
  }
  // The model is padded to 40 characters. The padding is cut before the character check below,
  // which would otherwise turn trailing zero bytes into question marks.
  size_t n = kModelBytes;
  while (n && (model[n - 1] == ' ' || model[n - 1] == 0)) n--;
  model[n] = 0;
  for (size_t i = 0; i < n; i++)
    if (uint8_t(model[i]) < 0x20 || uint8_t(model[i]) >= 0x7F) model[i] = '?';  // outside text
  char16_t label[16];
  if (port == kM2Line)
    engine::FormatWideSized(label, 16, u"M.2: ");
  else
    engine::FormatWideSized(label, 16, u"SATA6G_%d: ", int32_t(port + 1));
  if (Word(identify, 0) & kAtapiBit) {
    // An optical drive is never on the M.2 line's label.
    engine::FormatWideSized(g_lines[port], kStorageLineChars, u"%sSATA6G_%d: %s%a ATAPI", kLabelColour,
                            int32_t(port + 1), kValueColour, model);
    return;
  }
  uint64_t sectors, sector_size = kDefaultSectorSize;
  // With 48-bit addressing the sector count is spread over four words, lowest first. Older drives
  // give it in the two words from 60.
  if (Word(identify, kCommandSetWord) & kLba48Bit) {
    sectors = uint64_t(Word(identify, kLbaWord)) | uint64_t(Word(identify, kLbaWord + 1)) << 16 |
              uint64_t(Word(identify, kLbaWord + 2)) << 32 | uint64_t(Word(identify, kLbaWord + 3)) << 48;
    // The word counts only when its top two bits are 01. The long sector size is given in 16-bit
    // words, hence the doubling: 2048 words make 4096 bytes. Otherwise 512 stays.
    uint16_t info = Word(identify, kSectorSizeInfoWord);
    if ((info & kSizeValidMask) == kSizeValid && (info & kLongSectorBit))
      sector_size =
          2 * (uint64_t(Word(identify, kSectorSizeWord + 1)) << 16 | Word(identify, kSectorSizeWord));
  } else {
    sectors = uint64_t(Word(identify, kSectorsWord)) | uint64_t(Word(identify, kSectorsWord + 1)) << 16;
  }
  // Sizes are decimal and cut, not rounded: 1953525168 sectors of 512 bytes are 1000204886016
  // bytes, shown as 1000.2GB.
  uint64_t bytes = sector_size * sectors;
  engine::FormatWideSized(g_lines[port], kStorageLineChars, u"%s%s%s%a (%d.%dGB)", kLabelColour, label,
                          kValueColour, model, int32_t(bytes / kGigabyte),
                          int32_t(bytes % kGigabyte / kTenthGigabyte));
}

// Starts with 512 bytes and tries once more with the size the driver asks for. A shorter answer
// counts as failure, because WriteLine reads fixed offsets in the block.
bool ReadIdentify(efi::DiskInfo* info, engine::PoolPtr<uint8_t>* out) {
  uint32_t size = kIdentifyBytes;
  out->reset(static_cast<uint8_t*>(engine::PoolAllocZero(size)));
  if (!*out) return false;
  efi::Status status = info->Identify(info, out->get(), &size);
  if (status == EFI_BUFFER_TOO_SMALL && size > kIdentifyBytes) {
    out->reset(static_cast<uint8_t*>(engine::PoolAllocZero(size)));
    if (!*out) return false;
    status = info->Identify(info, out->get(), &size);
  }
  return !efi::IsError(status) && size >= kIdentifyBytes;
}

}  // namespace

// Every line is first set to N/A, so each early return leaves a full set of lines. A drive then
// passes three steps: its first PCI node tells which path it is on, the controller's sub-class
// picks the port numbering, and its IDENTIFY data fills the line.
void BuildStoragePortLines() {
  InitialLines();
  platform::CpuidResult id = platform::Hw().Cpuid(kSignatureLeaf, 0);
  uint32_t signature = id.eax & kSignatureMask;
  const ProcessorRow* sata = Find(kSataPath, signature);
  const ProcessorRow* chipset = Find(kChipsetBridge, signature);
  // The package and both tables must match, since the loop below uses both rows without a null
  // check.
  if (id.ebx >> kPackageShift != kBoardPackage || !sata || !chipset) {
    engine::DebugLog("Storage ports: processor %x package %d is not one of the board's; every port N/A\n",
                     signature, int32_t(id.ebx >> kPackageShift));
    return;
  }
  void* io_interface = nullptr;
  if (efi::IsError(
          platform::Boot().LocateProtocol(&efi::kPciRootBridgeIoProtocolGuid, nullptr, &io_interface)))
    return;
  auto* io = static_cast<efi::PciRootBridgeIo*>(io_interface);
  uint64_t count = 0;
  efi::Handle* handles = nullptr;
  if (efi::IsError(platform::Boot().LocateHandleBuffer(
          efi::LocateSearch::ByProtocol, &efi::kDiskInfoProtocolGuid, nullptr, &count, &handles)))
    return;
  for (uint64_t h = 0; h < count; h++) {
    void* path = nullptr;
    void* info_interface = nullptr;
    DeviceFunction node{};
    if (efi::IsError(platform::Boot().HandleProtocol(handles[h], &efi::kDevicePathProtocolGuid, &path)) ||
        !FirstPciNode(path, &node) ||
        efi::IsError(
            platform::Boot().HandleProtocol(handles[h], &efi::kDiskInfoProtocolGuid, &info_interface)))
      continue;
    // Only the first PCI node is compared, so this tells the path from the processor and not the
    // controller itself. Drives on any other path get no line.
    bool behind_chipset = node == chipset->at;
    if (!behind_chipset && !(node == sata->at)) continue;
    uint8_t sub_class;
    if (behind_chipset) {
      // A drive on an add-on card in a chipset slot is not one of the board's ports.
      if (boot::IsAddOnStorageController(static_cast<const efi::DevicePath*>(path))) continue;
      void* location = nullptr;
      if (efi::IsError(
              platform::Boot().LocateProtocol(&efi::kBridgeLocationProtocolGuid, nullptr, &location)) ||
          !static_cast<efi::BridgeLocationProtocol*>(location)->record)
        break;
      platform::ByteReader record(static_cast<efi::BridgeLocationProtocol*>(location)->record,
                                  efi::kBridgeIndexOffset + 1);
      uint8_t index = record.PeekAt<uint8_t>(efi::kBridgeIndexOffset);
      if (index == efi::kNoBridge) break;
      if (index >= std::size(kBridges)) continue;  // a bridge this board does not have: no line
      sub_class = ReadByte(io, SecondaryBus(kBridges[index]), 0, 1, kSubClassRegister);
    } else if (signature == kSig660) {
      sub_class = ReadByte(io, 0, sata->at.device, sata->at.function, kSubClassRegister);
    } else {
      // The controller sits behind the bridge here, and its function number on the secondary bus
      // depends on the processor.
      uint32_t function = signature == kSig800 ? 2 : 0;
      sub_class = ReadByte(io, SecondaryBus(sata->at), 0, function, kSubClassRegister);
    }
    auto* info = static_cast<efi::DiskInfo*>(info_interface);
    uint32_t channel = 0, device = 0;
    if (efi::IsError(info->WhichIde(info, &channel, &device))) continue;
    size_t port;
    if (sub_class == kIdeSubClass) {
      // In IDE mode the two middle positions change places: channel 0 device 1 gives 1 and becomes
      // port 2, while channel 1 device 0 gives 2 and becomes port 1. Ports 0 and 3 stay.
      port = device + 2 * channel;
      if (port == 1 || port == 2) port = 3 - port;
      if (node.function == kIdeFunctionOffset) port += kIdeSecondPortBase;
    } else if (behind_chipset) {
      if (channel >= std::size(kChipsetPortMap)) continue;
      // The map holds line numbers from 1: channel 2 maps to 5, which is index 4 and is shown as
      // SATA6G_5.
      port = kChipsetPortMap[channel] - 1u;
    } else {
      port = channel;
      // On each processor one channel of its own controller is wired to the M.2 socket instead of
      // a SATA connector.
      if ((signature == kSig660 && port == 1) || (signature == kSig800 && port == 3) ||
          (signature == kSig810 && port == 1))
        port = kM2Line;
    }
    // Must come before WriteLine, which indexes g_lines with the port directly.
    if (port >= kStorageLineCount) continue;
    engine::PoolPtr<uint8_t> identify;
    if (!ReadIdentify(info, &identify)) continue;
    WriteLine(port, identify.get());
  }
  engine::FreePool(handles);
}

// Usable before any build, when it gives the N/A lines. It does not look for drives itself; that
// needs BuildStoragePortLines.
const char16_t* GetStorageLine(uint32_t index) {
  if (index >= kStorageLineCount) return nullptr;
  if (!g_built) InitialLines();
  return g_lines[index];
}

// Clears only the flag. The old text stays in place until the next read or build overwrites it.
void ResetStorageLines() { g_built = false; }

}  // namespace frontend::board
