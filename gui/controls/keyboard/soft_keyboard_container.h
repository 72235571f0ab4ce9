// CSoftKeyboardContainer: the movable window that the on-screen keyboard paints into. Its orange frame and
// title bar drag it; the keys (the image widget) do not. On release the window is put back inside the screen
// and the keyboard told where its image now stands.
#pragma once
#include "gui/toolkit/control/control_container.h"

namespace gui {

class CSoftKeyboardBridge;

class CSoftKeyboardContainer : public CControlContainer {
 public:
  static constexpr uint32_t kFrameColour = 0xFFF08040, kKeysBackground = 0xFFEFEFEF;
  static constexpr int32_t kInitialTitle = 15, kImageInset = 2;

  CSoftKeyboardContainer(CWidget* parent, CSoftKeyboardBridge& bridge);

  CWidget* image() const { return image_.get(); }
  int32_t titleHeight() const { return title_; }
  void SetTitleHeight(int32_t height);
  bool pressed() const { return pressed_; }
  bool dragging() const { return pressed_ && drag_allowed_at_press_; }

  void OnPress(const PointerArgs& at) override;
  void OnRelease(const PointerArgs& at) override;
  void OnEnter(const PointerArgs& at) override;
  void OnLeave(const PointerArgs& at) override;
  void OnXChanged() override;
  void OnYChanged() override;
  void OnWidthChanged() override;
  void OnHeightChanged() override;

 protected:
  ~CSoftKeyboardContainer() override = default;

 private:
  bool OverFrame() const;
  CSoftKeyboardBridge& bridge_;
  CWeakPtr<CWidget> image_;
  int32_t title_ = kInitialTitle;
  bool pressed_ = false, drag_allowed_ = false, drag_allowed_at_press_ = false;
};

}  // namespace gui
