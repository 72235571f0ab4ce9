// The flashing utility's page in the graphical setup: the running firmware's identity, the drive and folder
// lists, the chosen image's identity, the help box, the progress bar of a flash and the Exit button, built
// from its table (flash_tables.h) and shown by the widget factory. It is the graphical side of the flashing
// utility's session: while a file is chosen it runs a modal loop of its own, its controls in the focus chain
// in place of the page below, and they report to the item event handler, which hands each row's report to
// the row's handler; while a flash or a download runs it only paints.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "frontend/geometry.h"
#include "frontend/tree/widget_factory.h"
#include "gui/controls/choice/option_list_container.h"
#include "gui/toolkit/app/listeners.h"
#include "gui/toolkit/core/gui_context.h"
#include "gui/toolkit/core/widget.h"
#include "gui/toolkit/input/focus_manager.h"
#include "update/flash_utility.h"
#include "update/screens/dialog_services.h"
#include "update/screens/flash_tables.h"

namespace update {

class CFlashPage final : public FlashFrontEnd, public IRowEvents {
 public:
  CFlashPage(gui::CGuiContext& gui, const frontend::ScreenGeometry& geometry, FlashFolder& folder,
             FlashPageOptions options, const UpdateDialogServices& dialogs);
  ~CFlashPage();
  CFlashPage(const CFlashPage&) = delete;
  CFlashPage& operator=(const CFlashPage&) = delete;

  // The listeners of the page below: they get no input from now until the flash page goes.
  void CoverListeners(gui::IKeyListener* keys, gui::IPointerListener* pointer);

  void MessageBox(const char16_t* title, const char16_t* text) override;
  Answer AskYesNo(const char16_t* title, const char16_t* text) override;
  void ShowProgress() override;
  void SetProgress(uint32_t done, uint32_t total) override;
  int ChooseFile(std::span<const char16_t* const> entries) override;
  void ShowNewBiosInfo(const char* model, const char* version_major, const char* version_minor,
                       const char* date) override;

  void OnRowEvent(uint32_t row, const void* data) override;

  // The internet button's text ("Internet (Online)" or "(Offline)"); its press runs `on_internet`.
  void SetInternetCaption(std::u16string_view text);
  void SetInternetAction(void (*on_internet)(void*), void* context);
  // The path line: "File Path: " and the current folder, or the canonical name of the image being flashed.
  void ShowPath(std::u16string_view path);
  // The drive list takes the keys (the folder list when there is no volume): storage was chosen as the way
  // to update.
  void FocusDrives() { SetFocus(Focus::Drives); }
  // Draws pending changes without reading a key or the pointer (a flash or a download is running).
  void PaintOnly();
  gui::CGuiContext& gui() const { return gui_; }
  const UpdateDialogServices& dialogs() const { return dialogs_; }
  const frontend::ScreenGeometry& geometry() const { return geometry_; }
  // For tests: the lists' lengths as shown, which of them takes the keys, and the page's tree.
  size_t drive_count() const { return drive_lines_.size(); }
  size_t file_count() const { return file_lines_.size(); }
  bool drives_active() const { return Focused() == Focus::Drives; }
  frontend::GuiItemNode* tree() const { return tree_.get(); }

 private:
  enum class Focus { Drives, Files, Exit, Internet };
  // The internet button was pressed: the chooser returns, then the internet update runs.
  static constexpr int kChooserInternet = -3;
  frontend::GuiItemNode* Node(uint32_t row) const;
  gui::CControlContainer* Control(uint32_t row) const;
  gui::COptionListContainer* List(Focus which) const;
  // Writes a row's run-time string in every language and refreshes its node.
  void SetRowText(uint32_t row, std::u16string_view text);
  void SetRowVisible(uint32_t row, bool visible);
  void SetListLines(Focus which, std::vector<std::u16string> lines);
  // Applies the raised redraw levels.
  void Refresh();
  void FocusRow(Focus which, size_t index);
  size_t Highlighted(Focus which) const;
  // The control that holds the focus, as one of the page's four.
  Focus Focused() const;
  void ShowRunningBiosInfo();
  void FillDrives();
  void SetFocus(Focus focus);
  void ActivateDrive(size_t index);
  void Choose(int result);
  void TakeInput();
  void GiveBackInput();

  gui::CGuiContext& gui_;
  frontend::ScreenGeometry geometry_;
  FlashFolder& folder_;
  FlashPageOptions options_;
  const UpdateDialogServices& dialogs_;
  frontend::TreeHost host_;
  std::unique_ptr<frontend::GuiItemNode> tree_;
  std::vector<std::u16string> drive_lines_, file_lines_;
  uint32_t shown_percent_ = 0;
  // Where the focus goes when the page takes the keys again (the list the chooser left from).
  Focus focus_ = Focus::Files;
  bool choosing_ = false;
  int choice_ = 0;
  gui::IKeyListener* covered_keys_ = nullptr;
  gui::IPointerListener* covered_pointer_ = nullptr;
  // The focus chain of the page below, held while the flash page is up: the focus manager hands every key to
  // the focused control, which must be one of the page's.
  gui::CSavedFocusChain covered_chain_;
  bool chain_taken_ = false;
  void (*on_internet_)(void*) = nullptr;
  void* internet_context_ = nullptr;
  // "<model>-Vorn-<version>.CAP" of the image about to be flashed, for the path line.
  std::u16string new_identity_;
};

}  // namespace update
