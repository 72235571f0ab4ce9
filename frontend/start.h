// The start of a session's setup pages: the session hooks, then the top-level pages of the parsed form sets
// as the frame's tabs, opened at the board's start page when it is one of them, else at the first.
#pragma once
#include <vector>

#include "frontend/frame.h"
#include "platform/uefi/base.h"

namespace frontend {

struct StartPlan {
  std::vector<FrameTab> tabs;
  size_t first_tab = 0;
};

// Parses the form sets and loads the caches. EFI_NOT_READY when the setup data were never loaded, the parse's
// or the cache's error, EFI_NOT_FOUND when no form set has a page to show: the session then ends at once and
// the caller gets the error.
efi::Status GuiStart(StartPlan& plan);
// After the session: releases what its start parsed and loaded (nothing when it parsed nothing).
void ReleaseSessionData();

// A driver callback's form-exit request on the form page shown: a page opened inside a tab goes back to its
// parent (EFI_UNSUPPORTED), a tab's own page asks whether to leave setup (EFI_SUCCESS). EFI_UNSUPPORTED
// without a running session.
efi::Status LeaveCurrentForm();
// Leaving the Advanced mode: a language chosen there and not saved goes back to the one the session began
// with.
void GuiExit();
// The language the session began with (a save makes the current one the session's).
void KeepSessionLanguage();

// The page number of the form page shown; false without a running session.
bool CurrentFormPage(uint32_t* page_index);

}  // namespace frontend
