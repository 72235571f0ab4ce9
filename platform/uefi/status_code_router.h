// EFI_RSC_HANDLER_PROTOCOL: registers a listener with the status code router, which hands it every report.
#pragma once
#include "platform/uefi/status_code.h"

namespace efi {

using StatusCodeListener = Status(EFIAPI*)(uint32_t type, uint32_t value, uint32_t instance,
                                           const Guid* caller, const StatusCodeData* data);

struct StatusCodeRouter {
  // A listener registered at kTplHighLevel is called at once, in the reporter's context; one at a lower level
  // gets a copy of the record later.
  Function<Status(StatusCodeListener, Tpl)> Register;
  Function<Status(StatusCodeListener)> Unregister;
};
static_assert(sizeof(StatusCodeRouter) == 16);

inline constexpr Guid kStatusCodeRouterProtocolGuid = MakeGuid("86212936-0E76-41C8-A03A-2AF2FC1C39E2");

// The string record of a status report: header, string type, then the string pointer.
enum class StatusCodeStringType : uint32_t { kAscii = 0, kUnicode = 1, kToken = 2 };
inline constexpr size_t kStatusCodeStringTypeOffset = sizeof(StatusCodeData);
inline constexpr size_t kStatusCodeStringPointerOffset = 24;

}  // namespace efi
