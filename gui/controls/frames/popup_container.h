// CPopupContainer: the frame of every modal popup. A page that keeps the keyboard focus inside itself: the
// arrows and Tab cycle through its visible rows and wrap at the ends.
#pragma once
#include <memory>

#include "gui/toolkit/app/animation.h"
#include "gui/toolkit/app/timer_manager.h"
#include "gui/toolkit/containers/page_container.h"

namespace gui {

namespace attribute {
inline constexpr uint32_t kPopupTimer = 354;
}  // namespace attribute

enum class Cycle { Backward, Forward };

class CPopupContainer : public CPageContainer {
 public:
  explicit CPopupContainer(CWidget* parent);
  ~CPopupContainer() override;

  // Gives the focus to the next (or previous) focusable widget of the visible rows, however deep a row holds
  // it, wrapping around; false when no row holds another one.
  bool CycleFocus(Cycle direction);

  void ApplyAttributes(std::span<const AttributeEntry> attributes) override;
  void OnMessage(uint32_t code) override;
  // A popup's children are its rows, which the arrows and Tab cycle through.
  CWidget* ChildHost() const override { return client(); }
  // The popup's timer is no input: it reports whether or not the popup itself takes input (a popup built
  // from a table is not enabled; its rows are).
  void OnTimerTick() override { ReportToOwner(kTimerEvent); }

  // The popup's own slide, apart from the page's: from `start` towards `end` over 400 ms, slow at first
  // (cubic), the popup put at `rest` when it ends. Popups are shown in place; nothing starts it yet.
  struct SlidePath {
    int32_t start_left = 0, start_top = 0, end_left = 0, end_top = 0, rest_left = 0, rest_top = 0;
  };
  static constexpr uint32_t kPopupSlideMs = 400;
  void SetSlidePath(const SlidePath& path) { path_ = path; }
  void StartPopupSlide();
  bool popup_sliding() const { return sliding_; }

 private:
  // The slide reports to this client, not to the page's own.
  class SlideClient : public IAnimationClient {
   public:
    explicit SlideClient(CPopupContainer& popup) : popup_(popup) {}
    void OnAnimationStep(uint32_t id, double eased) override;
    void OnAnimationFinished(uint32_t id) override;

   private:
    CPopupContainer& popup_;
  };

  TimerId timer_ = kNoTimer;
  SlidePath path_;
  SlideClient slide_client_{*this};
  std::unique_ptr<CAnimation> popup_slide_;
  bool sliding_ = false;
};

}  // namespace gui
