#include "frontend/screens/tree_map_page.h"

#include "engine/core/debug_print.h"
#include "engine/forms/forms.h"
#include "frontend/board/favorites.h"
#include "frontend/board/tree_map_walk.h"
#include "frontend/page_rows.h"
#include "frontend/pages/item_values.h"
#include "frontend/screens/action_rows.h"
#include "frontend/screens/exit_actions.h"
#include "frontend/screens/modal_dialog.h"
#include "frontend/screens/tree_map_table.h"
#include "frontend/tree/item_event_handler.h"
#include "frontend/tree/item_payloads.h"
#include "frontend/tree/item_types.h"
#include "frontend/tree/layout_table.h"
#include "frontend/tree/widget_factory.h"
#include "gui/controls/entry/push_button_container.h"
#include "gui/controls/owner_events.h"
#include "gui/toolkit/control/value_types.h"
#include "gui/toolkit/text/text_label.h"
#include "resources/string_ids.h"

namespace frontend {
namespace {

std::u16string Text(StringId id) { return OwnText(uint16_t(id)); }

namespace colour {
inline constexpr uint32_t kBackdrop = 0xFF111214, kBand = 0xFF2B2C2D, kPanel = 0xFF1B1C1E, kText = 0xFFFFFFFF,
                          kAccent = 0xFF1CECFE, kChosen = 0x551CECFE, kChosenElsewhere = 0x331CECFE,
                          kNote = 0xFFB5B5B6;
}

// Design coordinates on the 1024 x 768 screen.
struct Box {
  int32_t x, y, w, h;
};
constexpr Box kTabsBox{15, 108, 127, 550}, kTreeBox{143, 108, 469, 516}, kTreeBar{143, 626, 469, 31},
    kFavoritesBox{624, 108, 382, 357}, kNoteBox{624, 470, 382, 150}, kButtonBar{623, 624, 384, 34};
constexpr int32_t kRowHeight = 23, kTitleY = 76, kTitleHeight = 28;
constexpr int32_t kButtonWidth = 126, kButtonGap = 3, kButtonTextSize = 14, kTwoLineButtonText = 12;
// The tree bar's picture buttons, in the order of the page's buttons, by their rows.
constexpr uint32_t kBarRows[] = {tree_map_table::kScrollUp, tree_map_table::kScrollDown,
                                 tree_map_table::kExpandAll};

constexpr uint16_t kBoardRootForm = 10001, kNeverBuiltForm = 10005, kMyFavoriteForm = 10003;
constexpr uint32_t kHiddenPageFlag = 0x01;
constexpr efi::Guid kBoardFormset = efi::MakeGuid("7B59104A-C00D-4158-87FF-F04D6396A915");

// Expanded and folded marks in front of a link, in characters that the program's font has.
constexpr char16_t kOpenMark[] = u"- ", kShutMark[] = u"+ ", kLeafMark[] = u"  ";

size_t SlotsIn(const Box& box) { return size_t(box.h / kRowHeight); }

void OnTreeMapTab(GuiItemRecord& record, const void*) {
  const FormLinkPayload* link = PayloadOf<FormLinkPayload>(record);
  if (link && link->context)
    static_cast<CTreeMapPage*>(link->context)->OpenTabOfForm(uint16_t(link->form_id));
}
GuiItemNode* NthChild(GuiItemNode* parent, size_t n) {
  GuiItemNode* node = parent ? parent->first_child() : nullptr;
  for (; node && n; n--) node = node->next();
  return node;
}

bool IsBoardPage(const engine::forms::ParsedPage& page) {
  const engine::forms::ParseTables& t = engine::forms::Tables();
  return page.record.formset_index < t.class_count &&
         t.classes[page.record.formset_index].guid == kBoardFormset;
}

void SaveFavoritesStep() {
  // A failed write keeps the list of the last save; the reset goes on.
  efi::Status status = board::Favorites().Save();
  if (efi::IsError(status)) engine::DebugLog("Setup: the favourites were not saved (%r)\n", status);
}

}  // namespace

void StartFavoritesSession() {
  board::FavoriteList& list = board::Favorites();
  if (!list.loaded() && board::DefaultListWanted()) board::BuildDefaultMyFavorite(false);
  (void)list.Load();
  AddSaveAndResetStep(&SaveFavoritesStep);
}

CTreeMapPage::CTreeMapPage(gui::CGuiContext& gui, const ScreenGeometry& geometry)
    : gui_(gui), geometry_(geometry) {
  root_ = new gui::CWidget(gui_.ContentLayer());
  gui::CWidget* root = root_.get();
  root->SetSize(geometry_.X(kDesignWidth), geometry_.Y(kDesignHeight));
  root->SetBackground(colour::kBackdrop);
  root->SetVisible(false);
  auto place = [&](gui::CWidget* w, const Box& b) {
    w->SetPosition(geometry_.X(b.x), geometry_.Y(b.y));
    w->SetSize(geometry_.X(b.w), geometry_.Y(b.h));
  };
  auto panel = [&](const Box& b, uint32_t bg) {
    auto* p = new gui::CWidget(root);
    place(p, b);
    p->SetBackground(bg);
    return p;
  };
  auto label = [&](gui::CWidget* parent, const Box& b, int32_t size, uint32_t fg, std::u16string_view text,
                   gui::Lines lines = gui::Lines::Single) {
    auto* l = new gui::CTextLabel(parent);
    l->SetText(text);
    l->SetFontSize(geometry_.Y(size));
    l->SetAlignment(gui::HorizontalAlign::Left,
                    lines == gui::Lines::Single ? gui::VerticalAlign::Centre : gui::VerticalAlign::Top);
    l->SetWrap(lines, gui::BreakAt::Words);
    place(l->widget(), b);
    l->widget()->SetForeground(fg);
    return l;
  };
  auto rows = [&](const Box& b, std::vector<gui::CTextLabel*>& slots) {
    gui::CWidget* p = panel(b, colour::kPanel);
    for (size_t i = 0; i < SlotsIn(b); i++) {
      gui::CTextLabel* l =
          label(p, {2, 2 + int32_t(i) * kRowHeight, b.w - 4, kRowHeight}, 14, colour::kText, u"");
      l->SetInsets(geometry_.X(6), 0);
      slots.push_back(l);
    }
  };
  gui::CWidget* header = panel({0, 0, 1024, 54}, colour::kBand);
  label(header, {24, 0, 600, 54}, 22, colour::kText, Text(StringId::MyFavoriteShortcut));
  label(root, {14, kTitleY, 500, kTitleHeight}, 18, colour::kAccent, Text(StringId::SetupTreeMap));
  label(root, {624, kTitleY, 382, kTitleHeight}, 18, colour::kAccent, Text(StringId::MyFavoriteShortcut));
  // The grounds of the tab column and of the My Favorite list, whose columns the table places over them.
  panel(kTabsBox, colour::kPanel);
  rows(kTreeBox, tree_slots_);
  panel(kFavoritesBox, colour::kPanel);
  gui::CWidget* tree_bar = panel(kTreeBar, colour::kBand);
  (void)tree_bar;
  gui::CWidget* bar = panel(kButtonBar, colour::kBackdrop);
  constexpr StringId kButtonTexts[] = {StringId::RecoverDefault, StringId::DeleteAll, StringId::ExitEsc};
  for (size_t i = 0; i < 3; i++) {
    gui::CTextLabel* b = label(bar, {int32_t(i) * (kButtonWidth + kButtonGap), 0, kButtonWidth, kButtonBar.h},
                               kButtonTextSize, colour::kText, Text(kButtonTexts[i]));
    b->SetAlignment(gui::HorizontalAlign::Centre, gui::VerticalAlign::Centre);
    // A text longer than its button (some translations are) goes on two lines of a smaller size.
    if (b->SingleLineWidth() > b->widget()->width()) {
      b->SetFontSize(geometry_.Y(kTwoLineButtonText));
      b->SetWrap(gui::Lines::Multiple, gui::BreakAt::Words);
    }
    buttons_[size_t(Button::kRecoverDefault) + i] = b;
  }
  gui::CWidget* note_panel = panel(kNoteBox, colour::kBackdrop);
  note_ = label(note_panel, {8, 4, kNoteBox.w - 16, kNoteBox.h - 8}, 14, colour::kNote,
                Text(StringId::TreeMapUsage), gui::Lines::Multiple);
  gui::CWidget* legend = panel({0, 708, 1024, 60}, colour::kBand);
  label(legend, {24, 0, 976, 60}, 15, colour::kNote, Text(StringId::TreeMapKeys));
  BuildTreeBar();
  StartFavoritesSession();
}

void CTreeMapPage::BuildTreeBar() {
  // The bar under the tree comes from the page's table through the widget factory; its buttons report to
  // the session's item event handler, which calls their rows' handlers.
  table_ = tree_map_table::BuildTreeMapPage(geometry_, this);
  if (!table_) return;
  GuiItemNode* bar = FindNodeById(table_.get(), tree_map_table::kTreeBar);
  if (!bar) return;
  host_ = std::make_unique<TreeHost>();
  host_->gui = &gui_;
  host_->geometry = geometry_;
  host_->content_layer = root_.get();
  host_->owner = &CurrentItemEvents();
  ShowTree(*host_, *bar, root_.get());
  // The tab column (a button per tab) and the My Favorite list (an action item per favourite): their boxes
  // and columns from the table.
  for (uint32_t box : {tree_map_table::kTabBox, tree_map_table::kFavoriteBox})
    if (GuiItemNode* node = FindNodeById(table_.get(), box)) ShowTree(*host_, *node, root_.get());
  CurrentItemEvents().RegisterTree(table_.get());
}

GuiItemNode* CTreeMapPage::FavoriteColumn() const {
  return table_ ? FindNodeById(table_.get(), tree_map_table::kFavorites) : nullptr;
}

GuiItemNode* CTreeMapPage::FavoriteNode(size_t row) const { return NthChild(FavoriteColumn(), row); }

GuiItemNode* CTreeMapPage::TabNode(size_t tab) const {
  return NthChild(table_ ? FindNodeById(table_.get(), tree_map_table::kTabs) : nullptr, tab);
}

void CTreeMapPage::ClearColumn(GuiItemNode& column) {
  while (GuiItemNode* old = column.first_child()) {
    DetachTreeWidgets(*old);
    (void)RemoveChildNode(column, old);
  }
}

void CTreeMapPage::AddToColumn(GuiItemNode& column, std::unique_ptr<GuiItemNode> node, uint32_t set) {
  GuiItemNode* added = node.get();
  AppendChildNode(column, std::move(node));
  tree_map_table::ApplyTreeMapSet(*added, set, geometry_);
  if (!column.container || !host_) return;
  CreateTreeWidgets(*host_, *added);
  InitTreeWidgets(*host_, *added, BindStage::Bind);
  InitTreeWidgets(*host_, *added, BindStage::Fill);
}

gui::CControlContainer* CTreeMapPage::bar_button(Button button) const {
  size_t i = size_t(button);
  if (!table_ || i >= std::size(kBarRows)) return nullptr;
  GuiItemNode* node = FindNodeById(table_.get(), kBarRows[i]);
  return node ? node->control() : nullptr;
}

CTreeMapPage::~CTreeMapPage() {
  Hide();
  if (table_) {
    CurrentItemEvents().UnregisterTree(table_.get());
    DetachTreeWidgets(*table_);
  }
  if (root_) root_->RemoveFromParent();
}

void CTreeMapPage::FindTabs() {
  tabs_.clear();
  uint16_t root_page = 0;
  for (uint32_t p = 1; p < engine::forms::PageCount(); p++) {
    const engine::forms::ParsedPage* page = engine::forms::Page(p);
    if (!page || !engine::forms::IsLiveHandle(page->record.hii_handle) || !IsBoardPage(*page)) continue;
    uint16_t form = page->record.form_id;
    if (form == kBoardRootForm) root_page = uint16_t(p);
    if (form == kNeverBuiltForm || form == kMyFavoriteForm || form == kBoardRootForm) continue;
    if (page->record.parent_page != root_page && page->record.parent_page != 0) continue;
    if (page->record.flags & kHiddenPageFlag) continue;
    Tab tab{uint16_t(p), form, {}};
    uint16_t parent = 0;
    (void)PageInfo(uint16_t(p), tab.title, parent);
    tabs_.push_back(std::move(tab));
  }
  GuiItemNode* column = table_ ? FindNodeById(table_.get(), tree_map_table::kTabs) : nullptr;
  if (!column) return;
  ClearColumn(*column);
  for (const Tab& tab : tabs_) {
    // A button that shows its form's title and opens its tree.
    auto link = std::make_unique<FormLinkPayload>();
    link->form_id = tab.form_id;
    link->formset = kBoardFormset;
    link->second = &OnTreeMapTab;
    link->context = this;
    auto record = std::make_unique<GuiItemRecord>();
    record->item_type = item_type::kFormLink;
    record->payload = std::move(link);
    auto node = std::make_unique<GuiItemNode>();
    node->record = std::move(record);
    node->layout = LayoutType::PushButton;
    node->value_type = uint32_t(gui::ValueType::Text);
    node->has_callback = true;
    node->redraw = RedrawLevel::All;
    AddToColumn(*column, std::move(node), tree_map_table::kTabSet);
  }
}

void CTreeMapPage::OpenTabOfForm(uint16_t form_id) {
  for (size_t i = 0; i < tabs_.size(); i++)
    if (tabs_[i].form_id == form_id) {
      column_ = Column::kTabs;
      OpenTab(i);
      Paint();
    }
}

void CTreeMapPage::Show() {
  if (shown_) return;
  FindTabs();
  size_t first = 0;
  for (size_t i = 0; i < tabs_.size(); i++)
    if (tabs_[i].form_id == kFirstForm) first = i;
  current_tab_ = SIZE_MAX;
  OpenTab(first);
  ReloadFavorites();
  column_ = Column::kTree;
  root_->SetVisible(true);
  root_->BringToFront();
  shown_ = true;
  Paint();
  engine::DebugLog("Setup: tree map shown with %d tabs, %d favourites\n", int(tabs_.size()),
                   int(favorites_.size()));
}

void CTreeMapPage::Hide() {
  if (!shown_) return;
  root_->SetVisible(false);
  shown_ = false;
  engine::DebugLog("Setup: tree map left\n");
}

void CTreeMapPage::OpenTab(size_t tab) {
  if (tab >= tabs_.size() || tab == current_tab_) return;
  current_tab_ = tab;
  BuildTree();
  Paint();
  engine::DebugLog("Setup: tree map tab %d shows %d rows\n", int(tabs_[tab].form_id), int(visible_.size()));
}

void CTreeMapPage::BuildTree() {
  tree_.clear();
  tree_row_ = first_tree_ = 0;
  if (current_tab_ >= tabs_.size()) return ComputeVisible();
  auto visit = [](const board::TreeMapEntry& entry, void* context) {
    auto* self = static_cast<CTreeMapPage*>(context);
    self->tree_.push_back({entry.control, entry.depth, entry.has_children, self->expand_all_});
    return true;
  };
  (void)board::WalkTreeMap(tabs_[current_tab_].page, visit, this);
  ComputeVisible();
}

void CTreeMapPage::ComputeVisible() {
  visible_.clear();
  // A row shows when every link above it is open: keep the depth below which rows are hidden.
  uint32_t hide_below = UINT32_MAX;
  for (size_t i = 0; i < tree_.size(); i++) {
    const TreeRow& row = tree_[i];
    if (row.depth > hide_below) continue;
    hide_below = UINT32_MAX;
    visible_.push_back(i);
    if (row.has_children && !row.open) hide_below = row.depth;
  }
  if (tree_row_ >= visible_.size()) tree_row_ = visible_.empty() ? 0 : visible_.size() - 1;
}

namespace {
// A favourite of the list column: the entry it shows, for taking it off the list.
struct TreeMapFavorite : ActionRowPayload {
  board::FavoriteEntry entry{};
};
CTreeMapPage* PageOfFavorite(GuiItemRecord& record) {
  ActionRowPayload* row = ActionRowOf(record);
  return row ? static_cast<CTreeMapPage*>(row->context) : nullptr;
}
void OpenFavorite(GuiItemRecord& record, const void*) {
  if (CTreeMapPage* page = PageOfFavorite(record)) page->OpenChosenFavorite();
}
void RemoveFavorite(GuiItemRecord& record, const void*) {
  CTreeMapPage* page = PageOfFavorite(record);
  if (!page) return;
  // The record goes with its row: the entry is taken before.
  board::FavoriteEntry entry = static_cast<TreeMapFavorite*>(ActionRowOf(record))->entry;
  page->RemoveFavoriteEntry(entry);
}
}  // namespace

void CTreeMapPage::ReloadFavorites() {
  favorites_.clear();
  GuiItemNode* column = FavoriteColumn();
  if (column) ClearColumn(*column);
  const board::FavoriteList& list = board::Favorites();
  for (size_t i = 0; i < list.count(); i++) {
    board::FavoriteQuestion found{};
    // A favourite whose question is gone stays in the list, but shows nowhere.
    if (!board::FindFavoriteQuestion(list.at(i), &found)) continue;
    favorites_.push_back({found.control, i});
    if (!column) continue;
    auto payload = std::make_unique<TreeMapFavorite>();
    payload->question_string = board::PromptOf(*found.control);
    payload->question = {found.page, found.control->question_id, found.position};
    payload->entry = list.at(i);
    payload->open = &OpenFavorite;
    payload->right_end = &RemoveFavorite;
    payload->context = this;
    AddToColumn(*column, MakeActionRow(std::move(payload), tree_map_table::kFavoriteSet),
                tree_map_table::kFavoriteSet);
  }
  if (favorite_row_ >= favorites_.size()) favorite_row_ = favorites_.empty() ? 0 : favorites_.size() - 1;
}

void CTreeMapPage::OpenChosenFavorite() {
  if (favorite_opener_) favorite_opener_(favorite_opener_context_);
}

void CTreeMapPage::RemoveFavoriteEntry(const board::FavoriteEntry& entry) {
  if (!board::Favorites().Remove(entry)) return;
  // The focus stays in place, or moves to the item before when the last one went.
  ReloadFavorites();
  Paint();
  engine::DebugLog("Setup: favourite removed, %d in the list\n", int(board::Favorites().count()));
}

std::u16string CTreeMapPage::TreeRowText(size_t row) const {
  if (row >= visible_.size()) return u"";
  const TreeRow& r = tree_[visible_[row]];
  std::u16string text(size_t(r.depth) * 2, u' ');
  text += r.has_children ? (r.open ? kOpenMark : kShutMark) : kLeafMark;
  return text + pages::QuestionString(*r.control, board::PromptOf(*r.control));
}

bool CTreeMapPage::OnAction(gui::ActionCode action) {
  if (!shown_) return false;
  switch (action) {
    case gui::action::kEscape:
      Hide();
      break;
    case gui::action::kLeft:
    case gui::action::kRight: {
      constexpr size_t kColumns = 4;
      size_t c = size_t(column_);
      FocusColumn(Column(action == gui::action::kLeft ? (c + kColumns - 1) % kColumns : (c + 1) % kColumns));
      break;
    }
    case gui::action::kUp:
    case gui::action::kDown:
      MoveInColumn(action == gui::action::kUp ? -1 : 1);
      break;
    case gui::action::kPageUp:
    case gui::action::kPageDown:
      MoveInColumn(int32_t(SlotsIn(kTreeBox)) * (action == gui::action::kPageUp ? -1 : 1));
      break;
    case gui::action::kEnter:
      Activate();
      break;
    case gui::action::kSpace:
      if (column_ == Column::kTree) ToggleRow();
      break;
    default:
      return false;
  }
  return true;
}

void CTreeMapPage::FocusColumn(Column column) {
  column_ = column;
  Paint();
}

void CTreeMapPage::MoveInColumn(int32_t step) {
  auto move = [step](size_t& at, size_t count) {
    if (!count) return;
    int64_t next = int64_t(at) + step;
    at = size_t(next < 0 ? 0 : next >= int64_t(count) ? int64_t(count) - 1 : next);
  };
  switch (column_) {
    case Column::kTabs: {
      size_t tab = current_tab_;
      move(tab, tabs_.size());
      OpenTab(tab);
      break;
    }
    case Column::kTree:
      move(tree_row_, visible_.size());
      break;
    case Column::kFavorites:
      move(favorite_row_, favorites_.size());
      break;
    case Column::kButtons:
      move(button_, kButtonCount);
      break;
  }
  Paint();
}

void CTreeMapPage::Activate() {
  switch (column_) {
    case Column::kTabs:
      FocusColumn(Column::kTree);
      break;
    case Column::kTree:
      if (tree_row_ < visible_.size()) {
        board::AddMyFavorite(*tree_[visible_[tree_row_]].control);
        ReloadFavorites();
        engine::DebugLog("Setup: favourite added, %d in the list\n", int(board::Favorites().count()));
        favorite_row_ = favorites_.empty() ? 0 : favorites_.size() - 1;
        Paint();
      }
      break;
    case Column::kFavorites:
      if (favorite_row_ < favorites_.size())
        RemoveFavoriteEntry(board::Favorites().at(favorites_[favorite_row_].entry));
      break;
    case Column::kButtons:
      PressButton(Button(button_));
      break;
  }
}

bool CTreeMapPage::ChosenFavorite(board::FavoriteQuestion* found) const {
  if (column_ != Column::kFavorites || favorite_row_ >= favorites_.size()) return false;
  const board::FavoriteList& list = board::Favorites();
  size_t entry = favorites_[favorite_row_].entry;
  return entry < list.count() && board::FindFavoriteQuestion(list.at(entry), found);
}

void CTreeMapPage::ToggleRow() {
  if (tree_row_ >= visible_.size()) return;
  TreeRow& row = tree_[visible_[tree_row_]];
  if (!row.has_children) return;
  row.open = !row.open;
  ComputeVisible();
  Paint();
}

void CTreeMapPage::ScrollTree(int32_t pages) {
  if (visible_.empty()) return;
  int64_t row = int64_t(tree_row_) + int64_t(pages) * int64_t(SlotsIn(kTreeBox));
  tree_row_ = size_t(row < 0 ? 0 : row >= int64_t(visible_.size()) ? int64_t(visible_.size()) - 1 : row);
  Paint();
  engine::DebugLog("Setup: tree map scrolled to row %d, %d shown first\n", int(tree_row_), int(first_tree_));
}

void CTreeMapPage::ShowExpandButton() {
  if (!table_ || !host_) return;
  // The caption and the button's pictures say what the button does next.
  if (GuiItemNode* text = FindNodeById(table_.get(), tree_map_table::kExpandAllText); text && text->record) {
    text->record->static_payload()->string_id =
        uint16_t(expand_all_ ? StringId::CollapseAll : StringId::ExpandAll);
    text->Raise(RedrawLevel::ValueText);
  }
  if (GuiItemNode* button = FindNodeById(table_.get(), tree_map_table::kExpandAll)) {
    const uint16_t* images = expand_all_ ? tree_map_table::kCollapseImages : tree_map_table::kExpandImages;
    tree_map_table::ApplyTreeMapSet(*button, button->set_key, geometry_);
    constexpr uint32_t kLooks[] = {gui::attribute::kFirstImageId, gui::attribute::kFirstImageId + 3,
                                   gui::attribute::kFirstImageId + 1};
    for (size_t i = 0; i < std::size(kLooks); i++)
      AppendAttribute(button->attributes, kLooks[i],
                      std::span(reinterpret_cast<const uint8_t*>(&images[i]), sizeof(images[i])));
    if (gui::CControlContainer* control = button->control())
      control->ApplyAttributes(button->attributes.entries());
  }
  RefreshItemTree(*host_, *table_);
}

void CTreeMapPage::PressButton(Button button) {
  switch (button) {
    case Button::kScrollUp:
      return ScrollTree(-1);
    case Button::kScrollDown:
      return ScrollTree(1);
    case Button::kExpandAll: {
      expand_all_ = !expand_all_;
      for (TreeRow& row : tree_) row.open = expand_all_;
      tree_row_ = first_tree_ = 0;
      ComputeVisible();
      ShowExpandButton();
      engine::DebugLog("Setup: tree map %a, %d rows\n", expand_all_ ? "expanded all" : "collapsed all",
                       int(visible_.size()));
      break;
    }
    case Button::kRecoverDefault:
      board::RecoverDefaultFavorites();
      ReloadFavorites();
      break;
    case Button::kDeleteAll:
      board::DeleteAllFavorites();
      ReloadFavorites();
      break;
    case Button::kExit:
      return Hide();
  }
  Paint();
}

void CTreeMapPage::PaintList(std::vector<gui::CTextLabel*>& slots, size_t count, size_t chosen, size_t& first,
                             bool focused, std::u16string (CTreeMapPage::*text)(size_t) const) {
  size_t n = slots.size();
  if (chosen < first) first = chosen;
  if (chosen >= first + n) first = chosen + 1 - n;
  if (first + n > count) first = count > n ? count - n : 0;
  for (size_t i = 0; i < n; i++) {
    size_t row = first + i;
    std::u16string shown = row < count ? (this->*text)(row) : u"";
    if (slots[i]->text() != shown) slots[i]->SetText(shown);
    bool is_chosen = row < count && row == chosen;
    slots[i]->widget()->SetBackground(is_chosen ? (focused ? colour::kChosen : colour::kChosenElsewhere) : 0);
    slots[i]->widget()->SetForeground(is_chosen && focused ? colour::kAccent : colour::kText);
  }
}

void CTreeMapPage::Paint() {
  // The tab column marks the tab whose tree is shown; it has the keyboard focus while the column is in use.
  for (size_t i = 0; GuiItemNode* node = TabNode(i); i++) {
    gui::CControlContainer* tab = node->control();
    if (!tab) continue;
    bool chosen = i == current_tab_;
    tab->widget()->SetBackground(
        chosen ? (column_ == Column::kTabs ? colour::kChosen : colour::kChosenElsewhere) : 0);
    if (chosen && column_ == Column::kTabs && shown_)
      gui_.focus().SetFocus(tab->widget());
    else
      gui_.focus().DropFocus(tab->widget());
  }
  PaintList(tree_slots_, visible_.size(), tree_row_, first_tree_, column_ == Column::kTree,
            &CTreeMapPage::TreeRowText);
  // The favourite chosen has the keyboard focus while the list column is the one in use.
  for (size_t i = 0; GuiItemNode* node = FavoriteNode(i); i++) {
    gui::CControlContainer* item = node->control();
    if (!item) continue;
    if (column_ == Column::kFavorites && i == favorite_row_ && shown_)
      gui_.focus().SetFocus(item->widget());
    else
      gui_.focus().DropFocus(item->widget());
  }
  for (size_t i = 0; i < kButtonCount; i++) {
    bool chosen = column_ == Column::kButtons && i == button_;
    if (gui::CControlContainer* pictured = bar_button(Button(i))) {
      pictured->widget()->SetBackground(chosen ? colour::kChosen : 0);
      continue;
    }
    if (!buttons_[i]) continue;
    buttons_[i]->widget()->SetBackground(chosen ? colour::kAccent : colour::kBand);
    buttons_[i]->widget()->SetForeground(chosen ? colour::kBackdrop : colour::kText);
  }
}

namespace tree_map_table {
namespace {
CTreeMapPage* PageOf(GuiItemRecord& record) {
  StaticItemPayload* payload = record.static_payload();
  return payload ? static_cast<CTreeMapPage*>(payload->context) : nullptr;
}
void Press(GuiItemRecord& record, CTreeMapPage::Button button) {
  if (CTreeMapPage* page = PageOf(record)) page->PressButton(button);
}
}  // namespace

void ScrollTreeMapUp(GuiItemRecord& record, const void*) { Press(record, CTreeMapPage::Button::kScrollUp); }
void ScrollTreeMapDown(GuiItemRecord& record, const void*) {
  Press(record, CTreeMapPage::Button::kScrollDown);
}
void ToggleExpandAll(GuiItemRecord& record, const void*) { Press(record, CTreeMapPage::Button::kExpandAll); }
void RecoverDefaultFavorites(GuiItemRecord& record, const void*) {
  Press(record, CTreeMapPage::Button::kRecoverDefault);
}
void DeleteAllFavorites(GuiItemRecord& record, const void*) {
  Press(record, CTreeMapPage::Button::kDeleteAll);
}
void ReturnToPreviousPage(GuiItemRecord& record, const void*) { Press(record, CTreeMapPage::Button::kExit); }

}  // namespace tree_map_table
}  // namespace frontend
