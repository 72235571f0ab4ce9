// The Setup Tree Map ("My Favorite & Shortcut"): the tabs of the board's form set on the left, the chosen
// tab's questions as a tree in the middle (links to other forms fold open under them), the My Favorite list
// on the right and the page's buttons below. Enter on a question adds it to My Favorite, Enter on a
// favourite takes it off the list, F4 on a favourite goes to its question; Space folds a link open or shut.
// The note under the list tells how to use the page, then the help of the question chosen in the tree.
// Left and Right go from column to column, Up and Down move in one, F3 or Esc leave the page.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/data/setup_data.h"
#include "frontend/board/favorites.h"
#include "frontend/geometry.h"
#include "gui/toolkit/app/listeners.h"
#include "gui/toolkit/control/control_container.h"
#include "gui/toolkit/core/gui_context.h"
#include "gui/toolkit/core/widget.h"
#include "gui/toolkit/input/focus_manager.h"

namespace frontend {

class GuiItemNode;
struct GuiItemRecord;
struct TreeHost;

class CTreeMapPage {
 public:
  enum class Column : uint8_t { kTabs, kTree, kFavorites, kButtons };
  // In their order on the page: the tree's bar, then the list's.
  enum class Button : uint8_t { kScrollUp, kScrollDown, kExpandAll, kRecoverDefault, kDeleteAll, kExit };
  static constexpr size_t kButtonCount = 6;
  // The form whose tree the page opens with: the board's start form.
  static constexpr uint16_t kFirstForm = 10004;

  CTreeMapPage(gui::CGuiContext& gui, const ScreenGeometry& geometry);
  ~CTreeMapPage();
  CTreeMapPage(const CTreeMapPage&) = delete;
  CTreeMapPage& operator=(const CTreeMapPage&) = delete;

  void Show();
  void Hide();
  bool shown() const { return shown_; }
  // The page's keys while it is shown; false for a key it leaves alone.
  bool OnAction(gui::ActionCode action);

  // What the page shows, for tests and the debug log.
  Column column() const { return column_; }
  size_t tab_count() const { return tabs_.size(); }
  uint16_t tab_form(size_t i) const { return i < tabs_.size() ? tabs_[i].form_id : 0; }
  size_t current_tab() const { return current_tab_; }
  // The rows of the tree as shown (folded links hide what is under them).
  size_t tree_row_count() const { return visible_.size(); }
  size_t tree_row() const { return tree_row_; }
  size_t favorite_count() const { return favorites_.size(); }
  bool expanded_all() const { return expand_all_; }
  const gui::CWidget* root() const { return root_.get(); }

  // Choosing with the keys, as a user would.
  void OpenTab(size_t tab);
  void FocusColumn(Column column);
  void MoveInColumn(int32_t step);
  void Activate();
  void PressButton(Button button);
  // The tree by a page of rows up (negative) or down, wherever the focus is.
  void ScrollTree(int32_t pages);
  // The first tree row wholly in view.
  size_t first_tree_row() const;
  // The page's buttons, from its table.
  gui::CControlContainer* bar_button(Button button) const;
  // The tree page of a form (its vertical list and the tree items under it), or null when none was built.
  GuiItemNode* TreePageOf(uint16_t form_id) const;
  // Adds the question of a tree item's record to My Favorite.
  void AddFavoriteOf(const GuiItemRecord& record);
  // Shows the help of a tree item's question in the usage note; what the note shows now.
  void ShowHelpOf(const GuiItemRecord& record);
  std::u16string NoteText() const;
  // The favourite chosen in the list column, where its question is now; false when the list column is not
  // the one in use or holds nothing.
  bool ChosenFavorite(board::FavoriteQuestion* found) const;
  // What opening a favourite does (F4 or another pointer button on it): the page's owner shows its question.
  using FavoriteOpener = void (*)(void* context);
  void SetFavoriteOpener(FavoriteOpener opener, void* context) {
    favorite_opener_ = opener, favorite_opener_context_ = context;
  }
  void OpenChosenFavorite();
  // The frame's tabs by page number, in their order: the page lists the same ones (read each time it opens).
  using TabList = std::vector<uint16_t> (*)(void* context);
  void SetTabList(TabList list, void* context) { tab_list_ = list, tab_list_context_ = context; }
  // Makes the favourite of a list column item's record the chosen one.
  void ChooseFavoriteOf(const GuiItemRecord& record);
  // Takes a favourite off the list and its item off the list column.
  void RemoveFavoriteEntry(const board::FavoriteEntry& entry);
  // After a favourite's item left the list column: `next` is the item the focus goes to (null for none).
  void FavoriteRemoved(GuiItemNode* next);
  // The list column's item of the favourite shown in `row`, or null.
  GuiItemNode* FavoriteNode(size_t row) const;
  // The tab column's button of a tab, or null; a tab's button opens the tree of its form.
  GuiItemNode* TabNode(size_t tab) const;
  void OpenTabOfForm(uint16_t form_id);

