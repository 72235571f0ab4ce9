// The variable cache: the values being edited, one buffer per variable id, written back only on a save;
// with the values as read from storage (the snapshot) and the standard and manufacturing defaults.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/uefi/base.h"
#include "platform/uefi/device_path.h"

namespace engine {

// Handed out by address to the board's modules: fixed layout, and the array does not move.
struct VariableCacheEntry {
  void* data;
  uint64_t size;
};
static_assert(sizeof(VariableCacheEntry) == 16);

// Variable ids with a fixed role.
namespace variable_id {
inline constexpr uint32_t kMainSetup = 0, kLanguage = 1, kTimeout = 2, kUserDefaults = 3, kDynamicPages = 4,
                          kPasswords = 5, kHddSecurity = 6, kBootOrder = 7, kLegacyDevOrder = 8,
                          kLegacyGroupCount = 15, kDynamicPageCount = 18, kDriverOrder = 23;
}
// The ids whose cached form differs from their stored one (the language, the orders and the legacy order):
// only the full save turns them back.
bool IsCachedInOtherForm(uint32_t id);
// The ids of the setup's and the drives' password records.
bool IsPasswordVariable(uint32_t id);
// The two 40-byte password fields at the start of the password record.
inline constexpr size_t kPasswordFieldsSize = 80;
// A question without storage has this offset.
inline constexpr uint32_t kNoQuestionOffset = 0xFFFF;
// The post status up to which the snapshot is read from storage again at each load.
inline constexpr uint8_t kSnapshotRereadPostStatus = 4;

struct VariableCacheState {
  VariableCacheEntry* cache = nullptr;  // the working values
  uint32_t cache_count = 0;
  VariableCacheEntry* snapshot = nullptr;
  uint32_t snapshot_count = 0;
  VariableCacheEntry* std_defaults = nullptr;
  VariableCacheEntry* mfg_defaults = nullptr;
  uint32_t defaults_count = 0;
  uint8_t modified = 0;  // set when a setup value changes
  VariableCacheEntry saved_language{};
};

// What the cache needs of the boot options (the boot flow's lists); a null member: no such list.
struct BootListServices {
  bool (*boot_option_attributes)(uint16_t number, uint32_t* attributes) = nullptr;
  bool (*driver_option_attributes)(uint16_t number, uint32_t* attributes) = nullptr;
  uint16_t (*boot_disabled_number)() = nullptr;
  uint16_t (*driver_disabled_number)() = nullptr;
  uint32_t (*bbs_device_count)() = nullptr;
  // Turns a control value written at `offset` (bytes) into the whole stored order (ids 7, 23 and 8).
  efi::Status (*apply_order_change)(uint32_t id, uint32_t offset, const void* value, size_t value_size,
                                    void** image, size_t* image_size) = nullptr;
};
void BindBootListServices(const BootListServices& services);

// Whether a variable is read and written directly (GetVariable/SetVariable) rather than through
// configuration strings: ids 1 to 15, 22 to 25 and 47 to 54, and any EFI variable store.
bool IsNvramVariable(uint32_t id);

void* GetVariableById(uint32_t id, size_t* size);
efi::Status SetVariableById(uint32_t id, const void* data, size_t size);

efi::Status ReadAllVariables(VariableCacheEntry** working, uint32_t* count);
void FreeVariableCache();  // the snapshot
void FreeWorkingCache();   // the working values
void FreeDefaultsCaches();
efi::Status LoadVariableCache(const VariableCacheEntry* fallback);
efi::Status CopyCachedVariableBytes(bool write, VariableCacheEntry* cache, uint32_t count, uint32_t id,
                                    uint32_t offset, uint32_t size, void* buffer);
efi::Status GetCachedVariableBytes(uint32_t id, uint32_t offset, uint32_t size, void* buffer,
                                   bool from_defaults);
efi::Status SetCachedVariableBytes(uint32_t id, uint32_t offset, uint32_t size, const void* data);
efi::Status SetCachedVariableBytesQuiet(uint32_t id, uint32_t offset, uint32_t size, const void* data);
void* GetCachedVariableCopy(uint32_t id, size_t* size);
void RefreshCacheEntry(VariableCacheEntry* entry, uint32_t id);
void ReloadCachedVariable(uint32_t id);
// After a direct write of a variable by name: the session's cached copy of it (when the setup keeps one)
// takes what storage now holds, so that a later save does not write the old value back. No session, no read.
void ReloadCachedVariableNamed(const efi::Char16* name, const efi::Guid& guid);
// Puts a whole new value (of any size) into the working cache; storage is written only by a save.
efi::Status ReplaceCachedVariable(uint32_t id, const void* data, size_t size);
efi::Status MapLanguageVariable(uint32_t id, uint32_t offset, uint32_t size, void* buffer);
efi::Status BuildSpecialVariable(uint32_t id, uint32_t* offset, uint32_t* size, const void* value,
                                 void** out);

// A new cache of every variable as storage holds it, with each parsed question's standard or
// manufacturing default written over it (the language and the orders keep their stored value): the
// defaults caches.
enum class DefaultStore : uint8_t { Standard, Manufacturing };
efi::Status BuildDefaultsFromControls(DefaultStore store, VariableCacheEntry** cache, uint32_t* count);

efi::Status LoadNvramDefaults();
struct NvarStore;
void LoadDefaultFromStoreImage(uint32_t id, const NvarStore& store, VariableCacheEntry* entry);
efi::Status ApplyDefaultCachesAndOrders();
// The default legacy device order laid onto this machine's current "LegacyDevOrder": for each current group
// in turn, the first default group of its BBS type (for hard disks, one whose first device agrees on being
// a USB device). A new image of `size` bytes: the mapped groups when they fill it exactly, else the current
// order unchanged. Null without a Legacy BIOS and its BBS table, without a current order of the same size,
// or for a default image whose groups do not lie inside it.
void* MapDefaultLegacyOrder(const void* image, size_t size);
// Whether a device path runs through a USB node (messaging 5, 15 or 16).
bool IsUsbDevicePath(const efi::DevicePath* path);
// After formsets were added at run time: the caches grow to the new variable count; the new ids take what
// storage holds, and the forms' defaults fill in only what storage did not give.
efi::Status ResizeVariableCaches(uint32_t old_count);

// The parsed questions' values in `cache` (one entry per variable id) against their ranges and options: the
// number of values outside them; with TakeDefault each such value is replaced by its question's standard
// default. Only the setup data's own variables are looked at, and not those the engine keeps for itself
// (language, passwords, boot lists).
enum class OutOfRange : uint8_t { Count, TakeDefault };
uint32_t CheckCachedValues(VariableCacheEntry* cache, uint32_t count, OutOfRange action);

const VariableCacheState& VariableCaches();

}  // namespace engine
