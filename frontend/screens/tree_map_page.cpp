#include "frontend/screens/tree_map_page.h"

#include <cstring>

#include "engine/core/debug_print.h"
#include "engine/forms/forms.h"
#include "frontend/board/favorites.h"
#include "frontend/board/tree_map_walk.h"
#include "frontend/page_rows.h"
#include "frontend/pages/item_values.h"
#include "frontend/pages/setup_nodes.h"
#include "frontend/screens/exit_actions.h"
#include "frontend/screens/favorite_items.h"
#include "frontend/screens/modal_dialog.h"
#include "frontend/screens/tree_map_table.h"
#include "frontend/tree/item_event_handler.h"
#include "frontend/tree/item_payloads.h"
#include "frontend/tree/item_types.h"
#include "frontend/tree/layout_table.h"
#include "frontend/tree/widget_factory.h"

#include "gui/controls/owner_events.h"
#include "gui/toolkit/containers/tree_node_container.h"
#include "gui/toolkit/containers/vertical_list_container.h"
#include "gui/toolkit/control/value_types.h"
#include "resources/string_ids.h"

namespace frontend {
namespace {

namespace colour {
inline constexpr uint32_t kBackdrop = 0xFF111214, kChosen = 0x551CECFE, kChosenElsewhere = 0x331CECFE;
}

// The page's buttons, in the order of Button, by their rows.
constexpr uint32_t kButtonRows[] = {tree_map_table::kScrollUp,  tree_map_table::kScrollDown,
                                    tree_map_table::kExpandAll, tree_map_table::kRecoverDefault,
                                    tree_map_table::kDeleteAll, tree_map_table::kExit};
static_assert(std::size(kButtonRows) == CTreeMapPage::kButtonCount);
// A page of the tree's rows for the keys of the tab and button columns (the tree's own page keys scroll
// its list by its view).
constexpr int32_t kRowsPerPage = 22;

constexpr uint16_t kNeverBuiltForm = 10005, kMyFavoriteForm = 10003;
constexpr uint32_t kHiddenPageFlag = 0x01;
constexpr efi::Guid kBoardFormset = efi::MakeGuid("7B59104A-C00D-4158-87FF-F04D6396A915");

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
  // The page is kept for the session, its pictures and texts drawn once: hidden, it keeps its surfaces.
  root->SetHiddenSurfaces(gui::CWidget::HiddenSurfaces::Kept);
  root->SetVisible(false);
  BuildTable();
  // The start form's tree is built with the page: the first opening shows it at once.
  uint16_t start = 0;
  if (table_ && pages::FindPageByFormIdAndGuid({kFirstForm, kBoardFormset}, &start))
    (void)BuildTreePage({start, kFirstForm, {}});
  StartFavoritesSession();
}

void CTreeMapPage::BuildTable() {
  // Everything the page shows comes from its table through the widget factory; its controls report to
  // the session's item event handler, which calls their rows' handlers.
  table_ = tree_map_table::BuildTreeMapPage(geometry_, this);
  if (!table_) return;
  host_ = std::make_unique<TreeHost>();
  host_->gui = &gui_;
  host_->geometry = geometry_;
  host_->content_layer = root_.get();
  host_->owner = &CurrentItemEvents();
  ShowTree(*host_, *table_, root_.get());
  CurrentItemEvents().RegisterTree(table_.get());
}

gui::CControlContainer* CTreeMapPage::bar_button(Button button) const {
  GuiItemNode* node = table_ ? FindNodeById(table_.get(), kButtonRows[size_t(button)]) : nullptr;
  return node ? node->control() : nullptr;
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
  // The frame's tabs, in its order, but for My Favorite itself, the form never built, the pages hidden from
  // the top level and other form sets' pages.
  std::vector<uint16_t> frame_tabs = tab_list_ ? tab_list_(tab_list_context_) : std::vector<uint16_t>();
  for (uint16_t p : frame_tabs) {
    const engine::forms::ParsedPage* page = engine::forms::Page(p);
    if (!page || !engine::forms::IsLiveHandle(page->record.hii_handle) || !IsBoardPage(*page)) continue;
    uint16_t form = page->record.form_id;
    if (form == kNeverBuiltForm || form == kMyFavoriteForm || (page->record.flags & kHiddenPageFlag))
      continue;
    Tab tab{p, form, {}};
    uint16_t parent = 0;
    (void)PageInfo(p, tab.title, parent);
    tabs_.push_back(std::move(tab));
  }
  GuiItemNode* column = table_ ? FindNodeById(table_.get(), tree_map_table::kTabs) : nullptr;
  if (!column) return;
  // The column is built once; only a change of the frame's tabs (forms added or gone) builds it again. Its
  // titles follow the language when the page's texts are computed again.
  bool same = true;
  size_t shown = 0;
  for (GuiItemNode* node = column->first_child(); node; node = node->next(), shown++) {
    const FormLinkPayload* link = node->record ? PayloadOf<FormLinkPayload>(*node->record) : nullptr;
    same = same && shown < tabs_.size() && link && link->form_id == tabs_[shown].form_id;
  }
  if (same && shown == tabs_.size()) return;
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
  // The screen below keeps its focus chain, held, for when the page is left: its rows redrawn meanwhile
  // stay out of the chain, which the page's own keys do not use.
  below_.Take(gui_.focus(), root_.get());
  // The note reads how to use the page when it opens; from the user's first move on, the help of the
  // question chosen.
  note_follows_ = false;
  FindTabs();
  // The texts of what the page keeps (titles, tabs, buttons, favourites, the note) are computed again, in
  // the language of now; the trees keep theirs and their folds.
  if (table_ && host_)
    for (GuiItemNode* part = table_->first_child(); part; part = part->next()) {
      if (part->id == tree_map_table::kTreeArea) continue;
      InvalidateItemTree(*part);
      RefreshItemTree(*host_, *part);
    }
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
  note_follows_ = true;
  engine::DebugLog("Setup: tree map shown with %d tabs, %d favourites\n", int(tabs_.size()),
                   int(favorites_.size()));
}

void CTreeMapPage::Hide() {
  if (!shown_) return;
  root_->SetVisible(false);
  shown_ = false;
  below_.GiveBack(gui_.focus());
  engine::DebugLog("Setup: tree map left\n");
}

void CTreeMapPage::OpenTab(size_t tab) {
  if (tab >= tabs_.size() || tab == current_tab_) return;
  current_tab_ = tab;
  BuildTree();
  Paint();
  engine::DebugLog("Setup: tree map tab %d shows %d rows\n", int(tabs_[tab].form_id), int(visible_.size()));
}

namespace {
// A question of the tree: its prompt and key; activating it adds it to My Favorite.
void OnTreeMapItem(GuiItemRecord& record, const void* data) {
  auto* item = PayloadOf<QuestionReferencePayload>(record);
  uint32_t report = 0;
  if (data) std::memcpy(&report, data, sizeof(report));
  if (!item || !item->context) return;
  // A tree node reports its help when it takes the focus, anything else when it is activated.
  auto* page = static_cast<CTreeMapPage*>(item->context);
  if (report == gui::CTreeNodeContainer::kHelpReport)
    page->ShowHelpOf(record);
  else
    page->AddFavoriteOf(record);
}

std::unique_ptr<GuiItemNode> MakeTreeItem(const board::TreeMapEntry& entry, void* page) {
  auto payload = std::make_unique<QuestionReferencePayload>();
  payload->question_string = board::PromptOf(*entry.control);
  payload->question = {uint16_t(entry.page), entry.control->question_id, entry.position};
  payload->first = &OnTreeMapItem;
  payload->context = page;
  auto record = std::make_unique<GuiItemRecord>();
  record->tag = ItemTag::Static;
  record->item_type = item_type::kQuestionReference;
  record->payload = std::move(payload);
  auto node = std::make_unique<GuiItemNode>();
  node->record = std::move(record);
  node->layout = LayoutType::TreeNode;
  node->value_type = uint32_t(gui::ValueType::Text);
  node->has_callback = true;
  node->redraw = RedrawLevel::All;
  // A link looks expandable even when its form is one the tree never opens.
  node->set_key = entry.expandable ? tree_map_table::kLinkSet : tree_map_table::kLeafSet;
  return node;
}

struct TreeBuild {
  GuiItemNode* page;
  void* owner;
  std::vector<GuiItemNode*> path;  // the item last added at each depth
};
}  // namespace

GuiItemNode* CTreeMapPage::BuildTreePage(const Tab& tab) {
  GuiItemNode* area = table_ ? FindNodeById(table_.get(), tree_map_table::kTreeArea) : nullptr;
  if (!area) return nullptr;
  // The tab's tree page: a vertical list holding the tab's questions, links with their forms' questions
  // under them.
  auto record = std::make_unique<GuiItemRecord>();
  record->tag = ItemTag::Static;
  record->payload = std::make_unique<StaticItemPayload>();
  auto page = std::make_unique<GuiItemNode>();
  page->record = std::move(record);
  page->layout = LayoutType::VerticalList;
  page->redraw = RedrawLevel::All;
  page->set_key = tree_map_table::kTreePageSet;
  TreeBuild build{page.get(), this, {}};
  auto visit = [](const board::TreeMapEntry& entry, void* context) {
    auto* b = static_cast<TreeBuild*>(context);
    b->path.resize(entry.depth);
    GuiItemNode* parent = entry.depth == 0 ? b->page : b->path[entry.depth - 1];
    GuiItemNode* item = MakeTreeItem(entry, b->owner).release();
    AppendChildNode(*parent, std::unique_ptr<GuiItemNode>(item));
    b->path.push_back(item);
    return true;
  };
  (void)board::WalkTreeMap(tab.page, visit, &build);
  GuiItemNode* built = page.get();
  AppendChildNode(*area, std::move(page));
  ApplyAttributeSets(*built, tree_map_table::TreeMapSets(), geometry_);
  if (area->container && host_) {
    CreateTreeWidgets(*host_, *built);
    InitTreeWidgets(*host_, *built, BindStage::Bind);
    InitTreeWidgets(*host_, *built, BindStage::Fill);
    // Shown and filled: nothing is left for a later refresh to apply (which would fold every item shut).
    RefreshItemTree(*host_, *built);
  }
  tree_pages_.push_back({tab.form_id, built});
  return built;
}

GuiItemNode* CTreeMapPage::TreePageOf(uint16_t form_id) const {
  for (const auto& [form, page] : tree_pages_)
    if (form == form_id) return page;
  return nullptr;
}

GuiItemNode* CTreeMapPage::ShownTreePage() const {
  return current_tab_ < tabs_.size() ? TreePageOf(tabs_[current_tab_].form_id) : nullptr;
}

void CTreeMapPage::BuildTree() {
  tree_.clear();
  tree_row_ = 0;
  // Only the tab's tree page shows.
  for (const auto& [form, page] : tree_pages_)
    if (gui::CContainer* shown = page->container.get()) shown->widget()->SetVisible(false);
  if (current_tab_ >= tabs_.size()) return ComputeVisible();
  GuiItemNode* page = TreePageOf(tabs_[current_tab_].form_id);
  if (!page) page = BuildTreePage(tabs_[current_tab_]);
  if (!page) return ComputeVisible();
  if (gui::CContainer* shown = page->container.get()) {
    shown->widget()->SetVisible(true);
    shown->widget()->BringToFront();
  }
  // The page's items in tree order, with their depths.
  struct Walk {
    static void Add(std::vector<TreeRow>& rows, GuiItemNode* parent, uint32_t depth) {
      for (GuiItemNode* n = parent->first_child(); n; n = n->next()) {
        rows.push_back({n, depth});
        Add(rows, n, depth + 1);
      }
    }
  };
  Walk::Add(tree_, page, 0);
  ComputeVisible();
}

bool CTreeMapPage::RowOpen(const TreeRow& row) const {
  auto* node = static_cast<gui::CTreeNodeContainer*>(row.node->control());
  return node && node->expanded();
}

void CTreeMapPage::ComputeVisible() {
  visible_.clear();
  // A row shows when every link above it is open: keep the depth below which rows are hidden.
  uint32_t hide_below = UINT32_MAX;
  for (size_t i = 0; i < tree_.size(); i++) {
    const TreeRow& row = tree_[i];
    if (row.depth > hide_below) continue;
    hide_below = UINT32_MAX;
    // A question its conditions hide shows nowhere, nor does what lies under it.
    auto* item = static_cast<gui::CTreeNodeContainer*>(row.node->control());
    if (item && item->hidden()) {
      hide_below = row.depth;
      continue;
    }
    visible_.push_back(i);
    if (!RowOpen(row)) hide_below = row.depth;
  }
  if (tree_row_ >= visible_.size()) tree_row_ = visible_.empty() ? 0 : visible_.size() - 1;
}

gui::CControlContainer* CTreeMapPage::TreeControl(size_t row) const {
  return row < visible_.size() ? tree_[visible_[row]].node->control() : nullptr;
}

void CTreeMapPage::FollowTreeFocus() {
  ComputeVisible();
  gui::CWidget* focused = gui_.focus().current();
  for (size_t i = 0; i < visible_.size(); i++)
    if (gui::CControlContainer* c = TreeControl(i); c && c->widget() == focused) tree_row_ = i;
}

void CTreeMapPage::ShowChosenLook(gui::CWidget* widget) {
  gui::CRefPtr<gui::CWidget> old = chosen_look_.Lock();
  if (old.get() == widget) return;
  chosen_look_ = widget;
  if (old && gui_.focus().current() != old.get()) old->FocusOut();
  if (widget && gui_.focus().current() != widget) widget->FocusIn();
}

void CTreeMapPage::TakeBackFocus() {
  gui::CWidget* focused = gui_.focus().current();
  if (!focused || !shown_) return;
  auto is = [focused](GuiItemNode* node) {
    return node && node->control() && node->control()->widget() == focused;
  };
  for (size_t i = 0; i < visible_.size(); i++)
    if (is(tree_[visible_[i]].node)) column_ = Column::kTree, tree_row_ = i;
  for (size_t i = 0; GuiItemNode* node = FavoriteNode(i); i++)
    if (is(node)) column_ = Column::kFavorites, favorite_row_ = i;
  for (size_t i = 0; GuiItemNode* node = TabNode(i); i++)
    if (is(node)) column_ = Column::kTabs;
  for (size_t i = 0; i < kButtonCount; i++)
    if (gui::CControlContainer* c = bar_button(Button(i)); c && c->widget() == focused)
      column_ = Column::kButtons, button_ = i;
  if (chosen_look_.get() == focused) chosen_look_ = nullptr;
  gui_.focus().DropFocus(focused);
}

void CTreeMapPage::ChooseFavoriteOf(const GuiItemRecord& record) {
  for (size_t i = 0; GuiItemNode* node = FavoriteNode(i); i++)
    if (node->record.get() == &record) column_ = Column::kFavorites, favorite_row_ = i;
}

size_t CTreeMapPage::first_tree_row() const {
  GuiItemNode* page = ShownTreePage();
  auto* list = page ? static_cast<gui::CVerticalListContainer*>(page->control()) : nullptr;
  if (!list || !list->client()) return 0;
  int32_t top = list->client()->AbsoluteY();
  for (size_t i = 0; i < visible_.size(); i++)
    if (gui::CControlContainer* c = TreeControl(i); c && c->widget()->AbsoluteY() >= top) return i;
  return 0;
}

void CTreeMapPage::AddFavoriteOf(const GuiItemRecord& record) {
  const auto* item = PayloadOf<QuestionReferencePayload>(record);
  const engine::SetupControlRecord* control = item ? pages::FindQuestion(item->question) : nullptr;
  if (!control) return;
  board::AddMyFavorite(*control);
  ReloadFavorites();
  engine::DebugLog("Setup: favourite added, %d in the list\n", int(board::Favorites().count()));
  favorite_row_ = favorites_.empty() ? 0 : favorites_.size() - 1;
  Paint();
}

void CTreeMapPage::ShowHelpOf(const GuiItemRecord& record) {
  if (record.tag != ItemTag::Static || !table_ || !note_follows_) return;
  const auto* item = PayloadOf<QuestionReferencePayload>(record);
  const engine::SetupControlRecord* control = item ? pages::FindQuestion(item->question) : nullptr;
  // A question without help (or whose help cannot be read) leaves the note empty.
  std::u16string help = control ? pages::HelpText(*control) : std::u16string();
  GuiItemNode* note = FindNodeById(table_.get(), tree_map_table::kUsageNote);
  gui::CControlContainer* caption = note ? note->control() : nullptr;
  if (!caption) return;
  // The note shows the help until the page's texts are computed again (when it is opened next).
  note->record->text = gui::TextValue(help);
  caption->SetValueType(gui::ValueType::Text);
  caption->SetValue(note->record->text);
  caption->widget()->Relayout();
  engine::DebugLog("Setup: tree map note shows %d characters of help\n", int(help.size()));
}

std::u16string CTreeMapPage::NoteText() const {
  GuiItemNode* note = table_ ? FindNodeById(table_.get(), tree_map_table::kUsageNote) : nullptr;
  if (!note || !note->record || note->record->text.size() < sizeof(char16_t)) return u"";
  const std::vector<uint8_t>& bytes = note->record->text;
  std::u16string text(bytes.size() / sizeof(char16_t), u'\0');
  std::memcpy(text.data(), bytes.data(), text.size() * sizeof(char16_t));
  return text.substr(0, text.find(u'\0'));
}

namespace {
void ShowFavorite(void* context, const GuiItemRecord& item, const board::FavoriteQuestion&) {
  auto* page = static_cast<CTreeMapPage*>(context);
  // Opened by the pointer, the favourite need not be the chosen one yet.
  page->ChooseFavoriteOf(item);
  page->OpenChosenFavorite();
}
void FollowRemoval(void* context, GuiItemNode* next) {
  static_cast<CTreeMapPage*>(context)->FavoriteRemoved(next);
}
FavoriteHooks FavoriteHooksOf(CTreeMapPage* page) { return {&ShowFavorite, &FollowRemoval, page}; }
}  // namespace

bool CTreeMapPage::FavoritesAsListed() const {
  // Each favourite of the list whose question is there, in order, where its item says it is.
  const board::FavoriteList& list = board::Favorites();
  GuiItemNode* node = FavoriteNode(0);
  for (size_t i = 0; i < list.count(); i++) {
    board::FavoriteQuestion question{};
    if (!board::FindFavoriteQuestion(list.at(i), &question)) continue;
    const FavoriteItemPayload* favorite = node && node->record ? FavoriteOf(*node->record) : nullptr;
    if (!favorite || !(favorite->entry == list.at(i)) || favorite->question.page != question.page ||
        favorite->question.position != question.position ||
        favorite->question.question != question.control->question_id)
      return false;
    node = node->next();
  }
  return node == nullptr;
}

void CTreeMapPage::ReloadFavorites() {
  GuiItemNode* column = FavoriteColumn();
  if (column && !(column->container && FavoritesAsListed())) {
    ClearColumn(*column);
    const FavoriteHooks hooks = FavoriteHooksOf(this);
    if (host_)
      AddFavoriteItemsFromList(*host_, *column, geometry_, hooks);
    else
      AddFavoriteItems(*column, geometry_, hooks);
  }
  SyncFavorites();
}

void CTreeMapPage::SyncFavorites() {
  // The column's items are the favourites shown (a favourite whose question is gone stays in the list, but
  // shows nowhere).
  favorites_.clear();
  for (size_t i = 0; GuiItemNode* node = FavoriteNode(i); i++)
    if (const FavoriteItemPayload* favorite = node->record ? FavoriteOf(*node->record) : nullptr)
      favorites_.push_back(favorite->entry);
  if (favorite_row_ >= favorites_.size()) favorite_row_ = favorites_.empty() ? 0 : favorites_.size() - 1;
}

void CTreeMapPage::OpenChosenFavorite() {
  if (favorite_opener_) favorite_opener_(favorite_opener_context_);
}

void CTreeMapPage::FavoriteRemoved(GuiItemNode* next) {
  // The focus moves to the item before the one that went, or to the one after it when it was the first.
  favorite_row_ = 0;
  for (size_t i = 0; GuiItemNode* node = FavoriteNode(i); i++)
    if (node == next) favorite_row_ = i;
  SyncFavorites();
  Paint();
  engine::DebugLog("Setup: favourite removed, %d in the list\n", int(board::Favorites().count()));
}

void CTreeMapPage::RemoveFavoriteEntry(const board::FavoriteEntry& entry) {
  GuiItemNode* column = FavoriteColumn();
  GuiItemNode* item = nullptr;
  for (size_t i = 0; GuiItemNode* node = FavoriteNode(i); i++)
    if (const FavoriteItemPayload* favorite = node->record ? FavoriteOf(*node->record) : nullptr;
        favorite && favorite->entry == entry)
      item = node;
  if (!column || !item) return;
  GuiItemNode* next = nullptr;
  if (RemoveFavoriteItem(*column, *item->record, &next)) FavoriteRemoved(next);
}

bool CTreeMapPage::OnAction(gui::ActionCode action) {
  if (!shown_) return false;
  // Every listener hears the key after the page: a tree item or button holding the keyboard focus would
  // take it a second time.
  TakeBackFocus();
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
      if (column_ == Column::kTree) {
        ScrollTree(action == gui::action::kPageUp ? -1 : 1);
        break;
      }
      MoveInColumn(kRowsPerPage * (action == gui::action::kPageUp ? -1 : 1));
      break;
    case gui::action::kEnter:
      Activate();
      break;
    case gui::action::kSpace:
      if (column_ == Column::kTree) ToggleRow();
      break;
    default: {
      // F4 and Delete are the chosen favourite's own keys (it opens, or leaves the list).
      GuiItemNode* favorite = column_ == Column::kFavorites ? FavoriteNode(favorite_row_) : nullptr;
      gui::CControlContainer* item = favorite ? favorite->control() : nullptr;
      if (!item) return false;
      // Delete takes the item off its list while it answers: it is held until it has.
      gui::CRefPtr<gui::CWidget> hold(item->widget());
      return item->OnKey(action);
    }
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
      // The item reports its activation to the item event handler, which adds its question.
      if (gui::CControlContainer* item = TreeControl(tree_row_)) item->OnKey(gui::action::kEnter);
      break;
    case Column::kFavorites:
      if (favorite_row_ < favorites_.size()) RemoveFavoriteEntry(favorites_[favorite_row_]);
      break;
    case Column::kButtons:
      PressButton(Button(button_));
      break;
  }
}

