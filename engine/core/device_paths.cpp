#include "engine/core/device_paths.h"

#include <cstring>

#include "engine/core/format.h"
#include "engine/core/pool.h"
#include "engine/core/text.h"

namespace engine {
namespace {

namespace dp = efi::device_path;
constexpr uint8_t kHardwarePci = 1, kHardwarePcCard = 2, kHardwareVendor = 4;
constexpr uint8_t kMessagingAtapi = 1, kMessagingScsi = 2, kMessagingUsb = 5, kMessagingVendor = 10;
constexpr uint8_t kMediaCdRom = 2, kMediaVendor = 3;
constexpr uint8_t kSignatureMbr = 1, kSignatureGuid = 2;
constexpr uint8_t kAnyEndType = 0xFF;
constexpr size_t kHeader = sizeof(efi::DevicePath);

const uint8_t* Bytes(const efi::DevicePath* p) { return reinterpret_cast<const uint8_t*>(p); }

// Reads a field of a node; zero when the node is too short to hold it.
template <class T>
T Field(const efi::DevicePath* node, size_t offset) {
  T value{};
  if (offset + sizeof(T) <= node->Length()) std::memcpy(&value, Bytes(node) + offset, sizeof(T));
  return value;
}

// A growing UCS-2 text.
struct TextBuilder {
  efi::Char16* text = nullptr;
  size_t length = 0, capacity = 0;
  bool failed = false;
  void Append(efi::Char16* piece) {
    if (!piece) {
      failed = true;
      return;
    }
    size_t n = StrLen(piece);
    if (length + n + 1 > capacity) {
      size_t grown = (length + n + 1) * 2;
      auto* bigger = static_cast<efi::Char16*>(
          ResizePool(text, capacity * sizeof(efi::Char16), grown * sizeof(efi::Char16)));
      if (!bigger) {
        failed = true;
        FreePool(piece);
        return;
      }
      text = bigger;
      capacity = grown;
    }
    // NOLINTNEXTLINE(clang-analyzer-core.NonNullParamChecker): the buffer was grown above, so it is there
    std::memcpy(text + length, piece, (n + 1) * sizeof(efi::Char16));
    length += n;
    FreePool(piece);
  }
};

}  // namespace

size_t DevicePathByteSize(const efi::DevicePath* path) {
  if (!path) return 0;
  size_t size = 0;
  for (const efi::DevicePath* node = path;;) {
    size_t length = node->Length();
    if (node->type == 0 || length < kHeader) return size + (length < kHeader ? 0 : length);
    size += length;
    if (node->type == dp::kEnd && node->subtype == dp::kEndEntire) return size;
    node = reinterpret_cast<const efi::DevicePath*>(Bytes(node) + length);
  }
}

efi::DevicePath* DevicePathClone(const efi::DevicePath* path) {
  size_t size = DevicePathByteSize(path);
  if (!size) return nullptr;
  void* copy = PoolAlloc(size);
  if (copy) std::memcpy(copy, path, size);
  return static_cast<efi::DevicePath*>(copy);
}

efi::DevicePath* DevicePathAppendNode(const efi::DevicePath* path, const efi::DevicePath* node) {
  if (!node) return DevicePathClone(path);
  size_t path_size = DevicePathByteSize(path);
  size_t prefix = path_size >= kHeader ? path_size - kHeader : 0;
  size_t node_size = node->Length() < kHeader ? kHeader : node->Length();
  auto* out = static_cast<uint8_t*>(PoolAlloc(prefix + node_size + kHeader));
  if (!out) return nullptr;
  if (prefix) std::memcpy(out, path, prefix);
  std::memcpy(out + prefix, node, node_size);
  const uint8_t end[kHeader] = {dp::kEnd, dp::kEndEntire, kHeader, 0};
  std::memcpy(out + prefix + node_size, end, kHeader);
  return reinterpret_cast<efi::DevicePath*>(out);
}

efi::Char16* DevicePathText(const efi::DevicePath* path) {
  TextBuilder t;
  t.Append(FormatWideAlloc(u""));
  for (const efi::DevicePath* node = path; node && !t.failed;) {
    size_t length = node->Length();
    if (length < kHeader) break;  // a zero-length node would never end the walk
    uint8_t type = node->type, subtype = node->subtype;
    if (type == dp::kEnd && subtype == dp::kEndEntire) break;
    efi::Guid guid = Field<efi::Guid>(node, kHeader);
    if (type == dp::kHardware && subtype == kHardwarePci) {
      t.Append(FormatWideAlloc(u"PCI(%X|%X)\\", Field<uint8_t>(node, 5), Field<uint8_t>(node, 4)));
    } else if (type == dp::kHardware && subtype == kHardwarePcCard) {
      t.Append(FormatWideAlloc(u"Pccard(Socket %x)\\", Field<uint8_t>(node, 4)));
    } else if (type == dp::kHardware && subtype == kHardwareVendor) {
      t.Append(FormatWideAlloc(u"VenHw(%g)\\", &guid));
    } else if (type == dp::kAcpi || type == dp::kEnd) {
      // nothing
    } else if (type == dp::kMessaging && subtype == kMessagingAtapi) {
      t.Append(FormatWideAlloc(u"ATA(%s,%s)\\", Field<uint8_t>(node, 4) ? u"Sec" : u"Pri",
                               Field<uint8_t>(node, 5) ? u"Sl" : u"Ma"));
    } else if (type == dp::kMessaging && subtype == kMessagingScsi) {
      t.Append(FormatWideAlloc(u"SCSI(%x,%x)\\", Field<uint16_t>(node, 4), Field<uint16_t>(node, 6)));
    } else if (type == dp::kMessaging && subtype == kMessagingUsb) {
      t.Append(FormatWideAlloc(u"USB(%x,%x)\\", Field<uint8_t>(node, 4), Field<uint8_t>(node, 5)));
    } else if (type == dp::kMessaging && subtype == kMessagingVendor) {
      t.Append(FormatWideAlloc(u"VenMsg(%g)\\", &guid));
    } else if (type == dp::kMedia && subtype == dp::kMediaHardDrive) {
      uint32_t partition = Field<uint32_t>(node, 4);
      uint8_t mbr_type = Field<uint8_t>(node, 40), signature_type = Field<uint8_t>(node, 41);
      efi::Guid signature = Field<efi::Guid>(node, 24);
      if (signature_type == kSignatureMbr)
        t.Append(FormatWideAlloc(u"HD(Part%d,Sig%08X)", partition, Field<uint32_t>(node, 24)));
      else if (signature_type == kSignatureGuid)
        t.Append(FormatWideAlloc(u"HD(Part%d,Sig%g)", partition, &signature));
      else
        t.Append(
            FormatWideAlloc(u"HD(Part%d,MBRType=%02x,SigType=%02x)", partition, mbr_type, signature_type));
    } else if (type == dp::kMedia && subtype == kMediaCdRom) {
      t.Append(FormatWideAlloc(u"CDROM(Entry%x)\\", Field<uint32_t>(node, 4)));
    } else if (type == dp::kMedia && subtype == kMediaVendor) {
      t.Append(FormatWideAlloc(u"VenMedia(%g)\\", &guid));
    } else if (type == dp::kMedia && subtype == dp::kMediaFilePath) {
      // The node's path, cut at its own length when it lacks a terminator.
      size_t chars = (length - kHeader) / sizeof(efi::Char16);
      auto* name = static_cast<efi::Char16*>(PoolAllocZero((chars + 2) * sizeof(efi::Char16)));
      if (name) {
        std::memcpy(name, Bytes(node) + kHeader, chars * sizeof(efi::Char16));
        t.Append(FormatWideAlloc(u"%s\\", name));
        FreePool(name);
      }
    } else if (type == kAnyEndType) {
      t.Append(FormatWideAlloc(u"|"));
    } else {
      t.Append(FormatWideAlloc(u"DevicePath(Type %x, SubType %x)", type, subtype));
    }
    node = reinterpret_cast<const efi::DevicePath*>(Bytes(node) + length);
  }
  if (t.failed) {
    FreePool(t.text);
    return nullptr;
  }
  return t.text;
}

}  // namespace engine
