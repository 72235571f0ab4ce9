// The update utility's dialogs over the flash page. A dialog is a tree built from its table (the method
// dialog, or the network dialog with its five pages) and shown by the widget factory (CDialogTree); one
// page of it at a time is run by a CUpdateDialog: its fields are the page's buttons and entry boxes.
// Run() takes the keys in a modal loop of its own until a button is pressed or Esc: Tab, Left and Right move
// the focus, Enter presses a button, typed characters go into the focused box.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "frontend/geometry.h"
#include "frontend/tree/widget_factory.h"
#include "gui/toolkit/app/listeners.h"
#include "gui/toolkit/core/gui_context.h"
#include "gui/toolkit/input/focus_manager.h"
#include "update/screens/flash_tables.h"

namespace update {

class CUpdateDialog;

// A dialog's tree on the screen: built, shown with every page hidden, and taken off the screen when it goes.
// A press of a row is heard by the page that runs.
class CDialogTree final : public IRowEvents {
 public:
  using Builder = std::unique_ptr<frontend::GuiItemNode> (*)(const frontend::ScreenGeometry&, void*);
  CDialogTree(gui::CGuiContext& gui, const frontend::ScreenGeometry& geometry, Builder build,
              std::span<const uint32_t> pages);
  ~CDialogTree();
  CDialogTree(const CDialogTree&) = delete;
  CDialogTree& operator=(const CDialogTree&) = delete;

  frontend::GuiItemNode* Node(uint32_t row) const;
  gui::CControlContainer* Control(uint32_t row) const;
  // Writes a row's run-time string in every language and refreshes its node.
  void SetRowText(uint32_t row, std::u16string_view text);
  void SetRowVisible(uint32_t row, bool visible);
  // Applies the raised redraw levels.
  void Refresh();
  // Takes the dialog off the screen while its tree lives on, and draws the page below.
  void Hide();
  // Puts the dialog back on the screen after Hide.
  void Show();
  gui::CGuiContext& gui() const { return gui_; }
  const frontend::ScreenGeometry& geometry() const { return host_.geometry; }
  void OnRowEvent(uint32_t row, const void* data) override;
  void SetRunning(CUpdateDialog* dialog) { running_ = dialog; }

 private:
  void LabelImageButtons();

  gui::CGuiContext& gui_;
  // The flash page's focus chain, held while the dialog is up: the dialog reads its keys itself.
  gui::CSavedFocusChain covered_chain_;
  frontend::TreeHost host_;
  std::unique_ptr<frontend::GuiItemNode> tree_;
  CUpdateDialog* running_ = nullptr;
};

enum class FieldKind { Button, Text, Secret, Octet };

struct DialogField {
  FieldKind kind;
  uint32_t row;            // the row of the dialog's table that shows the field
  uint16_t max_value = 0;  // octets: the highest value accepted
};

class CUpdateDialog final : public gui::IKeyListener, public gui::IPointerListener {
 public:
  static constexpr int kDismissed = -1;
  static constexpr size_t kMaxText = 256;

  // Shows the page `page` of `tree` (and hides it again when it goes); `title` names it in the log.
  CUpdateDialog(CDialogTree& tree, uint32_t page, std::u16string_view title, std::vector<DialogField> fields,
                size_t focus = 0);
  ~CUpdateDialog();
  CUpdateDialog(const CUpdateDialog&) = delete;
  CUpdateDialog& operator=(const CUpdateDialog&) = delete;

  // The index of the pressed button, or kDismissed for Esc.
  int Run();
  const std::u16string& value(size_t field) const { return values_[field]; }
  void SetValue(size_t field, std::u16string_view text);
  // Draws what changed without reading a key (a download is running).
  void PaintOnly();
  // The row's handler took the press: the loop ends with the pressed field.
  void Finish();

  void OnAction(gui::ActionCode action) override;
  void OnLeftRelease(int32_t x, int32_t y) override;

 private:
  void Focus(size_t index);
  void Press(size_t index);
  void Paint(size_t index);
  void LogField(size_t index) const;

  CDialogTree& tree_;
  uint32_t page_;
  std::u16string title_;
  std::vector<DialogField> fields_;
  std::vector<std::u16string> values_;
  size_t focus_ = 0;
  bool running_ = false;
  int result_ = kDismissed;
  int pressed_ = kDismissed;
};

}  // namespace update
