// CPageContainer: a page or panel. It moves the focus among its children with the arrow keys (how far, and
// whether it wraps, is its navigation mode), slides in from one width to the right when pages change (or
// fades out), and may report a periodic page timer to its owner.
#pragma once
#include <memory>

#include "gui/toolkit/app/timer_manager.h"
#include "gui/toolkit/control/control_container.h"

namespace gui {

// How a page treats the navigation messages of its children.
enum class PageNavigation : int32_t {
  WrapAll = 0,
  Standard = 1,
  Sideways = 2,
  DownUpward = 3,
  UpUpward = 4,
  VerticalUpward = 5,
  NoVertical = 6,
  AllUpward = 7,
};

enum class SlideStyle { Slide, FadeOut };

class CPageContainer : public CControlContainer, public ITimerCallback {
 public:
  static const ContainerKind kKind;
  static constexpr uint32_t kSlideMs = 400;
  static constexpr uint32_t kTimerEvent = 23;
  static constexpr uint32_t kNavigationAttribute = 353, kPageTimerAttribute = 354, kClipAttribute = 405;

  explicit CPageContainer(CWidget* parent);
  ~CPageContainer() override;

  void StartSlide();
  // Puts the page where its slide would have left it: at its place, or hidden after a fade.
  void StopSlide();
  void SetSlideStyle(SlideStyle style) { style_ = style; }
  // A mode above the last named one moves sideways only.
  void SetNavigation(PageNavigation mode) {
    navigation_ = mode > PageNavigation::AllUpward ? PageNavigation::Sideways : mode;
  }
  bool sliding() const { return slide_ && slide_->running(); }
  void ApplyAttributes(std::span<const AttributeEntry> attributes) override;

  bool OnKey(ActionCode action) override;
  void OnMessage(uint32_t code) override;
  void OnTimer(int32_t id) override { Report(kTimerEvent); }
  void OnTimerTick() override { Report(kTimerEvent); }
  void OnAnimationStep(uint32_t id, double eased) override;
  void OnAnimationFinished(uint32_t id) override;

 private:
  static constexpr uint32_t kRepaint = 0x10009;
  // The next focusable child from the delegate in one direction, wrapping at most once round.
  CWidget* Search(bool forward, bool wrap);
  void PassUp(uint32_t code);
  bool TopLevel() const;

  CWeakPtr<CGuiContext> context_;
  std::unique_ptr<CAnimation> slide_;
  SlideStyle style_ = SlideStyle::Slide;
  PageNavigation navigation_ = PageNavigation::Standard;
  TimerId page_timer_ = kNoTimer;
  int32_t start_x_ = 0, start_y_ = 0, rest_x_ = 0, rest_y_ = 0;
  bool rest_known_ = false;
  int32_t remembered_x_ = 0, remembered_y_ = 0;
};

}  // namespace gui
