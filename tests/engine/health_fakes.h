// Driver Health stand-ins: "Demo", whose disk needs a reconnect (its Component Name 2 names the driver "Demo"
// and the disk "Disk"), and a nameless healthy driver. A test installs them and the disk's handle.
#pragma once
#include "platform/uefi/component_name.h"
#include "platform/uefi/driver_health.h"
#include "platform/uefi/function.h"

namespace health_fakes {

// Stays null until a test's setup installs the handle. DemoStatus reads it at call time, so a
// query for a specific controller is refused until then.
inline efi::Handle disk = nullptr;
inline constexpr efi::Guid kDummyProtocol = efi::MakeGuid("3C8F0E6A-8B6D-4E0F-9D3A-5E2B1C7A9F10");

inline efi::Status DemoStatus(const efi::DriverHealth*, efi::Handle controller, efi::Handle child,
                              efi::DriverHealthStatus* status, efi::DriverHealthHiiMessage** messages,
                              efi::HiiHandle* form) {
  // A null controller asks about the driver as a whole and passes. Otherwise the pair must be the
  // disk without a child: (disk, child) gets EFI_UNSUPPORTED and leaves all outputs unwritten.
  if (controller && (controller != disk || child)) return EFI_UNSUPPORTED;
  *status = efi::DriverHealthStatus::ReconnectRequired;
  // Both outputs are optional. Where given they are nulled, so the caller finds no message list
  // and no form rather than an unset pointer.
  if (messages) *messages = nullptr;
  if (form) *form = nullptr;
  return EFI_SUCCESS;
}
inline efi::Status QuietStatus(const efi::DriverHealth*, efi::Handle controller, efi::Handle,
                               efi::DriverHealthStatus* status, efi::DriverHealthHiiMessage**,
                               efi::HiiHandle*) {
  // This driver answers only for itself and claims no controller, so it adds nothing to a count of
  // controllers.
  if (controller) return EFI_UNSUPPORTED;
  *status = efi::DriverHealthStatus::Healthy;
  return EFI_SUCCESS;
}
inline efi::Status NoRepair(const efi::DriverHealth*, efi::Handle, efi::Handle, efi::RepairNotify) {
  return EFI_UNSUPPORTED;
}
inline efi::Status DriverName(const efi::ComponentName*, const char*, efi::Char16** name) {
  // Static and writable, because the interface hands out a non-const pointer that must outlive the
  // call. The array is not pool memory, so a caller must not free it.
  static char16_t demo[] = u"Demo";
  *name = demo;
  return EFI_SUCCESS;
}
inline efi::Status ControllerName(const efi::ComponentName*, efi::Handle, efi::Handle, const char*,
                                  efi::Char16** name) {
  static char16_t text[] = u"Disk";
  *name = text;
  return EFI_SUCCESS;
}

inline efi::DriverHealth demo_health{efi::kPublished<&DemoStatus>, efi::kPublished<&NoRepair>};
inline efi::DriverHealth quiet_health{efi::kPublished<&QuietStatus>, efi::kPublished<&NoRepair>};
// The supported languages are one list parted by semicolons; both name functions ignore the
// language they are asked for.
inline efi::ComponentName demo_names{efi::kPublished<&DriverName>, efi::kPublished<&ControllerName>,
                                     "en-US;fr-FR"};

}  // namespace health_fakes
