// CImageButtonContainer: a picture that acts as a button. Its looks share one GUID and differ by id; the
// alternate look (the "ticked" state its users set) swaps in the hover pictures; a disabled picture, when
// given, stands for the disabled look. Activation reports owner event 9.
#pragma once
#include "gui/toolkit/control/control_container.h"

namespace gui {

enum class AlternateLook { Off, On };

class CImageButtonContainer : public CControlContainer {
 public:
  explicit CImageButtonContainer(CWidget* parent);

  CWidget* imageLayer() const { return image_.get(); }
  CWidget* overlayLayer() const { return overlay_.get(); }
  void SetAlternateLook(AlternateLook look) {
    alternate_ = look;
    UpdateStateLook();
  }
  // The id the image layer shows now (0 before any).
  uint16_t shownId() const { return shown_; }
  void Activate();

  void ApplyAttributes(std::span<const AttributeEntry> attributes) override;
  void SetState(ControlState state) override;
  void UpdateStateLook() override;
  void OnClick(const PointerArgs& at) override;
  bool OnKey(ActionCode action) override;
  void OnEnter(const PointerArgs& at) override;
  void OnLeave(const PointerArgs& at) override;
  void OnFocusIn() override;
  void OnFocusOut() override;
  void OnWidthChanged() override;
  void OnHeightChanged() override;

 protected:
  ~CImageButtonContainer() override = default;

 private:
  bool Inert() const { return state() != ControlState::Normal; }
  void Show(CWidget* layer, uint16_t id);
  CWeakPtr<CWidget> image_, overlay_;
  AlternateLook alternate_ = AlternateLook::Off;
  uint16_t shown_ = 0;
};

}  // namespace gui
