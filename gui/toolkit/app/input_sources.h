// What the event loop reads and whom it calls besides the toolkit: injected, so that the firmware wires the
// console protocols and the front end while tests script keys, pointer states and time.
#pragma once
#include <cstdint>

#include "gui/toolkit/core/widget_types.h"
#include "platform/uefi/base.h"

namespace gui {

// The last key: as Simple Text Input Ex gives it, plus the bytes that the key-code protocol adds.
struct KeyRecord {
  uint16_t scan_code = 0;
  char16_t character = 0;
  uint32_t shift_state = 0;
  uint8_t toggle_state = 0;
  uint8_t extra[8] = {};
};

enum class KeyBurst { DropQueued, KeepQueued };

class IKeySource {
 public:
  virtual ~IKeySource() = default;
  // False when no key is waiting.
  virtual bool ReadKey(KeyRecord& key) = 0;
  // Whether the keys queued behind the first one of a pass are read and dropped.
  virtual KeyBurst burst() const = 0;
};

// The key map (the boot flow's hook): a key record to an action code.
class IKeyMapper {
 public:
  virtual ~IKeyMapper() = default;
  virtual ActionCode Map(const KeyRecord& key) = 0;
};

// One pointer state as the provider reports it, in screen pixels.
struct PointerState {
  int32_t x = 0, y = 0;
  bool left = false, right = false, other = false, wheel_up = false, wheel_down = false;
};

class IPointerProvider {
 public:
  virtual ~IPointerProvider() = default;
  // EFI_SUCCESS with a new state, EFI_NOT_READY when nothing changed, an error without a device.
  virtual efi::Status Poll(PointerState& state) = 0;
  // Called once at the end of every main-loop pass.
  virtual void PerPass() {}
  // Whether the device has a button held now (a drag in progress): refreshes that would move the page under
  // the pointer wait for it.
  virtual bool ButtonHeld() { return false; }
};

// The millisecond clock.
class IClock {
 public:
  virtual ~IClock() = default;
  virtual uint64_t NowMs() = 0;
};

// The front end's and the engine's steps of a main-loop pass.
class ILoopClient {
 public:
  virtual ~ILoopClient() = default;
  // Shows the current page again when the front end asked for it.
  virtual void ReshowPageIfAsked() {}
  // Applies the forms changes that other drivers queued (only when no driver callback runs).
  virtual void ApplyQueuedFormChanges() {}
  // Every pass, in dialogs' loops too: the screen is drawn again whole when something else drew on it.
  virtual void RedrawIfOverdrawn() {}
};

}  // namespace gui
