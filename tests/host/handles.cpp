// The handle database and the protocol services of Boot Services.
#include "tests/host/internal/handles.h"

#include <algorithm>
#include <cstring>

#include "tests/host/internal/parts.h"

namespace host {
namespace op = efi::open_protocol;

namespace {

constexpr uint32_t kDriverOpen = op::kByDriver | op::kExclusive;
// DisconnectController calls a driver's stop at most this deep before giving up on a cycle.
constexpr int kMaxConnectDepth = 32;

bool ValidAttributes(uint32_t attributes) {
  switch (attributes) {
    case op::kByHandleProtocol:
    case op::kGetProtocol:
    case op::kTestProtocol:
    case op::kByChildController:
    case op::kByDriver:
    case op::kByDriver | op::kExclusive:
    case op::kExclusive:
      return true;
    default:
      return false;
  }
}

}  // namespace

size_t DevicePathSize(const efi::DevicePath* path) {
  if (!path) return 0;
  const uint8_t* at = reinterpret_cast<const uint8_t*>(path);
  size_t size = 0;
  for (;;) {
    auto* node = reinterpret_cast<const efi::DevicePath*>(at + size);
    uint16_t length = node->Length();
    if (length < sizeof(efi::DevicePath)) {
      Fail("device path node of length %u (type %u/%u): malformed path", length, node->type, node->subtype);
      return size + sizeof(efi::DevicePath);
    }
    size += length;
    if (node->type == efi::device_path::kEnd && node->subtype == efi::device_path::kEndEntire) return size;
  }
}

ProtocolEntry* HandleRecord::Find(const efi::Guid& guid) {
  for (ProtocolEntry& entry : protocols)
    if (*entry.guid == guid) return &entry;
  return nullptr;
}

Handles::~Handles() {
  for (HandleRecord* record : order_) delete record;
}

HandleRecord* Handles::Get(efi::Handle handle) const {
  auto* record = static_cast<HandleRecord*>(handle);
  return live_.count(record) ? record : nullptr;
}

void* Handles::Interface(efi::Handle handle, const efi::Guid& guid) const {
  HandleRecord* record = Get(handle);
  ProtocolEntry* entry = record ? record->Find(guid) : nullptr;
  return entry ? entry->interface : nullptr;
}

const efi::DevicePath* Handles::PathOf(efi::Handle handle, size_t* size) const {
  auto* path = static_cast<const efi::DevicePath*>(Interface(handle, efi::kDevicePathProtocolGuid));
  *size = path ? DevicePathSize(path) - sizeof(efi::DevicePath) : 0;
  return path;
}

void Handles::Destroy(HandleRecord* record) {
  live_.erase(record);
  order_.erase(std::find(order_.begin(), order_.end(), record));
  delete record;
}

efi::Status Handles::Install(efi::Handle* handle, const efi::Guid& guid, void* interface, bool notify) {
  if (!handle) return EFI_INVALID_PARAMETER;
  HandleRecord* record = nullptr;
  if (*handle) {
    record = Get(*handle);
    if (!record) return EFI_INVALID_PARAMETER;
    if (record->Find(guid)) return EFI_INVALID_PARAMETER;
  } else {
    record = new HandleRecord;
    live_.insert(record);
    order_.push_back(record);
    *handle = record;
  }
  record->protocols.push_back(ProtocolEntry{std::make_unique<efi::Guid>(guid), interface, {}});
  if (notify) Announce(record, guid);
  return EFI_SUCCESS;
}

void Handles::Announce(efi::Handle handle, const efi::Guid& guid) {
  for (auto& registration : registrations_) {
    if (registration->protocol != guid) continue;
    registration->fresh.push_back(handle);
    efi::Ignore(P().events.Signal(registration->event));
  }
}

efi::Status Handles::Uninstall(efi::Handle handle, const efi::Guid& guid, void* interface) {
  HandleRecord* record = Get(handle);
  if (!record) return EFI_INVALID_PARAMETER;
  ProtocolEntry* entry = record->Find(guid);
  if (!entry || entry->interface != interface) return EFI_NOT_FOUND;
  // As firmware does: first ask the drivers that hold it to let go, then refuse if one still does.
  std::vector<efi::Handle> agents;
  for (const OpenRecord& open : entry->opens)
    if (open.attributes & kDriverOpen) agents.push_back(open.agent);
  for (efi::Handle agent : agents) efi::Ignore(Disconnect(handle, agent, nullptr));
  entry = record->Find(guid);
  if (!entry) return EFI_NOT_FOUND;
  for (const OpenRecord& open : entry->opens)
    if (open.attributes & kDriverOpen) return EFI_ACCESS_DENIED;
  record->protocols.erase(record->protocols.begin() + (entry - record->protocols.data()));
  for (auto& registration : registrations_) {
    auto& fresh = registration->fresh;
    if (!record->Find(registration->protocol))
      fresh.erase(std::remove(fresh.begin(), fresh.end(), handle), fresh.end());
  }
  if (record->protocols.empty()) Destroy(record);
  return EFI_SUCCESS;
}

efi::Status Handles::Reinstall(efi::Handle handle, const efi::Guid& guid, void* old_interface,
                               void* new_interface) {
  HandleRecord* record = Get(handle);
  if (!record) return EFI_INVALID_PARAMETER;
  ProtocolEntry* entry = record->Find(guid);
  if (!entry || entry->interface != old_interface) return EFI_NOT_FOUND;
  std::vector<efi::Handle> agents;
  for (const OpenRecord& open : entry->opens)
    if (open.attributes & kDriverOpen) agents.push_back(open.agent);
  for (efi::Handle agent : agents) efi::Ignore(Disconnect(handle, agent, nullptr));
  entry = record->Find(guid);
  for (const OpenRecord& open : entry->opens)
    if (open.attributes & kDriverOpen) return EFI_ACCESS_DENIED;
  entry->interface = new_interface;
  Announce(handle, guid);
  if (!agents.empty()) efi::Ignore(Connect(handle, nullptr, true));
  return EFI_SUCCESS;
}

efi::Status Handles::Open(efi::Handle handle, const efi::Guid& guid, void** interface, efi::Handle agent,
                          efi::Handle controller, uint32_t attributes) {
  if (attributes != op::kTestProtocol && !interface) return EFI_INVALID_PARAMETER;
  HandleRecord* record = Get(handle);
  if (!record || !ValidAttributes(attributes)) return EFI_INVALID_PARAMETER;
  if (attributes & (op::kByChildController | op::kByDriver | op::kExclusive)) {
    if (!Valid(agent)) return EFI_INVALID_PARAMETER;
    if ((attributes & (op::kByChildController | op::kByDriver)) && !Valid(controller))
      return EFI_INVALID_PARAMETER;
    if (attributes == op::kByChildController && controller == handle) return EFI_INVALID_PARAMETER;
  }
  ProtocolEntry* entry = record->Find(guid);
  if (interface) *interface = nullptr;
  if (!entry) return EFI_UNSUPPORTED;
  if (attributes == op::kTestProtocol) return EFI_SUCCESS;

  bool by_driver = (attributes & op::kByDriver) != 0, exclusive = (attributes & op::kExclusive) != 0;
  if (by_driver || exclusive) {
    std::vector<efi::Handle> to_disconnect;
    for (const OpenRecord& open : entry->opens) {
      bool open_exclusive = (open.attributes & op::kExclusive) != 0;
      bool open_driver = (open.attributes & op::kByDriver) != 0;
      if (open_driver && open.agent == agent && open.attributes == attributes) {
        *interface = entry->interface;
        return EFI_ALREADY_STARTED;
      }
      if (open_exclusive) return EFI_ACCESS_DENIED;
      if (open_driver) {
        if (!exclusive) return EFI_ACCESS_DENIED;
        to_disconnect.push_back(open.agent);
      }
    }
    // An exclusive open takes the interface away from the drivers holding it.
    for (efi::Handle holder : to_disconnect) efi::Ignore(Disconnect(handle, holder, nullptr));
    entry = record->Find(guid);
    if (!entry) return EFI_UNSUPPORTED;
    for (const OpenRecord& open : entry->opens)
      if (open.attributes & op::kByDriver) return EFI_ACCESS_DENIED;
  }
  *interface = entry->interface;
  for (OpenRecord& open : entry->opens) {
    if (open.agent == agent && open.controller == controller && open.attributes == attributes) {
      open.count++;
      return EFI_SUCCESS;
    }
  }
  entry->opens.push_back(OpenRecord{agent, controller, attributes, 1});
  return EFI_SUCCESS;
}

efi::Status Handles::Close(efi::Handle handle, const efi::Guid& guid, efi::Handle agent,
                           efi::Handle controller) {
  HandleRecord* record = Get(handle);
  if (!record || !Valid(agent) || (controller && !Valid(controller))) return EFI_INVALID_PARAMETER;
  ProtocolEntry* entry = record->Find(guid);
  if (!entry) return EFI_NOT_FOUND;
  auto& opens = entry->opens;
  auto kept = std::remove_if(opens.begin(), opens.end(), [&](const OpenRecord& open) {
    return open.agent == agent && open.controller == controller;
  });
  if (kept == opens.end()) return EFI_NOT_FOUND;
  opens.erase(kept, opens.end());
  return EFI_SUCCESS;
}

efi::Handle Handles::AddDriver(DriverBinding binding) {
  auto driver = std::make_unique<RegisteredDriver>();
  driver->binding = std::move(binding);
  // The driver's handle carries a private marker so that it is a valid agent handle.
  efi::Handle handle = nullptr;
  static const efi::Guid kTestDriverGuid = efi::MakeGuid("6A7F3C12-0B9E-4D51-A8C4-2E3F5D6B7A81");
  efi::Ignore(Install(&handle, kTestDriverGuid, &driver_tag_, false));
  driver->image = handle;
  drivers_.push_back(std::move(driver));
  return handle;
}

efi::Status Handles::Connect(efi::Handle controller, efi::Handle* only, bool recursive) {
  int& depth = connect_depth_;
  HandleRecord* record = Get(controller);
  if (!record) return EFI_INVALID_PARAMETER;
  if (depth > kMaxConnectDepth) {
    Fail("ConnectController recursion deeper than %d: a driver cycle?", kMaxConnectDepth);
    return EFI_DEVICE_ERROR;
  }
  depth++;
  bool started = false;
  for (size_t i = 0; i < drivers_.size(); i++) {
    RegisteredDriver* driver = drivers_[i].get();
    if (only) {
      bool listed = false;
      for (efi::Handle* at = only; *at; at++) listed |= *at == driver->image;
      if (!listed) continue;
    }
    if (driver->controllers.count(controller) || !driver->binding.supported ||
        !driver->binding.supported(controller))
      continue;
    if (!efi::IsError(driver->binding.start(controller))) {
      driver->controllers.insert(controller);
      started = true;
    }
  }
  if (recursive && Valid(controller)) {
    // Children are the handles that opened one of the controller's protocols BY_CHILD_CONTROLLER.
    std::vector<efi::Handle> children;
    for (const ProtocolEntry& entry : Get(controller)->protocols)
      for (const OpenRecord& open : entry.opens)
        if ((open.attributes & op::kByChildController) &&
            std::find(children.begin(), children.end(), open.controller) == children.end())
          children.push_back(open.controller);
    for (efi::Handle child : children)
      if (Valid(child)) efi::Ignore(Connect(child, nullptr, true));
  }
  depth--;
  return started ? EFI_SUCCESS : EFI_NOT_FOUND;
}

efi::Status Handles::Disconnect(efi::Handle controller, efi::Handle driver_image, efi::Handle child) {
  if (!Valid(controller) || (driver_image && !Valid(driver_image)) || (child && !Valid(child)))
    return EFI_INVALID_PARAMETER;
  efi::Status result = EFI_SUCCESS;
  for (size_t i = 0; i < drivers_.size(); i++) {
    RegisteredDriver* driver = drivers_[i].get();
    if ((driver_image && driver->image != driver_image) || !driver->controllers.count(controller)) continue;
    if (driver->binding.stop && efi::IsError(driver->binding.stop(controller))) {
      result = EFI_DEVICE_ERROR;
      continue;
    }
    driver->controllers.erase(controller);
    // Whatever the driver left open on the controller is closed for it, as the firmware's bookkeeping does.
    if (HandleRecord* record = Get(controller))
      for (ProtocolEntry& entry : record->protocols)
        std::erase_if(entry.opens, [&](const OpenRecord& open) { return open.agent == driver->image; });
  }
  return result;
}

Registration* Handles::Register(const efi::Guid& guid, efi::Event event) {
  registrations_.push_back(std::make_unique<Registration>(Registration{guid, event, {}}));
  return registrations_.back().get();
}

Registration* Handles::FindRegistration(void* key) {
  for (auto& registration : registrations_)
    if (registration.get() == key) return registration.get();
  return nullptr;
}

void Handles::DropRegistrations(efi::Event event) {
  std::erase_if(registrations_, [&](const auto& registration) { return registration->event == event; });
}

// --- Boot Services slots ---
namespace {

Handles& H() { return P().handles; }

efi::Status EFIAPI InstallProtocolInterface(efi::Handle* handle, const efi::Guid* guid,
                                            efi::InterfaceType type, void* interface) {
  CheckTpl(efi::kTplNotify, "InstallProtocolInterface");
  if (!guid || type != efi::InterfaceType::Native) return EFI_INVALID_PARAMETER;
  return H().Install(handle, *guid, interface);
}

efi::Status EFIAPI UninstallProtocolInterface(efi::Handle handle, const efi::Guid* guid, void* interface) {
  CheckTpl(efi::kTplNotify, "UninstallProtocolInterface");
  if (!guid) return EFI_INVALID_PARAMETER;
  return H().Uninstall(handle, *guid, interface);
}

efi::Status EFIAPI ReinstallProtocolInterface(efi::Handle handle, const efi::Guid* guid, void* old_interface,
                                              void* new_interface) {
  CheckTpl(efi::kTplNotify, "ReinstallProtocolInterface");
  if (!guid) return EFI_INVALID_PARAMETER;
  return H().Reinstall(handle, *guid, old_interface, new_interface);
}

efi::Status EFIAPI HandleProtocol(efi::Handle handle, const efi::Guid* guid, void** interface) {
  CheckTpl(efi::kTplNotify, "HandleProtocol");
  if (!guid) return EFI_INVALID_PARAMETER;
  return H().Open(handle, *guid, interface, nullptr, nullptr, op::kByHandleProtocol);
}

efi::Status EFIAPI OpenProtocol(efi::Handle handle, const efi::Guid* guid, void** interface,
                                efi::Handle agent, efi::Handle controller, uint32_t attributes) {
  CheckTpl(efi::kTplNotify, "OpenProtocol");
  if (!guid) return EFI_INVALID_PARAMETER;
  return H().Open(handle, *guid, interface, agent, controller, attributes);
}

efi::Status EFIAPI CloseProtocol(efi::Handle handle, const efi::Guid* guid, efi::Handle agent,
                                 efi::Handle controller) {
  CheckTpl(efi::kTplNotify, "CloseProtocol");
  if (!guid) return EFI_INVALID_PARAMETER;
  return H().Close(handle, *guid, agent, controller);
}

efi::Status EFIAPI OpenProtocolInformation(efi::Handle handle, const efi::Guid* guid,
                                           efi::OpenProtocolInformationEntry** entries, uint64_t* count) {
  CheckTpl(efi::kTplNotify, "OpenProtocolInformation");
  HandleRecord* record = H().Get(handle);
  if (!record || !guid || !entries || !count) return EFI_INVALID_PARAMETER;
  ProtocolEntry* entry = record->Find(*guid);
  if (!entry) return EFI_NOT_FOUND;
  void* buffer = nullptr;
  size_t size = std::max<size_t>(1, entry->opens.size()) * sizeof(efi::OpenProtocolInformationEntry);
  EFI_TRY(P().memory.AllocatePool(efi::MemoryType::BootServicesData, size, &buffer));
  auto* out = static_cast<efi::OpenProtocolInformationEntry*>(buffer);
  for (size_t i = 0; i < entry->opens.size(); i++) {
    const OpenRecord& open = entry->opens[i];
    out[i] = {open.agent, open.controller, open.attributes, open.count};
  }
  *entries = out;
  *count = entry->opens.size();
  return EFI_SUCCESS;
}

efi::Status EFIAPI ProtocolsPerHandle(efi::Handle handle, efi::Guid*** protocols, uint64_t* count) {
  CheckTpl(efi::kTplNotify, "ProtocolsPerHandle");
  HandleRecord* record = H().Get(handle);
  if (!record || !protocols || !count) return EFI_INVALID_PARAMETER;
  void* buffer = nullptr;
  EFI_TRY(P().memory.AllocatePool(efi::MemoryType::BootServicesData,
                                  record->protocols.size() * sizeof(efi::Guid*), &buffer));
  auto* out = static_cast<efi::Guid**>(buffer);
  for (size_t i = 0; i < record->protocols.size(); i++) out[i] = record->protocols[i].guid.get();
  *protocols = out;
  *count = record->protocols.size();
  return EFI_SUCCESS;
}

efi::Status EFIAPI RegisterProtocolNotify(const efi::Guid* guid, efi::Event event, void** registration) {
  CheckTpl(efi::kTplNotify, "RegisterProtocolNotify");
  if (!guid || !registration || !P().events.Valid(event)) return EFI_INVALID_PARAMETER;
  *registration = H().Register(*guid, event);
  return EFI_SUCCESS;
}

// The handles a search yields; a register-notify search yields the next fresh handle only.
efi::Status Search(efi::LocateSearch search, const efi::Guid* guid, void* key,
                   std::vector<efi::Handle>* found, Registration** registration) {
  switch (search) {
    case efi::LocateSearch::AllHandles:
      for (HandleRecord* record : H().order()) found->push_back(record);
      break;
    case efi::LocateSearch::ByProtocol:
      if (!guid) return EFI_INVALID_PARAMETER;
      for (HandleRecord* record : H().order())
        if (record->Find(*guid)) found->push_back(record);
      break;
    case efi::LocateSearch::ByRegisterNotify:
      *registration = H().FindRegistration(key);
      if (!*registration) return EFI_INVALID_PARAMETER;
      if (!(*registration)->fresh.empty()) found->push_back((*registration)->fresh.front());
      break;
    default:
      return EFI_INVALID_PARAMETER;
  }
  return found->empty() ? EFI_NOT_FOUND : EFI_SUCCESS;
}

efi::Status EFIAPI LocateHandle(efi::LocateSearch search, const efi::Guid* guid, void* key, uint64_t* size,
                                efi::Handle* buffer) {
  CheckTpl(efi::kTplNotify, "LocateHandle");
  if (!size || (*size && !buffer)) return EFI_INVALID_PARAMETER;
  std::vector<efi::Handle> found;
  Registration* registration = nullptr;
  efi::Status status = Search(search, guid, key, &found, &registration);
  if (efi::IsError(status)) return status;
  uint64_t needed = found.size() * sizeof(efi::Handle);
  if (*size < needed) {
    *size = needed;
    return EFI_BUFFER_TOO_SMALL;
  }
  *size = needed;
  std::copy(found.begin(), found.end(), buffer);
  if (registration) registration->fresh.pop_front();
  return EFI_SUCCESS;
}

efi::Status EFIAPI LocateHandleBuffer(efi::LocateSearch search, const efi::Guid* guid, void* key,
                                      uint64_t* count, efi::Handle** buffer) {
  CheckTpl(efi::kTplNotify, "LocateHandleBuffer");
  if (!count || !buffer) return EFI_INVALID_PARAMETER;
  *count = 0;
  *buffer = nullptr;
  std::vector<efi::Handle> found;
  Registration* registration = nullptr;
  EFI_TRY(Search(search, guid, key, &found, &registration));
  void* out = nullptr;
  EFI_TRY(
      P().memory.AllocatePool(efi::MemoryType::BootServicesData, found.size() * sizeof(efi::Handle), &out));
  std::copy(found.begin(), found.end(), static_cast<efi::Handle*>(out));
  *buffer = static_cast<efi::Handle*>(out);
  *count = found.size();
  if (registration) registration->fresh.pop_front();
  return EFI_SUCCESS;
}

efi::Status EFIAPI LocateProtocol(const efi::Guid* guid, void* key, void** interface) {
  CheckTpl(efi::kTplNotify, "LocateProtocol");
  if (!guid || !interface) return EFI_INVALID_PARAMETER;
  *interface = nullptr;
  if (key) {
    Registration* registration = H().FindRegistration(key);
    if (!registration) return EFI_NOT_FOUND;
    while (!registration->fresh.empty()) {
      efi::Handle handle = registration->fresh.front();
      registration->fresh.pop_front();
      if (void* found = H().Interface(handle, *guid)) {
        *interface = found;
        return EFI_SUCCESS;
      }
    }
    return EFI_NOT_FOUND;
  }
  for (HandleRecord* record : H().order())
    if (ProtocolEntry* entry = record->Find(*guid)) {
      *interface = entry->interface;
      return EFI_SUCCESS;
    }
  return EFI_NOT_FOUND;
}

efi::Status EFIAPI LocateDevicePath(const efi::Guid* guid, efi::DevicePath** path, efi::Handle* device) {
  CheckTpl(efi::kTplNotify, "LocateDevicePath");
  if (!guid || !path || !*path || !device) return EFI_INVALID_PARAMETER;
  size_t wanted = DevicePathSize(*path) - sizeof(efi::DevicePath);
  efi::Handle best = nullptr;
  size_t best_size = 0;
  for (HandleRecord* record : H().order()) {
    size_t size = 0;
    const efi::DevicePath* own = H().PathOf(record, &size);
    if (!own || !record->Find(*guid) || size > wanted) continue;
    if (std::memcmp(own, *path, size) != 0) continue;
    // The match must end on a node boundary of the wanted path.
    size_t at = 0;
    while (at < size) {
      uint16_t length =
          reinterpret_cast<const efi::DevicePath*>(reinterpret_cast<uint8_t*>(*path) + at)->Length();
      if (length < sizeof(efi::DevicePath)) break;  // malformed; DevicePathSize has reported it
      at += length;
    }
    if (at != size) continue;
    if (!best || size > best_size) {
      best = record;
      best_size = size;
    }
  }
  if (!best) return EFI_NOT_FOUND;
  *device = best;
  *path = reinterpret_cast<efi::DevicePath*>(reinterpret_cast<uint8_t*>(*path) + best_size);
  return EFI_SUCCESS;
}

// Pairs of (GUID, interface) up to a null GUID; the table slot carries three pairs.
struct Pairs {
  const efi::Guid* guid[3];
  void* interface[3];
  size_t count;
};
Pairs Collect(const efi::Guid* g1, void* i1, const efi::Guid* g2, void* i2, const efi::Guid* g3, void* i3,
              void* tail) {
  Pairs pairs{{g1, g2, g3}, {i1, i2, i3}, 0};
  while (pairs.count < 3 && pairs.guid[pairs.count]) pairs.count++;
  if (pairs.count == 3 && tail)
    Fail(
        "InstallMultipleProtocolInterfaces/UninstallMultiple with more than three pairs: extend the "
        "stand-in");
  return pairs;
}

efi::Status EFIAPI InstallMultiple(efi::Handle* handle, const efi::Guid* g1, void* i1, const efi::Guid* g2,
                                   void* i2, const efi::Guid* g3, void* i3, void* tail) {
  CheckTpl(efi::kTplNotify, "InstallMultipleProtocolInterfaces");
  if (!handle) return EFI_INVALID_PARAMETER;
  Pairs pairs = Collect(g1, i1, g2, i2, g3, i3, tail);
  // A device path that another handle already carries is refused.
  for (size_t i = 0; i < pairs.count; i++) {
    if (*pairs.guid[i] != efi::kDevicePathProtocolGuid) continue;
    auto* path = static_cast<efi::DevicePath*>(pairs.interface[i]);
    size_t size = DevicePathSize(path);
    for (HandleRecord* record : H().order()) {
      size_t own_size = 0;
      const efi::DevicePath* own = H().PathOf(record, &own_size);
      if (own && own_size + sizeof(efi::DevicePath) == size && std::memcmp(own, path, size) == 0)
        return EFI_ALREADY_STARTED;
    }
  }
  efi::Tpl old = P().events.Raise(efi::kTplNotify);
  bool was_new = *handle == nullptr;
  efi::Status status = EFI_SUCCESS;
  size_t installed = 0;
  for (; installed < pairs.count; installed++) {
    status = H().Install(handle, *pairs.guid[installed], pairs.interface[installed]);
    if (efi::IsError(status)) break;
  }
  if (efi::IsError(status)) {
    for (size_t i = 0; i < installed; i++)
      efi::Ignore(H().Uninstall(*handle, *pairs.guid[i], pairs.interface[i]));
    if (was_new) *handle = nullptr;
  }
  P().events.Restore(old);
  return status;
}

efi::Status EFIAPI UninstallMultiple(efi::Handle handle, const efi::Guid* g1, void* i1, const efi::Guid* g2,
                                     void* i2, const efi::Guid* g3, void* i3, void* tail) {
  CheckTpl(efi::kTplNotify, "UninstallMultipleProtocolInterfaces");
  Pairs pairs = Collect(g1, i1, g2, i2, g3, i3, tail);
  for (size_t i = 0; i < pairs.count; i++) {
    if (!efi::IsError(H().Uninstall(handle, *pairs.guid[i], pairs.interface[i]))) continue;
    // Put back what was taken; the handle may be gone if everything was removed, so reinstall on a new one.
    for (size_t j = 0; j < i; j++)
      efi::Ignore(H().Install(&handle, *pairs.guid[j], pairs.interface[j], false));
    return EFI_INVALID_PARAMETER;
  }
  return EFI_SUCCESS;
}

efi::Status EFIAPI ConnectController(efi::Handle controller, efi::Handle* drivers, efi::DevicePath*,
                                     bool recursive) {
  CheckTpl(efi::kTplCallback, "ConnectController");
  return H().Connect(controller, drivers, recursive);
}

efi::Status EFIAPI DisconnectController(efi::Handle controller, efi::Handle driver, efi::Handle child) {
  CheckTpl(efi::kTplCallback, "DisconnectController");
  return H().Disconnect(controller, driver, child);
}

}  // namespace

void FillHandleServices(efi::BootServices& bs) {
  bs.InstallProtocolInterface.pointer = &InstallProtocolInterface;
  bs.ReinstallProtocolInterface.pointer = &ReinstallProtocolInterface;
  bs.UninstallProtocolInterface.pointer = &UninstallProtocolInterface;
  bs.HandleProtocol.pointer = &HandleProtocol;
  bs.RegisterProtocolNotify.pointer = &RegisterProtocolNotify;
  bs.LocateHandle.pointer = &LocateHandle;
  bs.LocateDevicePath.pointer = &LocateDevicePath;
  bs.ConnectController.pointer = &ConnectController;
  bs.DisconnectController.pointer = &DisconnectController;
  bs.OpenProtocol.pointer = &OpenProtocol;
  bs.CloseProtocol.pointer = &CloseProtocol;
  bs.OpenProtocolInformation.pointer = &OpenProtocolInformation;
  bs.ProtocolsPerHandle.pointer = &ProtocolsPerHandle;
  bs.LocateHandleBuffer.pointer = &LocateHandleBuffer;
  bs.LocateProtocol.pointer = &LocateProtocol;
  bs.InstallMultipleProtocolInterfaces.pointer = &InstallMultiple;
  bs.UninstallMultipleProtocolInterfaces.pointer = &UninstallMultiple;
}

// --- The machine's direct access ---
efi::Handle Machine::Install(efi::Handle handle, const efi::Guid& protocol, void* interface) {
  efi::Status status = P().handles.Install(&handle, protocol, interface);
  if (efi::IsError(status))
    Fail("Install of %s failed (status %#llx)", GuidText(protocol).c_str(), (unsigned long long)status);
  return handle;
}

void Machine::Uninstall(efi::Handle handle, const efi::Guid& protocol, void* interface) {
  efi::Status status = P().handles.Uninstall(handle, protocol, interface);
  if (efi::IsError(status))
    Fail("Uninstall of %s failed (status %#llx)", GuidText(protocol).c_str(), (unsigned long long)status);
}

void* Machine::Protocol(efi::Handle handle, const efi::Guid& protocol) const {
  return parts_->handles.Interface(handle, protocol);
}

std::vector<efi::Handle> Machine::HandlesWith(const efi::Guid& protocol) const {
  std::vector<efi::Handle> found;
  for (HandleRecord* record : parts_->handles.order())
    if (record->Find(protocol)) found.push_back(record);
  return found;
}

bool Machine::HandleExists(efi::Handle handle) const { return parts_->handles.Valid(handle); }

efi::Handle Machine::AddDriver(DriverBinding driver) { return parts_->handles.AddDriver(std::move(driver)); }

efi::Handle Machine::AddDevice(std::span<const uint8_t> path) {
  auto& copy = parts_->owned_paths.emplace_back(path.begin(), path.end());
  return Install(nullptr, efi::kDevicePathProtocolGuid, copy.data());
}

}  // namespace host
