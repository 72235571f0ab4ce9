// What every part of the machine shares: the current machine, failure reports and priority checks.
#pragma once
#include <cstdarg>
#include <string>

#include "platform/uefi/system_table.h"

namespace host {

struct Parts;

// The parts of the machine alive now; a service called with no machine aborts with a message.
Parts& P();
bool MachineAlive();

// Fails the running test with a message that starts with "host machine: ".
void Fail(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Fails the test when the current TPL is above `max` for `service`; returns whether it was allowed.
bool CheckTpl(efi::Tpl max, const char* service);

std::string GuidText(const efi::Guid& guid);
std::string Utf8(std::u16string_view text);
std::u16string Utf16(std::string_view text);
// Length of a NUL-terminated UCS-2 string.
size_t Length16(const efi::Char16* text);

}  // namespace host
