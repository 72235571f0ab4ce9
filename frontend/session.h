// One setup session of the graphical front end. The session object owns everything a session builds: the
// toolkit context (trees, timers, focus, compositor hooks), the fonts, the key and pointer sources, the
// screens, and the post interface operations it replaced. Its destructor takes all of it down in order, so
// the next session of the same boot starts from nothing.
#pragma once
#include <memory>
#include <vector>

#include "frontend/control_services.h"
#include "frontend/frame.h"
#include "frontend/geometry.h"
#include "frontend/key_map.h"
#include "frontend/pages/page_timer.h"
#include "frontend/pointer_provider.h"
#include "frontend/program_pictures.h"
#include "frontend/screens/board_screens.h"
#include "frontend/screens/page_clients.h"
#include "gui/controls/keyboard/soft_keyboard_bridge.h"
#include "gui/toolkit/app/tsc_clock.h"
#include "gui/toolkit/core/gui_context.h"
#include "gui/toolkit/file/file_access.h"
#include "gui/toolkit/image/firmware_image_source.h"
#include "gui/toolkit/input/console_key_source.h"
#include "gui/toolkit/render/gop_display.h"
#include "platform/uefi/post_interface.h"

namespace frontend {

struct TreeHost;
class CItemEventHandler;
class CFrontPage;
class CBootPage;
class CBbsPage;
class CBlankPage;
struct DialogValues;

// The post interface operations that a session serves itself, and the ones it found there before.
class CPostOperationSwap {
 public:
  CPostOperationSwap() = default;
  ~CPostOperationSwap() { Restore(); }
  CPostOperationSwap(const CPostOperationSwap&) = delete;
  CPostOperationSwap& operator=(const CPostOperationSwap&) = delete;

  // Locates the interface and puts the session's operations in; without it nothing changes.
  void Replace();
  void Restore();

 private:
  efi::PostInterface* table_ = nullptr;
  decltype(efi::PostInterface::PostMessageBox) message_box_{};
  decltype(efi::PostInterface::PostProgressBarStart) bar_start_{};
  decltype(efi::PostInterface::PostProgressBarStep) bar_step_{};
  decltype(efi::PostInterface::PostPopupMenu) popup_menu_{};
  decltype(efi::PostInterface::PostProgressBox) progress_box_{};
};

class CFrontEndSession : public IFrontPageClient,
                         public IBootPageClient,
                         public IBbsPageClient,
                         public gui::ILoopClient {
 public:
  CFrontEndSession(efi::GraphicsOutput* gop, efi::PointerProtocol* pointer, const ScreenGeometry& geometry);
  ~CFrontEndSession();
  CFrontEndSession(const CFrontEndSession&) = delete;
  CFrontEndSession& operator=(const CFrontEndSession&) = delete;

  // Builds the screen roots and the first screen, then runs the event loop until the session ends. A start
  // that finds nothing to show ends the session at once with its error.
  efi::Status Run();
  gui::CGuiContext& gui() { return *gui_; }
  const ScreenGeometry& geometry() const { return geometry_; }
  CAdvancedFrame* frame() { return frame_.get(); }
  efi::PointerProtocol* pointer() { return pointer_protocol_; }
  CFrontPage* front_page() { return front_page_.get(); }
  // Leaves the Advanced mode for the launcher.
  void ShowFrontPage();
  void OnFrontTile(FrontTile tile) override;
  void OnBootPageBack() override;
  void OnBbsPageBack() override;
  // Between two main-loop passes (never inside a dialog's loop or a driver's callback): the form changes
  // that other drivers queued during the session.
  void ApplyQueuedFormChanges() override;
  // Another driver wrote to the text console (from one of its callbacks): the whole screen is drawn again.
  void RedrawIfOverdrawn() override;
  CBootPage* boot_page() { return boot_page_.get(); }
  CBbsPage* bbs_page() { return bbs_page_.get(); }
  CBlankPage* blank_page() { return blank_page_.get(); }
  CBoardScreens* board_screens() { return board_screens_.get(); }
  gui::CSoftKeyboardBridge* keyboard() { return keyboard_.get(); }
  pages::CPageTimer& page_timer() { return *page_timer_; }

 private:
  void BuildRoots();
  void LoadFonts();

  ScreenGeometry geometry_;
  CSessionControlServices control_services_;
  efi::PointerProtocol* pointer_protocol_;
  gui::CGopDisplay display_;
  gui::CTscClock clock_;
  CFrontEndKeyMapper key_mapper_;
  std::unique_ptr<gui::CConsoleKeySource> keys_;
  CPointerProvider pointer_;
  // Every file and picture the session reads goes through the file layer: the program's own font as a file,
  // the file systems' files, the firmware volumes' files and the board's image resource.
  gui::CFileAccess files_;
  gui::CFirmwareImageSource firmware_pictures_;
  CProgramPictures pictures_;
  std::vector<uint8_t> embedded_font_;
  gui::CRefPtr<gui::CGuiContext> gui_;
  CPostOperationSwap post_operations_;
  // What every tree of the session is shown through: the factory's host, the owner of every bound control
  // and the values the static dialogs edit.
  std::unique_ptr<TreeHost> tree_host_;
  std::unique_ptr<CItemEventHandler> item_events_;
  std::unique_ptr<DialogValues> dialog_values_;
  // The one timer of the page shown; it goes before the toolkit's timers.
  std::unique_ptr<pages::CPageTimer> page_timer_;
  std::unique_ptr<CFrontPage> front_page_;
  std::unique_ptr<CBootPage> boot_page_;
  std::unique_ptr<CBbsPage> bbs_page_;
  // The black page behind the first screen and the power-on boot menu.
  std::unique_ptr<CBlankPage> blank_page_;
  std::unique_ptr<CAdvancedFrame> frame_;
  std::unique_ptr<CBoardScreens> board_screens_;
  // The board's on-screen keyboard for the edit boxes; its window is made under the content layer on first
  // use.
  std::unique_ptr<gui::CSoftKeyboardBridge> keyboard_;
};

// The one session running now (null between sessions): what the engine's upward calls and the dialogs reach.
CFrontEndSession* CurrentSession();

// The running session's black page (null between sessions).
CBlankPage* SessionBlankPage();

// Leaving the Advanced mode without saving: the running session's front page.
void LeaveToFrontPage();

// F8's entry into the running session: the boot menu, over the one-page view when that is shown. (F3, F6, F7
// and F12 are the board screens' rows of the hot-key table.)
void BootMenuKey();

// A screen that a session opens over its first page before its event loop takes over, when the boot asks for
// it (the flashing utility). driver/ binds it; without one nothing opens.
struct SessionStartScreen {
  efi::Status (*open)() = nullptr;
  // True when this boot runs the screen in place of the setup (a recovery or flash-update boot): the session
  // then opens it at once, without the forms, which such a boot need not have.
  bool (*replaces_setup)() = nullptr;
};
void BindSessionStartScreen(const SessionStartScreen& screen);

}  // namespace frontend