 private:
  struct Tab {
    uint16_t page;
    uint16_t form_id;
    std::u16string title;
  };
  // A tree item of the tab shown, in tree order, with its depth under the tree page.
  struct TreeRow {
    GuiItemNode* node;
    uint32_t depth;
  };

  void FindTabs();
  GuiItemNode* BuildTreePage(const Tab& tab);
  void BuildTree();
  void ComputeVisible();
  bool RowOpen(const TreeRow& row) const;
  // The tree row whose item has the keyboard focus, when one has.
  void FollowTreeFocus();
  gui::CControlContainer* TreeControl(size_t row) const;
  GuiItemNode* ShownTreePage() const;
  // The tree items and the buttons show the chosen look without the keyboard focus: the page reads their
  // keys itself. A click that gave one of them the focus makes it the chosen one.
  void ShowChosenLook(gui::CWidget* widget);
  void TakeBackFocus();
  void ReloadFavorites();
  // The list column shows the favourites of the list as they are now (their questions where they were).
  bool FavoritesAsListed() const;
  void SyncFavorites();
  GuiItemNode* FavoriteColumn() const;
  // Takes every item off a column of the table, and adds one with its set (its widgets too once the
  // column has its own).
  void ClearColumn(GuiItemNode& column);
  void AddToColumn(GuiItemNode& column, std::unique_ptr<GuiItemNode> node, uint32_t set);
  void ToggleRow();
  void BuildTable();
  void ShowExpandButton();
  void Paint();

  gui::CGuiContext& gui_;
  ScreenGeometry geometry_;
  gui::CRefPtr<gui::CWidget> root_;
  gui::CSavedFocusChain below_;
  // The page's table: everything it shows, the tabs, tree pages and favourites added under its nodes.
  std::unique_ptr<GuiItemNode> table_;
  std::unique_ptr<TreeHost> host_;
  // The tree pages built so far, by form: each is kept for the session once its tab was opened.
  std::vector<std::pair<uint16_t, GuiItemNode*>> tree_pages_;
  std::vector<Tab> tabs_;
  gui::CWeakPtr<gui::CWidget> chosen_look_;
  std::vector<TreeRow> tree_;
  std::vector<size_t> visible_;  // indexes into tree_
  // The favourites the list column shows, in its order.
  std::vector<board::FavoriteEntry> favorites_;
  size_t current_tab_ = 0, tree_row_ = 0, favorite_row_ = 0, button_ = size_t(Button::kExpandAll);
  Column column_ = Column::kTree;
  bool expand_all_ = false, shown_ = false, note_follows_ = false;
  FavoriteOpener favorite_opener_ = nullptr;
  void* favorite_opener_context_ = nullptr;
  TabList tab_list_ = nullptr;
  void* tab_list_context_ = nullptr;
};

// The session's favourites: the default list first when this boot wants one, then the stored list; the
// Save & reset dialog writes the list back.
void StartFavoritesSession();

}  // namespace frontend
