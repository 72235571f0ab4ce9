// EFI_SYSTEM_TABLE, Boot Services and Runtime Services (UEFI 2.x layout).
#pragma once
#include "platform/uefi/base.h"
#include "platform/uefi/function.h"

namespace efi {

struct DevicePath;
struct SimpleTextInput;
struct SimpleTextOutput;

enum class AllocateType : uint32_t { AnyPages, MaxAddress, Address };
enum class MemoryType : uint32_t {
  Reserved,
  LoaderCode,
  LoaderData,
  BootServicesCode,
  BootServicesData,
  RuntimeServicesCode,
  RuntimeServicesData,
  Conventional,
};
enum class TimerDelay : uint32_t { Cancel, Periodic, Relative };
enum class LocateSearch : uint32_t { AllHandles, ByRegisterNotify, ByProtocol };
enum class InterfaceType : uint32_t { Native };
enum class ResetType : uint32_t { Cold, Warm, Shutdown, PlatformSpecific };

inline constexpr Tpl kTplApplication = 4;
inline constexpr Tpl kTplCallback = 8;
inline constexpr Tpl kTplNotify = 16;
inline constexpr Tpl kTplHighLevel = 31;

namespace event_type {
inline constexpr uint32_t kTimer = 0x80000000;
inline constexpr uint32_t kRuntime = 0x40000000;
inline constexpr uint32_t kNotifyWait = 0x00000100;
inline constexpr uint32_t kNotifySignal = 0x00000200;
}  // namespace event_type

namespace open_protocol {
inline constexpr uint32_t kByHandleProtocol = 0x01;
inline constexpr uint32_t kGetProtocol = 0x02;
inline constexpr uint32_t kTestProtocol = 0x04;
inline constexpr uint32_t kByChildController = 0x08;
inline constexpr uint32_t kByDriver = 0x10;
inline constexpr uint32_t kExclusive = 0x20;
}  // namespace open_protocol

namespace variable_attribute {
inline constexpr uint32_t kNonVolatile = 0x01;
inline constexpr uint32_t kBootServiceAccess = 0x02;
inline constexpr uint32_t kRuntimeAccess = 0x04;
inline constexpr uint32_t kTimeBasedAuthenticatedWriteAccess = 0x20;
inline constexpr uint32_t kAppendWrite = 0x40;
}  // namespace variable_attribute

struct MemoryDescriptor {
  uint32_t type;
  PhysicalAddress physical_start;
  uint64_t virtual_start, number_of_pages, attribute;
};

struct OpenProtocolInformationEntry {
  Handle agent_handle, controller_handle;
  uint32_t attributes, open_count;
};

using EventNotify = void(EFIAPI*)(Event event, void* context);

struct BootServices {
  TableHeader header;
  Function<Tpl(Tpl)> RaiseTPL;
  Function<void(Tpl)> RestoreTPL;
  Function<Status(AllocateType, MemoryType, uint64_t pages, PhysicalAddress*)> AllocatePages;
  Function<Status(PhysicalAddress, uint64_t pages)> FreePages;
  Function<Status(uint64_t* size, MemoryDescriptor*, uint64_t* key, uint64_t* descriptor_size,
                  uint32_t* version)>
      GetMemoryMap;
  Function<Status(MemoryType, uint64_t size, void** buffer)> AllocatePool;
  Function<Status(void* buffer)> FreePool;
  Function<Status(uint32_t type, Tpl, EventNotify, void* context, Event*)> CreateEvent;
  Function<Status(Event, TimerDelay, uint64_t trigger_time_100ns)> SetTimer;
  Function<Status(uint64_t count, Event* events, uint64_t* index)> WaitForEvent;
  Function<Status(Event)> SignalEvent;
  Function<Status(Event)> CloseEvent;
  Function<Status(Event)> CheckEvent;
  Function<Status(Handle*, const Guid*, InterfaceType, void*)> InstallProtocolInterface;
  Function<Status(Handle, const Guid*, void* old_interface, void* new_interface)> ReinstallProtocolInterface;
  Function<Status(Handle, const Guid*, void*)> UninstallProtocolInterface;
  Function<Status(Handle, const Guid*, void**)> HandleProtocol;
  void* reserved;
  Function<Status(const Guid*, Event, void** registration)> RegisterProtocolNotify;
  Function<Status(LocateSearch, const Guid*, void* key, uint64_t* size, Handle* buffer)> LocateHandle;
  Function<Status(const Guid*, DevicePath**, Handle*)> LocateDevicePath;
  Function<Status(const Guid*, void* table)> InstallConfigurationTable;
  Function<Status(bool boot_policy, Handle parent, DevicePath*, void* source, uint64_t size, Handle* image)>
      LoadImage;
  Function<Status(Handle image, uint64_t* exit_data_size, Char16** exit_data)> StartImage;
  Function<Status(Handle image, Status, uint64_t exit_data_size, Char16* exit_data)> Exit;
  Function<Status(Handle image)> UnloadImage;
  Function<Status(Handle image, uint64_t map_key)> ExitBootServices;
  Function<Status(uint64_t*)> GetNextMonotonicCount;
  Function<Status(uint64_t microseconds)> Stall;
  Function<Status(uint64_t timeout, uint64_t code, uint64_t size, Char16* data)> SetWatchdogTimer;
  Function<Status(Handle controller, Handle* drivers, DevicePath* remaining, bool recursive)>
      ConnectController;
  Function<Status(Handle controller, Handle driver, Handle child)> DisconnectController;
  Function<Status(Handle, const Guid*, void** interface, Handle agent, Handle controller,
                  uint32_t attributes)>
      OpenProtocol;
  Function<Status(Handle, const Guid*, Handle agent, Handle controller)> CloseProtocol;
  Function<Status(Handle, const Guid*, OpenProtocolInformationEntry**, uint64_t* count)>
      OpenProtocolInformation;
  Function<Status(Handle, Guid*** protocols, uint64_t* count)> ProtocolsPerHandle;
  Function<Status(LocateSearch, const Guid*, void* key, uint64_t* count, Handle** buffer)> LocateHandleBuffer;
  Function<Status(const Guid*, void* registration, void** interface)> LocateProtocol;
  // Variadic in the standard: (handle*, guid, interface, ..., null). Called with up to three pairs here.
  Function<Status(Handle*, const Guid*, void*, const Guid*, void*, const Guid*, void*, void*)>
      InstallMultipleProtocolInterfaces;
  Function<Status(Handle, const Guid*, void*, const Guid*, void*, const Guid*, void*, void*)>
      UninstallMultipleProtocolInterfaces;
  Function<Status(const void*, uint64_t, uint32_t*)> CalculateCrc32;
  Function<void(void*, const void*, uint64_t)> CopyMem;
  Function<void(void*, uint64_t, uint8_t)> SetMem;
  Function<Status(uint32_t type, Tpl, EventNotify, const void* context, const Guid* group, Event*)>
      CreateEventEx;
};
static_assert(offsetof(BootServices, AllocatePool) == 24 + 5 * 8);
static_assert(offsetof(BootServices, LocateProtocol) == 24 + 37 * 8);
static_assert(sizeof(BootServices) == 24 + 44 * 8);

struct TimeCapabilities {
  uint32_t resolution, accuracy;
  bool sets_to_zero;
};

struct CapsuleHeader;

struct RuntimeServices {
  TableHeader header;
  Function<Status(Time*, TimeCapabilities*)> GetTime;
  Function<Status(Time*)> SetTime;
  Function<Status(bool* enabled, bool* pending, Time*)> GetWakeupTime;
  Function<Status(bool enable, Time*)> SetWakeupTime;
  Function<Status(uint64_t, uint64_t, uint32_t, MemoryDescriptor*)> SetVirtualAddressMap;
  Function<Status(uint64_t, void**)> ConvertPointer;
  Function<Status(const Char16* name, const Guid*, uint32_t* attributes, uint64_t* size, void* data)>
      GetVariable;
  Function<Status(uint64_t* name_size, Char16* name, Guid*)> GetNextVariableName;
  Function<Status(const Char16* name, const Guid*, uint32_t attributes, uint64_t size, const void* data)>
      SetVariable;
  Function<Status(uint32_t*)> GetNextHighMonotonicCount;
  Function<void(ResetType, Status, uint64_t size, const void* data)> ResetSystem;
  Function<Status(CapsuleHeader**, uint64_t count, PhysicalAddress scatter_list)> UpdateCapsule;
  Function<Status(CapsuleHeader**, uint64_t count, uint64_t* max_size, ResetType*)> QueryCapsuleCapabilities;
  Function<Status(uint32_t attributes, uint64_t* max_storage, uint64_t* remaining, uint64_t* max_variable)>
      QueryVariableInfo;
};
static_assert(sizeof(RuntimeServices) == 24 + 14 * 8);

struct ConfigurationTable {
  Guid vendor_guid;
  void* vendor_table;
};

struct SystemTable {
  TableHeader header;
  Char16* firmware_vendor;
  uint32_t firmware_revision;
  Handle console_in_handle;
  SimpleTextInput* con_in;
  Handle console_out_handle;
  SimpleTextOutput* con_out;
  Handle standard_error_handle;
  SimpleTextOutput* std_err;
  RuntimeServices* runtime_services;
  BootServices* boot_services;
  uint64_t number_of_table_entries;
  ConfigurationTable* configuration_table;
};
static_assert(offsetof(SystemTable, boot_services) == 96);
static_assert(sizeof(SystemTable) == 120);

inline constexpr Guid kGlobalVariableGuid = MakeGuid("8BE4DF61-93CA-11D2-AA0D-00E098032B8C");

}  // namespace efi
