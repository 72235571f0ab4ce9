// CToggleSwitchContainer: the two-state switch of a boolean value. It shows a picture by look and state with
// two captions over its halves; Enter, or a click on the half of the other state, asks the owner for the
// other value. The switch changes only when the owner binds the new value.
#pragma once
#include <array>
#include <optional>

#include "gui/toolkit/control/control_container.h"
#include "gui/toolkit/text/text_label.h"

namespace gui {

enum class Captions : int32_t { None = 0, OnOff = 1, PwmDc = 2 };

namespace attribute {
inline constexpr uint32_t kCaptionMode = 398, kFirstSwitchFile = 501, kFirstSwitchPackage = 539,
                          kFirstSwitchId = 549, kSwitchEntries = 10;
}  // namespace attribute

namespace owner_event {
inline constexpr uint32_t kPointerIn = 28, kPointerOut = 29;
}  // namespace owner_event

class CToggleSwitchContainer : public CControlContainer {
 public:
  static constexpr double kCaptionSize = 14.0;
  static constexpr uint32_t kCaptionColour = 0xFFF2B700;
  // Drawn when no picture is given: a rounded track with a knob on the side of the state.
  static constexpr uint32_t kTrackOn = 0xFF2F7D4F, kTrackOff = 0xFF3A4150, kKnob = 0xFFE8ECF2,
                            kFocusRing = 0xFFF2B700, kDisabledTrack = 0xFF2A2E36;

  explicit CToggleSwitchContainer(CWidget* parent);

  bool on() const { return on_ == State::On; }
  CTextLabel* LeftCaption() const { return left_; }
  CTextLabel* RightCaption() const { return right_; }
  CWidget* SwitchWidget() const { return switch_.get(); }
  void Activate();

  void ApplyAttributes(std::span<const AttributeEntry> attributes) override;
  void SetValue(std::vector<uint8_t> value) override;
  void SetState(ControlState state) override;
  void UpdateStateLook() override;
  void Draw(cairo_t* canvas) override;
  void OnClick(const PointerArgs& at) override;
  bool OnKey(ActionCode action) override;
  void OnEnter(const PointerArgs& at) override;
  void OnLeave(const PointerArgs& at) override;
  void OnFocusIn() override;
  void OnFocusOut() override;
  void OnWidthChanged() override;
  void OnHeightChanged() override;

 private:
  enum class State { Off, On };
  // A picture: a whole firmware file, or an id in an image package.
  struct Picture {
    std::optional<efi::Guid> file;
    efi::Guid package = kImagePackageGuid;
    uint16_t id = 0;
    bool any() const { return file || id != 0; }
  };
  // Entries in the order of the file and package attributes: normal, disabled, hover, focused,
  // hover-focused; on before off.
  enum Entry : size_t { kNormal = 0, kDisabled = 2, kHover = 4, kFocused = 6, kHoverFocused = 8 };
  enum class Source { File, Package };
  static constexpr size_t kOnEntry = 0, kOffEntry = 1;
  const Picture& Of(size_t pair) const { return pictures_[pair + (on() ? kOnEntry : kOffEntry)]; }
  bool BothFiles(size_t pair) const { return pictures_[pair].file && pictures_[pair + kOffEntry].file; }
  bool BothIds(size_t pair) const { return pictures_[pair].id && pictures_[pair + kOffEntry].id; }
  bool BothAny(size_t pair) const { return pictures_[pair].any() && pictures_[pair + kOffEntry].any(); }
  bool HasNormalPicture() const { return pictures_[kNormal].any() || pictures_[kNormal + kOffEntry].any(); }
  bool Show(const Picture& picture, Source source);
  bool ShowNormal();
  void PlaceCaptions();
  void SetCaptionTexts(std::u16string_view on_text, std::u16string_view off_text);
  bool Inert() const { return state() != ControlState::Normal; }

  Captions captions_ = Captions::OnOff;
  CTextLabel* left_;   // lives as long as the switch widget
  CTextLabel* right_;  // likewise
  CWeakPtr<CWidget> switch_;
  std::array<Picture, attribute::kSwitchEntries> pictures_{};
  bool hover_uses_image_ = false, disabled_uses_image_ = false;
  State on_ = State::Off;
};

}  // namespace gui
