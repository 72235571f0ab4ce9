#include "engine/core/firmware.h"

#include <cstring>

#include "engine/context.h"
#include "engine/core/pool.h"
#include "platform/system.h"
#include "platform/uefi/component_name.h"
#include "platform/uefi/firmware_volume.h"

namespace engine {

efi::Status ReadFileRawSection(const efi::Guid& file, void** buffer, size_t* size, size_t handle_count,
                               efi::Handle* handles) {
  efi::Status result = EFI_NOT_FOUND;
  for (size_t i = 0; i < handle_count && handles; i++) {
    efi::FirmwareVolume2* volume = nullptr;
    if (efi::IsError(platform::Boot().HandleProtocol(handles[i], &efi::kFirmwareVolume2ProtocolGuid,
                                                     reinterpret_cast<void**>(&volume))))
      continue;
    uint64_t got = 0;
    uint32_t authentication = 0;
    *buffer = nullptr;
    efi::Status status =
        volume->ReadSection(volume, &file, efi::section_type::kRaw, 0, buffer, &got, &authentication);
    if (status == EFI_SUCCESS) {
      *size = size_t(got);
      result = EFI_SUCCESS;
      break;
    }
    if (status == EFI_BUFFER_TOO_SMALL) {
      result = status;
      break;
    }
  }
  FreePool(handles);
  return result;
}

efi::Status ReadFirmwareFileRawSection(const efi::Guid& file, void** buffer, size_t* size) {
  uint64_t count = 0;
  efi::Handle* handles = nullptr;
  if (efi::IsError(platform::Boot().LocateHandleBuffer(
          efi::LocateSearch::ByProtocol, &efi::kFirmwareVolume2ProtocolGuid, nullptr, &count, &handles)))
    return EFI_NOT_FOUND;
  return ReadFileRawSection(file, buffer, size, size_t(count), handles);
}

void* FindConfigurationTable(const efi::Guid& guid) {
  efi::SystemTable* table = platform::Sys().table;
  if (!table || !table->configuration_table) return nullptr;
  for (uint64_t i = 0; i < table->number_of_table_entries; i++)
    if (table->configuration_table[i].vendor_guid == guid) return table->configuration_table[i].vendor_table;
  return nullptr;
}

efi::Status LocateStatusCodeSink(efi::StatusCodeProtocol** sink) {
  efi::StatusCodeProtocol*& cached = Ctx().status_code_sink;
  efi::Status status = EFI_SUCCESS;
  if (!cached) {
    if (!platform::Sys().boot) return EFI_NOT_READY;
    status = platform::Boot().LocateProtocol(&efi::kStatusCodeRuntimeProtocolGuid, nullptr,
                                             reinterpret_cast<void**>(&cached));
    if (efi::IsError(status)) cached = nullptr;
  }
  if (sink) *sink = cached;
  return status;
}

efi::Status ReportStatusValue(uint32_t type, uint32_t value) {
  efi::StatusCodeProtocol* sink = nullptr;
  EFI_TRY(LocateStatusCodeSink(&sink));
  return sink->ReportStatusCode(type, value, 0, nullptr, nullptr);
}

efi::Status GetControllerNameByDriver(efi::Handle controller, efi::Handle child, efi::Char16** name,
                                      bool* found) {
  efi::Guid** protocols = nullptr;
  uint64_t protocol_count = 0;
  efi::Status status = platform::Boot().ProtocolsPerHandle(controller, &protocols, &protocol_count);
  bool asked = false;
  if (found) *found = false;
  for (uint64_t p = 0; !efi::IsError(status) && p < protocol_count && !asked; p++) {
    if (*protocols[p] == efi::kDiskIoProtocolGuid) continue;
    efi::OpenProtocolInformationEntry* entries = nullptr;
    uint64_t count = 0;
    if (efi::IsError(platform::Boot().OpenProtocolInformation(controller, protocols[p], &entries, &count)))
      continue;
    for (uint64_t e = 0; e < count && !asked; e++) {
      bool by_driver = !child && (entries[e].attributes & efi::open_protocol::kByDriver);
      bool by_child = child && (entries[e].attributes & efi::open_protocol::kByChildController) &&
                      entries[e].controller_handle == child;
      if (!by_driver && !by_child) continue;
      if (by_child && found) *found = true;
      asked = true;
      efi::ComponentName* names = nullptr;
      efi::Handle agent = entries[e].agent_handle;
      status = EFI_UNSUPPORTED;
      if (!efi::IsError(platform::Boot().HandleProtocol(agent, &efi::kComponentName2ProtocolGuid,
                                                        reinterpret_cast<void**>(&names)))) {
        status = names->GetControllerName(names, controller, child, "en-US", name);
        if (efi::IsError(status)) status = names->GetControllerName(names, controller, child, "en", name);
      }
      if (efi::IsError(status) &&
          !efi::IsError(platform::Boot().HandleProtocol(agent, &efi::kComponentNameProtocolGuid,
                                                        reinterpret_cast<void**>(&names))))
        status = names->GetControllerName(names, controller, child, "eng", name);
    }
    FreePool(entries);
  }
  FreePool(protocols);
  return efi::Status{(uint64_t(status) & ~uint64_t(0xFF)) | (asked ? 1 : 0)};
}

efi::Status SignalProtocolNotify(const efi::Guid& step) {
  efi::Handle handle = nullptr;
  if (efi::IsError(
          platform::Boot().InstallProtocolInterface(&handle, &step, efi::InterfaceType::Native, nullptr)))
    return EFI_SUCCESS;
  efi::Ignore(platform::Boot().UninstallProtocolInterface(handle, &step, nullptr));
  return EFI_SUCCESS;
}

void SetFlagOnSignal(efi::Event, void* context) {
  if (context) *static_cast<volatile uint8_t*>(context) = 1;
}

efi::Status StartTimerEvent(efi::Event* event, efi::EventNotify notify, void* context, efi::TimerDelay type,
                            uint64_t period_100ns, efi::Tpl priority) {
  if (!event) return EFI_INVALID_PARAMETER;
  uint32_t kind = efi::event_type::kTimer | (notify ? efi::event_type::kNotifySignal : 0);
  EFI_TRY(platform::Boot().CreateEvent(kind, priority, notify, context, event));
  efi::Status status = platform::Boot().SetTimer(*event, type, period_100ns);
  if (efi::IsError(status)) CloseTimerEvent(event);
  return status;
}

void CloseTimerEvent(efi::Event* event) {
  if (!event || !*event) return;
  efi::Ignore(platform::Boot().CloseEvent(*event));
  *event = nullptr;
}

}  // namespace engine
