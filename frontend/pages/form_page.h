// A form page: the rows of one of the engine's pages in a scrolling list, each with its prompt and the value
// control bound to its question. The page writes what its controls report into the variable cache, then
// evaluates every row's conditions and values again; questions with a refresh interval are re-read by the
// page's timer. What the page cannot do itself (open a linked page, a question's dialog) goes to its client.
//
// The page owns its nodes; the widget tree owns the widgets, which the page takes off the screen before its
// nodes go. Nodes name their questions by key: a rebuilt engine table is found again at each use.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/forms/forms.h"
#include "frontend/geometry.h"
#include "frontend/pages/dram_readouts.h"
#include "frontend/pages/page_timer.h"
#include "frontend/tree/item_key.h"
#include "gui/toolkit/app/listeners.h"
#include "gui/toolkit/control/control_container.h"
#include "gui/toolkit/core/gui_context.h"

namespace frontend {
class GuiItemNode;
struct GuiItemRecord;
class CItemEventHandler;
struct TreeHost;
}  // namespace frontend

namespace frontend::pages {

class IFormPageClient {
 public:
  // A link row was activated.
  virtual void OpenLinkedPage(uint16_t page) = 0;
  // The back header's button was activated: the page it came from (`parent`, as the forms link them) opens.
  virtual void SubFormBack(uint16_t parent) { OpenLinkedPage(parent); }
  // A row took the focus; `help` is its question's help text.
  virtual void RowFocused(size_t row, std::u16string_view help) {}
  // A button of a question that the page has no use for itself (passwords and actions it serves).
  virtual void QuestionButton(const ItemKey& key) {}
  // A value was stored in the cache (after the page was refreshed).
  virtual void ValueChanged(const ItemKey& key) {}
  // The page is sliding in or out, or a popup stands over it: its timed refreshes wait.
  virtual bool PageMoving() const { return false; }

 protected:
  ~IFormPageClient() = default;
};

class CFormPageRoot;

// What names a row across builds of its page: the place of its question in the form (the question's page
// for a favourite), and for a row of a list the element it stands for. Kept by whoever wants to come back
// to the row after the page was built anew.
struct RowMark {
  ItemKey key;
  uint16_t element = 0xFFFF;
  uint16_t list_link = 0xFFFF;
  uint16_t link = 0xFFFF;
  bool operator==(const RowMark& other) const {
    return key.page == other.key.page && key.question == other.key.question &&
           key.position == other.key.position && element == other.element && list_link == other.list_link &&
           link == other.link;
  }
};

// A page opened from another shows a header row above its rows: a button with its form path that opens the
// page it came from.
enum class BackHeader { None, Shown };

class CFormPage final : public gui::IControlOwner {
 public:
  // The page timer's tick: refresh intervals count in these.
  static constexpr uint32_t kTickMs = CPageTimer::kPeriodMs;
  // The live readouts beside the memory questions are read again every this many page ticks.
  static constexpr uint8_t kReadoutRefreshTicks = 3;

  // Builds page `page_number` under `parent` (the frame's page area: the page takes its place there from its
  // set) and registers its controls for the focus in row order. The page shows nothing when the engine has
  // no such page or the page is one that setup never shows (HasFormPage).
  CFormPage(gui::CGuiContext& gui, const ScreenGeometry& geometry, gui::CWidget* parent, uint16_t page_number,
            IFormPageClient* client, BackHeader header = BackHeader::None);
  // Whether a page of the engine is shown as a form page: not the board's form 10005, nor form 1 of the form
  // set {80E1202E-2697-4264-9CC9-80762C3E5863} while setup was not asked to start on a page of its own.
  static bool HasFormPage(uint16_t page_number);
  ~CFormPage();
  CFormPage(const CFormPage&) = delete;
  CFormPage& operator=(const CFormPage&) = delete;

  uint16_t page() const { return page_; }
  size_t row_count() const;
  // The row holding the focus (0 when none does).
  size_t focused_row() const { return focused_; }
  // A date or time editor is open in one of the rows.
  bool editing() const;
  // Gives the focus to the first focusable control of a row; false when it has none.
  bool FocusRow(size_t row);
  // Focuses the first row that takes the focus.
  void FocusFirst();
  RowMark row_mark(size_t row) const;
  // Focuses the row with that mark; false when the page has no such row or it takes no focus (suppressed,
  // grayed out).
  bool FocusMarkedRow(const RowMark& mark);
  const GuiItemNode& root() const { return *root_; }
  // The page's own widget (null once it left the screen).
  gui::CWidget* root_widget() const;
  const GuiItemNode* row_node(size_t row) const;
  const GuiItemNode* value_node(size_t row) const;
  const GuiItemNode* back_button() const { return back_button_; }
  // The link target of a row (engine::forms::kNoPage for other rows).
  uint16_t link_target(size_t row) const;
  std::u16string help(size_t row) const;

