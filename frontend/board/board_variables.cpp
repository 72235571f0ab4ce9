/*
 * Finds a setup variable's working copy by walking the engine's variable table for a matching name
 * and GUID, then taking the cache entry with the same id. A bound finder replaces that walk, and
 * the byte readers for variables in the cache go through whichever is in force. The board switches
 * bypass the cache and are read from the firmware at each call.
 */
#include "frontend/board/board_variables.h"

#include "engine/data/setup_data.h"
#include "engine/vars/cache.h"
#include "platform/system.h"

namespace frontend::board {
namespace {

bool SameName(const efi::Char16* stored, const char16_t* name) {
  for (size_t i = 0; i < engine::kVariableNameChars; i++) {
    if (stored[i] != name[i]) return false;
    if (!name[i]) return true;
  }
  return false;  // a stored name that fills its field never equals a terminated one
}

CachedVariable FindInEngineTables(const char16_t* name, const efi::Guid& guid) {
  const engine::SetupTables& tables = engine::Tables();
  const engine::VariableCacheState& caches = engine::VariableCaches();
  uint32_t count = tables.variables.Count();
  for (uint32_t id = 0; id < count; id++) {
    const engine::SetupVariableRecord* record = tables.variables.At(id);
    if (!record || !(record->guid == guid) || !SameName(record->name, name)) continue;
    // A matching record without a cache slot ends the search with an empty result.
    if (!caches.cache || id >= caches.cache_count) return {};
    const engine::VariableCacheEntry& entry = caches.cache[id];
    return {static_cast<uint8_t*>(entry.data), entry.data ? size_t(entry.size) : 0};
  }
  return {};
}

VariableFinder g_finder = nullptr;

}  // namespace

CachedVariable FindCachedVariable(const char16_t* name, const efi::Guid& guid) {
  return g_finder ? g_finder(name, guid) : FindInEngineTables(name, guid);
}

void BindVariableFinder(VariableFinder finder) { g_finder = finder; }

uint8_t SetupByte(const char16_t* name, const efi::Guid& guid, size_t offset, uint8_t fallback) {
  CachedVariable v = FindCachedVariable(name, guid);
  // Offset 450 needs at least 451 bytes; a shorter variable gives the fallback.
  return v.Holds(offset + 1) ? v.data[offset] : fallback;
}

bool PageSlideEnabled() { return SetupByte(u"Setup", kSetupVariableGuid, kPageSlideOffset, 1) == 0; }

uint8_t BoardSwitch(size_t index) {
  uint8_t switches[kBoardItemControlSize] = {};
  uint64_t size = sizeof switches;
  uint32_t attributes = 0;
  // A variable larger than the 29-byte buffer fails the read and so gives 0 as well.
  if (index >= kBoardItemControlSize ||
      efi::IsError(platform::Runtime().GetVariable(u"SIBoardItemControl", &kBoardItemControlGuid, &attributes,
                                                   &size, switches)) ||
      size <= index)
    return 0;
  return switches[index];
}

}  // namespace frontend::board
