// The board's setup pages rearranged at the start of a setup session: its main forms become top-level
// pages of their own, and its top form and the legacy device priorities stop being top items.
#pragma once
#include <cstdint>

namespace boot {

// Walks the parsed pages of the session; a form that no page has is simply not found.
void AdjustSecureBootPages();
uint64_t AdjustSecureBootPagesHook(void* object, uint64_t value);

}  // namespace boot
