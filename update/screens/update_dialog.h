// The update utility's dialogs over the flash page: the update-method dialog and the network dialog with its
// five pages. A dialog is a popup of the front end built from its table: its controls take the keys and the
// pointer themselves and report to the item event handler, which hands a row's report to the row's handler.
// The handlers hand the row to the dialog (Pressed): a button arms or acts as its page says, and the row that
// acts ends the page's loop. One page of the dialog is shown at a time, its controls alone in the focus
// chain.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "frontend/screens/modal_dialog.h"
#include "frontend/tree/item_tree.h"

namespace update {

class CUpdatePopup : public frontend::CModalDialog {
 public:
  // What RunPage gives when the page was left by Esc.
  static constexpr uint32_t kDismissed = 0;

  // The dialog of `table`, completed by `complete` (item types the build rule leaves to the screen); the
  // rows `pages` are its pages, hidden until shown.
  CUpdatePopup(const frontend::DialogContext& context, const frontend::DialogTable& table,
               void (*complete)(frontend::GuiItemNode& root), std::span<const uint32_t> pages);
  ~CUpdatePopup() override;

  // Shows `page` (the other pages hidden) with the focus on `focus_row` (0: its first control) and runs it
  // until a row acts or Esc: the row that acted, or kDismissed. `title` names the page in the debug log.
  uint32_t RunPage(uint32_t page, std::u16string_view title, uint32_t focus_row = 0);
  // Shows `page` and draws it without taking input (a download is running); Hide takes it away again.
  void ShowPageOnly(uint32_t page);
  // Writes a row's run-time string in every language and shows it.
  void SetRowText(uint32_t row, std::u16string_view text);
  void SetRowVisible(uint32_t row, bool visible);
  // Shows what the dialog's values say (the item model's view of them) in the page's fields.
  void ShowValues();
  // Sends Enter to an entry box, so that what was typed into it is committed to its setting.
  void Commit(uint32_t row);

  // The handler of every button row: the row's record names its dialog and its row.
  static void Pressed(frontend::GuiItemRecord& record);

 protected:
  // A button of the page was pressed (or, for one that acts on focus, focused): by default it acts.
  virtual void OnPressed(uint32_t row) { Act(row); }
  // Ends the page's loop with `row`.
  void Act(uint32_t row);
  void OnFilled() override;
  void OnPass() override;
  void OnEscape() override;

 private:
  // The page's controls that take the focus, in row order: what the log numbers.
  void CollectFields();
  void ShowRow(uint32_t row, bool visible);
  int FocusedField() const;
  void LogChanges();
  std::u16string FieldText(const frontend::GuiItemNode& field) const;

  std::vector<uint32_t> pages_;
  // The rows the screen hid (other than pages).
  std::vector<uint32_t> hidden_;
  uint32_t page_ = 0, focus_row_ = 0, acted_ = kDismissed;
  std::string title_;
  std::vector<frontend::GuiItemNode*> fields_;
  std::vector<std::u16string> logged_texts_;
  int logged_focus_ = -1;
  bool announced_ = false;
};

}  // namespace update
