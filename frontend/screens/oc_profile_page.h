// The O.C. profile page: saves the board's overclocking settings to a USB drive as a ".CMO" profile and loads
// such a file back, and saves the current settings as a readable text. What a profile holds is the board's
// business: its profile module opens the page with a callback that makes and applies the bytes.
//
// The drive list on the left, the folder's folders and profiles on the right; Enter opens a folder or loads a
// profile, F2 saves a new profile, Ctrl+F2 the settings text, Esc (or Exit) asks before the page is left.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "frontend/board/oc_profile.h"
#include "frontend/board/profile_folder.h"
#include "frontend/screens/modal_dialog.h"
#include "frontend/screens/popup_sets.h"

namespace frontend {

class COcProfilePage : public CModalDialog {
 public:
  enum class Control : uint32_t { kDrives = 1, kFiles, kExit };

  COcProfilePage(const DialogContext& context, const board::ProfileCallback& callback);
  ~COcProfilePage() override;

  // Finds the USB drives and lists the first one's root; false (nothing shown) when there is none.
  bool Open();

  // What the page shows, for tests and the log.
  const std::vector<std::u16string>& drive_lines() const { return drive_lines_; }
  const std::vector<std::u16string>& file_lines() const { return file_lines_; }
  std::u16string path() const { return folder_.Path(); }

  // The page's actions as its keys and lists do them. Each shows its outcome in a message box.
  void ChooseDrive(size_t index);
  void ChooseEntry(size_t index);
  void SaveProfileAs(const char16_t* typed);
  void SaveSettingsAs(const char16_t* typed);
  // What a list of the page reports: -1 asks for its lines (the list's record takes them), -2 the user left
  // it, any other value the index of the entry chosen.
  void OnListRequest(GuiItemRecord& list, Control list_id, int32_t request);
  // Asks before the page is left.
  void ConfirmLeave();
  // A key that no control of the page took (F2 and Ctrl+F2 save).
  void OnUnusedKey() { OnAction(gui::action::kNone); }
  // Shows the page and runs it until the user leaves.
  void RunPage();

 protected:
  void OnEscape() override;
  void OnAction(gui::ActionCode action) override;

 private:
  void ListFolder();
  // The lists' lines and the path line as they are now, through the tree's refresh.
  void ShowLines(uint32_t row);
  void AskAndSave(bool settings);
  void LoadFile(const board::FolderEntry& entry);
  // The message for a save's outcome; a drive that takes no file at all also ends the page.
  void ReportSave(board::ProfileSaveResult result, const std::u16string& path);
  // The folder shown, opened from the drive's root (the root itself at the top); the caller closes it
  // unless it is the root.
  efi::FileProtocol* OpenFolder();
  void CloseFolder(efi::FileProtocol* folder);
  void CloseRoot();
  void Message(uint16_t title, uint16_t text);
  void MessageText(uint16_t title, const std::u16string& text);

  board::ProfileCallback callback_;
  board::ProfileFolder folder_;
  efi::FileProtocol* root_ = nullptr;  // the chosen drive's root folder, open while the page is
  size_t drive_ = 0;
  std::vector<std::u16string> drive_lines_, file_lines_;
  std::vector<board::FolderEntry> entries_;  // the listing shown: a choice takes its entry from here
  bool running_ = false;
};

// The board setup interface's profile operation: opens the page with the module's callback and returns once
// the user has left it. EFI_NOT_FOUND (after telling the user) when no USB drive is there.
efi::Status ShowOcProfileScreen(void* callback);

}  // namespace frontend
