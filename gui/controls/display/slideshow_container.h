// CSlideShowContainer: one picture of the image package that changes to another in 400 ms: the new one
// slides in from the right while the old one fades out, or is uncovered from the left. The user names the
// next picture, puts the outgoing one on the top layer and starts the transition. A click reports event 9.
#pragma once
#include <memory>

#include "gui/toolkit/app/animation.h"
#include "gui/toolkit/control/control_container.h"

namespace gui {

enum class TransitionMode : uint32_t { SlideAndFade = 0, Uncover = 1 };

class CSlideShowContainer : public CControlContainer {
 public:
  static constexpr uint32_t kTransitionMs = 400;

  explicit CSlideShowContainer(CWidget* parent);
  ~CSlideShowContainer() override;

  CWidget* incoming() const { return incoming_.get(); }
  CWidget* outgoing() const { return outgoing_.get(); }
  bool running() const { return running_; }
  void SetTransitionMode(TransitionMode mode) { mode_ = mode; }
  void SetNextImage(uint16_t id);
  // Shows `id` on the outgoing layer: the picture being replaced.
  void SetOutgoingImage(uint16_t id);
  void StartTransition();

  void ApplyAttributes(std::span<const AttributeEntry> attributes) override;
  void SetState(ControlState state) override;
  void UpdateStateLook() override;
  void OnClick(const PointerArgs& at) override;
  void OnEnter(const PointerArgs& at) override;
  void OnLeave(const PointerArgs& at) override;
  void OnWidthChanged() override;
  void OnHeightChanged() override;
  void OnAnimationStep(uint32_t id, double eased) override;
  void OnAnimationFinished(uint32_t id) override;

 private:
  static constexpr uint32_t kTransitionId = 1;
  static constexpr uint8_t kOpaque = 255;
  void Finish();
  CWeakPtr<CWidget> incoming_, outgoing_;
  std::unique_ptr<CAnimation> transition_;
  bool running_ = false;
  int32_t from_x_ = 0, from_y_ = 0, to_x_ = 0, to_y_ = 0, home_x_ = 0, home_y_ = 0;
  int32_t full_width_ = 0, full_height_ = 0;
  TransitionMode mode_ = TransitionMode::SlideAndFade;
};

}  // namespace gui
