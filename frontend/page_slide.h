// The page change of the frame's page area: the page coming in slides from one width to the right into its
// place while the page it replaces fades out (then hides). Either page may be switched again before the
// slide ends: Stop puts both where the slide would have left them.
#pragma once
#include <cstdint>
#include <memory>

#include "gui/toolkit/app/animation.h"
#include "gui/toolkit/app/event_hook.h"
#include "gui/toolkit/core/gui_context.h"
#include "gui/toolkit/core/ref_counted.h"
#include "gui/toolkit/core/widget.h"

namespace frontend {

class CPageSlide final : public gui::IAnimationClient, public gui::IEventHook {
 public:
  static constexpr uint32_t kSlideMs = 400;

  explicit CPageSlide(gui::CGuiContext& gui) : gui_(gui) {}
  ~CPageSlide();
  CPageSlide(const CPageSlide&) = delete;
  CPageSlide& operator=(const CPageSlide&) = delete;

  // `incoming` is visible at its place; `outgoing` (may be null) is the page it replaces.
  void Start(gui::CWidget* incoming, gui::CWidget* outgoing);
  void Stop();
  bool running() const { return animation_ && animation_->running(); }

  void OnAnimationStep(uint32_t id, double eased) override;
  void OnAnimationFinished(uint32_t id) override;
  // A slide that ran to its end is told over in the debug log once a paint has put the page at its place.
  void OnHook(gui::EventHookType type, uint32_t value) override;

 private:
  static constexpr uint8_t kOpaque = 255;
  enum class Told : uint8_t { Now, AfterPaint };
  void Finish(Told told);
  void TellOver();

  gui::CGuiContext& gui_;
  std::unique_ptr<gui::CAnimation> animation_;
  gui::CWeakPtr<gui::CWidget> incoming_, outgoing_;
  int32_t rest_x_ = 0, rest_y_ = 0;
  bool untold_ = false;  // a slide ended that the log has not told of yet
};

}  // namespace frontend
