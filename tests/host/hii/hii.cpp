#include "tests/host/hii/hii.h"

#include <cstring>

#include "platform/byte_reader.h"
#include "platform/system.h"
#include "tests/host/hii/state.h"
#include "tests/host/internal/common.h"

namespace host {
namespace {

// Opaque handles are numbers in a range no pointer can have: a caller that dereferences one faults at once.
constexpr uintptr_t kTokenStep = 0x10;
// Device paths longer than this are taken as runaway walks.
constexpr size_t kMaxDevicePath = 0x10000;
constexpr size_t kDevicePathNodeHeader = sizeof(efi::DevicePath);

}  // namespace

namespace hii {

void CheckCaller() { CheckTpl(efi::kTplNotify, "an HII protocol"); }

void* AllocateCopy(const void* data, size_t size) {
  void* p = nullptr;
  if (efi::IsError(Allocate(size, &p))) return nullptr;
  if (size) std::memcpy(p, data, size);
  return p;
}

efi::Status Allocate(size_t size, void** buffer) {
  // A zero-byte buffer is still a buffer the caller frees.
  return platform::Boot().AllocatePool(efi::MemoryType::BootServicesData, size ? size : 1, buffer);
}

void Free(void* buffer) {
  if (buffer) efi::Ignore(platform::Boot().FreePool(buffer));
}

std::vector<uint8_t> DevicePathBytes(const efi::DevicePath* path) {
  if (!path) return {};
  const uint8_t* base = reinterpret_cast<const uint8_t*>(path);
  size_t size = 0;
  while (size <= kMaxDevicePath) {
    efi::DevicePath node;
    std::memcpy(&node, base + size, sizeof node);
    if (node.Length() < kDevicePathNodeHeader) return {};
    size += node.Length();
    if (node.type == efi::device_path::kEnd && node.subtype == efi::device_path::kEndEntire)
      return std::vector<uint8_t>(base, base + size);
  }
  return {};
}

bool IsDevicePath(std::span<const uint8_t> bytes) {
  platform::ByteReader r(bytes);
  while (r.remaining() >= kDevicePathNodeHeader) {
    size_t at = r.position();
    uint8_t type = r.U8(), subtype = r.U8();
    uint16_t length = r.U16();
    if (length < kDevicePathNodeHeader || !r.Seek(at + length)) return false;
    if (type == efi::device_path::kEnd && subtype == efi::device_path::kEndEntire) return true;
  }
  return false;
}

const Package* PackageList::device_path() const {
  for (const PackagePtr& p : packages)
    if (p->type == efi::package_type::kDevicePath) return p.get();
  return nullptr;
}

bool PackageList::Holds(const Package* package) const {
  for (const PackagePtr& p : packages)
    if (p.get() == package) return true;
  return false;
}

}  // namespace hii

HiiServices::State::State()
    : database{hii::DatabaseTable(), this},
      strings{hii::StringTable(), this},
      font{hii::FontTable(), this},
      routing{hii::RoutingTable(), this} {}

std::optional<efi::Status> HiiServices::State::TakeFailure(HiiCall call) {
  PlannedFailure& f = failures[size_t(call)];
  if (f.count == 0) return std::nullopt;
  f.count--;
  return f.status;
}

hii::PackageList* HiiServices::State::Find(efi::HiiHandle handle) {
  if (!handle) return nullptr;
  for (auto& list : lists)
    if (list->handle == handle) return list.get();
  return nullptr;
}

efi::Handle HiiServices::State::NewToken(uintptr_t base) {
  return reinterpret_cast<efi::Handle>(base + kTokenStep * next_serial++);
}

void HiiServices::State::Deliver(const std::vector<hii::Notice>& notices) {
  hii::FrameScope frame(*this);
  for (const hii::Notice& n : notices) {
    // Registrations made or removed by a callback take effect from the next call on: walk a copy, and skip
    // the ones that are gone.
    frame->registrations = registrations;
    for (const hii::Registration& r : frame->registrations) {
      bool registered = false;
      for (const hii::Registration& live : registrations) registered |= live.handle == r.handle;
      if (!registered) continue;
      if ((r.types & uint64_t(n.type)) == 0) continue;
      if (r.package_type != efi::package_type::kAll && r.package_type != n.package->type) continue;
      if (r.package_type == efi::package_type::kGuid && !(r.guid == n.package->guid)) continue;
      hii::PackageList* list = Find(n.list);
      if (!list || !list->Holds(n.package.get())) break;
      // The notice keeps the package alive through the callback, even if the callback takes it away.
      const efi::Guid* guid = n.package->type == efi::package_type::kGuid ? &n.package->guid : nullptr;
      delivered++;
      efi::Ignore(r.function(n.package->type, guid, n.package->header(), n.list, n.type));
    }
  }
}

HiiServices::HiiServices() : state_(std::make_unique<State>()) {}
HiiServices::~HiiServices() = default;

efi::HiiDatabase* HiiServices::database() { return &state_->database.table; }
efi::HiiString* HiiServices::strings() { return &state_->strings.table; }
efi::HiiFont* HiiServices::font() { return &state_->font.table; }
efi::HiiConfigRouting* HiiServices::routing() { return &state_->routing.table; }

void HiiServices::FailNext(HiiCall call, efi::Status status, size_t count) {
  state_->failures[size_t(call)] = {status, count};
}

size_t HiiServices::package_lists() const { return state_->lists.size(); }
size_t HiiServices::notifications() const { return state_->delivered; }

HiiServices& InstallHii(Machine& machine) {
  HiiServices& hii = machine.Add<HiiServices>();
  efi::Handle handle = machine.Install(nullptr, efi::kHiiDatabaseProtocolGuid, hii.database());
  machine.Install(handle, efi::kHiiStringProtocolGuid, hii.strings());
  machine.Install(handle, efi::kHiiFontProtocolGuid, hii.font());
  machine.Install(handle, efi::kHiiConfigRoutingProtocolGuid, hii.routing());
  hii.set_handle(handle);
  return hii;
}

}  // namespace host
