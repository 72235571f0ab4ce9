// The numbered hook lists: the setup core's extension points. A call site names a hook; the functions listed
// for it in the driver's hook table run in table order, or, when the table does not list the hook at all,
// the call site's fallback runs once. A hook listed with no functions runs nothing.
#pragma once
#include <array>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <span>
#include <type_traits>

namespace engine {

enum class HookId : uint16_t {
  None = 0,
  PostScreen = 1,
  PostPassword = 2,
  SetupEntry = 3,
  BeforeBoot = 4,
  DriverEntry = 5,
  PostFlowStart = 6,
  KeyToAction = 7,
  PostKeyPoll = 8,
  BeforeLegacyBoot = 9,
  AfterLegacyBoot = 10,
  BeforeUefiBoot = 11,
  AfterUefiBoot = 12,
  AfterSave = 13,
  AfterDefaults = 14,
  PostFlowWait = 15,
  Reserved16 = 16,
  Reserved17 = 17,
  Reserved18 = 18,
  Reserved19 = 19,
  EnteredTextConversion = 20,
  TextColors = 21,
  EditKey = 22,
  AfterUserDefaults = 23,
  DefaultBootOrders = 24,
  AfterLoadPrevious = 25,
  VariableWritten = 26,
  BootMenu = 27,
  BootPopup = 28,
  DefaultsCommand = 29,
  BeforeSetupReset = 30,
  MouseToAction = 31,
  BootByIndex = 32,
  PostScreenEnd = 33,
  SetupStart = 34,
  TextPostScreen = 35,
  Reserved36 = 36,
  ExtraKeyPoll = 37,
  SetupStartLate = 38,
  Reserved39 = 39,
};
inline constexpr size_t kHookCount = 39;

// Every member and fallback has this shape: the call form's object (or null) and value in, a result out.
// Members of the plain call form get (null, 0) and their result is ignored.
using HookFunction = uint64_t (*)(void* object, uint64_t value);

// One word of the hook table: a marker that opens a hook's list (or, with id 0, closes the table's lists),
// a listed function, or the end of the table.
struct HookEntry {
  enum class Kind : uint8_t { End, Marker, Member };
  Kind kind = Kind::End;
  HookId id = HookId::None;
  HookFunction function = nullptr;
};
constexpr HookEntry HookMarker(HookId id) { return {HookEntry::Kind::Marker, id, nullptr}; }
constexpr HookEntry HookMember(HookFunction f) { return {HookEntry::Kind::Member, HookId::None, f}; }
constexpr HookEntry HookTableEnd() { return {}; }

// What the driver wires: the table and, per hook, the standard fallback that its runner uses (null where the
// subsystem that owns the fallback is not part of this image).
struct HookTableView {
  std::span<const HookEntry> entries;
  std::array<HookFunction, kHookCount + 1> fallbacks{};
};
void BindHookTable(const HookTableView& view);

// The two shared members that stand where a platform may add one.
uint64_t HookEmpty(void* object, uint64_t value);
uint64_t ReturnZero(void* object, uint64_t value);

// Index of the first listed function of the hook, or 0 when the table does not list the hook; `last` is the
// index of the last listed function (first - 1 for an empty list).
size_t FindHookList(HookId id, size_t* first, size_t* last);

void CallHook(HookId id, HookFunction fallback);
void CallHookWithArgs(HookId id, HookFunction fallback, void* pointer, uint64_t value);
// The last listed function's result, 0 for an empty list, the fallback's result for an absent hook.
uint64_t CallHookWithResult(HookId id, HookFunction fallback, void* object);

// The runners: the call forms with the hook's standard fallback.
void RunHook(HookId id);
void RunHookWithArgs(HookId id, void* pointer, uint64_t value);
uint64_t RunHookWithResult(HookId id, void* object);
// Hook 2: the OR of the low bytes of every member's result.
uint8_t RunPostPasswordHook();
// Hook 7: each member gets its own copy of the key record, so no member changes what the next one sees.
inline constexpr size_t kMaxKeyRecordSize = 64;
uint64_t RunKeyMapHookBytes(const void* record, size_t size);
template <class Record>
uint64_t RunKeyMapHook(const Record& record) {
  static_assert(std::is_trivially_copyable_v<Record> && sizeof(Record) <= kMaxKeyRecordSize);
  return RunKeyMapHookBytes(&record, sizeof(Record));
}
// Hook 21: fifteen out-pointers to colour attribute bytes, each may be null. A caller names the colours it
// draws with, each by its place in the set (from 1) and preset with its default; the board's members may
// change them. A place outside the set is passed over.
inline constexpr size_t kColorSetSize = 15;
struct ColorSlot {
  size_t place;
  uint8_t* color;
};
void AskColors(std::initializer_list<ColorSlot> slots);
// Hook 31: a mouse action record in, an action code out.
uint64_t RunMouseMapHook(void* mouse_record);

}  // namespace engine
