// Small input objects of the text page framework: a key binding calls back when its key comes, a click region
// when a pointer click lands inside it.
#pragma once
#include "textui/ui_object.h"

namespace textui {

// A row of the setup hot-key table: the key, the shift-state pattern, the handler and a flag (low word read).
struct HotKeyRow {
  uint16_t scan_code;
  uint16_t character;
  uint32_t shift_state;
  void (*handler)();
  uint64_t flag;
};

struct KeyBinding {
  UiObject base;
  efi::InputKey key;
  uint32_t shift_state;
  uint32_t flag;
};

// A row of a click-region table: the inclusive rectangle, the handler and a flag (low word read).
struct ClickRow {
  uint32_t left, top, right, bottom;
  void (*handler)();
  uint64_t flag;
};

struct ClickRegion {
  UiObject base;
  uint32_t left, top, right, bottom;
  uint32_t flag;
};

const ControlMethodTable& KeyBindingTable();
const ControlMethodTable& ClickRegionTable();

// Whether clicks reach the regions now (a page is shown and it is not modal); the page framework sets it.
void SetClickRegionsEnabled(bool (*enabled)());

}  // namespace textui
