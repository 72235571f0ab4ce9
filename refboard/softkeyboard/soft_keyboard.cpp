// The board's on-screen keyboard behind the soft-keyboard protocol. It paints through the drawing surface the
// setup gives it and reads the pointer through the table the setup gives it: the setup hands that table over
// on every pass while the pointer is over the keyboard, and each hand-over is one look at the pointer. A
// click on a key (press and release on the same key) becomes a key stroke of the console input: the module
// puts itself in front of the console's Text Input and Text Input Ex reads, so every reader sees the keys.
#include <array>
#include <vector>

#include "platform/system.h"
#include "platform/uefi/simple_text.h"
#include "platform/uefi/soft_keyboard.h"
#include "refboard/common/board.h"
#include "refboard/common/modules.h"
#include "refboard/softkeyboard/key_grid.h"

namespace {

constexpr size_t kQueueSize = 16;
constexpr int32_t kStartX = 300, kStartY = 420;

struct State {
  board::KeyGrid grid;
  int32_t x = kStartX, y = kStartY;
  efi::GraphicsOutput* surface = nullptr;
  const board::Key* pressed = nullptr;
  bool button_down = false, started = false;
  std::vector<uint32_t> pixels;
  // Keys typed on the keyboard and not yet read.
  std::array<char16_t, kQueueSize> queue{};
  size_t head = 0, count = 0;
  efi::SimpleTextInput* text_input = nullptr;
  efi::SimpleTextInputEx* text_input_ex = nullptr;
  decltype(efi::SimpleTextInput::ReadKeyStroke) read_key{};
  decltype(efi::SimpleTextInputEx::ReadKeyStrokeEx) read_key_ex{};
};
State state;
efi::SoftKeyboardProtocol protocol;

bool TakeQueued(char16_t* c) {
  if (state.count == 0) return false;
  *c = state.queue[state.head];
  state.head = (state.head + 1) % kQueueSize;
  state.count--;
  return true;
}

void Queue(char16_t c) {
  // A full queue drops the key: the user sees nothing typed and presses again.
  if (state.count == kQueueSize) return;
  state.queue[(state.head + state.count) % kQueueSize] = c;
  state.count++;
}

efi::Status ReadKeyStroke(efi::SimpleTextInput* self, efi::InputKey* key) {
  char16_t c = 0;
  if (key && TakeQueued(&c)) {
    *key = {0, c};
    return EFI_SUCCESS;
  }
  return state.read_key(self, key);
}

efi::Status ReadKeyStrokeEx(efi::SimpleTextInputEx* self, efi::KeyData* key) {
  char16_t c = 0;
  if (key && TakeQueued(&c)) {
    *key = {};
    key->key = {0, c};
    key->key_state.shift_state = efi::shift_state::kValid;
    return EFI_SUCCESS;
  }
  return state.read_key_ex(self, key);
}

void Paint() {
  size_t count = size_t(state.grid.width()) * state.grid.height();
  state.pixels.assign(count, 0);
  state.grid.Draw(state.pixels, state.pressed);
  if (!state.surface || !protocol.visible || count == 0) return;
  efi::Ignore(state.surface->Blt(state.surface, reinterpret_cast<efi::BltPixel*>(state.pixels.data()),
                                 efi::BltOperation::BufferToVideo, 0, 0, uint64_t(state.x), uint64_t(state.y),
                                 state.grid.width(), state.grid.height(), 0));
}

// Repaints one key only: the rest of the picture stays as it is.
void PaintKey(const board::Key& key) {
  if (!state.surface || !protocol.visible || state.pixels.empty()) return;
  state.grid.Draw(state.pixels, state.pressed);
  board::KeyGrid::Box b = board::KeyGrid::BoxOf(key);
  uint64_t delta = uint64_t(state.grid.width()) * sizeof(uint32_t);
  efi::Ignore(state.surface->Blt(state.surface, reinterpret_cast<efi::BltPixel*>(state.pixels.data()),
                                 efi::BltOperation::BufferToVideo, uint64_t(b.x), uint64_t(b.y),
                                 uint64_t(state.x + b.x), uint64_t(state.y + b.y), uint64_t(b.width),
                                 uint64_t(b.height), delta));
}

void Look(efi::PointerProtocol* pointer) {
  if (!pointer || !protocol.visible) return;
  int32_t px = 0, py = 0;
  uint32_t buttons = 0;
  efi::PointerEvent event = efi::PointerEvent::kMove;
  if (efi::IsError(pointer->ReadPosition(pointer, &px, &py, &buttons))) return;
  if (efi::IsError(pointer->ReadEvent(pointer, &event))) return;
  bool down = event == efi::PointerEvent::kLeftHeld;
  const board::Key* under = state.grid.At(px - state.x, py - state.y);
  if (down && !state.button_down) {
    state.pressed = under;
    if (under) PaintKey(*under);
  } else if (!down && state.button_down) {
    const board::Key* was = state.pressed;
    state.pressed = nullptr;
    if (was) PaintKey(*was);
    if (was && was == under) {
      Queue(was->character);
      // Which key it was stays out of the log: the keyboard types passwords too.
      board::Log("softkeyboard: key typed\n");
    }
  }
  state.button_down = down;
}

// The consoles are connected after the drivers are dispatched, so the console input is joined only when the
// setup starts the keyboard.
void JoinConsoleInput() {
  efi::Handle console = platform::Sys().table ? platform::Sys().table->console_in_handle : nullptr;
  if (!console) return;
  if (!state.text_input) {
    state.text_input =
        board::HandleProtocol<efi::SimpleTextInput>(console, efi::kSimpleTextInputProtocolGuid);
    if (state.text_input) {
      state.read_key = state.text_input->ReadKeyStroke;
      state.text_input->ReadKeyStroke = efi::kPublished<&ReadKeyStroke>;
    }
  }
  if (!state.text_input_ex) {
    state.text_input_ex =
        board::HandleProtocol<efi::SimpleTextInputEx>(console, efi::kSimpleTextInputExProtocolGuid);
    if (state.text_input_ex) {
      state.read_key_ex = state.text_input_ex->ReadKeyStrokeEx;
      state.text_input_ex->ReadKeyStrokeEx = efi::kPublished<&ReadKeyStrokeEx>;
    }
  }
}

efi::Status Start(efi::SoftKeyboardProtocol*) {
  JoinConsoleInput();
  state.started = true;
  return EFI_SUCCESS;
}

efi::Status Show(efi::SoftKeyboardProtocol*) {
  if (!protocol.visible) board::Log("softkeyboard: shown at %d,%d\n", int(state.x), int(state.y));
  protocol.visible = 1;
  Paint();
  return EFI_SUCCESS;
}

efi::Status Hide(efi::SoftKeyboardProtocol*) {
  if (protocol.visible) board::Log("softkeyboard: hidden\n");
  protocol.visible = 0;
  state.pressed = nullptr;
  state.button_down = false;
  return EFI_SUCCESS;
}

efi::Status SelectLayout(efi::SoftKeyboardProtocol*, efi::SoftKeyboardLayout layout) {
  if (layout == state.grid.layout()) return EFI_SUCCESS;
  board::Log("softkeyboard: layout %d\n", int(layout));
  state.grid.Select(layout);
  state.pressed = nullptr;
  Paint();
  return EFI_SUCCESS;
}

efi::Status GetSize(efi::SoftKeyboardProtocol*, uint32_t* width, uint32_t* height) {
  if (!width || !height) return EFI_INVALID_PARAMETER;
  *width = state.grid.width();
  *height = state.grid.height();
  return EFI_SUCCESS;
}

efi::Status SetPosition(efi::SoftKeyboardProtocol*, uint32_t, int32_t y, int32_t x) {
  state.x = x, state.y = y;
  return EFI_SUCCESS;
}

efi::Status GetPosition(efi::SoftKeyboardProtocol*, uint32_t, int32_t* y, int32_t* x) {
  if (!x || !y) return EFI_INVALID_PARAMETER;
  *x = state.x, *y = state.y;
  return EFI_SUCCESS;
}

efi::Status SetPointer(efi::SoftKeyboardProtocol*, efi::PointerProtocol* pointer) {
  if (!pointer) {
    // The pointer left the keyboard: a press there is forgotten.
    if (state.pressed) {
      const board::Key* was = state.pressed;
      state.pressed = nullptr;
      PaintKey(*was);
    }
    state.button_down = false;
    return EFI_SUCCESS;
  }
  Look(pointer);
  return EFI_SUCCESS;
}

efi::Status Shutdown(efi::SoftKeyboardProtocol*) {
  state.started = false;
  state.surface = nullptr;
  return EFI_SUCCESS;
}

efi::Status SetSurfaces(efi::SoftKeyboardProtocol*, efi::GraphicsOutput** surfaces, uint32_t count) {
  state.surface = surfaces && count ? surfaces[0] : nullptr;
  return EFI_SUCCESS;
}

efi::Status Render(efi::SoftKeyboardProtocol*, uint32_t** pixels) {
  if (!pixels || !*pixels) return EFI_INVALID_PARAMETER;
  size_t count = size_t(state.grid.width()) * state.grid.height();
  std::vector<uint32_t> drawn(count, 0);
  state.grid.Draw(drawn, state.pressed);
  for (size_t i = 0; i < count; i++) (*pixels)[i] = drawn[i];
  return EFI_SUCCESS;
}

}  // namespace

namespace board {

efi::Status StartSoftKeyboard(efi::Handle image, efi::SystemTable* table) {
  state = State{};
  state.grid.Select(efi::SoftKeyboardLayout::kNone);
  protocol = efi::SoftKeyboardProtocol{
      .Start = efi::kPublished<&Start>,
      .Show = efi::kPublished<&Show>,
      .Hide = efi::kPublished<&Hide>,
      .SelectLayout = efi::kPublished<&SelectLayout>,
      .GetSize = efi::kPublished<&GetSize>,
      .SetPosition = efi::kPublished<&SetPosition>,
      .GetPosition = efi::kPublished<&GetPosition>,
      .SetPointer = efi::kPublished<&SetPointer>,
      .Shutdown = efi::kPublished<&Shutdown>,
      .SetSurfaces = efi::kPublished<&SetSurfaces>,
      .Render = efi::kPublished<&Render>,
      .visible = 0,
  };
  efi::Handle handle = nullptr;
  efi::Status s = platform::Boot().InstallProtocolInterface(&handle, &efi::kSoftKeyboardProtocolGuid,
                                                            efi::InterfaceType::Native, &protocol);
  board::Log("softkeyboard: installed (status %llx)\n", (unsigned long long)s);
  return s;
}

}  // namespace board