bool CTreeMapPage::ChosenFavorite(board::FavoriteQuestion* found) const {
  if (column_ != Column::kFavorites || favorite_row_ >= favorites_.size()) return false;
  return board::FindFavoriteQuestion(favorites_[favorite_row_], found);
}

void CTreeMapPage::ToggleRow() {
  auto* node = static_cast<gui::CTreeNodeContainer*>(TreeControl(tree_row_));
  if (!node || tree_[visible_[tree_row_]].node->set_key != tree_map_table::kLinkSet) return;
  node->OnKey(node->expanded() ? gui::action::kLeft : gui::action::kRight);
  FollowTreeFocus();
  Paint();
}

void CTreeMapPage::ScrollTree(int32_t pages) {
  GuiItemNode* page = ShownTreePage();
  gui::CControlContainer* list = page ? page->control() : nullptr;
  if (!list) return;
  // The tree's list hands the page key down its focus delegates to the item on the path's end: the focus
  // moves item by item until the list has scrolled by its view. The items must be in the focus chain for
  // that, which a rebuild elsewhere may have emptied.
  for (const TreeRow& row : tree_)
    if (gui::CControlContainer* item = row.node->control()) item->RegisterFocus();
  gui::CWidget* delegate = list->widget()->FocusDelegate();
  while (delegate && delegate->FocusDelegate() && delegate->FocusDelegate() != delegate)
    delegate = delegate->FocusDelegate();
  gui::CContainer* target = delegate ? delegate->container() : nullptr;
  if (!target || !target->IsKind(gui::CTreeNodeContainer::kKind)) target = TreeControl(tree_row_);
  if (!target) return;
  gui::CRefPtr<gui::CWidget> hold(target->widget());
  for (int32_t i = 0; i < (pages < 0 ? -pages : pages); i++)
    target->OnKey(pages < 0 ? gui::action::kPageUp : gui::action::kPageDown);
  // The item reached is the chosen one; the keyboard focus goes back to the page.
  FollowTreeFocus();
  Paint();
  engine::DebugLog("Setup: tree map scrolled to row %d, %d shown first\n", int(tree_row_),
                   int(first_tree_row()));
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
  if (GuiItemNode* bar = FindNodeById(table_.get(), tree_map_table::kTreeBar)) RefreshItemTree(*host_, *bar);
}

