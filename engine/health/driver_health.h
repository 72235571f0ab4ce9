// Driver health: the drivers that publish Driver Health and their controllers, as text lines for the
// driver-health pages; the repair, configuration, reconnect or reboot that a controller asks for; and the
// health check of a boot device before it is started.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/uefi/driver_health.h"

namespace engine {

struct SetupControlRecord;

inline constexpr efi::Guid kDrvHealthCtrlCntGuid = efi::MakeGuid("58279C2D-FB19-466E-B42E-CD437016DC25");
inline constexpr char16_t kDrvHealthCtrlCntName[] = u"DrvHealthCtrlCnt";

namespace StringId {
inline constexpr uint16_t kDriverHealthTitle = 123, kReconnectQuestion = 124, kRebootQuestion = 125;
}
inline constexpr size_t kHealthStatusCount = 6;
inline constexpr size_t kHealthStatusNameChars = 23;
extern const char16_t HealthStatusNames[kHealthStatusCount][kHealthStatusNameChars];
// The status's name; null for a status that has none.
const char16_t* HealthStatusName(efi::DriverHealthStatus status);

struct HealthNode {
  efi::Handle controller;
  efi::Handle child;  // null for the controller itself
  efi::DriverHealthStatus status;
  HealthNode* next;
};

// What driver health needs of the post interface and the front end.
struct HealthServices {
  // A message box with Ok (and Cancel when asked); returns the choice, 0 for Ok.
  uint64_t (*message_box)(const efi::Char16* title, const efi::Char16* text, bool cancel) = nullptr;
  // Shows the driver's configuration form, once its first page became the control's target (a screen that
  // opens the control's target after the control's function needs none).
  void (*open_health_form)(SetupControlRecord* control, efi::HiiHandle form) = nullptr;
};

struct HealthState {
  HealthNode* nodes = nullptr;
  efi::Handle driver = nullptr;  // the current health driver, whose nodes are listed
  efi::DriverHealth* health = nullptr;
  HealthServices services;
};
void BindHealthServices(const HealthServices& services);

efi::Char16* GetHealthDriverLine(size_t index);
efi::Status UpdateDrvHealthCtrlCnt(size_t index);
size_t BuildHealthNodes(size_t index);
HealthNode* AddHealthNode(efi::Handle controller, efi::Handle child, efi::DriverHealthStatus status);
void FreeHealthNodes();
HealthNode* HealthNodeAt(size_t index);
efi::Char16* GetHealthControllerLine(HealthNode* node);
inline constexpr size_t kMaxHealthMessages = 15;
void ShowHealthMessages(const efi::DriverHealthHiiMessage* messages);
efi::Status HandleHealthController(SetupControlRecord* control, size_t node_index);
efi::Status CheckBootDeviceHealth(const efi::DevicePath* device_path);
bool IsManagedByHealthDriver(efi::Handle device);

}  // namespace engine
