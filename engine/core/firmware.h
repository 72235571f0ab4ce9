// Firmware and platform helpers of the setup core: firmware-file sections, configuration tables and HOBs,
// status codes, controller names, timer events and step announcements.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/uefi/base.h"
#include "platform/uefi/component_name.h"
#include "platform/uefi/status_code.h"
#include "platform/uefi/system_table.h"

namespace engine {

// The RAW section (instance 0) of a firmware file from the first volume of the array that has it; the
// array is freed in every case. EFI_BUFFER_TOO_SMALL ends the search at once; none: EFI_NOT_FOUND.
efi::Status ReadFileRawSection(const efi::Guid& file, void** buffer, size_t* size, size_t handle_count,
                               efi::Handle* handles);
// The same from every Firmware Volume 2 of the system; EFI_NOT_FOUND when there is none.
efi::Status ReadFirmwareFileRawSection(const efi::Guid& file, void** buffer, size_t* size);
void* FindConfigurationTable(const efi::Guid& guid);

// The Status Code Runtime protocol, located on first use.
efi::Status LocateStatusCodeSink(efi::StatusCodeProtocol** sink);
efi::Status ReportStatusValue(uint32_t type, uint32_t value);

// The name of a controller (or of its child) as the driver that manages it reports it. The result's low
// byte is 1 when a driver was asked.
efi::Status GetControllerNameByDriver(efi::Handle controller, efi::Handle child, efi::Char16** name,
                                      bool* found);

// Announces a step: the GUID is installed on a new handle with no interface and at once uninstalled, so
// that every notification registered on it fires once.
efi::Status SignalProtocolNotify(const efi::Guid& step);

// Notification function: sets the byte that the context points to.
void SetFlagOnSignal(efi::Event event, void* context);
efi::Status StartTimerEvent(efi::Event* event, efi::EventNotify notify, void* context, efi::TimerDelay type,
                            uint64_t period_100ns, efi::Tpl priority);
void CloseTimerEvent(efi::Event* event);

// The steps that the system announces.
namespace step {
inline constexpr efi::Guid kBeforeSave = efi::MakeGuid("F7AE935C-E0CF-42C6-A634-E92D73AEB107");
inline constexpr efi::Guid kAfterSave = efi::MakeGuid("D84BEFF0-159A-4B60-9AB9-AC5C474BD3B1");
inline constexpr efi::Guid kBootOrderChanged = efi::MakeGuid("1B6BC809-C986-4937-934F-1EA58622FE50");
inline constexpr efi::Guid kPreviousValuesLoaded = efi::MakeGuid("AD138458-C1BF-4D2A-A806-6DFDA004024F");
inline constexpr efi::Guid kDefaultsLoaded = efi::MakeGuid("855FBEB3-0535-4A69-9B6C-2A90E5739707");
inline constexpr efi::Guid kSetupEntry = efi::MakeGuid("71202EEE-5F53-40D9-AB3D-9E0C26D96657");
inline constexpr efi::Guid kBeforeBootChecks = efi::MakeGuid("FEF8E123-4A35-404C-9495-DCCE763711EF");
inline constexpr efi::Guid kTimeoutWaitBegun = efi::MakeGuid("1CBFC9B6-7F1E-4E9E-801F-FBCE4D92A76D");
inline constexpr efi::Guid kTimeoutWaitEnded = efi::MakeGuid("CAD40D6E-C871-4398-910D-2D74EE94711A");
inline constexpr efi::Guid kSetupReturned = efi::MakeGuid("03CCB061-CDA8-4C45-9609-ECDBCFD9E239");
inline constexpr efi::Guid kFirstBootReturned = efi::MakeGuid("C48D651C-9D0E-4CE7-AD39-EDD1AB836B30");
inline constexpr efi::Guid kBeforeBootOption = efi::MakeGuid("3677770F-EFB2-43B2-B8AE-B302E9604882");
inline constexpr efi::Guid kAfterBootOption = efi::MakeGuid("8C12A959-70BC-4362-B437-B80514A1916E");
inline constexpr efi::Guid kAfterRemovableAndShell = efi::MakeGuid("06449BC5-4494-4F8C-8773-1D2464C0E7EC");
inline constexpr efi::Guid kPasswordPromptBegins = efi::MakeGuid("073E7E01-2611-4E85-B896-A3B6767CBA00");
inline constexpr efi::Guid kUserLevelGranted = efi::MakeGuid("AB1404CA-4801-4208-98BF-30D521DAD4D3");
inline constexpr efi::Guid kAdminLevelGranted = efi::MakeGuid("541D5A75-95EE-43C7-9E5D-2394DC486249");
inline constexpr efi::Guid kEveryTryFailed = efi::MakeGuid("D69240C0-DD40-4F2D-9863-4848DA6E615F");
inline constexpr efi::Guid kPasswordPromptEnds = efi::MakeGuid("B9B038B0-E2B6-4AAB-9435-4165ECFED032");
inline constexpr efi::Guid kBoardSetupReady = efi::MakeGuid("56A12F31-1AE8-47E8-AB28-4AAF6BDAA834");
}  // namespace step

}  // namespace engine