void CTreeMapPage::PressButton(Button button) {
  switch (button) {
    case Button::kScrollUp:
      return ScrollTree(-1);
    case Button::kScrollDown:
      return ScrollTree(1);
    case Button::kExpandAll: {
      GuiItemNode* page = ShownTreePage();
      gui::CControlContainer* list = page ? page->control() : nullptr;
      if (!list) return;
      // Every item of the tree page folds open (or shut) and the list goes back to its top.
      constexpr uint32_t kExpandEvery = 0x900F, kCollapseEvery = 0x900E;
      list->widget()->MessageToSubtree(expand_all_ ? kCollapseEvery : kExpandEvery);
      if (auto* tree = static_cast<gui::CVerticalListContainer*>(list); tree->content())
        tree->content()->SetPosition(0, 0);
      expand_all_ = !expand_all_;
      tree_row_ = 0;
      ComputeVisible();
      ShowExpandButton();
      engine::DebugLog("Setup: tree map %a, %d rows\n", expand_all_ ? "expanded all" : "collapsed all",
                       int(visible_.size()));
      break;
    }
    case Button::kRecoverDefault:
      if (GuiItemNode* column = FavoriteColumn())
        RecoverFavoriteItems(host_.get(), *column, geometry_, FavoriteHooksOf(this));
      else
        board::RecoverDefaultFavorites();
      SyncFavorites();
      break;
    case Button::kDeleteAll:
      if (GuiItemNode* column = FavoriteColumn())
        RemoveAllFavoriteItems(*column);
      else
        board::DeleteAllFavorites();
      SyncFavorites();
      break;
    case Button::kExit:
      return Hide();
  }
  Paint();
}

void CTreeMapPage::Paint() {
  // The tab column marks the tab whose tree is shown.
  for (size_t i = 0; GuiItemNode* node = TabNode(i); i++) {
    gui::CControlContainer* tab = node->control();
    if (!tab) continue;
    bool chosen = i == current_tab_;
    tab->widget()->SetBackground(
        chosen ? (column_ == Column::kTabs ? colour::kChosen : colour::kChosenElsewhere) : 0);
  }
  // The item chosen in the column in use shows the focused look. The page reads the keys itself, so no
  // widget of it keeps the keyboard focus: the focused widget hears every key after the page.
  GuiItemNode* node = nullptr;
  gui::CControlContainer* chosen = nullptr;
  switch (column_) {
    case Column::kTabs:
      node = TabNode(current_tab_);
      break;
    case Column::kTree:
      chosen = TreeControl(tree_row_);
      break;
    case Column::kFavorites:
      node = FavoriteNode(favorite_row_);
      break;
    case Column::kButtons:
      chosen = bar_button(Button(button_));
      break;
  }
  if (node) chosen = node->control();
  TakeBackFocus();
  ShowChosenLook(shown_ && chosen ? chosen->widget() : nullptr);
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
