// The base of the front end's popups: one object per opening, with its own widgets, its own loop and its own
// end flag. Popups stack: only the newest hears keys and clicks, and when it ends the one below (or the page)
// gets its focus chain back as it left it. Nothing here is shared between two openings, so a box opened from
// inside another never ends or answers the outer one.
//
// A popup is its table: layout rows (the popup frame, its dimmed backdrop and band, its captions, buttons and
// fields) and their attribute sets (popup_sets.h), built into an item tree by the one build rule and shown
// through the widget factory on the popup layer. Its controls report to the item event handler, which hands
// a static item's report to its payload's handler; those are small functions that find their popup through
// the payload's context (Of).
#pragma once
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "frontend/geometry.h"
#include "gui/controls/choice/option_list_container.h"
#include "gui/controls/display/caption_container.h"
#include "gui/controls/entry/push_button_container.h"
#include "gui/controls/frames/popup_container.h"
#include "gui/toolkit/app/listeners.h"
#include "gui/toolkit/containers/page_container.h"
#include "gui/toolkit/core/gui_context.h"
#include "gui/toolkit/core/widget.h"
#include "gui/toolkit/input/focus_manager.h"

namespace frontend {

class GuiItemNode;
struct GuiItemRecord;
struct LayoutRow;
struct AttributeSetRow;
struct TreeHost;
using ItemTypeOf = uint32_t (*)(uint32_t row_id);
using ItemHandler = void (*)(GuiItemRecord& record, const void* data);

// Where popups are drawn: the running session's toolkit context and screen geometry.
struct DialogContext {
  gui::CGuiContext* gui = nullptr;
  ScreenGeometry geometry;
};
// The session's context, or the one installed in its place (a host bench without a session); no gui when
// neither is there.
DialogContext CurrentDialogContext();
// Installs a context in place of the session's (null: none).
void SetDialogContext(gui::CGuiContext* gui, const ScreenGeometry& geometry);
void ClearDialogContext();

// A popup's table: its layout rows, the attribute sets that follow them and the item type of each row's item.
struct DialogTable {
  std::span<const LayoutRow> rows;
  std::span<const AttributeSetRow> sets;
  ItemTypeOf item_type_of = nullptr;
};
// A popup whose table needs a build of its own: the tree from its rows and sets, its items' payloads holding
// `context` (the popup).
using DialogTreeBuilder = std::unique_ptr<GuiItemNode> (*)(const ScreenGeometry& geometry, void* context);

class CModalDialog : public gui::IControlOwner, public gui::IKeyListener {
 public:
  explicit CModalDialog(const DialogContext& context);
  // The popup of a table: its tree is built here; the subclass adjusts its nodes and then calls
  // CreateWidgets.
  CModalDialog(const DialogContext& context, const DialogTable& table);
  CModalDialog(const DialogContext& context, DialogTreeBuilder build);
  virtual ~CModalDialog();
  CModalDialog(const CModalDialog&) = delete;
  CModalDialog& operator=(const CModalDialog&) = delete;

  // Shows the popup over the screen and runs its own loop until it ends (or the session quits).
  void Run();
  // For a popup that a caller drives from outside (the progress box): shown, one pass at a time, hidden.
  void Show();
  void RunOnePass();
  void Hide();
  bool shown() const { return running_; }
  void End() { done_ = true; }
  bool ended() const { return done_; }
  bool IsTop() const;
  gui::CGuiContext& gui() const { return *context_.gui; }
  const ScreenGeometry& geometry() const { return context_.geometry; }
  gui::CWidget* root() const { return popup_ ? popup_->widget() : nullptr; }
  // Where the popup's rows go.
  gui::CWidget* rows() const { return popup_ ? popup_->client() : nullptr; }
  // The item tree of a popup built from its table (null for one built in code), and its nodes by row id.
  GuiItemNode* tree() const { return tree_.get(); }
  GuiItemNode* Node(uint32_t id) const;
  gui::CControlContainer* ControlOf(uint32_t id) const;
  // Points a caption's or button's item at a string of the program's own package; the next Refresh shows it.
  void SetRowString(uint32_t id, uint16_t string_id);
  // Applies the raised redraw levels of the tree.
  void Refresh();
  // Every item text recomputed and what changed redrawn.
  void Redraw();
  // Shows the popup with the focus on the node whose attribute-set key is `focus_key` (0: the control the
  // subclass named, else the first that takes it) and runs it until a handler or Esc ends it.
  void RunFocused(uint32_t focus_key);
  // The popup whose row this record is (the payload's context), while that popup is the newest one up (or
  // being filled to come up); null for a record of any other tree, or of a popup covered by another.
  static CModalDialog* Of(const GuiItemRecord& record);
  // The newest popup up, or null.
  static CModalDialog* Newest();

