// EFI_REGULAR_EXPRESSION_PROTOCOL: matches a text against a pattern of one of the syntaxes it lists.
#pragma once
#include "platform/uefi/system_table.h"

namespace efi {

struct RegexCapture {
  const Char16* capture;
  uint64_t length;
};

struct RegularExpression {
  // `captures` may be null; when it is not, the protocol allocates the array and the caller frees it.
  Function<Status(RegularExpression*, const Char16* string, const Char16* pattern, const Guid* syntax,
                  uint8_t* result, RegexCapture** captures, uint64_t* capture_count)>
      MatchString;
  Function<Status(RegularExpression*, uint64_t* syntax_list_size, Guid* syntax_list)> GetInfo;
};
static_assert(sizeof(RegularExpression) == 16);

inline constexpr Guid kRegularExpressionProtocolGuid = MakeGuid("B3F79D9A-436C-DC11-B052-CD85DF524CE6");

}  // namespace efi
