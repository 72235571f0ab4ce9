// The board's pointer protocol over USB tablets and mice. The stock firmware's own pointer drivers deliver
// nothing, so each HID pointer interface is read here through USB I/O asynchronous interrupt transfers; they
// appear only once the controllers are connected, hence the USB I/O notification.
#include "platform/system.h"
#include "platform/uefi/graphics_output.h"
#include "platform/uefi/pointer_protocol.h"
#include "platform/uefi/usb_io.h"
#include "refboard/common/board.h"
#include "refboard/common/modules.h"
#include "refboard/pointer/hid_reports.h"
#include "refboard/pointer/pointer_tracker.h"

namespace {

using board::Log;
using platform::Boot;

// The host controller calls transfer callbacks at this level; the tracker is touched under it.
constexpr efi::Tpl kReportTpl = efi::kTplNotify;
constexpr size_t kMaxDevices = 8;
constexpr uint64_t kMinPollingMs = 1;

struct Device {
  efi::UsbIo* io;
  board::PointerKind kind;
};

Device devices[kMaxDevices];
size_t device_count;
board::PointerTracker tracker;
bool area_set_by_caller;
efi::PointerCursorMode cursor_mode = efi::PointerCursorMode::kCaller;
efi::Event usb_arrival;  // lives as long as the image: a driver is never unloaded
void* usb_registration;

efi::Status OnReport(void* data, uint64_t length, void* context, uint32_t result) {
  auto* device = static_cast<Device*>(context);
  if (result != 0 || !data) return EFI_SUCCESS;  // the transfer goes on; a bad report is dropped
  std::span<const uint8_t> bytes(static_cast<const uint8_t*>(data), length);
  if (device->kind == board::PointerKind::kTablet) {
    board::TabletReport r;
    if (board::DecodeTabletReport(bytes, r)) tracker.OnTablet(r);
  } else {
    board::MouseReport r;
    if (board::DecodeMouseReport(bytes, r)) tracker.OnMouse(r);
  }
  return EFI_SUCCESS;
}

void StartDevice(efi::Handle handle) {
  auto* io = board::HandleProtocol<efi::UsbIo>(handle, efi::kUsbIoProtocolGuid);
  uint8_t bytes[efi::usb::kInterfaceDescriptorSize];
  board::InterfaceInfo interface;
  if (!io || efi::IsError(io->GetInterfaceDescriptor(io, bytes)) ||
      !board::ParseInterfaceDescriptor(bytes, interface))
    return;
  board::PointerKind kind = board::KindOf(interface);
  if (kind == board::PointerKind::kNone) return;
  for (size_t i = 0; i < device_count; i++)
    if (devices[i].io == io) return;
  if (device_count == kMaxDevices) return Log("pointer: too many pointer devices\n");
  for (uint8_t e = 0; e < interface.endpoint_count; e++) {
    uint8_t endpoint_bytes[efi::usb::kEndpointDescriptorSize];
    board::EndpointInfo endpoint;
    if (efi::IsError(io->GetEndpointDescriptor(io, e, endpoint_bytes)) ||
        !board::ParseEndpointDescriptor(endpoint_bytes, endpoint) || !endpoint.IsInterruptIn())
      continue;
    Device& device = devices[device_count];
    device = {io, kind};
    uint64_t interval = endpoint.interval < kMinPollingMs ? kMinPollingMs : endpoint.interval;
    efi::Status s = io->AsyncInterruptTransfer(io, endpoint.address, true, interval, endpoint.max_packet,
                                               &efi::EfiEntry<&OnReport>::Call, &device);
    Log("pointer: %s on endpoint %02x (status %llx)\n",
        kind == board::PointerKind::kTablet ? "tablet" : "mouse", endpoint.address, (unsigned long long)s);
    if (!efi::IsError(s)) device_count++;
    return;
  }
}

void OnUsbArrival(efi::Event, void*) {
  for (;;) {
    efi::Handle handle;
    uint64_t size = sizeof handle;
    if (efi::IsError(Boot().LocateHandle(efi::LocateSearch::ByRegisterNotify, nullptr, usb_registration,
                                         &size, &handle)))
      return;
    StartDevice(handle);
  }
}

// Without an area from the caller the pointer covers the current display mode.
void FollowDisplayMode() {
  if (area_set_by_caller) return;
  auto* gop = board::LocateProtocol<efi::GraphicsOutput>(efi::kGraphicsOutputProtocolGuid);
  if (!gop || !gop->mode || !gop->mode->info) return;
  board::TplGuard guard(kReportTpl);
  tracker.SetArea({0, 0, gop->mode->info->horizontal_resolution, gop->mode->info->vertical_resolution});
}

efi::Status Stop(efi::PointerProtocol*) {
  board::TplGuard guard(kReportTpl);
  tracker.SetEnabled(false);
  tracker.Clear();
  return EFI_SUCCESS;
}

efi::Status Sample(efi::PointerProtocol*, void*) {
  FollowDisplayMode();
  board::TplGuard guard(kReportTpl);
  tracker.Latch();
  return EFI_SUCCESS;
}

efi::Status SetArea(efi::PointerProtocol*, int32_t x, int32_t y, uint32_t width, uint32_t height) {
  if (width == 0 || height == 0) return EFI_INVALID_PARAMETER;
  board::TplGuard guard(kReportTpl);
  tracker.SetArea({x, y, width, height});
  area_set_by_caller = true;
  return EFI_SUCCESS;
}

efi::Status Start(efi::PointerProtocol*) {
  board::TplGuard guard(kReportTpl);
  tracker.SetEnabled(true);
  return EFI_SUCCESS;
}

efi::Status ReadPosition(efi::PointerProtocol*, int32_t* x, int32_t* y, uint32_t* buttons) {
  if (!x || !y) return EFI_INVALID_PARAMETER;
  board::TplGuard guard(kReportTpl);
  *x = tracker.x();
  *y = tracker.y();
  if (buttons) *buttons = tracker.buttons();
  return EFI_SUCCESS;
}

efi::Status SetInputMask(efi::PointerProtocol*, uint32_t mask) {
  board::TplGuard guard(kReportTpl);
  tracker.SetInputMask(mask);
  return EFI_SUCCESS;
}

efi::Status ReadEvent(efi::PointerProtocol*, efi::PointerEvent* event) {
  if (!event) return EFI_INVALID_PARAMETER;
  board::TplGuard guard(kReportTpl);
  *event = tracker.NextEvent();
  return EFI_SUCCESS;
}

efi::Status Release(efi::PointerProtocol*) {
  board::TplGuard guard(kReportTpl);
  tracker.Clear();
  area_set_by_caller = false;
  return EFI_SUCCESS;
}

efi::Status SetCursorMode(efi::PointerProtocol*, efi::PointerCursorMode mode) {
  cursor_mode = mode;  // the board draws no cursor of its own in any mode
  return EFI_SUCCESS;
}

// A byte read needs no raised level, and raising it from the caller's refresh steps made pointer reports go
// missing in the machine.
bool IsButtonHeld(void*, efi::PointerProtocol*) { return tracker.ButtonHeld(); }

// Reports arrive by transfer callbacks, so a loop pass has nothing left to do here.
void Service(void*) {}

efi::Status Unused(efi::PointerProtocol*) { return EFI_UNSUPPORTED; }

efi::PointerProtocol protocol{
    .Stop = efi::kPublished<&Stop>,
    .Sample = efi::kPublished<&Sample>,
    .SetArea = efi::kPublished<&SetArea>,
    .Start = efi::kPublished<&Start>,
    .Hide = efi::kPublished<&Stop>,
    .reserved5 = efi::kPublished<&Unused>,
    .ReadPosition = efi::kPublished<&ReadPosition>,
    .reserved7 = efi::kPublished<&Unused>,
    .SetInputMask = efi::kPublished<&SetInputMask>,
    .ReadEvent = efi::kPublished<&ReadEvent>,
    .reserved10 = efi::kPublished<&Unused>,
    .reserved11 = efi::kPublished<&Unused>,
    .Release = efi::kPublished<&Release>,
    .reserved13 = efi::kPublished<&Unused>,
    .reserved14 = efi::kPublished<&Unused>,
    .reserved15 = efi::kPublished<&Unused>,
    .SetCursorMode = efi::kPublished<&SetCursorMode>,
    .reserved17 = efi::kPublished<&Unused>,
    .reserved18 = efi::kPublished<&Unused>,
    .IsButtonHeld = efi::kPublished<&IsButtonHeld>,
    .Service = efi::kPublished<&Service>,
};

}  // namespace

namespace board {
efi::Status StartPointer(efi::Handle image, efi::SystemTable* table) {
  FollowDisplayMode();
  efi::Status s = platform::Boot().CreateEvent(efi::event_type::kNotifySignal, efi::kTplCallback,
                                               &efi::EfiEntry<&OnUsbArrival>::Call, nullptr, &usb_arrival);
  if (!efi::IsError(s))
    s = Boot().RegisterProtocolNotify(&efi::kUsbIoProtocolGuid, usb_arrival, &usb_registration);
  if (efi::IsError(s)) {
    Log("pointer: no USB notification (status %llx)\n", (unsigned long long)s);
    return s;
  }
  board::HandleBuffer present(efi::kUsbIoProtocolGuid);  // the notification reports only later arrivals
  for (efi::Handle h : present) StartDevice(h);
  efi::Handle handle = nullptr;
  s = platform::Boot().InstallProtocolInterface(&handle, &efi::kPointerProtocolGuid,
                                                efi::InterfaceType::Native, &protocol);
  Log("pointer: installed (status %llx)\n", (unsigned long long)s);
  return s;
}
}  // namespace board
