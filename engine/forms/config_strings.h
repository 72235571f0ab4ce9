// HII configuration strings for the setup variables that are not read and written directly in NVRAM:
// the request names the store (GUID, name, the owning driver's device path) and a byte range; the
// driver's Config Access answers with the value as hex text through HII Config Routing.
#pragma once
#include <cstddef>
#include <cstdint>

#include "engine/data/setup_data.h"
#include "platform/uefi/hii.h"

namespace engine::forms {

// "GUID=...&NAME=...&PATH=..." for the record, the given name and the driver's device path: a new pool
// string; EFI_NOT_FOUND when the driver handle has no device path.
efi::Status BuildConfigHeader(const SetupVariableRecord& record, const efi::Char16* name, efi::Handle driver,
                              efi::Char16** header);
// The results must carry "GUID=", "&NAME=", "&PATH=" and, for a buffer store, "&OFFSET=", "&WIDTH=" and
// "&VALUE=", each after the one before; EFI_NOT_FOUND otherwise.
efi::Status FindConfigElement(const efi::Char16* results, bool name_value);
// Reads `width` bytes at `offset` of the store into `out`: the value is zero-filled to the width, and
// digits beyond it are cut.
efi::Status ConfigStringRead(const SetupVariableRecord& record, uint32_t offset, uint32_t width,
                             uint8_t* out);
// Writes the whole value (`width` bytes) and returns what the routing returned.
efi::Status ConfigStringWrite(const SetupVariableRecord& record, const uint8_t* value, uint32_t width);

// A Config Access for stores that are plain NVRAM variables: the request's GUID and NAME name the
// variable, HII Config Routing turns it into configuration text and back. Its Callback answers
// EFI_UNSUPPORTED. The variable's write status is RouteConfig's answer.
efi::Status VarStoreExtractConfig(const efi::HiiConfigAccess* self, const efi::Char16* request,
                                  efi::Char16** progress, efi::Char16** results);
efi::Status VarStoreRouteConfig(const efi::HiiConfigAccess* self, const efi::Char16* configuration,
                                efi::Char16** progress);
const efi::HiiConfigAccess* VarStoreConfigAccess();

// The whole block of the store as the routing writes it for the request "&OFFSET=0&WIDTH=<size>" behind
// the store's header; what follows the header and its "&" is returned as a new pool string.
efi::Status BlockToConfigString(const SetupVariableRecord& record, const uint8_t* block, size_t size,
                                efi::Char16** elements);
// Removes every "&VALUE=" element with its digits, in place: a configuration becomes the request for it.
void StripConfigValues(efi::Char16* configuration);
// Writes a block into this browser's copy of the store named by GUID and name, from inside a driver
// callback (outside one the browser answers EFI_UNSUPPORTED): the elements that the browser gives for the
// store are taken from the block.
efi::Status WriteBrowserStore(size_t block_size, const uint8_t* block, const efi::Guid& guid,
                              const efi::Char16* name);

}  // namespace engine::forms
