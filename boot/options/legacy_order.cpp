/*
 * Keeps the order of the legacy devices, stored in LegacyDevOrder as a row of groups, in step with
 * the boot options, the firmware's BBS table and the cached copy that setup edits.
 * RebuildLegacyDevOrder matches stored groups with BBS options and gives each matched option its
 * group offset and device list, which the other functions rely on. Setup then selects a group and
 * changes or steps through its entries in the cached image. SaveLegacyDevOrder stores the result
 * and lists the devices that groups lost in DisabledDevs. The protocol, the table and the selected
 * group are shared state until ResetLegacyOrder.
 */
#include "boot/options/legacy_order.h"

#include <cstring>

#include "boot/context.h"
#include "boot/options/device_names.h"
#include "boot/options/disk_size.h"
#include "boot/options/order_upkeep.h"
#include "boot/variables.h"
#include "engine/core/device_paths.h"
#include "engine/core/firmware.h"
#include "engine/core/format.h"
#include "engine/core/pool.h"
#include "engine/hii/strings.h"
#include "engine/vars/cache.h"
#include "platform/byte_reader.h"
#include "platform/hardware.h"
#include "platform/system.h"

namespace boot {
namespace {

constexpr efi::Guid kLegacyDevOrderGuid = efi::MakeGuid("A56074DB-65FE-45F7-BD21-2D2BDD8E9652");
constexpr efi::Guid kDisabledDevsGuid = efi::MakeGuid("B4909CF3-7B93-4751-9BD8-5BA8220B9BB2");
constexpr efi::Guid kLegacyOrderChangedGuid = efi::MakeGuid("1B6BC809-C986-4937-934F-1EA58622FE50");
constexpr uint32_t kTakenGroupType = 0xFF;
constexpr uint32_t kDisabledDevsAttributes = vars::kNonVolatile | vars::kBootService;
constexpr size_t kBbsTypeAt = 4;  // the BBS node's device type
constexpr size_t kBbsNodeMinimum = kBbsTypeAt + sizeof(uint16_t);
constexpr uint16_t kIndexMask = 0x00FF;
// An entry above this has 0xFF in its high byte and counts as disabled, while the low byte can
// still carry the BBS index: 0xFF03 is device 3, disabled.
constexpr uint16_t kHighestEnabledEntry = 0xFEFF;
constexpr size_t kNameChars = kLegacyDeviceNameChars - 1;
// Real-mode description strings live below 1 MB.
constexpr uint64_t kRealModeLimit = 0x100000, kParagraph = 16;
constexpr efi::Char16 kDisabledInBbsOrder[] = u"Disabled in BBS Order";
constexpr efi::Char16 kUnknown[] = u"Unknown";

// The own strings of the BBS device types.
constexpr struct {
  uint16_t type;
  efi::StringId text;
} kTypeNames[] = {{efi::bbs_type::kFloppy, 8},           {efi::bbs_type::kHardDisk, 9},
                  {efi::bbs_type::kCdRom, 10},           {efi::bbs_type::kUsb, 84},
                  {efi::bbs_type::kEmbeddedNetwork, 11}, {efi::bbs_type::kBev, 12}};

// `bbs` and `hdd_info` point to tables handed out by the legacy BIOS protocol; they are not freed
// here, and a refresh can change them. The selected group is kept as an option number, not a
// pointer, so a changed option list cannot leave it dangling.
struct {
  efi::LegacyBios* bios = nullptr;
  efi::BbsTableEntry* bbs = nullptr;
  uint16_t bbs_count = 0;
  uint8_t* hdd_info = nullptr;
  uint16_t hdd_count = 0;
  bool group_selected = false;
  uint16_t group_number = 0;
} state;

constexpr size_t kHddInfoEntrySize = 1045;

uint16_t U16At(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
void PutU16(uint8_t* p, uint16_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
}

// A null pointer from the firmware also zeroes its count, so the span that NameDevice makes of the
// drive information is then empty.
bool RefreshBbsTable() {
  efi::LegacyBios* bios = nullptr;
  if (efi::IsError(LocateLegacyBios(&bios))) return false;
  void* hdd = nullptr;
  if (efi::IsError(bios->GetBbsInfo(bios, &state.hdd_count, &hdd, &state.bbs_count, &state.bbs))) {
    state.bbs = nullptr;
    state.bbs_count = 0;
    return false;
  }
  state.hdd_info = static_cast<uint8_t*>(hdd);
  if (!state.hdd_info) state.hdd_count = 0;
  if (!state.bbs) state.bbs_count = 0;
  return true;
}

// Takes a raw entry with its disabled bits: 0xFF03 is masked to index 3. An index past the table
// gives null.
const efi::BbsTableEntry* BbsEntry(uint16_t device) {
  uint16_t index = device & kIndexMask;
  return state.bbs && index < state.bbs_count ? &state.bbs[index] : nullptr;
}

efi::DevicePath* HandlePath(efi::Handle handle) {
  efi::DevicePath* path = nullptr;
  if (!handle || efi::IsError(platform::Boot().HandleProtocol(handle, &efi::kDevicePathProtocolGuid,
                                                              reinterpret_cast<void**>(&path))))
    return nullptr;
  return path;
}

efi::Handle DeviceHandle(const efi::BbsTableEntry& e) {
  return reinterpret_cast<efi::Handle>(uintptr_t(e.device_handle));
}

bool SamePath(const efi::DevicePath* path, const uint8_t* bytes, size_t size) {
  return path && engine::DevicePathByteSize(path) == size && std::memcmp(path, bytes, size) == 0;
}

// 0 stands for an option that is not a BBS one or whose node is too short to hold a type. The
// node's own length at byte 2 is tested as well as the size of the path.
uint16_t BbsTypeOf(const BootOptionEntry& entry) {
  if (!IsBbsOption(entry) || entry.file_path_size < kBbsNodeMinimum ||
      platform::ByteReader(entry.file_path, entry.file_path_size).PeekAt<uint16_t>(2) < kBbsNodeMinimum)
    return 0;
  return platform::ByteReader(entry.file_path, entry.file_path_size).PeekAt<uint16_t>(kBbsTypeAt);
}

// Whether the device was disabled by the user (its path is listed in "DisabledDevs").
bool IsInDisabledDevs(const efi::BbsTableEntry& e) {
  efi::DevicePath* path = HandlePath(DeviceHandle(e));
  // A device without a path cannot be looked up in the list, so it counts as disabled.
  if (!path) return true;
  OwnedVariable disabled = ReadVariable(u"DisabledDevs", kDisabledDevsGuid);
  if (!disabled.data) return false;
  size_t size = engine::DevicePathByteSize(path);
  platform::ByteReader r(disabled.bytes());
  for (size_t at = 0; r.Fits(at, sizeof(efi::DevicePath));) {
    // Each listed path runs to its end node; a node shorter than its header ends the list.
    size_t end = at;
    for (;;) {
      uint8_t type = r.PeekAt<uint8_t>(end);
      uint16_t length = r.PeekAt<uint16_t>(end + 2);
      if (length < sizeof(efi::DevicePath) || !r.Fits(end, length)) return false;
      end += length;
      if ((type & 0x7F) == efi::device_path::kEnd) break;
    }
    // Paths match as a whole, end node included. The size is compared first, which keeps memcmp
    // inside the current item of the list.
    if (end - at == size && std::memcmp(disabled.data.get() + at, path, size) == 0) return true;
    at = end;
  }
  return false;
}

// The group belongs to the option when the stored option holds only the BBS path, or when its second path
// is the device's own; a second path that differs still matches a device of the group's or the option's
// type.
bool MatchLegacyGroup(const BootOptionEntry& option, const LegacyGroup& group, efi::Handle handle) {
  efi::Char16 name[kOptionNameChars];
  OptionVariableName(OptionKind::Boot, option.number, name);
  OwnedVariable stored = ReadVariable(name, efi::kGlobalVariableGuid);
  LoadOptionView view;
  if (!stored.data || !ParseLoadOption(stored.bytes(), &view)) return false;
  size_t first = engine::DevicePathByteSize(reinterpret_cast<const efi::DevicePath*>(view.file_path.data()));
  // A first path of no size, or one longer than the option's bytes, means a damaged option, which
  // matches no group.
  if (first == 0 || first > view.file_path.size()) return false;
  if (view.file_path.size() == first) return true;
  efi::DevicePath* own = HandlePath(handle);
  if (!own) return true;
  const uint8_t* second = view.file_path.data() + first;
  if (SamePath(own, second, view.file_path.size() - first)) return true;
  uint8_t own_type = own->type & 0x7F;
  return own_type == (group.type & 0xFF) || own_type == (BbsTypeOf(option) & 0xFF);
}

// Disabled entries are enabled again unless the user disabled the device (network devices always); then
// the disabled ones move behind the enabled ones.
void SettleGroup(uint8_t* image, const LegacyGroup& g) {
  for (size_t k = 0; k < g.devices; k++) {
    uint8_t* at = image + g.device_at(k);
    uint16_t device = U16At(at);
    if (device <= kHighestEnabledEntry) continue;
    const efi::BbsTableEntry* e = BbsEntry(device);
    // Outside the network groups, an index without a BBS entry stays disabled. Clearing the high
    // byte is what enables an entry: 0xFF03 becomes 0x0003.
    if (g.type == efi::bbs_type::kEmbeddedNetwork || (e && !IsInDisabledDevs(*e)))
      PutU16(at, device & kIndexMask);
  }
  // Each disabled slot is swapped with the next enabled one behind it. Enabled entries keep their
  // order among themselves, but disabled ones may not: 0xFF01, 0xFF02, 3 becomes 3, 0xFF02,
  // 0xFF01.
  for (size_t k = 0; k < g.devices; k++) {
    if (U16At(image + g.device_at(k)) <= kHighestEnabledEntry) continue;
    size_t j = k + 1;
    while (j < g.devices && U16At(image + g.device_at(j)) > kHighestEnabledEntry) j++;
    if (j == g.devices) break;
    uint16_t a = U16At(image + g.device_at(k)), b = U16At(image + g.device_at(j));
    PutU16(image + g.device_at(k), b);
    PutU16(image + g.device_at(j), a);
  }
}

// Appends at `n` and moves it on, up to kNameChars. A null text adds nothing, and the terminator
// is left to the caller.
void CopyText(efi::Char16* to, const efi::Char16* from, size_t& n) {
  for (; from && *from && n < kNameChars; from++) to[n++] = *from;
}

void NameDevice(LegacyDeviceEntry& device) {
  const efi::BbsTableEntry* e = BbsEntry(device.bbs_index);
  size_t n = 0;
  if (e && (e->desc_string_segment || e->desc_string_offset)) {
    // Segment 0xF000 with offset 0x1236 is 0xF0000 + 0x1236 = 0xF1236.
    uint64_t address = uint64_t(e->desc_string_segment) * kParagraph + e->desc_string_offset;
    platform::Hardware& hw = platform::Hw();
    for (; n < kNameChars && address + n < kRealModeLimit; n++) {
      uint64_t at = address + n;
      // Memory is read as aligned dwords and the wanted byte is shifted down: for 0xF1236 that is
      // the dword at 0xF1234, shifted right by 16.
      uint8_t c = uint8_t(hw.Read32(at & ~uint64_t(3)) >> (8 * (at & 3)));
      if (!c) break;
      device.name[n] = efi::Char16(c);
    }
  }
  // With no description string, or an empty one, the name is put together from the port label, a
  // blank and the device type, with "Unknown" for a part that cannot be found.
  if (!n) {
    engine::PoolPtr<efi::Char16> label(
        e ? GetLegacyPortLabel(DeviceHandle(*e), device.bbs_index,
                               {state.hdd_info, size_t(state.hdd_count) * kHddInfoEntrySize})
          : nullptr);
    engine::PoolPtr<efi::Char16> type;
    for (const auto& t : kTypeNames)
      if (e && t.type == e->device_type) type.reset(engine::GetHiiString(engine::kOwnPackage, t.text));
    CopyText(device.name, label ? label.get() : kUnknown, n);
    CopyText(device.name, u" ", n);
    CopyText(device.name, type ? type.get() : kUnknown, n);
  }
  device.name[n] = 0;
}

// The platform's legacy drive node (5/9): bus, device and function bytes, then the assigned drive number.
constexpr uint8_t kLegacyDriveSubtype = 9;
constexpr size_t kDriveBusAt = 4, kDriveDeviceAt = 5, kDriveFunctionAt = 6, kDriveNumberAt = 7;
constexpr size_t kDriveNodeSize = kDriveNumberAt + sizeof(uint64_t);

// The Block I/O path that carries the platform's legacy drive node for this BBS entry.
efi::DevicePath* LegacyDrivePath(const efi::BbsTableEntry& e) {
  uint64_t count = 0;
  efi::Handle* handles = nullptr;
  if (efi::IsError(platform::Boot().LocateHandleBuffer(
          efi::LocateSearch::ByProtocol, &efi::kBlockIoProtocolGuid, nullptr, &count, &handles)))
    return nullptr;
  efi::DevicePath* found = nullptr;
  for (uint64_t i = 0; i < count && !found; i++) {
    efi::DevicePath* path = HandlePath(handles[i]);
    size_t size = path ? engine::DevicePathByteSize(path) : 0;
    platform::ByteReader nodes(path, size);
    for (size_t at = 0; nodes.Fits(at, sizeof(efi::DevicePath));) {
      uint8_t type = nodes.PeekAt<uint8_t>(at) & 0x7F;
      uint16_t length = nodes.PeekAt<uint16_t>(at + 2);
      if (type == efi::device_path::kEnd || length < sizeof(efi::DevicePath) || !nodes.Fits(at, length))
        break;
      // The length test stands before the field reads, since the drive number ends at byte 7 + 8 =
      // 15. Bus, device and function from the table are narrowed to the single bytes the node
      // holds.
      if (type == efi::device_path::kBbs && nodes.PeekAt<uint8_t>(at + 1) == kLegacyDriveSubtype &&
          length >= kDriveNodeSize && nodes.PeekAt<uint8_t>(at + kDriveBusAt) == uint8_t(e.bus) &&
          nodes.PeekAt<uint8_t>(at + kDriveDeviceAt) == uint8_t(e.device) &&
          nodes.PeekAt<uint8_t>(at + kDriveFunctionAt) == uint8_t(e.function) &&
          nodes.PeekAt<uint64_t>(at + kDriveNumberAt) == e.assigned_drive_number) {
        found = path;
        break;
      }
      at += length;
    }
  }
  // This frees the list of handles alone. `found` belongs to the protocol on its handle and stays
  // usable.
  efi::Ignore(platform::Boot().FreePool(handles));
  return found;
}

// The device's name gets its disk's size, within the name's room.
void AddDiskSize(LegacyDeviceEntry& device) {
  const efi::BbsTableEntry* e = BbsEntry(device.bbs_index);
  if (!e) return;
  efi::DevicePath* path = HandlePath(DeviceHandle(*e));
  // A device handle may have no path. The disk is then searched for by its PCI position and drive
  // number, except for a CD-ROM entry, which goes without a size.
  if (!path && e->device_type != efi::bbs_type::kCdRom) path = LegacyDrivePath(*e);
  if (!path) return;
  engine::PoolPtr<efi::Char16> size(FindDiskSizeText(path, engine::DevicePathByteSize(path)));
  if (!size) return;
  size_t n = 0;
  while (device.name[n]) n++;
  while (n && device.name[n - 1] == u' ') n--;
  device.name[n] = 0;
  // A buffer of its own, because the old name is an argument of the format. It starts zeroed and
  // covers the whole name field, so copying it back leaves no rest of the old name.
  efi::Char16 named[kLegacyDeviceNameChars] = {};
  engine::FormatWideSized(named, kNameChars + 1, u"%s %s ", device.name, size.get());
  std::memcpy(device.name, named, sizeof(named));
}

// The list follows the slots of the group, disabled ones included, since the mask drops the
// disabled bits. The old list is freed only when the new one is complete, so running out of memory
// keeps it. The caller has already passed over groups without devices.
bool BuildDevices(BootOptionEntry& entry, const uint8_t* image, const LegacyGroup& g) {
  auto* devices =
      static_cast<LegacyDeviceEntry*>(engine::PoolAllocZero(g.devices * sizeof(LegacyDeviceEntry)));
  if (!devices) return false;
  for (size_t k = 0; k < g.devices; k++) {
    devices[k].bbs_index = U16At(image + g.device_at(k)) & kIndexMask;
    NameDevice(devices[k]);
    AddDiskSize(devices[k]);
  }
  efi::Ignore(engine::FreePoolAndClear(&entry.legacy_devices));
  entry.legacy_devices = devices;
  entry.legacy_device_count = uint16_t(g.devices);
  return true;
}

// The device paths of the devices a save disabled, packed one after the other ("DisabledDevs").
struct DisabledPaths {
  engine::PoolPtr<uint8_t> bytes;
  size_t size = 0;
  // A device without a path adds nothing; false without memory.
  bool Append(const efi::DevicePath* path) {
    size_t length = path ? engine::DevicePathByteSize(path) : 0;
    if (!length) return true;
    // On success the old block is ResizePool's to dispose of, so `bytes` must let go of it without
    // freeing it. On failure `bytes` still owns the paths gathered so far.
    auto* grown = static_cast<uint8_t*>(engine::ResizePool(bytes.get(), size, size + length));
    if (!grown) return false;
    (void)bytes.release();
    bytes.reset(grown);
    std::memcpy(grown + size, path, length);
    size += length;
    return true;
  }
};

// The current group in the cached image, and its index list.
struct CachedGroup {
  // A private copy: it can be changed without touching the cache. `group` holds offsets into it.
  engine::PoolPtr<uint8_t> image;
  size_t size = 0;
  LegacyGroup group;
};
// EFI_NOT_FOUND means no selected group or no cached order; EFI_VOLUME_CORRUPTED means that the
// option's offset does not lead to a complete group.
efi::Status ReadCurrentGroup(CachedGroup* out) {
  BootOptionEntry* entry = CurrentLegacyGroup();
  if (!entry) return EFI_NOT_FOUND;
  out->image.reset(
      static_cast<uint8_t*>(engine::GetCachedVariableCopy(engine::variable_id::kLegacyDevOrder, &out->size)));
  if (!out->image) return EFI_NOT_FOUND;
  if (!ReadLegacyGroup({out->image.get(), out->size}, entry->legacy_group_offset, &out->group))
    return EFI_VOLUME_CORRUPTED;
  return EFI_SUCCESS;
}

// Turns a byte offset in the image into a slot number. With the first slot at 6, offset 10 is slot
// 2, while 9 lies between two slots and is refused. An offset before the first slot is refused
// first, as the subtraction would wrap.
bool PositionOf(const LegacyGroup& g, uint32_t offset, size_t* position) {
  if (offset < g.device_at(0) || (offset - g.device_at(0)) % sizeof(uint16_t)) return false;
  *position = (offset - g.device_at(0)) / sizeof(uint16_t);
  return *position < g.devices;
}

}  // namespace

// A group is a 32-bit type, a 16-bit length and 16-bit device entries. The length counts itself
// and the entries but not the type: a length of 8 means 8 / 2 - 1 = 3 devices. A length below 2 or
// one that runs past the image gives false and leaves `group` untouched.
bool ReadLegacyGroup(std::span<const uint8_t> image, size_t at, LegacyGroup* group) {
  platform::ByteReader r(image);
  if (!r.Fits(at, kLegacyGroupHeader)) return false;
  uint16_t length = r.PeekAt<uint16_t>(at + sizeof(uint32_t));
  if (length < sizeof(uint16_t) || length >= image.size() || !r.Fits(at + sizeof(uint32_t), length))
    return false;
  *group = {at, r.PeekAt<uint32_t>(at), length, size_t(length) / sizeof(uint16_t) - 1};
  return true;
}

// The protocol is looked up once and then kept. A null `bios` merely asks whether it is there.
efi::Status LocateLegacyBios(efi::LegacyBios** bios) {
  if (!state.bios) {
    void* found = nullptr;
    EFI_TRY(platform::Boot().LocateProtocol(&efi::kLegacyBiosGuid, nullptr, &found));
    if (!found) return EFI_NOT_FOUND;
    state.bios = static_cast<efi::LegacyBios*>(found);
  }
  if (bios) *bios = state.bios;
  return EFI_SUCCESS;
}

// Reads the table when none is held yet; otherwise it returns the one from the last refresh. The
// span points into the firmware's table.
std::span<const efi::BbsTableEntry> BbsTable() {
  if (!state.bbs) RefreshBbsTable();
  return {state.bbs, state.bbs ? state.bbs_count : 0u};
}

// Walks BootOrder and searches the stored order for each BBS option's group, so the new image
// holds the groups in boot order. A number without an option, and a BBS option without a group,
// drop out of BootOrder; a stored group that no option claims is left out of the image. Without a
// stored order, just the LegacyDev count of 0 and LegacyGroup are written.
efi::Status RebuildLegacyDevOrder() {
  EFI_TRY(LocateLegacyBios(nullptr));
  if (!RefreshBbsTable()) return EFI_NOT_FOUND;
  uint32_t attributes = vars::kStored;
  OwnedVariable old = ReadVariable(u"LegacyDevOrder", kLegacyDevOrderGuid, &attributes);
  uint16_t taken_groups = 0;
  efi::Status status = EFI_SUCCESS;
  if (old.data && old.size) {
    StoredOrder order = ReadBootOrder();
    engine::PoolPtr<uint8_t> image(static_cast<uint8_t*>(engine::PoolAllocZero(old.size)));
    engine::PoolPtr<uint16_t> kept(
        static_cast<uint16_t*>(engine::PoolAllocZero((order.count + 1) * sizeof(uint16_t))));
    // The options learn their groups only once the whole order was walked: a damaged image changes nothing.
    engine::PoolPtr<BootOptionEntry*> owners(
        // NOLINTNEXTLINE(bugprone-sizeof-expression): an array of pointers to the options, not of options
        static_cast<BootOptionEntry**>(engine::PoolAllocZero((order.count + 1) * sizeof(BootOptionEntry*))));
    engine::PoolPtr<LegacyGroup> copies(
        static_cast<LegacyGroup*>(engine::PoolAllocZero((order.count + 1) * sizeof(LegacyGroup))));
    if (!image || !kept || !owners || !copies) return EFI_OUT_OF_RESOURCES;
    size_t written = 0, kept_count = 0;
    for (size_t i = 0; i < order.count; i++) {
      BootOptionEntry* entry = FindBootOption(order.numbers.get()[i]);
      if (!entry) continue;
      if (!IsBbsOption(*entry)) {
        kept.get()[kept_count++] = entry->number;
        continue;
      }
      LegacyGroup g;
      bool found = false;
      for (size_t at = 0; at < old.size && !found; at = g.end()) {
        if (!ReadLegacyGroup(old.bytes(), at, &g)) return EFI_VOLUME_CORRUPTED;  // nothing is written
        if (!g.devices || g.type != BbsTypeOf(*entry)) continue;
        // The first entry stands for the whole group: its handle is the one compared with the
        // option's second path.
        const efi::BbsTableEntry* first = BbsEntry(U16At(old.data.get() + g.device_at(0)));
        found = first && MatchLegacyGroup(*entry, g, DeviceHandle(*first));
      }
      if (!found) continue;
      // The mark goes into the working copy, so a later option of the same type walks past this
      // group. The group is copied with the mark on it, which is why its true type must then be
      // written over it in the new image.
      std::memset(old.data.get() + g.offset, 0, sizeof(uint32_t));
      old.data.get()[g.offset] = kTakenGroupType;
      size_t group_size = g.end() - g.offset;
      std::memcpy(image.get() + written, old.data.get() + g.offset, group_size);
      std::memcpy(image.get() + written, &g.type, sizeof(g.type));
      // The same group at its new place: from here on its offsets count in the new image, not in
      // the old one.
      LegacyGroup copy{written, g.type, g.length, g.devices};
      SettleGroup(image.get(), copy);
      owners.get()[taken_groups] = entry;
      copies.get()[taken_groups] = copy;
      written += group_size;
      taken_groups++;
      kept.get()[kept_count++] = entry->number;
    }
    for (size_t t = 0; t < taken_groups; t++) {
      owners.get()[t]->legacy_group_offset = copies.get()[t].offset;
      if (!BuildDevices(*owners.get()[t], image.get(), copies.get()[t])) return EFI_OUT_OF_RESOURCES;
    }
    // This write decides the returned status; failures of the writes that follow are ignored.
    status = WriteVariableIfChanged(u"LegacyDevOrder", kLegacyDevOrderGuid, attributes, image.get(), written);
    efi::Ignore(WriteVariableIfChanged(u"BootOrder", efi::kGlobalVariableGuid, vars::kStored, kept.get(),
                                       kept_count * sizeof(uint16_t)));
  }
  uint16_t zero = 0;
  efi::Ignore(WriteVariable(u"LegacyDev", kLegacyDevOrderGuid, vars::kBootService, &taken_groups,
                            sizeof(taken_groups)));
  efi::Ignore(WriteVariable(u"LegacyGroup", kLegacyDevOrderGuid, vars::kBootService, &zero, sizeof(zero)));
  return status;
}

// The name follows the first slot of the cached group, and so the order as edited in setup. The
// pointer belongs to the entry or is a constant: it must not be freed, nor kept over a rebuild,
// which frees the device list. A first index that is not in the list falls back to the option's
// description.
const efi::Char16* GetBbsOptionName(const BootOptionEntry& entry) {
  size_t size = 0;
  engine::PoolPtr<uint8_t> image(
      static_cast<uint8_t*>(engine::GetCachedVariableCopy(engine::variable_id::kLegacyDevOrder, &size)));
  LegacyGroup g;
  if (!image || !ReadLegacyGroup({image.get(), size}, entry.legacy_group_offset, &g) || !g.devices)
    return nullptr;
  uint16_t first = U16At(image.get() + g.device_at(0));
  if (first == DisabledBootOptionNumber()) return kDisabledInBbsOrder;
  for (size_t d = 0; entry.legacy_devices && d < entry.legacy_device_count; d++)
    if (entry.legacy_devices[d].bbs_index == first) return entry.legacy_devices[d].name;
  return entry.description;
}

// `device` has two meanings. Without `check_order` it is a slot of the cached group, disabled when
// it holds the marker. With `check_order` it is an index into the option's device list, disabled
// when no slot names that device. A missing image or group counts as disabled.
bool IsLegacyDeviceDisabled(const BootOptionEntry& entry, size_t device, bool check_order) {
  if (IsBootOptionOutOfOrder(entry, check_order)) return true;
  size_t size = 0;
  engine::PoolPtr<uint8_t> image(
      static_cast<uint8_t*>(engine::GetCachedVariableCopy(engine::variable_id::kLegacyDevOrder, &size)));
  LegacyGroup g;
  if (!image || !ReadLegacyGroup({image.get(), size}, entry.legacy_group_offset, &g)) return true;
  if (!check_order)
    return device >= g.devices || U16At(image.get() + g.device_at(device)) == DisabledBootOptionNumber();
  if (!entry.legacy_devices || device >= entry.legacy_device_count) return true;
  for (size_t k = 0; k < g.devices; k++)
    if (U16At(image.get() + g.device_at(k)) == entry.legacy_devices[device].bbs_index) return false;
  return true;
}

// `n` counts the BBS options alone, from 0: if the second and fourth entries of the list are BBS
// options, 1 selects the fourth. A number that is too large keeps the earlier selection.
void SelectLegacyGroup(size_t n) {
  const BootOptionList& list = BootCtx().boot_options;
  for (size_t i = 0; i < list.count; i++) {
    if (!IsBbsOption(list.entries[i])) continue;
    if (n-- == 0) {
      state.group_selected = true;
      state.group_number = list.entries[i].number;
      return;
    }
  }
}

// The number is looked up again at each call, so the answer turns to null once the option is gone
// or is no BBS option.
BootOptionEntry* CurrentLegacyGroup() {
  if (!state.group_selected) return nullptr;
  BootOptionEntry* entry = FindBootOption(state.group_number);
  return entry && IsBbsOption(*entry) ? entry : nullptr;
}

uint16_t CurrentLegacyDeviceCount() {
  BootOptionEntry* entry = CurrentLegacyGroup();
  return entry ? entry->legacy_device_count : 0;
}

// Gives back a changed copy of the whole cached image, which the caller owns; the cache itself
// stays as it is. `offset` is the byte position of the changed slot in the image. The group's
// entries are lifted into a list, reordered by ApplyOrderChange and put back into the same slots.
efi::Status ApplyBbsOrderChange(uint32_t offset, const void* value, size_t value_size, void** image,
                                size_t* image_size) {
  if (!value || !image || !image_size || value_size != sizeof(uint16_t)) return EFI_INVALID_PARAMETER;
  *image = nullptr;
  *image_size = 0;
  CachedGroup c;
  EFI_TRY(ReadCurrentGroup(&c));
  size_t position = 0;
  if (!PositionOf(c.group, offset, &position)) return EFI_INVALID_PARAMETER;
  engine::PoolPtr<uint16_t> list(static_cast<uint16_t*>(engine::PoolAllocZero(c.group.devices * 2)));
  if (!list) return EFI_OUT_OF_RESOURCES;
  for (size_t k = 0; k < c.group.devices; k++) list.get()[k] = U16At(c.image.get() + c.group.device_at(k));
  uint16_t b = 0;
  std::memcpy(&b, value, sizeof(b));
  if (!ApplyOrderChange({list.get(), c.group.devices}, position, b, DisabledBootOptionNumber()))
    return EFI_INVALID_PARAMETER;
  for (size_t k = 0; k < c.group.devices; k++) PutU16(c.image.get() + c.group.device_at(k), list.get()[k]);
  *image_size = c.size;
  *image = c.image.release();
  return EFI_SUCCESS;
}

// Reads the value of the neighbouring slot and changes nothing. Backwards from slot 0 gives that
// slot's own value; forwards gives false at the last slot or in front of a disabled one. A
// disabled slot cannot be stepped from at all.
bool StepBbsOrderValue(uint32_t offset, bool backwards, uint16_t* value) {
  CachedGroup c;
  size_t position = 0;
  if (!value || efi::IsError(ReadCurrentGroup(&c)) || !PositionOf(c.group, offset, &position)) return false;
  const uint16_t disabled = DisabledBootOptionNumber();
  if (U16At(c.image.get() + c.group.device_at(position)) == disabled) return false;
  if (backwards) {
    *value = U16At(c.image.get() + c.group.device_at(position ? position - 1 : 0));
    return true;
  }
  if (position + 1 >= c.group.devices) return false;
  uint16_t next = U16At(c.image.get() + c.group.device_at(position + 1));
  if (next == disabled) return false;
  *value = next;
  return true;
}

// Rearranges the caller's image into the present boot order without writing the variable. `*image`
// must be a pool buffer, because a full run frees it and puts another in its place. The size does
// not change, so groups that no option claims leave zeros at the end.
efi::Status SyncLegacyDevOrder(uint8_t** image, size_t* size) {
  if (!image || !size) return EFI_INVALID_PARAMETER;
  EFI_TRY(LocateLegacyBios(nullptr));
  if (!RefreshBbsTable()) return EFI_NOT_FOUND;
  StoredOrder order = ReadBootOrder();
  if (!order.count || !*image || !*size) return EFI_SUCCESS;
  std::span<const uint8_t> given(*image, *size);
  engine::PoolPtr<uint8_t> fresh(static_cast<uint8_t*>(engine::PoolAllocZero(*size)));
  // The new offsets wait for the whole walk: an aborted walk leaves the options as they were.
  engine::PoolPtr<uint64_t> offsets(
      static_cast<uint64_t*>(engine::PoolAllocZero(order.count * sizeof(uint64_t))));
  engine::PoolPtr<BootOptionEntry*> owners(
      // NOLINTNEXTLINE(bugprone-sizeof-expression): an array of pointers to the options, not of options
      static_cast<BootOptionEntry**>(engine::PoolAllocZero(order.count * sizeof(BootOptionEntry*))));
  if (!fresh || !offsets || !owners) return EFI_OUT_OF_RESOURCES;
  size_t written = 0, moved = 0;
  for (size_t i = 0; i < order.count; i++) {
    BootOptionEntry* entry = FindBootOption(order.numbers.get()[i]);
    if (!entry) return EFI_SUCCESS;  // the image stays as it is
    if (!IsBbsOption(*entry) || !entry->legacy_devices || !entry->legacy_device_count) continue;
    LegacyGroup g;
    bool found = false;
    for (size_t at = 0; at < *size && !found; at = g.end()) {
      if (!ReadLegacyGroup(given, at, &g)) return EFI_VOLUME_CORRUPTED;
      if (g.type != BbsTypeOf(*entry) || !g.devices) continue;
      // One device is enough to recognise the group: the first of the option's list, wherever it
      // now stands in the group.
      for (size_t k = 0; k < g.devices && !found; k++)
        found = (U16At(*image + g.device_at(k)) & kIndexMask) == entry->legacy_devices[0].bbs_index;
    }
    size_t group_size = found ? g.end() - g.offset : 0;
    // Claimed groups are not marked here, so two options can find the same one. The size test
    // keeps the copies inside the buffer.
    if (!found || written + group_size > *size) continue;
    std::memcpy(fresh.get() + written, *image + g.offset, group_size);
    offsets.get()[moved] = written;
    owners.get()[moved++] = entry;
    written += group_size;
  }
  for (size_t i = 0; i < moved; i++) owners.get()[i]->legacy_group_offset = offsets.get()[i];
  engine::FreePool(*image);
  *image = fresh.release();
  OwnedVariable stored = ReadVariable(u"LegacyDevOrder", kLegacyDevOrderGuid);
  // The sizes are compared first, so memcmp does not run on a missing or shorter variable.
  if (stored.size != *size || std::memcmp(stored.data.get(), *image, *size) != 0)
    efi::Ignore(engine::SignalProtocolNotify(kLegacyOrderChangedGuid));
  return EFI_SUCCESS;
}

uint16_t SelectLegacyGroupByNumber(uint16_t number) {
  BootOptionEntry* entry = FindBootOption(number);
  if (!entry || !IsBbsOption(*entry)) return 0;
  state.group_selected = true;
  state.group_number = number;
  return entry->legacy_device_count;
}

bool CurrentLegacyGroupNumber(uint16_t* number) {
  if (!number || !CurrentLegacyGroup()) return false;
  *number = state.group_number;
  return true;
}

// Works on two copies of the cached order, both with their groups in boot order. `image` goes to
// storage, where a lost device turns a marker slot into its index with the disabled bits; `copy`
// becomes the new cached data and keeps the plain markers. With no legacy BIOS, cached data or
// boot order there is nothing to save, which is a success.
efi::Status SaveLegacyDevOrder(engine::VariableCacheEntry* entry) {
  if (!entry || !entry->data || !entry->size || efi::IsError(LocateLegacyBios(nullptr))) return EFI_SUCCESS;
  StoredOrder order = ReadBootOrder();
  if (!order.count) return EFI_SUCCESS;
  RefreshBbsTable();
  const size_t size = entry->size;
  std::span<const uint8_t> cached(static_cast<const uint8_t*>(entry->data), size);
  // The image keeps the devices a group lost, disabled; the cache keeps its disabled markers.
  engine::PoolPtr<uint8_t> image(static_cast<uint8_t*>(engine::PoolAllocZero(size)));
  engine::PoolPtr<uint8_t> copy(static_cast<uint8_t*>(engine::PoolAllocZero(size)));
  engine::PoolPtr<uint64_t> offsets(
      static_cast<uint64_t*>(engine::PoolAllocZero(order.count * sizeof(uint64_t))));
  engine::PoolPtr<BootOptionEntry*> owners(
      // NOLINTNEXTLINE(bugprone-sizeof-expression): an array of pointers to the options, not of options
      static_cast<BootOptionEntry**>(engine::PoolAllocZero(order.count * sizeof(BootOptionEntry*))));
  if (!image || !copy || !offsets || !owners) return EFI_OUT_OF_RESOURCES;
  DisabledPaths disabled_paths;
  const uint16_t disabled = DisabledBootOptionNumber();
  size_t written = 0, moved = 0;
  for (size_t i = 0; i < order.count; i++) {
    BootOptionEntry* option = FindBootOption(order.numbers.get()[i]);
    if (!option) break;
    if (!IsBbsOption(*option)) continue;
    LegacyGroup g;
    // A group that does not lie inside the cached image: nothing is stored, so that the groups behind it
    // are not lost.
    if (!ReadLegacyGroup(cached, option->legacy_group_offset, &g)) return EFI_VOLUME_CORRUPTED;
    size_t group_size = g.end() - g.offset;
    if (written + group_size > size) continue;  // two options that name one group: it is stored once
    std::memcpy(image.get() + written, cached.data() + g.offset, group_size);
    std::memcpy(copy.get() + written, cached.data() + g.offset, group_size);
    LegacyGroup placed{written, g.type, g.length, g.devices};
    for (size_t d = 0; option->legacy_devices && d < option->legacy_device_count; d++) {
      uint16_t index = option->legacy_devices[d].bbs_index;
      bool listed = false;
      for (size_t k = 0; k < placed.devices && !listed; k++) {
        uint16_t value = U16At(copy.get() + placed.device_at(k));
        // The marker is ruled out on its own, because its low byte could be taken for an index.
        listed = value != disabled && (value & kIndexMask) == index;
      }
      if (listed) continue;
      for (size_t k = 0; k < placed.devices; k++) {
        // Searched in `image`, where the markers used so far are already filled in, so each lost
        // device gets a slot of its own.
        if (U16At(image.get() + placed.device_at(k)) != disabled) continue;
        PutU16(image.get() + placed.device_at(k), uint16_t(kLegacyDeviceDisabledBits | index));
        break;
      }
      const efi::BbsTableEntry* bbs = BbsEntry(index);
      if (bbs && !disabled_paths.Append(HandlePath(DeviceHandle(*bbs)))) return EFI_OUT_OF_RESOURCES;
    }
    offsets.get()[moved] = written;
    owners.get()[moved++] = option;
    written += group_size;
  }
  // The offsets change together with the cached data they point into; the error returns above
  // leave both as they were.
  for (size_t i = 0; i < moved; i++) owners.get()[i]->legacy_group_offset = offsets.get()[i];
  // `cached` views this buffer, so it is freed only after the last group was copied. The entry
  // then owns `copy`, whose size equals the old one.
  engine::FreePool(entry->data);
  entry->data = copy.release();
  uint32_t attributes = vars::kStored;
  OwnedVariable stored = ReadVariable(u"LegacyDevOrder", kLegacyDevOrderGuid, &attributes);
  // Compared before the write below, after which the two would no longer differ.
  if (stored.size != size || std::memcmp(stored.data.get(), image.get(), size) != 0)
    efi::Ignore(engine::SignalProtocolNotify(kLegacyOrderChangedGuid));
  efi::Status status =
      WriteVariableIfChanged(u"LegacyDevOrder", kLegacyDevOrderGuid, attributes, image.get(), size);
  efi::Status paths = WriteVariableIfChanged(u"DisabledDevs", kDisabledDevsGuid, kDisabledDevsAttributes,
                                             disabled_paths.bytes.get(), disabled_paths.size);
  // DisabledDevs is written even if the order could not be; when both fail, the order's error is
  // returned.
  return efi::IsError(status) ? status : paths;
}

// Brings a copy of the default order into the present boot order and puts it in the cache; the
// defaults stay with the caller. `image` goes in by address because SyncLegacyDevOrder may free
// the buffer and hand back another, and the last FreePool takes whichever is current. When the
// sync fails, the cached order is not replaced.
efi::Status SyncCachedLegacyDevOrder(const uint8_t* defaults, size_t size) {
  if (!defaults || !size) return EFI_SUCCESS;
  uint8_t* image = static_cast<uint8_t*>(engine::PoolAlloc(size));
  if (!image) return EFI_OUT_OF_RESOURCES;
  std::memcpy(image, defaults, size);
  efi::Status status = SyncLegacyDevOrder(&image, &size);
  if (!efi::IsError(status))
    status = engine::ReplaceCachedVariable(engine::variable_id::kLegacyDevOrder, image, size);
  engine::FreePool(image);
  return status;
}

void ResetLegacyOrder() { state = {}; }

}  // namespace boot
