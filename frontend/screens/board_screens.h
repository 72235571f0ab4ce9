// The board's full-screen pages of a session (the one-page view, the Ventra fan page and the Setup Tree Map)
// and their keys: F7 switches between the one-page view and the Advanced mode, F6 opens the fan page from
// either, F3 opens the Setup Tree Map from the Advanced mode, F12 saves the screen to the first USB drive.
// While a page covers the frame, the frame hears no keys and no pointer.
#pragma once
#include <memory>
#include <vector>

#include "frontend/board/screenshot_bmp.h"
#include "frontend/hot_keys.h"
#include "frontend/screens/one_page_view.h"
#include "frontend/screens/tree_map_page.h"
#include "frontend/screens/ventra_page.h"

namespace frontend {

class CAdvancedFrame;

class CBoardScreens final : public gui::IKeyListener, public gui::IPeriodicTimer, public IOnePageViewClient {
 public:
  // `frame` is the Advanced-mode frame (its key and pointer listening is paused while a page covers it);
  // `advanced`, when given, shows the favourites anew when the Setup Tree Map is left.
  CBoardScreens(gui::CGuiContext& gui, const ScreenGeometry& geometry, gui::IKeyListener* frame_keys,
                gui::IPointerListener* frame_pointer, CAdvancedFrame* advanced = nullptr);
  ~CBoardScreens();
  CBoardScreens(const CBoardScreens&) = delete;
  CBoardScreens& operator=(const CBoardScreens&) = delete;

  void OnAction(gui::ActionCode action) override;
  // A button of the one-page view: what its function key does there.
  void OnViewKey(uint16_t scan_code) override;
  void OnViewLanguageChanged() override;
  // A hot key from the setup table runs at the loop's next pass, once the key has been handed round.
  void Defer(void (CBoardScreens::*key)());
  void Tick() override;
  // The hot keys' entries, for the setup hot-key table.
  void PimModeHotKey();
  void VentraHotKey();
  void ScreenshotHotKey();
  void MyFavoriteHotKey();

  // The main page that the function keys act on.
  MainPage ShownMainPage() const;

  // F12 may be pressed again.
  void CancelCapture();

  // A board page covers the Advanced-mode frame.
  bool covering() const { return frame_covered_; }
  COnePageView& one_page_view() { return *one_page_view_; }
  CVentraPage& ventra_page() { return *ventra_page_; }
  CTreeMapPage& tree_map_page() { return *tree_map_page_; }

 private:
  void UpdateCover();
  // The screen as F12 found it, to the USB drive with that ordinal, and the message that tells how it went.
  void SaveScreenToDrive(size_t drive);
  void OnePageViewKey(uint16_t scan);
  void LeaveTreeMap();
  // F4 on a favourite: the tree map goes, and the Advanced mode shows the favourite's question.
  void GoToFavorite();

  gui::CGuiContext& gui_;
  ScreenGeometry geometry_;
  gui::IKeyListener* frame_keys_;
  gui::IPointerListener* frame_pointer_;
  std::unique_ptr<COnePageView> one_page_view_;
  std::unique_ptr<CVentraPage> ventra_page_;
  std::unique_ptr<CTreeMapPage> tree_map_page_;
  CAdvancedFrame* advanced_;
  HotKeyScreens kept_keys_;
  void (CBoardScreens::*deferred_)() = nullptr;
  bool frame_covered_ = false;
  bool capture_busy_ = false;
  // The screen copy of the last F12.
  std::vector<uint8_t> capture_pixels_;
  board::ScreenCopy capture_;
};

}  // namespace frontend
