#include "textui/key_binding.h"

#include "engine/core/pool.h"
#include "textui/dialog_environment.h"

namespace textui {
namespace {

bool (*clicks_enabled)() = nullptr;

KeyBinding* AsBinding(UiObject* o) { return reinterpret_cast<KeyBinding*>(o); }
ClickRegion* AsRegion(UiObject* o) { return reinterpret_cast<ClickRegion*>(o); }

void Fire(UiObject* o, InputSource* source) {
  if (o->notify) o->notify(o->notify_context, o, o->cookie);
  // A source made for one action (no table of its own) is cleared in place.
  if (source->table)
    efi::Ignore(source->table->ClearAction(source));
  else
    source->action.kind = ActionKind::None;
}

efi::Status BindingInitialize(UiObject* o, const void* record) {
  auto* row = static_cast<const HotKeyRow*>(record);
  if (!row) return EFI_INVALID_PARAMETER;
  KeyBinding* b = AsBinding(o);
  b->key = {row->scan_code, row->character};
  b->shift_state = row->shift_state;
  b->flag = uint32_t(row->flag);
  return EFI_SUCCESS;
}

efi::Status BindingOnAction(UiObject* o, InputSource* source) {
  KeyBinding* b = AsBinding(o);
  const ActionRecord& a = source->action;
  if (a.kind != ActionKind::Key || a.key.key.scan_code != b->key.scan_code ||
      a.key.key.unicode_char != b->key.unicode_char || !MatchShiftState(a.key.shift_state, b->shift_state))
    return EFI_UNSUPPORTED;
  Fire(o, source);
  return EFI_SUCCESS;
}

efi::Status RegionInitialize(UiObject* o, const void* record) {
  auto* row = static_cast<const ClickRow*>(record);
  if (!row) return EFI_INVALID_PARAMETER;
  ClickRegion* r = AsRegion(o);
  r->left = row->left;
  r->top = row->top;
  r->right = row->right;
  r->bottom = row->bottom;
  r->flag = uint32_t(row->flag);
  return EFI_SUCCESS;
}

efi::Status RegionOnAction(UiObject* o, InputSource* source) {
  ClickRegion* r = AsRegion(o);
  const ActionRecord& a = source->action;
  if (a.kind != ActionKind::Mouse || !clicks_enabled || !clicks_enabled()) return EFI_UNSUPPORTED;
  if (a.mouse.column < r->left || a.mouse.column > r->right || a.mouse.row < r->top ||
      a.mouse.row > r->bottom)
    return EFI_UNSUPPORTED;
  Fire(o, source);
  return EFI_SUCCESS;
}

template <size_t Size, const ControlMethodTable& (*Own)()>
efi::Status CreateUnder(UiObject** object) {
  return CreateDerived(object, Size, UiObjectTable(), Own());
}

ControlMethodTable MakeTable(efi::Status (*create)(UiObject**),
                             efi::Status (*initialize)(UiObject*, const void*),
                             efi::Status (*on_action)(UiObject*, InputSource*)) {
  ControlMethodTable t = UiObjectTable();
  t.Create = create;
  t.Initialize = initialize;
  t.OnAction = on_action;
  return t;
}

}  // namespace

const ControlMethodTable& KeyBindingTable() {
  static const ControlMethodTable table =
      MakeTable(CreateUnder<sizeof(KeyBinding), KeyBindingTable>, BindingInitialize, BindingOnAction);
  return table;
}

const ControlMethodTable& ClickRegionTable() {
  static const ControlMethodTable table =
      MakeTable(CreateUnder<sizeof(ClickRegion), ClickRegionTable>, RegionInitialize, RegionOnAction);
  return table;
}

void SetClickRegionsEnabled(bool (*enabled)()) { clicks_enabled = enabled; }

}  // namespace textui
