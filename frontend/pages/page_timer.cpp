#include "frontend/pages/page_timer.h"

namespace frontend::pages {

void CPageTimer::MoveTo(gui::CWidget* page) {
  if (!page || page_.get() == page) return;
  // No slot was free when the first page was shown.
  if (registered_ && slot_ == gui::kNoTimer) return;
  // The slot follows the pages; once its page went, the timer manager has freed the slot for anyone, and
  // this page takes one anew.
  if (!registered_ || !timers_.MoveWidgetTimer(slot_, page_.get(), page)) {
    slot_ = timers_.AddWidgetTimer(page, kPeriodTicks, kTimerId);
    registered_ = true;
  }
  page_ = page;
}

}  // namespace frontend::pages
