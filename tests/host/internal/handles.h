// The handle database: handles, their protocol interfaces, who opened them, protocol notifications and the
// drivers that ConnectController tries.
#pragma once
#include <deque>
#include <memory>
#include <set>
#include <vector>

#include "platform/uefi/device_path.h"
#include "platform/uefi/system_table.h"
#include "tests/host/machine.h"

namespace host {

struct OpenRecord {
  efi::Handle agent, controller;
  uint32_t attributes, count;
};

struct ProtocolEntry {
  std::unique_ptr<efi::Guid> guid;  // stable address: ProtocolsPerHandle hands out pointers to it
  void* interface;
  std::vector<OpenRecord> opens;
};

struct HandleRecord {
  std::vector<ProtocolEntry> protocols;
  ProtocolEntry* Find(const efi::Guid& guid);
};

struct Registration {
  efi::Guid protocol;
  efi::Event event;
  std::deque<efi::Handle> fresh;  // installed since the last look-up through this key
};

struct RegisteredDriver {
  efi::Handle image;
  DriverBinding binding;
  std::set<efi::Handle> controllers;  // started on
};

class Handles {
 public:
  ~Handles();

  efi::Status Install(efi::Handle* handle, const efi::Guid& guid, void* interface, bool notify = true);
  efi::Status Uninstall(efi::Handle handle, const efi::Guid& guid, void* interface);
  efi::Status Reinstall(efi::Handle handle, const efi::Guid& guid, void* old_interface, void* new_interface);
  efi::Status Open(efi::Handle handle, const efi::Guid& guid, void** interface, efi::Handle agent,
                   efi::Handle controller, uint32_t attributes);
  efi::Status Close(efi::Handle handle, const efi::Guid& guid, efi::Handle agent, efi::Handle controller);
  efi::Status Connect(efi::Handle controller, efi::Handle* drivers, bool recursive);
  efi::Status Disconnect(efi::Handle controller, efi::Handle driver, efi::Handle child);

  HandleRecord* Get(efi::Handle handle) const;
  bool Valid(efi::Handle handle) const { return Get(handle) != nullptr; }
  void* Interface(efi::Handle handle, const efi::Guid& guid) const;
  const std::vector<HandleRecord*>& order() const { return order_; }
  // The handle's device path and its size without the end node (0 when it has none).
  const efi::DevicePath* PathOf(efi::Handle handle, size_t* size) const;

  Registration* Register(const efi::Guid& guid, efi::Event event);
  Registration* FindRegistration(void* key);
  void DropRegistrations(efi::Event event);
  // Signals the registrations for `guid` with the new handle (delayed while notifications are held).
  void Announce(efi::Handle handle, const efi::Guid& guid);

  efi::Handle AddDriver(DriverBinding binding);
  std::vector<std::unique_ptr<RegisteredDriver>>& drivers() { return drivers_; }
  // An outcome that unwinds through ConnectController leaves no recursion behind.
  void AbandonCalls() { connect_depth_ = 0; }

 private:
  void Destroy(HandleRecord* record);
  std::set<HandleRecord*> live_;
  std::vector<HandleRecord*> order_;
  std::vector<std::unique_ptr<Registration>> registrations_;
  std::vector<std::unique_ptr<RegisteredDriver>> drivers_;
  int driver_tag_ = 0;
  int connect_depth_ = 0;
};

size_t DevicePathSize(const efi::DevicePath* path);  // bytes, end node included

}  // namespace host