  // Whether an action is the frame's to handle: the page's controls had it and did nothing with it, or the
  // focus is not on the page.
  bool LeftForFrame(gui::ActionCode action);

  // Evaluates every row's conditions and values again and redraws what changed.
  void Refresh();
  // Builds the rows again when the elements of the page's lists (boot options, the other drivers' form
  // sets, languages ...) are no longer those its rows stand for; true when it did. The page calls it for
  // itself only when it is built: whoever shows a kept page again calls it first.
  bool RebuildDynamicNodes();

  // The page is the one shown: the session's page timer ticks on it from now on (a page takes it when it
  // is built; whoever shows a kept page again gives it back).
  void TakePageTimer();

  void OnControlEvent(uint64_t owner_value, uint32_t code, const void* data) override;

  // What the item event handler does with an event of a setup item: the page that holds the item takes it.
  static void OnSetupItemEvent(GuiItemRecord& record, uint32_t code, const void* data);
  // A control row gained (no data) or lost the focus.
  static void OnFormRowEvent(GuiItemRecord& record, const void* data);

 private:
  friend class CFormPageRoot;
  // A row's nodes and what the page keeps of its question.
  struct Row;
  void BuildRows();
  void AddBackHeader(uint16_t parent);
  // A row for the question at `position` of page `page_number` (this page's own, or a favourite's).
  // A row of a list gets the element it edits (kNoListElement for none) and the prompt it shows (its
  // question's when empty).
  void AddRow(uint16_t page_number, uint32_t position, const engine::SetupControlRecord& question,
              uint16_t element = 0xFFFF, std::u16string element_prompt = {});
  // One link row per element of the list a link or an action stands for (list_links.h).
  void AddListLinks(uint32_t position, const engine::SetupControlRecord& list_question);
  void AddFavoriteRows(const engine::forms::ParsedPage& favorites_page);
  // One row per position of the boot or driver order (one row for a delete list).
  void AddOptionListRows(uint32_t position, const engine::SetupControlRecord& list_question);
  void Bind(GuiItemNode& node, uint64_t owner_value);
  // What changed of a row's texts raises its node's level; ShowRaised takes the levels to the screen.
  void RaiseValue(Row& row);
  void RaisePrompt(Row& row);
  void RaiseReadouts(Row& row);
  // Counts the row's readouts down a page tick; true when they are due to be read again.
  bool CountReadoutsDown(Row& row);
  void ShowRaised(Row& row);
  void ApplyAccess(Row& row, AccessState state, bool force = false);
  // A choice or an entry of the row (not of a list's row) gets the level that fills it anew.
  void RaiseFilledValues(Row& row);
  void RegisterRowFocus(Row& row);
  void Commit(size_t row, const void* data);
  void EditorState(size_t row, uint32_t state);
  void PressButton(size_t row);
  void OpenLink(size_t row);
  void Unhandled(gui::ActionCode action);
  // A tick of the page timer: counts the rows' refresh intervals down and refreshes the rows that are due.
  void RefreshTimedValues();
  static gui::CControlContainer* ControlOf(const GuiItemNode* node);
  // What one list question's rows stand for: the question's place in the page and its elements' texts.
  struct ListElements {
    uint32_t position = 0;
    std::vector<std::u16string> texts;
    bool operator==(const ListElements&) const = default;
  };
  // The elements the page's lists stand for now, one entry per list question in page order.
  std::vector<ListElements> DynamicElements() const;
  // Expands the list question at `position` anew: with as many elements as its rows, the rows take their
  // elements' texts and targets in place (mode 0); otherwise its rows go and new ones take their place
  // (mode 1). The page's other rows, their widgets and the focus on them stay.
  void ExpandSpecialControl(uint32_t position, const engine::SetupControlRecord& list_question);
  // Gives the rows from `first` on the owner values of their places, and the focus chain the rows' order.
  void RenumberRows(size_t first);
  // The page's own owner value of a row's record (kNoOwner for a record of no row of the page).
  uint64_t OwnerValueOfRecord(const GuiItemRecord& record) const;

  gui::CGuiContext& gui_;
  ScreenGeometry geometry_;
  IFormPageClient* client_;
  CItemEventHandler* events_ = nullptr;  // where the page's items report
  std::unique_ptr<TreeHost> host_;       // what the factory makes the page's controls with
  uint16_t page_;
  std::unique_ptr<GuiItemNode> root_;
  GuiItemNode* list_ = nullptr;
  std::vector<Row> rows_;
  GuiItemNode* back_button_ = nullptr;  // null without a header
  uint16_t back_target_ = 0;
  std::vector<ListElements> dynamic_;  // the list elements the rows were built for
  size_t focused_ = 0;
  gui::ActionCode unhandled_ = gui::action::kNone;
  bool has_unhandled_ = false;
  bool* gone_ = nullptr;  // set while a button's handler runs; the destructor raises it
};

}  // namespace frontend::pages
