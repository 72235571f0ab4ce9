// EFI_FORM_BROWSER2_PROTOCOL.
#pragma once
#include "platform/uefi/hii.h"

namespace efi {

struct ScreenDescriptor {
  uint64_t left_column, right_column, top_row, bottom_row;
};

struct FormBrowser2 {
  Function<Status(const FormBrowser2*, HiiHandle* handles, uint64_t handle_count, const Guid* formset_guid,
                  FormId form_id, const ScreenDescriptor*, uint64_t* action_request)>
      SendForm;
  Function<Status(const FormBrowser2*, uint64_t* results_size, Char16* results, bool retrieve_data,
                  const Guid* variable_guid, const Char16* variable_name)>
      BrowserCallback;
};

inline constexpr Guid kFormBrowser2ProtocolGuid = MakeGuid("B9D4C360-BCFB-4F9B-9298-53C136982258");

}  // namespace efi
