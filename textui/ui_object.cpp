// The two root classes and the input source.
#include "textui/ui_object.h"

#include <cstring>

#include "engine/core/firmware.h"
#include "engine/core/hooks.h"
#include "engine/core/pool.h"
#include "platform/system.h"

namespace textui {

uint8_t Attribute(const UiControl& control) { return uint8_t(control.foreground | control.background); }

efi::Status CreateDerived(UiObject** object, size_t size, const ControlMethodTable& parent,
                          const ControlMethodTable& own) {
  if (!object) return EFI_INVALID_PARAMETER;
  bool allocated = false;
  if (!*object) {
    *object = static_cast<UiObject*>(engine::PoolAllocZero(size));
    if (!*object) return EFI_OUT_OF_RESOURCES;
    allocated = true;
  }
  efi::Status s = parent.Create(object);
  if (efi::IsError(s)) {
    if (allocated) efi::Ignore(engine::FreePoolAndClear(object));
    return s;
  }
  (*object)->table = &own;
  return EFI_SUCCESS;
}

namespace {

// UiObject

efi::Status ObjectCreate(UiObject** object) {
  if (!object) return EFI_INVALID_PARAMETER;
  if (!*object) {
    *object = static_cast<UiObject*>(engine::PoolAllocZero(sizeof(UiObject)));
    if (!*object) return EFI_OUT_OF_RESOURCES;
  }
  (*object)->table = &UiObjectTable();
  return EFI_SUCCESS;
}

efi::Status ObjectDestroy(UiObject* object, bool free_object) {
  if (object && free_object) engine::FreePool(object);
  return EFI_SUCCESS;
}

efi::Status ObjectSetNotify(UiObject* object, void* context, NotifyCallback callback, void* cookie) {
  if (!object) return EFI_INVALID_PARAMETER;
  object->notify = callback;
  object->notify_context = context;
  object->cookie = static_cast<ControlCallbackCookie*>(cookie);
  return EFI_SUCCESS;
}

const ControlMethodTable kObjectTable = {
    .Create = ObjectCreate,
    .Destroy = ObjectDestroy,
    .Initialize = ReturnSuccess<UiObject*, const void*>,
    .Draw = ReturnSuccess<UiObject*>,
    .OnAction = ReturnUnsupported<UiObject*, InputSource*>,
    .SetNotify = ObjectSetNotify,
    .SetFocus = ReturnUnsupported<UiObject*, uint8_t>,
    .MoveTo = ReturnUnsupported<UiObject*, uint16_t, uint16_t>,
    .Resize = ReturnUnsupported<UiObject*, uint16_t, uint16_t>,
    .SetColors = ReturnUnsupported<UiObject*, uint8_t, uint8_t>,
    .RowsNeeded = nullptr,
    .extra = {},
};

// UiControl

UiControl* AsControl(UiObject* object) { return reinterpret_cast<UiControl*>(object); }

efi::Status ControlCreate(UiObject** object) {
  return CreateDerived(object, sizeof(UiControl), kObjectTable, UiControlTable());
}

efi::Status ControlDestroy(UiObject* object, bool free_object) {
  if (!object) return EFI_SUCCESS;
  (void)kObjectTable.Destroy(object, false);
  if (free_object) engine::FreePool(object);
  return EFI_SUCCESS;
}

efi::Status ControlInitialize(UiObject* object, const void* record) {
  EFI_TRY(kObjectTable.Initialize(object, record));
  auto* r = static_cast<const ControlRecord*>(record);
  if (!r || !r->opcode || !(r->flags & kRecordValid)) return EFI_UNSUPPORTED;
  std::memcpy(&AsControl(object)->record, r, sizeof(ControlRecord));
  return EFI_SUCCESS;
}

efi::Status ControlMoveTo(UiObject* object, uint16_t column, uint16_t row) {
  AsControl(object)->column = column;
  AsControl(object)->row = row;
  return EFI_SUCCESS;
}

efi::Status ControlResize(UiObject* object, uint16_t width, uint16_t height) {
  AsControl(object)->width = width;
  AsControl(object)->height = height;
  return EFI_SUCCESS;
}

// A zero leaves that colour as it is.
efi::Status ControlSetColors(UiObject* object, uint8_t foreground, uint8_t background) {
  if (foreground) AsControl(object)->foreground = foreground;
  if (background) AsControl(object)->background = background;
  return EFI_SUCCESS;
}

const ControlMethodTable kControlTable = {
    .Create = ControlCreate,
    .Destroy = ControlDestroy,
    .Initialize = ControlInitialize,
    .Draw = ReturnSuccess<UiObject*>,
    .OnAction = ReturnUnsupported<UiObject*, InputSource*>,
    .SetNotify = ObjectSetNotify,
    .SetFocus = ReturnUnsupported<UiObject*, uint8_t>,
    .MoveTo = ControlMoveTo,
    .Resize = ControlResize,
    .SetColors = ControlSetColors,
    .RowsNeeded = nullptr,
    .extra = {},
};

// InputSource

void EFIAPI CountTick(efi::Event, void* context) {
  auto* s = static_cast<InputSource*>(context);
  s->pending_ticks = s->pending_ticks + 1;
}

bool ToggleOnly(const efi::KeyCodeRecord& key) {
  return (key.toggle_state & efi::toggle_state::kKeyStateExposed) && key.key.scan_code == 0 &&
         key.key.unicode_char == 0;
}

// One key within 50 ms. Keys queued behind it are read and dropped, so one press gives one action.
efi::Status ReadKeyWithTimeout(efi::KeyCodeRecord* record) {
  efi::BootServices& boot = platform::Boot();
  efi::Handle console = platform::Sys().table->console_in_handle;
  efi::KeyCodeProtocol* keys = nullptr;
  EFI_TRY(boot.HandleProtocol(console, &efi::kKeyCodeProtocolGuid, reinterpret_cast<void**>(&keys)));
  if (!keys) return EFI_NOT_FOUND;
  efi::Event timer = nullptr;
  EFI_TRY(boot.CreateEvent(efi::event_type::kTimer, efi::kTplCallback, nullptr, nullptr, &timer));
  efi::Status s = boot.SetTimer(timer, efi::TimerDelay::Relative, kKeyWait100ns);
  uint64_t index = 0;
  if (!efi::IsError(s)) {
    efi::Event events[] = {keys->wait_for_key, timer};
    s = boot.WaitForEvent(2, events, &index);
  }
  efi::Ignore(boot.CloseEvent(timer));
  // Where waiting is refused (above application level) the key is polled instead.
  if (!efi::IsError(s) && index == 1) return EFI_NOT_READY;
  s = keys->ReadKey(keys, record);
  if (efi::IsError(s)) return s;
  if (ToggleOnly(*record)) return EFI_NOT_READY;
  efi::KeyCodeRecord dropped;
  while (!efi::IsError(keys->ReadKey(keys, &dropped))) {
  }
  return EFI_SUCCESS;
}

efi::Status SourceCreate(InputSource** source) {
  if (!source) return EFI_INVALID_PARAMETER;
  if (!*source) {
    *source = static_cast<InputSource*>(engine::PoolAllocZero(sizeof(InputSource)));
    if (!*source) return EFI_OUT_OF_RESOURCES;
  }
  (*source)->table = &InputSourceClass();
  // Without the timer the source still delivers keys.
  efi::Ignore(engine::StartTimerEvent(&(*source)->timer, CountTick, *source, efi::TimerDelay::Periodic,
                                      kTickPeriod100ns, efi::kTplCallback));
  return EFI_SUCCESS;
}

efi::Status SourceDestroy(InputSource* source, bool free_object) {
  if (!source) return EFI_SUCCESS;
  engine::CloseTimerEvent(&source->timer);
  if (free_object) engine::FreePool(source);
  return EFI_SUCCESS;
}

efi::Status SourceClearAction(InputSource* source) {
  std::memset(&source->action, 0, sizeof(source->action));
  return EFI_SUCCESS;
}

efi::Status SourceGetAction(InputSource* source) {
  if (source->action.kind != ActionKind::None) return EFI_SUCCESS;
  if (source->pending_ticks > 0) {
    source->action.ticks = source->pending_ticks;
    source->pending_ticks = 0;
    source->action.kind = ActionKind::Tick;
    return EFI_SUCCESS;
  }
  efi::KeyCodeRecord key{};
  if (efi::IsError(ReadKeyWithTimeout(&key))) return EFI_UNSUPPORTED;
  source->action.key = key;
  source->action.kind = ActionKind::Key;
  return EFI_SUCCESS;
}

const InputSourceTable kSourceTable = {SourceCreate, SourceDestroy, SourceGetAction, SourceClearAction};

}  // namespace

const ControlMethodTable& UiObjectTable() { return kObjectTable; }
const ControlMethodTable& UiControlTable() { return kControlTable; }
const InputSourceTable& InputSourceClass() { return kSourceTable; }

efi::Status CreateInputSource(InputSource** source) { return kSourceTable.Create(source); }
void DestroyInputSource(InputSource** source) {
  if (!source || !*source) return;
  efi::Ignore(kSourceTable.Destroy(*source, true));
  *source = nullptr;
}

uint32_t MapKeyAction(const InputSource& source) {
  if (source.action.kind != ActionKind::Key) return action::kNone;
  return uint32_t(engine::RunKeyMapHook(source.action.key));
}

}  // namespace textui
