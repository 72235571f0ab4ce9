// CSoftKeyboardBridge: what the setup gives the board's on-screen keyboard module. It hands the module a
// drawing surface shaped like Graphics Output whose Blt paints into the keyboard window, and a copy of the
// pointer table that shows the module the pointer only while the pointer is over the keyboard; it shows,
// hides and switches the keyboard for edit boxes and for the user's toggle. Without the module, edit boxes
// simply work without a keyboard.
#pragma once
#include <cstdint>
#include <vector>

#include "gui/controls/keyboard/soft_keyboard_container.h"
#include "gui/toolkit/core/ref_counted.h"
#include "platform/uefi/soft_keyboard.h"

namespace gui {

class CGuiContext;

class CSoftKeyboardBridge {
 public:
  explicit CSoftKeyboardBridge(CGuiContext& context);
  ~CSoftKeyboardBridge();
  CSoftKeyboardBridge(const CSoftKeyboardBridge&) = delete;
  CSoftKeyboardBridge& operator=(const CSoftKeyboardBridge&) = delete;

  // Locates and starts the module on first use and creates the window once.
  efi::Status Ensure();
  void ShowWindow();
  efi::Status Toggle();
  // An edit box took the focus (or was clicked): the layout for its value, shown unless the user has it up.
  void ShowForEdit(efi::SoftKeyboardLayout layout);
  // The edit box let go: a keyboard it showed goes again, one the user showed stays.
  void HideAfterEdit();
  // Leaving the Advanced mode: a shown keyboard goes, whoever showed it.
  void Hide();
  // Pages that have no use for the keyboard (the confirm, password and selection boxes, the front page) put
  // a shown keyboard away; the next other page brings it back.
  void HideForPage();
  void RestoreAfterPage();
  bool hiddenByPage() const { return hidden_by_page_; }
  // True when (x, y) lies inside the shown keyboard: the module then sees the pointer, else it sees none.
  bool HitTest(int32_t x, int32_t y);
  // Places the window around the keyboard and shows the pixels (or, with `redraw`, asks the module for them).
  void UpdateWindow(bool redraw, const uint32_t* pixels = nullptr);
  // The front end's teardown: the keyboard is hidden and given no surface; the module is forgotten.
  void Teardown();

  bool visible() const { return protocol_ && protocol_->visible; }
  bool userShown() const { return user_shown_; }
  bool autoShown() const { return auto_shown_; }
  CSoftKeyboardContainer* window() const { return window_.get(); }
  efi::SoftKeyboardProtocol* protocol() const { return protocol_; }
  // The keyboard's place and size on the screen (all 0 without the module).
  struct Box {
    int32_t x = 0, y = 0, width = 0, height = 0;
  };
  Box KeyboardBox() const;
  const std::vector<uint32_t>& pixels() const { return pixels_; }

  // What the module calls: the fake Graphics Output's Blt and the filtered pointer members.
  efi::Status Blt(efi::BltPixel* buffer, efi::BltOperation operation, uint64_t source_x, uint64_t source_y,
                  uint64_t destination_x, uint64_t destination_y, uint64_t width, uint64_t height,
                  uint64_t delta);
  efi::Status PointerState(int32_t* x, int32_t* y, uint32_t* buttons);
  efi::Status PointerEvent(efi::PointerEvent* event);

 private:
  // The tables handed out; the bridge is found from them by the address it stands at behind them.
  struct FakeGop {
    efi::GraphicsOutput gop;
    CSoftKeyboardBridge* bridge;
  };
  struct FilteredPointer {
    efi::PointerProtocol table;
    CSoftKeyboardBridge* bridge;
  };
  static efi::Status KeyboardBlt(efi::GraphicsOutput* gop, efi::BltPixel* buffer, efi::BltOperation operation,
                                 uint64_t source_x, uint64_t source_y, uint64_t destination_x,
                                 uint64_t destination_y, uint64_t width, uint64_t height, uint64_t delta);
  static efi::Status KeyboardPointerState(efi::PointerProtocol* table, int32_t* x, int32_t* y,
                                          uint32_t* buttons);
  static efi::Status KeyboardPointerEvent(efi::PointerProtocol* table, efi::PointerEvent* event);
  // Whether the real pointer lies strictly inside the keyboard (and no drag of the window runs).
  bool PointerOverKeyboard(efi::Status* refusal);
  void Release();
  void ShowPixels();

  CGuiContext& context_;
  efi::SoftKeyboardProtocol* protocol_ = nullptr;
  efi::GraphicsOutput* real_gop_ = nullptr;
  efi::PointerProtocol* real_pointer_ = nullptr;
  FakeGop fake_gop_{};
  efi::GraphicsOutput* surfaces_[1] = {&fake_gop_.gop};
  FilteredPointer filtered_{};
  CWeakPtr<CSoftKeyboardContainer> window_;
  std::vector<uint32_t> pixels_;  // the window's current keyboard picture, width x height
  int32_t pixels_width_ = 0, pixels_height_ = 0;
  bool user_shown_ = false, auto_shown_ = false, hidden_by_page_ = false;
};

// The bridge of the running setup session, for the edit boxes; null while none is set.
CSoftKeyboardBridge* SoftKeyboard();
void SetSoftKeyboard(CSoftKeyboardBridge* bridge);

}  // namespace gui
