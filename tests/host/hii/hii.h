// The HII services of the host machine: Database, String, Font and Config Routing on one handle.
//
// They keep the rules that drivers and browsers rely on: package lists are copied and checked on the way in,
// string packages are read block by block, notifications reach every matching registration in package order,
// configuration strings are routed by their PATH to the Config Access of the driver that published the forms.
// Forms packages are stored as given: reading IFR is the browser's job, and tests feed it malformed forms
// through here. Fonts are standard cells (8 x 19, CJK 16 x 19) that every character has.
//
//   host::Machine m;
//   host::HiiServices& hii = host::InstallHii(m);     // before the driver locates the protocols
//   hii.FailNext(host::HiiCall::RouteConfig);           // the next RouteConfig fails with EFI_DEVICE_ERROR
#pragma once
#include <cstddef>
#include <memory>

#include "platform/uefi/hii.h"
#include "tests/host/machine.h"

namespace host {

// Calls that a test can make fail before they do anything.
enum class HiiCall {
  NewPackageList,
  UpdatePackageList,
  NewString,
  SetString,
  ExtractConfig,
  RouteConfig,
  ExportConfig
};

class HiiServices : public Service {
 public:
  HiiServices();
  ~HiiServices() override;

  efi::HiiDatabase* database();
  efi::HiiString* strings();
  efi::HiiFont* font();
  efi::HiiConfigRouting* routing();
  // The handle that carries the four protocols (set by InstallHii).
  efi::Handle handle() const { return handle_; }
  void set_handle(efi::Handle handle) { handle_ = handle; }

  // The next `count` calls of `call` return `status` and change nothing.
  void FailNext(HiiCall call, efi::Status status = EFI_DEVICE_ERROR, size_t count = 1);
  size_t package_lists() const;
  // Notifications delivered so far, of every kind.
  size_t notifications() const;

  struct State;

 private:
  std::unique_ptr<State> state_;
  efi::Handle handle_ = nullptr;
};

// Adds the services to the machine and installs the four protocols on one new handle.
HiiServices& InstallHii(Machine& machine);

}  // namespace host
