// The board's full-screen pages of a session (the one-page view and the Ventra fan page) and their keys:
// F7 switches between the one-page view and the Advanced mode, F6 opens the fan page from either, F12 saves
// the screen to the first USB drive (the setup hot-key table reaches them through the session). While a page
// covers the frame, the frame hears no keys and no pointer.
#pragma once
#include <memory>

#include "frontend/screens/one_page_view.h"
#include "frontend/screens/ventra_page.h"

namespace frontend {

class CBoardScreens : public gui::IKeyListener {
 public:
  // `frame` is the Advanced-mode frame (its key and pointer listening is paused while a page covers it).
  CBoardScreens(gui::CGuiContext& gui, const ScreenGeometry& geometry, gui::IKeyListener* frame_keys,
                gui::IPointerListener* frame_pointer);
  ~CBoardScreens();
  CBoardScreens(const CBoardScreens&) = delete;
  CBoardScreens& operator=(const CBoardScreens&) = delete;

  void OnAction(gui::ActionCode action) override;
  // The hot keys' entries, for the setup hot-key table.
  void PimModeHotKey();
  void VentraHotKey();
  void ScreenshotHotKey();

  COnePageView& one_page_view() { return *one_page_view_; }
  CVentraPage& ventra_page() { return *ventra_page_; }

 private:
  void UpdateCover();

  gui::CGuiContext& gui_;
  gui::IKeyListener* frame_keys_;
  gui::IPointerListener* frame_pointer_;
  std::unique_ptr<COnePageView> one_page_view_;
  std::unique_ptr<CVentraPage> ventra_page_;
  bool frame_covered_ = false;
  // The key during which the frame covered or uncovered itself through the hot-key table: this listener hears
  // the same key afterwards and leaves it alone.
  uint64_t frame_changed_at_key_ = 0;
  bool in_key_ = false;
};

}  // namespace frontend
