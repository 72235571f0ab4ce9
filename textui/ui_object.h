// The text UI's class mechanism. Every window of the text UI is a plain structure whose first field points to
// its class's table of operations; a derived class has a table of its own, and an override that needs its
// parent's behaviour calls it through the parent's table. Every table keeps the same slot order.
#pragma once
#include <cstddef>
#include <cstdint>

#include "engine/data/setup_data.h"
#include "platform/uefi/base.h"
#include "platform/uefi/key_code.h"
#include "platform/uefi/system_table.h"
#include "textui/actions.h"

namespace textui {

struct UiObject;
struct InputSource;

using NotifyCallback = void (*)(void* context, UiObject* sender, void* cookie);

// The shared slot order. Slots 11 and on are the class's own operations.
struct ControlMethodTable {
  efi::Status (*Create)(UiObject** object);
  efi::Status (*Destroy)(UiObject* object, bool free_object);
  efi::Status (*Initialize)(UiObject* object, const void* record);
  efi::Status (*Draw)(UiObject* object);
  efi::Status (*OnAction)(UiObject* object, InputSource* source);
  efi::Status (*SetNotify)(UiObject* object, void* context, NotifyCallback callback, void* cookie);
  efi::Status (*SetFocus)(UiObject* object, uint8_t focused);
  efi::Status (*MoveTo)(UiObject* object, uint16_t column, uint16_t row);
  efi::Status (*Resize)(UiObject* object, uint16_t width, uint16_t height);
  efi::Status (*SetColors)(UiObject* object, uint8_t foreground, uint8_t background);
  efi::Status (*RowsNeeded)(UiObject* object, void* pane, uint16_t* rows);
  // Class-specific operations (SetType, SetItems, SetJustify, SetSecret, SetText ...), untyped here.
  void* extra[4];
};

// The two functions that stand in slots a class does not implement.
template <class... Args>
efi::Status ReturnSuccess(Args...) {
  return EFI_SUCCESS;
}
template <class... Args>
efi::Status ReturnUnsupported(Args...) {
  return EFI_UNSUPPORTED;
}

// The record a notifying object fills before calling back; the callback tests the kind before reading.
enum class CookieKind : uint32_t {
  GoToPage = 1,
  ValueChange = 2,
  DialogChoice = 3,
  PasswordChange = 7,
  PageSelect = 8
};
struct ControlCallbackCookie {
  CookieKind kind;
  uint32_t size;
};
struct ChoiceCookie {
  ControlCallbackCookie header{CookieKind::DialogChoice, sizeof(ChoiceCookie)};
  uint64_t chosen = 0;
};
static_assert(sizeof(ChoiceCookie) == 16);
struct ValueChangeCookie {
  ControlCallbackCookie header{CookieKind::ValueChange, sizeof(ValueChangeCookie)};
  uint32_t variable_id = 0;
  uint32_t storage_offset = 0;
  uint32_t storage_width = 0;
  uint32_t refused = 0;               // set by the callback when the value was not taken (a driver said no)
  const efi::Char16* text = nullptr;  // the value's bytes: a text, or a number at the storage width
};
static_assert(sizeof(ValueChangeCookie) == 32);

struct UiObject {
  const ControlMethodTable* table;
  NotifyCallback notify;
  void* notify_context;
  ControlCallbackCookie* cookie;
};

// The record a control is initialized from: the header of a setup control record.
using ControlRecord = engine::SetupControlRecord;
inline constexpr uint32_t kRecordValid = 1u << 0;
inline constexpr uint64_t kOwnPackageHandle = ~uint64_t(0);

struct UiControl {
  UiObject base;
  ControlRecord record;
  uint16_t column, row;
  uint16_t width, height;
  uint8_t foreground;
  uint8_t background;  // already shifted into the high nibble
  uint8_t focused;
  uint8_t active;
  uint32_t pane_type;
};

uint8_t Attribute(const UiControl& control);

// What happened: a key, a tick of the source's timer, or a pointer event.
enum class ActionKind : uint16_t { None = 0, Key = 1, Tick = 2, Mouse = 3 };
struct MouseAction {
  uint32_t row, column, event_kind;
};
// The event kinds of a pointer action: a move with no button held, a click of the right or the left button,
// and the left button held (one action at each look while it is held, so that a drag follows the pointer).
// Kinds 2 and 9 come from no pointer of this board.
namespace mouse_event {
inline constexpr uint32_t kMove = 0, kRightClick = 1, kKind2 = 2, kLeftClick = 4, kLeftHeld = 6, kKind9 = 9;
}
struct ActionRecord {
  ActionKind kind;
  union {
    efi::KeyCodeRecord key;
    uint32_t ticks;
    MouseAction mouse;
  };
};
static_assert(sizeof(efi::KeyCodeRecord) == 20);

const ControlMethodTable& UiObjectTable();
const ControlMethodTable& UiControlTable();

// Create through a class table: allocates when *object is null.
template <class T>
efi::Status CreateObject(const ControlMethodTable& table, T** object) {
  return table.Create(reinterpret_cast<UiObject**>(object));
}
template <class T>
UiObject* Obj(T* object) {
  return reinterpret_cast<UiObject*>(object);
}
// Destroys through the object's own table, freeing it, and clears the pointer.
template <class T>
void DestroyObject(T** object) {
  if (!object || !*object) return;
  UiObject* o = Obj(*object);
  (void)o->table->Destroy(o, true);
  *object = nullptr;
}

// Shared building blocks of derived Create functions: allocate when needed, run the parent's Create, store
// the table. `size` is the derived class's object size.
efi::Status CreateDerived(UiObject** object, size_t size, const ControlMethodTable& parent,
                          const ControlMethodTable& own);

// The keyboard and a 0.1 s timer as a source of actions for the dialogs' modal loops.
struct InputSourceTable {
  efi::Status (*Create)(InputSource** source);
  efi::Status (*Destroy)(InputSource* source, bool free_object);
  efi::Status (*GetAction)(InputSource* source);
  efi::Status (*ClearAction)(InputSource* source);
};
struct InputSource {
  const InputSourceTable* table;
  ActionRecord action;
  volatile uint32_t pending_ticks;
  efi::Event timer;
};
const InputSourceTable& InputSourceClass();
efi::Status CreateInputSource(InputSource** source);
void DestroyInputSource(InputSource** source);

inline constexpr uint64_t kTickPeriod100ns = 1'000'000;  // 0.1 s
inline constexpr uint64_t kKeyWait100ns = 500'000;       // 50 ms

// The key of a key action mapped to an action code (hook 7 on a copy of the record); 0 for other actions.
uint32_t MapKeyAction(const InputSource& source);

}  // namespace textui