  void OnControlEvent(uint64_t owner_value, uint32_t code, const void* data) override;
  void OnAction(gui::ActionCode action) override;

 protected:
  // Creates, binds and places the tree's widgets (a popup built from its table); Run and Show do it for a
  // subclass that did not.
  void CreateWidgets();
  void SetInitialFocus(gui::CControlContainer* control) {
    initial_focus_ = control ? control->widget() : nullptr;
  }
  // A popup that comes up with no control focused: its first arrow or Tab key focuses its first (or last)
  // control, and Enter acts on nothing until then.
  enum class OpenFocus { FirstControl, None };
  void SetOpenFocus(OpenFocus focus) { open_focus_ = focus; }

  // Stands the popup's column of rows (a control row whose children are stacked) in the middle of the band
  // between `band_top` and the buttons' top (design units), as high as what it holds, never nearer the band's
  // top than `margin`.
  void CentreColumn(uint32_t column_id, int32_t band_top, int32_t buttons_top, int32_t margin);
  // Esc: the popup hears it as a cancel from its root, through the item event handler (dialog items and
  // the selection list end there); a popup whose root's item has no cancel ends itself.
  virtual void OnEscape();
  // A popup built from its table has filled its controls and is about to take input.
  virtual void OnFilled() {}
  // Called once per pass of the popup's loop.
  virtual void OnPass() {}
  // Boxes with nothing to type into for the on-screen keyboard (a question, a password, a list) put a shown
  // keyboard away while they are up.
  enum class KeyboardUse { Kept, None };
  void SetKeyboardUse(KeyboardUse use) { keyboard_ = use; }

 private:
  void TakeFocusChain();
  void GiveFocusChainBack();
  // The tree's controls fill in and join the focus chain; the tree's widgets leave the screen.
  void FillTree();
  void DetachTree();

  DialogContext context_;
  gui::CPageContainer* popup_ = nullptr;  // lives as long as its widget, which the content layer holds
  std::unique_ptr<TreeHost> host_;
  std::unique_ptr<GuiItemNode> tree_;
  gui::CRefPtr<gui::CWidget> hold_;
  gui::CWeakPtr<gui::CWidget> initial_focus_;
  // The focus chain of what was on screen before the popup, held while the popup is up (its own fields,
  // filled while it was down, stay out of the hold).
  gui::CSavedFocusChain saved_chain_;
  bool done_ = false, running_ = false;
  KeyboardUse keyboard_ = KeyboardUse::Kept;
  OpenFocus open_focus_ = OpenFocus::FirstControl;
  // While a popup without a focused control is up, its keys go to the popup; what took them before, after.
  gui::CWeakPtr<gui::CWidget> key_target_before_;
};

// The session's tree host, drawing through `context` on `layer` (the content layer when null), its controls
// reporting to the item event handler.
TreeHost DialogTreeHost(const DialogContext& context, gui::CWidget* layer = nullptr);

// True when a text list's callback is asked to fill its lines (a scratch value of -1) rather than told of a
// line chosen (its index, a u32).
inline bool IsFillRequest(const void* data) { return !data || *static_cast<const int32_t*>(data) == -1; }

// Gives a list node a text-list payload (keeping its string, handler and context) whose lines `fill` makes;
// the list reports its choices.
void MakeTextList(GuiItemNode& node, ItemHandler fill);

// The Cancel rows' handler: the popup ends and what is below it is there again.
void CloseDialog(GuiItemRecord& record, const void* data);

// Reads a string of a package (null handle or the own-package marker: the program's own) in the current
// language; empty when it cannot be read or the id is 0xFFFF.
std::u16string PackageText(const void* package, uint16_t id);
std::u16string OwnText(uint16_t id);
// Writes `text` in every language of the program's own package under `id` (a new id when it is 0 or names
// no string of the package now) and returns the id that holds it; an empty text, or one that cannot be
// written, names no string (0xFFFF). A caller keeps one id per text so that its strings do not pile up.
uint16_t KeepOwnString(uint16_t& id, std::u16string_view text);

}  // namespace frontend
