#include "frontend/pages/form_page.h"

#include <algorithm>
#include <cstring>

#include "engine/core/debug_print.h"
#include "engine/core/format.h"
#include "engine/core/pool.h"
#include "engine/forms/callbacks.h"
#include "engine/forms/forms.h"
#include "engine/forms/ifr_layout.h"
#include "engine/forms/special_controls.h"
#include "engine/hii/strings.h"
#include "frontend/board/favorites.h"
#include "frontend/control_services.h"
#include "frontend/pages/form_page_sets.h"
#include "frontend/pages/item_values.h"
#include "frontend/pages/list_links.h"
#include "frontend/pages/order_rows.h"
#include "frontend/pages/question_map.h"
#include "frontend/pages/setup_nodes.h"
#include "frontend/screens/dialogs.h"
#include "frontend/screens/modal_dialog.h"
#include "frontend/screens/password_dialog.h"
#include "frontend/special_items.h"
#include "frontend/tree/item_event_handler.h"
#include "frontend/tree/item_model.h"
#include "frontend/tree/item_payloads.h"
#include "frontend/tree/item_tree.h"
#include "frontend/tree/widget_factory.h"
#include "gui/controls/entry/date_time_container.h"
#include "gui/controls/entry/push_button_container.h"
#include "gui/controls/owner_events.h"
#include "gui/toolkit/containers/control_row_container.h"
#include "gui/toolkit/containers/page_container.h"
#include "gui/toolkit/core/widget.h"
#include "platform/byte_reader.h"
#include "platform/system.h"
#include "resources/string_ids.h"
#include "textui/controls/page_defaults.h"

namespace frontend::pages {

// The page's root: a page container, so that the frame can slide it in when pages change; it hears the keys
// and navigation requests that no control of the page took.
class CFormPageRoot : public gui::CPageContainer {
 public:
  CFormPageRoot(gui::CWidget* parent, CFormPage& page) : CPageContainer(parent), page_(&page) {}
  void Forget() { page_ = nullptr; }
  bool OnKey(gui::ActionCode action) override {
    if (page_) page_->Unhandled(action);
    return false;
  }
  void OnMessage(uint32_t code) override {
    // A control turns Left, Right and Tab into requests to its ancestors; the page has no use for them,
    // and Left and Right go on up (to the frame's tab bar, where the page is one of its tabs').
    for (const auto& [message, action] : kRequests)
      if (code == message && page_) page_->Unhandled(action);
    if (code == kLeftRequest || code == kRightRequest) widget()->MessageToContainerAncestor(code);
  }
  void OnTimer(int32_t id) override {
    if (id == CPageTimer::kTimerId && page_) page_->RefreshTimedValues();
  }

 private:
  // The container messages of those requests (gui::CControlContainer's key table).
  static constexpr uint32_t kLeftRequest = 0x9006, kRightRequest = 0x9007, kTabRequest = 0x900D;
  static constexpr std::pair<uint32_t, gui::ActionCode> kRequests[] = {{kLeftRequest, gui::action::kLeft},
                                                                       {kRightRequest, gui::action::kRight},
                                                                       {kTabRequest, gui::action::kTab}};
  CFormPage* page_;
};

namespace {

using engine::SetupControlRecord;
using engine::forms::ControlType;

// Owner values: the row (from 1) in the low half, the part of the row in the high half.
enum class Part : uint64_t { Value = 0, Prompt = 1, Row = 2, Back = 3 };
constexpr uint64_t OwnerValueOf(size_t row, Part part) { return (uint64_t(part) << 32) | uint64_t(row + 1); }
constexpr uint32_t kRowFocusEvent = gui::CControlRowContainer::kFocusEvent;
constexpr size_t kNumberBytes = 8, kIndexBytes = 4;
// The board's form whose page lists the user's favourite questions after its own rows.
constexpr uint16_t kMyFavoriteForm = 10003;
// The board's form that setup never shows as a page, and the form set whose first form is shown only when
// setup was asked to start on a page of its own.
constexpr uint16_t kNeverShownForm = 10005, kStartOnlyForm = 1;
constexpr efi::Guid kStartOnlyFormset = efi::MakeGuid("80E1202E-2697-4264-9CC9-80762C3E5863");

// Appends a node to `parent`: its layout type, its set and its item.
GuiItemNode* AddNode(GuiItemNode& parent, uint32_t set, LayoutType layout, ItemTag tag, uint32_t item_type,
                     const ItemKey& key = {}) {
  auto node = std::make_unique<GuiItemNode>();
  node->record = std::make_unique<GuiItemRecord>();
  node->record->tag = tag;
  node->record->item_type = item_type;
  node->record->key = key;
  node->layout = layout;
  node->set_key = set;
  node->Raise(RedrawLevel::All);
  GuiItemNode* made = node.get();
  AppendChildNode(parent, std::move(node));
  return made;
}

gui::CWidget* WidgetOf(const GuiItemNode* node) {
  gui::CContainer* container = node ? node->container.get() : nullptr;
  return container ? container->widget() : nullptr;
}

ControlType TypeOf(const SetupControlRecord& q) {
  return ControlType(q.control_type & engine::forms::kControlTypeMask);
}

// Whether two time records agree in what a date row (year, month, day) or a time row (hours, minutes,
// seconds) shows of them.
bool SameClockHalf(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, LayoutType layout) {
  if (a.size() < sizeof(efi::Time) || b.size() < sizeof(efi::Time)) return false;
  efi::Time x{}, y{};
  std::memcpy(&x, a.data(), sizeof(x));
  std::memcpy(&y, b.data(), sizeof(y));
  if (layout == LayoutType::Date) return x.year == y.year && x.month == y.month && x.day == y.day;
  return x.hour == y.hour && x.minute == y.minute && x.second == y.second;
}

int FormIdOf(uint16_t page_number) {
  const engine::forms::ParsedPage* page = engine::forms::Page(page_number);
  return page ? int(page->record.form_id) : -1;
}

bool IsSeparator(const SetupControlRecord& q) {
  return TypeOf(q) == ControlType::Text && PromptText(q) == kSeparatorText;
}

// A value control takes the focus when the question may be edited here: a date or a time in the editor of
// its own control (the frame's clock opens the dialog for both); texts and actions have nothing to edit.
bool ValueEditable(const SetupControlRecord& q) {
  if (q.flags & engine::control_flag::kReadOnly) return false;
  switch (TypeOf(q)) {
    case ControlType::Text:
    case ControlType::Subtitle:
    case ControlType::Action:
      return false;
    default:
      return true;
  }
}

// The questions whose refresh goes through their driver's callback rather than a read of their store.
bool IsChoiceOrString(const SetupControlRecord& q) {
  ControlType t = TypeOf(q);
  return t == ControlType::OneOf || t == ControlType::CheckBox || t == ControlType::BoardCheckBox ||
         t == ControlType::String;
}

bool PromptIsButton(const SetupControlRecord& q) {
  if (q.flags & engine::control_flag::kReadOnly) return false;
  ControlType t = TypeOf(q);
  return t == ControlType::Ref || t == ControlType::Password || t == ControlType::Action ||
         t == ControlType::OrderedList || t == ControlType::ResetButton;
}

constexpr char kUnnamedStatus[] = "Error";
// A reset button that names no default store.
constexpr uint16_t kNoDefaultStore = 0xFFFF;

// The box after a driver refused a change: which setting, and the driver's answer in words.
void ShowChangeRefused(const SetupControlRecord& q, efi::Status status) {
  std::u16string prompt = PromptText(q);
  const char* cause = engine::StatusCodeText(status);
  if (!cause) cause = engine::StatusCodeName(status);
  if (!cause) cause = kUnnamedStatus;
  std::u16string format = OwnText(uint16_t(StringId::ChangeRefused));
  engine::PoolPtr<efi::Char16> text(
      engine::FormatWideAlloc(reinterpret_cast<const efi::Char16*>(format.c_str()),
                              reinterpret_cast<const efi::Char16*>(prompt.c_str()), cause));
  if (!text) return;
  efi::Ignore(GuiMessageBoxIdText(uint16_t(StringId::WarningTitle),
                                  reinterpret_cast<const char16_t*>(text.get()), kBoxOk, nullptr));
  engine::DebugLog("Setup: refusal of question %d told\n", int(q.question_id));
}

// The warning that the question's form gives for the value just stored, in the question's own words, with
// its time-out; no text when none holds. The value is kept either way: the user is only told.
struct StoredWarning {
  engine::PoolPtr<efi::Char16> text;
  uint8_t seconds = 0;
};
StoredWarning StoredValueWarning(const SetupControlRecord& q) {
  StoredWarning out;
  engine::forms::QuestionWarning warning;
  if (!engine::forms::FindQuestionWarning(&q, &warning)) return out;
  out.text.reset(
      engine::GetHiiString(reinterpret_cast<efi::HiiHandle>(uintptr_t(q.hii_handle)), warning.text));
  out.seconds = warning.timeout;
  return out;
}

// The box stays until Ok, or closes by itself after the warning's time-out when it has one.
void ShowStoredValueWarning(uint16_t question_id, const StoredWarning& warning) {
  engine::DebugLog("Setup: warning of question %d shown\n", int(question_id));
  efi::Ignore(GuiMessageBoxTimed(uint16_t(StringId::WarningTitle),
                                 reinterpret_cast<const char16_t*>(warning.text.get()), warning.seconds));
  engine::DebugLog("Setup: warning of question %d told\n", int(question_id));
}

}  // namespace

struct CFormPage::Row {
  GuiItemNode* node = nullptr;
  GuiItemNode* prompt = nullptr;
  GuiItemNode* value = nullptr;
  ValueControl control;
  uint16_t link = 0xFFFF;
  // A list element's own help (a form set's, a numbered position's); the question's when empty.
  std::u16string element_help;
  uint16_t element = 0xFFFF;    // the position an option-list row edits; 0xFFFF for other rows
  uint16_t list_link = 0xFFFF;  // the element a link row of a list stands for; 0xFFFF for other rows
  uint64_t link_driver = 0;     // the package of that element's driver, when it has one of its own
  ReadoutPlan readout_plan;
  GuiItemNode* readouts[kMostReadouts] = {};
  uint8_t countdown = 0, period = 0;  // refresh interval in page ticks; 0: never
  bool value_enabled = false, prompt_enabled = false;
  bool editing = false;            // a date or time editor is open in the value
  bool waits_for_pointer = false;  // its refresh waits while a pointer button is held
};

namespace {

// The pages built now: the item event handler hands their setup items' events back to the page that holds
// the item.
std::vector<CFormPage*>& LivePages() {
  static std::vector<CFormPage*> pages;
  return pages;
}

}  // namespace

void CFormPage::OnSetupItemEvent(GuiItemRecord& record, uint32_t code, const void* data) {
  for (CFormPage* page : LivePages())
    if (uint64_t owner_value = page->OwnerValueOfRecord(record);
        owner_value != gui::CControlContainer::kNoOwner)
      return page->OnControlEvent(owner_value, code, data);
}

void CFormPage::OnFormRowEvent(GuiItemRecord& record, const void* data) {
  OnSetupItemEvent(record, kRowFocusEvent, data);
}

uint64_t CFormPage::OwnerValueOfRecord(const GuiItemRecord& record) const {
  for (size_t i = 0; i < rows_.size(); i++) {
    const Row& row = rows_[i];
    if (row.node->record.get() == &record) return OwnerValueOf(i, Part::Row);
    if (row.prompt->record.get() == &record) return OwnerValueOf(i, Part::Prompt);
    if (row.value && row.value->record.get() == &record) return OwnerValueOf(i, Part::Value);
  }
  return gui::CControlContainer::kNoOwner;
}

bool CFormPage::HasFormPage(uint16_t page_number) {
  const engine::forms::ParsedPage* page = engine::forms::Page(page_number);
  if (!page) return false;
  if (IsBoardForm(page->record, kNeverShownForm)) return false;
  const engine::forms::ParseTables& t = engine::forms::Tables();
  bool start_only = page->record.form_id == kStartOnlyForm && page->record.formset_index < t.class_count &&
                    t.classes[page->record.formset_index].guid == kStartOnlyFormset;
  return !(start_only && engine::Tables().start_page == 0);
}

CFormPage::CFormPage(gui::CGuiContext& gui, const ScreenGeometry& geometry, gui::CWidget* parent,
                     uint16_t page_number, IFormPageClient* client, BackHeader header)
    : gui_(gui), geometry_(geometry), client_(client), page_(page_number) {
  const uint64_t started = gui_.application().clock().NowMs();
  const engine::forms::ParsedPage* page = engine::forms::Page(page_number);
  root_ = std::make_unique<GuiItemNode>();
  root_->record = std::make_unique<GuiItemRecord>();
  root_->record->tag = ItemTag::Setup;
  root_->record->item_type = item_type::kPage;
  root_->record->key = ItemKey{page_number};
  root_->record->page_number = page_number;
  root_->record->form_id = page ? page->record.form_id : uint16_t(0);
  root_->layout = LayoutType::Page;
  root_->set_key = set_key::kPage;
  events_ = &CurrentItemEvents();
  host_ = std::make_unique<TreeHost>();
  host_->gui = &gui_;
  host_->geometry = geometry_;
  host_->owner = events_;
  if (HasFormPage(page_number)) {
    // The root hears what no control of the page took; its picture and its list come from the factory, and
    // all three take their places from their sets.
    root_->container = new CFormPageRoot(parent, *this);
    GuiItemNode* picture = AddNode(*root_, set_key::kPagePicture, LayoutType::Picture, ItemTag::Static, 0);
    list_ = AddNode(*root_, set_key::kList, LayoutType::VerticalList, ItemTag::Setup, item_type::kForm,
                    ItemKey{page_number});
    list_->record->page_number = root_->record->page_number;
    list_->record->form_id = root_->record->form_id;
    ApplyAttributeSets(*root_, FormPageSets(), geometry_);
    CreateTreeWidgets(*host_, *root_);
    InitTreeWidgets(*host_, *root_, BindStage::Bind);
    // The page and its list take input through their rows; the picture only needs its state to show.
    ForEachNode(root_.get(), [](GuiItemNode& n) { n.redraw = RedrawLevel::None; });
    picture->Raise(RedrawLevel::State);
    RefreshItemTree(*host_, *root_);
    if (header == BackHeader::Shown && page && page->record.parent_page)
      AddBackHeader(page->record.parent_page);
  } else {
    engine::DebugLog("Setup: form %d has no form page\n", page ? int(page->record.form_id) : -1);
  }
  events_->BindSetupItemEvents(&CFormPage::OnSetupItemEvent);
  events_->RegisterTree(root_.get());
  LivePages().push_back(this);
  BuildRows();
  Refresh();
  // The page timer: the periodic refresh of the rows whose questions ask for one.
  TakePageTimer();
  engine::DebugLog("Setup: form %d built with %d rows in %d ms\n", page ? int(page->record.form_id) : -1,
                   int(rows_.size()), int(gui_.application().clock().NowMs() - started));
}

CFormPage::~CFormPage() {
  if (gone_) *gone_ = true;
  std::erase(LivePages(), this);
  events_->UnregisterTree(root_.get());
  // The controls may outlive the page inside the widget tree for a moment: they must not call it.
  for (Row& row : rows_)
    for (GuiItemNode* node : {row.node, row.prompt, row.value})
      if (gui::CControlContainer* c = ControlOf(node)) c->SetOwner(nullptr);
  if (gui::CControlContainer* c = ControlOf(back_button_)) c->SetOwner(nullptr);
  if (auto* root = static_cast<CFormPageRoot*>(root_->container.get())) root->Forget();
  // The nodes take their widgets off the screen as they go.
  root_.reset();
}

size_t CFormPage::row_count() const { return rows_.size(); }
const GuiItemNode* CFormPage::row_node(size_t row) const {
  return row < rows_.size() ? rows_[row].node : nullptr;
}
const GuiItemNode* CFormPage::value_node(size_t row) const {
  return row < rows_.size() ? rows_[row].value : nullptr;
}

gui::CControlContainer* CFormPage::ControlOf(const GuiItemNode* node) {
  return node ? node->control() : nullptr;
}

void CFormPage::BuildRows() {
  const engine::forms::ParsedPage* page = engine::forms::Page(page_);
  if (!list_ || !page || !page->controls) return;
  for (uint32_t i = 0; i < page->record.control_count; i++) {
    const SetupControlRecord* q = page->controls[i];
    if (!q || !HasRow(*q)) continue;
    engine::forms::AnnounceListRows(*q);
    if (IsListLinkTemplate(*q))
      AddListLinks(i, *q);
    else if (OptionListRowsOf(*q) != OptionListRows::None)
      AddOptionListRows(i, *q);
    else
      AddRow(page_, i, *q);
  }
  if (IsBoardForm(page->record, kMyFavoriteForm)) AddFavoriteRows(*page);
  dynamic_ = DynamicElements();
}

std::vector<CFormPage::ListElements> CFormPage::DynamicElements() const {
  std::vector<ListElements> lists;
  const engine::forms::ParsedPage* page = engine::forms::Page(page_);
  for (uint32_t i = 0; page && page->controls && i < page->record.control_count; i++) {
    const SetupControlRecord* q = page->controls[i];
    if (!q || !HasRow(*q)) continue;
    ListElements list{i};
    if (IsListLinkTemplate(*q)) {
      // An element is its prompt and the page it leads to.
      for (const ListLink& link : ListLinksOf(page_, *q)) {
        list.texts.push_back(link.prompt);
        list.texts.push_back(std::u16string(1, char16_t(link.target)));
      }
    } else if (OptionListRowsOf(*q) != OptionListRows::None) {
      uint16_t count = OptionListRowCount(*q);
      for (uint16_t e = 0; e < count; e++) list.texts.push_back(OptionListRowPrompt(*q, e));
    } else {
      continue;
    }
    lists.push_back(std::move(list));
  }
  return lists;
}

bool CFormPage::RebuildDynamicNodes() {
  if (!list_) return false;
  // The drivers of announced lists hear first that their list is about to be read; what they do may build
  // the engine's tables anew, so no record is held across it.
  if (const engine::forms::ParsedPage* page = engine::forms::Page(page_); page && page->controls)
    for (uint32_t i = 0; i < page->record.control_count; i++) {
      page = engine::forms::Page(page_);
      if (!page || !page->controls || i >= page->record.control_count) break;
      if (const SetupControlRecord* q = page->controls[i]; q && HasRow(*q))
        engine::forms::AnnounceListRows(*q);
    }
  std::vector<ListElements> now = DynamicElements();
  if (now == dynamic_) return false;
  // The row that had the focus keeps it when it is still there.
  RowMark focused = row_mark(focused_);
  gui::CWidget* had_focus = gui_.focus().current();
  bool focus_on_page = false;
  for (gui::CWidget* w = had_focus; w && !focus_on_page; w = w->parent()) focus_on_page = w == root_widget();
  bool same_lists = now.size() == dynamic_.size();
  for (size_t l = 0; same_lists && l < now.size(); l++) same_lists = now[l].position == dynamic_[l].position;
  if (same_lists) {
    // Only the lists whose elements changed are expanded again; every other row keeps its nodes.
    const engine::forms::ParsedPage* page = engine::forms::Page(page_);
    for (size_t l = 0; page && page->controls && l < now.size(); l++)
      if (now[l].texts != dynamic_[l].texts && now[l].position < page->record.control_count)
        if (const SetupControlRecord* q = page->controls[now[l].position])
          ExpandSpecialControl(now[l].position, *q);
    dynamic_ = std::move(now);
  } else {
    // The page's questions are others than its rows': every row goes with its widgets; the header stays.
    for (Row& row : rows_) {
      for (GuiItemNode* node : {row.node, row.prompt, row.value})
        if (gui::CControlContainer* c = ControlOf(node)) c->SetOwner(nullptr);
      std::unique_ptr<GuiItemNode> gone = RemoveChildNode(*list_, row.node);
    }
    rows_.clear();
    BuildRows();
  }
  focused_ = 0;
  Refresh();
  engine::DebugLog("Setup: rows of form %d built again: %d rows\n", FormIdOf(page_), int(rows_.size()));
  if (!focus_on_page) return true;
  // A kept row still holds its widget, and the focus stays on it.
  for (size_t i = 0; had_focus && gui_.focus().current() == had_focus && i < rows_.size(); i++)
    for (GuiItemNode* node : {rows_[i].prompt, rows_[i].value})
      if (ControlOf(node) && ControlOf(node)->widget() == had_focus) {
        focused_ = i;
        return true;
      }
  if (!FocusMarkedRow(focused)) FocusFirst();
  return true;
}

void CFormPage::ExpandSpecialControl(uint32_t position, const SetupControlRecord& list_question) {
  auto in_run = [&](const Row& row) {
    return row.node->record->key.page == page_ && row.node->record->key.position == position;
  };
  size_t first = 0;
  while (
      first < rows_.size() && !in_run(rows_[first]) &&
      !(rows_[first].node->record->key.page == page_ && rows_[first].node->record->key.position > position))
    first++;
  size_t end = first;
  while (end < rows_.size() && in_run(rows_[end])) end++;

  bool links = IsListLinkTemplate(list_question);
  std::vector<ListLink> elements = links ? ListLinksOf(page_, list_question) : std::vector<ListLink>{};
  size_t count = links ? elements.size() : OptionListRowCount(list_question);
  if (count == end - first) {
    // Mode 0: each row takes its element, in place.
    for (size_t e = 0; e < count; e++) {
      Row& row = rows_[first + e];
      auto* shown = PayloadOf<ListElementPayload>(*row.prompt->record);
      if (!shown) {
        row.prompt->record->payload = std::make_unique<ListElementPayload>();
        shown = PayloadOf<ListElementPayload>(*row.prompt->record);
      }
      if (links) {
        shown->prompt = std::move(elements[e].prompt);
        row.link = elements[e].target;
        row.list_link = elements[e].element;
        row.link_driver = elements[e].driver;
        row.element_help = std::move(elements[e].help);
      } else {
        shown->prompt = OptionListRowPrompt(list_question, uint16_t(e));
      }
    }
    engine::DebugLog("Setup: %d rows of list question %d bound to their elements again\n", int(count),
                     int(list_question.question_id));
    return;
  }

  // Mode 1: the run goes with its widgets, and the list's new rows take its place.
  GuiItemNode* anchor = first < rows_.size() ? rows_[first].node->previous()
                        : rows_.empty()      ? nullptr
                                             : rows_.back().node;
  if (first == rows_.size() && first > 0) anchor = rows_[first - 1].node;
  if (!anchor && back_button_) anchor = back_button_->parent();
  for (size_t i = first; i < end; i++) {
    for (GuiItemNode* node : {rows_[i].node, rows_[i].prompt, rows_[i].value})
      if (gui::CControlContainer* c = ControlOf(node)) c->SetOwner(nullptr);
    std::unique_ptr<GuiItemNode> gone = RemoveChildNode(*list_, rows_[i].node);
  }
  rows_.erase(rows_.begin() + ptrdiff_t(first), rows_.begin() + ptrdiff_t(end));
  size_t made = rows_.size();
  if (links)
    AddListLinks(position, list_question);
  else
    AddOptionListRows(position, list_question);
  // The new rows were appended: their nodes, widgets and entries move to the run's place.
  for (size_t i = made; i < rows_.size(); i++) {
    GuiItemNode* node = rows_[i].node;
    InsertChildNodeAfter(*list_, anchor, RemoveChildNode(*list_, node));
    anchor = node;
  }
  std::rotate(rows_.begin() + ptrdiff_t(first), rows_.begin() + ptrdiff_t(made), rows_.end());
  // The rows' widgets stand in the list's own order too (a list may hold them in an inner container).
  gui::CWidget* row_widget = rows_.empty() ? nullptr : WidgetOf(rows_[0].node);
  if (gui::CWidget* list = row_widget ? row_widget->parent() : nullptr) {
    std::vector<gui::CWidget*> order;
    for (GuiItemNode* node = list_->first_child(); node; node = node->next())
      if (gui::CWidget* w = WidgetOf(node); w && w->parent() == list) order.push_back(w);
    for (const gui::CRefPtr<gui::CWidget>& child : list->children())
      if (std::find(order.begin(), order.end(), child.get()) == order.end()) order.push_back(child.get());
    list->ReorderChildren(order);
    list->Relayout();
  }
  RenumberRows(first);
}

void CFormPage::RenumberRows(size_t first) {
  // Records name the rows of their events; what reports to the page itself names its row by place.
  for (size_t i = first; i < rows_.size(); i++) {
    Row& row = rows_[i];
    for (auto [node, part] : {std::pair{row.node, Part::Row}, std::pair{row.prompt, Part::Prompt},
                              std::pair{row.value, Part::Value}}) {
      gui::CControlContainer* c = ControlOf(node);
      if (!c || !node->record) continue;
      bool by_record = node->record->tag == ItemTag::Setup && node->layout != LayoutType::Date &&
                       node->layout != LayoutType::Time;
      if (!by_record) c->SetOwnerValue(OwnerValueOf(i, part));
    }
  }
  std::vector<gui::CWidget*> chain;
  if (gui::CControlContainer* c = ControlOf(back_button_)) chain.push_back(c->widget());
  for (Row& row : rows_)
    for (GuiItemNode* node : {row.prompt, row.value})
      if (gui::CControlContainer* c = ControlOf(node)) chain.push_back(c->widget());
  gui_.focus().Reorder(chain);
}

void CFormPage::AddListLinks(uint32_t position, const SetupControlRecord& list_question) {
  std::vector<ListLink> links = ListLinksOf(page_, list_question);
  for (ListLink& link : links) {
    // What each row shows, for whoever watches the debug log.
    if (IsFormsetListTemplate(list_question))
      engine::DebugLog("Setup: form set %d listed as row %d: %s\n", int(link.target), int(rows_.size()),
                       reinterpret_cast<const efi::Char16*>(link.prompt.c_str()));
    else
      engine::DebugLog("Setup: element %d of list question %d shown as row %d: %s\n", int(link.element),
                       int(list_question.question_id), int(rows_.size()),
                       reinterpret_cast<const efi::Char16*>(link.prompt.c_str()));
    AddRow(page_, position, list_question, kNoListElement, std::move(link.prompt));
    Row& row = rows_.back();
    row.link = link.target;
    row.list_link = link.element;
    row.link_driver = link.driver;
    row.element_help = std::move(link.help);
  }
}

void CFormPage::AddOptionListRows(uint32_t position, const SetupControlRecord& list_question) {
  uint16_t count = OptionListRowCount(list_question);
  for (uint16_t e = 0; e < count; e++) {
    std::u16string prompt = OptionListRowPrompt(list_question, e);
    // What each place shows, for whoever watches the debug log.
    std::u16string shown = OptionListRowText(list_question, e);
    engine::DebugLog("Setup: %s: %s\n", reinterpret_cast<const efi::Char16*>(prompt.c_str()),
                     reinterpret_cast<const efi::Char16*>(shown.c_str()));
    AddRow(page_, position, list_question, e, std::move(prompt));
  }
  engine::DebugLog("Setup: option list of question %d shown as %d rows\n", int(list_question.question_id),
                   int(count));
}

void CFormPage::AddFavoriteRows(const engine::forms::ParsedPage& favorites_page) {
  // Each favourite is the question of its own form in the board's form set, found by its numbers; an
  // entry whose form or question is gone shows nothing. The row edits the question where it lives.
  const board::FavoriteList& favorites = board::Favorites();
  for (size_t f = 0; f < favorites.count(); f++) {
    const board::FavoriteEntry& entry = favorites.at(f);
    uint16_t number = 0;
    const engine::forms::ParsedPage* page = FindPageByFormId(entry.form_id, &number);
    if (!page || !page->controls || page->record.hii_handle != favorites_page.record.hii_handle) continue;
    for (uint32_t i = 0; i < page->record.control_count; i++) {
      const SetupControlRecord* q = page->controls[i];
      if (q && q->sequence_number == entry.sequence && q->sub_number == entry.sub_number && HasRow(*q) &&
          !board::IsListQuestion(*q)) {
        AddRow(number, i, *q);
        break;
      }
    }
  }
}

void CFormPage::AddBackHeader(uint16_t parent) {
  GuiItemNode* row = AddNode(*list_, set_key::kBackRow, LayoutType::ControlRow, ItemTag::Static, 0);
  GuiItemNode* arrow = AddNode(*row, set_key::kBackArrow, LayoutType::Picture, ItemTag::Setup, 0);
  back_button_ = AddNode(*row, set_key::kBackButton, LayoutType::PushButton, ItemTag::Static,
                         item_type::kFormPath, ItemKey{page_});
  auto path = std::make_unique<FormPathPayload>();
  path->page_index = page_;
  back_button_->record->payload = std::move(path);
  back_button_->value_type = uint32_t(gui::ValueType::Text);
  back_button_->has_callback = true;
  CreateTreeWidgets(*host_, *row);
  ForEachNode(row, [](GuiItemNode& n) { n.redraw = RedrawLevel::None; });
  Bind(*row, gui::CControlContainer::kNoOwner);
  Bind(*arrow, gui::CControlContainer::kNoOwner);
  ControlOf(arrow)->Enable(false);
  auto* button = static_cast<gui::CPushButtonContainer*>(ControlOf(back_button_));
  Bind(*back_button_, OwnerValueOf(0, Part::Back));
  button->label()->SetAlignment(gui::HorizontalAlign::Left, gui::VerticalAlign::Centre);
  engine::DebugLog("Setup: form path of form %d: %s\n", FormIdOf(page_),
                   reinterpret_cast<const efi::Char16*>(BuildBreadcrumb(page_).c_str()));
  // The form path, the button's state and its place in the focus chain come through its level.
  back_button_->Raise(RedrawLevel::All);
  RefreshItemTree(*host_, *back_button_);
  back_target_ = parent;
}

void CFormPage::Bind(GuiItemNode& node, uint64_t owner_value) {
  gui::CControlContainer* control = ControlOf(&node);
  if (!control) return;
  control->SetOwnerValue(owner_value);
  std::span<const frontend::AttributeSetRow> sets = FormPageSets();
  for (size_t i = 0; i < sets.size() && sets[i].key; i++)
    if (sets[i].key == node.set_key) {
      BuildAttributeList(node.attributes, sets.subspan(i), geometry_);
      break;
    }
  if (!node.attributes.empty()) control->ApplyAttributes(node.attributes.entries());
  // A question's row, prompt and value report to the item event handler, which hands them back by their
  // record; the rest of the page (its header, a date or a time whose editor tells its state) to the page.
  bool by_record = node.record && node.record->tag == ItemTag::Setup &&
                   owner_value != gui::CControlContainer::kNoOwner && node.layout != LayoutType::Date &&
                   node.layout != LayoutType::Time;
  if (!by_record) return control->SetOwner(this);
  if (node.record->item_type == item_type::kControlRow)
    node.record->row_callback = &CFormPage::OnFormRowEvent;
  control->SetOwnerValue(frontend::OwnerValueOf(*node.record));
  control->SetOwner(events_);
}

void CFormPage::AddRow(uint16_t page_number, uint32_t position, const SetupControlRecord& q, uint16_t element,
                       std::u16string element_prompt) {
  ItemKey key = KeyOf(page_number, position, q);
  size_t index = rows_.size();
  Row row;
  // A list's elements are its question's copies: their rows are made as any element's.
  ControlNodes nodes =
      element != kNoListElement ? AddControlNodes(*list_, key, q) : AddFormRowNodes(*list_, key, q);
  row.node = nodes.row;
  row.prompt = nodes.prompt;
  row.value = nodes.value;
  row.element = element;
  // A row of a list shows its element: its own prompt, and the place it edits.
  if (!element_prompt.empty()) {
    auto shown = std::make_unique<ListElementPayload>();
    shown->prompt = std::move(element_prompt);
    row.prompt->record->payload = std::move(shown);
  }
  if (row.value && element != kNoListElement) {
    auto place = std::make_unique<ListElementPayload>();
    place->element = element;
    row.value->record->payload = std::move(place);
  }

  bool separator = IsSeparator(q);
  PromptControl prompt = PromptOf(q, separator);
  ReadoutPlan readouts = PlanReadouts(uint16_t(FormIdOf(page_number)), q);
  if (readouts.count) row.prompt->set_key = AdjustPromptKeyByReadoutCount(row.prompt->set_key, readouts.kind);
  // The live readouts sit between the prompt and the value, the prompt narrowed by their room.
  row.readout_plan = readouts;
  GuiItemNode* after = row.prompt;
  for (uint8_t k = 0; k < readouts.count; k++) {
    auto box = std::make_unique<GuiItemNode>();
    box->record = std::make_unique<GuiItemRecord>();
    box->record->tag = ItemTag::Setup;
    box->record->item_type = item_type::kDramReadout;
    box->record->key = key;
    auto readout = std::make_unique<DramReadoutPayload>();
    readout->key = readouts.key;
    readout->form_id = uint16_t(FormIdOf(page_number));
    readout->selector = readouts.selectors[k];
    readout->question = key;
    box->record->payload = std::move(readout);
    box->layout = LayoutType::CaptionPicture;
    box->value_type = uint32_t(gui::ValueType::Text);
    box->set_key = readouts.box_keys[k];
    box->record->refresh_countdown = box->record->refresh_period = kReadoutRefreshTicks;
    box->Raise(RedrawLevel::All);
    row.readouts[k] = box.get();
    InsertChildNodeAfter(*row.node, after, std::move(box));
    after = row.readouts[k];
  }
  ControlType type = TypeOf(q);
  if (type == ControlType::Ref) {
    row.link = q.ref_page;
    // The links of the page, for whoever watches the debug log.
    engine::DebugLog("Setup: row %d of form %d links to page %d\n", int(index), FormIdOf(page_number),
                     int(q.ref_page));
    GuiItemNode* arrow = AddNode(*row.node, set_key::kLinkArrow, LayoutType::Picture, ItemTag::Setup, 0, key);
    // The arrow comes right after the prompt and its readouts.
    if (arrow->previous() != after) InsertChildNodeAfter(*row.node, after, RemoveChildNode(*row.node, arrow));
  }

  // The widgets, in the order of the row's nodes: the row places them one after another from its start, so
  // the value stands in the column after the prompt and its readouts.
  CreateTreeWidgets(*host_, *row.node);
  // What the row shows is filled below; its levels only carry what changes from here on.
  ForEachNode(row.node, [](GuiItemNode& n) { n.redraw = RedrawLevel::None; });
  Bind(*row.node, OwnerValueOf(index, Part::Row));
  for (GuiItemNode* child = row.node->first_child(); child; child = child->next()) {
    gui::CControlContainer* control = ControlOf(child);
    if (!control) continue;
    if (child == row.prompt) {
      Bind(*child, OwnerValueOf(index, Part::Prompt));
      // A button prompt reads like the other prompts: its text starts at the left.
      if (child->layout == LayoutType::PushButton)
        static_cast<gui::CPushButtonContainer*>(control)->label()->SetAlignment(gui::HorizontalAlign::Left,
                                                                                gui::VerticalAlign::Centre);
      row.prompt_enabled = prompt.look == PromptLook::Button && PromptIsButton(q);
      control->Enable(row.prompt_enabled);
    } else if (child == row.value) {
      row.control = FormRowValueControl(q);
      Bind(*child, OwnerValueOf(index, Part::Value));
      // An action's value line, as wide as its button, goes under it; while it has nothing to show it
      // takes no room, or every action row would be two lines high.
      if (type == ControlType::Action && GetItemText(*child->record).empty()) control->widget()->SetWidth(0);
      // A date or a time tells the page of its editing itself.
      row.value_enabled =
          ValueEditable(q) && (row.control.reports || type == ControlType::Date || type == ControlType::Time);
      control->Enable(row.value_enabled);
    } else {
      // The link arrow and the readout boxes show what their pictures and their items give them.
      Bind(*child, gui::CControlContainer::kNoOwner);
      control->Enable(false);
    }
  }
  const engine::forms::ParsedPage* own_page = engine::forms::Page(page_number);
  uint16_t form_id = own_page ? own_page->record.form_id : uint16_t(0);
  row.countdown = row.period = RefreshTicks(q, form_id);
  row.waits_for_pointer = RefreshWaitsForPointer(q, form_id);
  // A date or time row that shows the clock follows it, whether or not its form asks for a refresh.
  if ((type == ControlType::Date || type == ControlType::Time) && !row.period) row.countdown = row.period = 1;
  row.node->record->refresh_countdown = row.countdown;
  row.node->record->refresh_period = row.period;
  rows_.push_back(row);
  // The first fill comes through the levels, as every later one: texts, and a value with its range.
  Row& added = rows_.back();
  for (GuiItemNode* node = added.node->first_child(); node; node = node->next())
    if (node->layout == LayoutType::Picture || node->layout == LayoutType::CaptionPicture)
      node->Raise(node->value_type ? RedrawLevel::ValueText : RedrawLevel::State);
  if (ControlOf(added.prompt) && ControlOf(added.prompt)->AsStyled())
    added.prompt->Raise(RedrawLevel::ValueText);
  if (added.value) added.value->Raise(added.value->value_kind ? RedrawLevel::All : RedrawLevel::ValueText);
  ApplyAccess(added, GetItemAccessState(q), true);
  RegisterRowFocus(added);
}

void CFormPage::RaisePrompt(Row& row) {
  gui::CControlContainer* prompt = ControlOf(row.prompt);
  if (!prompt || prompt->AsStyled() == nullptr) return;
  if (GetItemText(*row.prompt->record) != prompt->value()) row.prompt->Raise(RedrawLevel::ValueText);
}

bool CFormPage::CountReadoutsDown(Row& row) {
  bool due = false;
  for (GuiItemNode* box : row.readouts) {
    if (!box || !box->record->refresh_countdown || --box->record->refresh_countdown) continue;
    box->record->refresh_countdown = box->record->refresh_period;
    due = true;
  }
  return due;
}

void CFormPage::RaiseReadouts(Row& row) {
  for (GuiItemNode* box : row.readouts) {
    gui::CControlContainer* control = ControlOf(box);
    if (control && GetItemText(*box->record) != control->value()) box->Raise(RedrawLevel::ValueText);
  }
}

void CFormPage::RaiseValue(Row& row) {
  gui::CControlContainer* value = ControlOf(row.value);
  // An open date or time editor works on its own copy: what the clock says meanwhile waits for its close.
  if (!value || row.editing) return;
  std::vector<uint8_t> bytes = GetItemText(*row.value->record);
  // A date shows no seconds: the clock ticking on is no change to it (nor a new day to a time).
  if ((row.control.layout == LayoutType::Date || row.control.layout == LayoutType::Time) &&
      value->valueType() == row.control.type && SameClockHalf(value->value(), bytes, row.control.layout))
    return;
  // A range that changed (a one-of's options follow its conditions) fills the control anew.
  if (row.control.kind != gui::ValueKind{}) {
    std::unique_ptr<gui::Constraints> range = BuildValueRange(*row.value);
    const gui::Constraints* old = value->constraints();
    bool same = (!old && !range) ||
                (old && range && old->options.size() == range->options.size() && old->min == range->min &&
                 old->max == range->max && old->max_length == range->max_length);
    for (size_t i = 0; same && range && i < range->options.size(); i++)
      same = old->options[i].text == range->options[i].text;
    if (!same || value->valueType() != row.control.type) return row.value->Raise(RedrawLevel::All);
  }
  if (value->valueType() != row.control.type || bytes != value->value())
    row.value->Raise(RedrawLevel::ValueText);
}

void CFormPage::ShowRaised(Row& row) {
  RefreshItemTree(*host_, *row.node);
  // The page's own rule of what takes input: a date or a time edits in its control, an order's prompt opens
  // its list.
  for (auto [node, enabled] :
       {std::pair{row.prompt, row.prompt_enabled}, std::pair{row.value, row.value_enabled}})
    if (gui::CControlContainer* c = ControlOf(node); c && c->widget()->enabled() != enabled)
      c->Enable(enabled);
}

void CFormPage::ApplyAccess(Row& row, AccessState state, bool force) {
  // A changed state reaches the controls through the redraw levels: the row and each of its parts whose
  // state differs get level 1, and the refresh gives them the state their item has now (a hidden row hides
  // with its parts, a grayed one grays them).
  for (GuiItemNode* node : {row.node, row.prompt, row.value}) {
    if (!node || (!force && node->record->access == state)) continue;
    node->record->access = state;
    node->Raise(RedrawLevel::State);
  }
  ShowRaised(row);
}

void CFormPage::RaiseFilledValues(Row& row) {
  // A row of a list shows its element's value, which only the page knows.
  if (row.element != kNoListElement) return;
  RaiseOneOfLevels(row.node);
  RaiseEditLevels(row.node);
}

void CFormPage::RegisterRowFocus(Row& row) {
  for (GuiItemNode* node : {row.prompt, row.value}) {
    gui::CControlContainer* c = ControlOf(node);
    if (!c || !c->widget()->enabled()) continue;
    bool usable = c->state() == gui::ControlState::Normal && row.node->record->access == AccessState::Normal;
    gui_.focus().Add(c->widget(), usable ? gui::FocusState::Enabled : gui::FocusState::Disabled);
  }
}

void CFormPage::Refresh() {
  for (Row& row : rows_) {
    const SetupControlRecord* q = FindQuestion(row.node->record->key);
    if (!q) {
      ApplyAccess(row, AccessState::Suppressed);
    } else {
      RaisePrompt(row);
      RaiseValue(row);
      ApplyAccess(row, GetItemAccessState(*q));
    }
    RegisterRowFocus(row);
  }
  // The form path reads as the way that led here (from a tab's page, or from My Favorite).
  if (back_button_) {
    std::vector<uint8_t> before = back_button_->record->text;
    back_button_->Raise(RedrawLevel::ValueText);
    RefreshItemTree(*host_, *back_button_);
    if (back_button_->record->text != before)
      engine::DebugLog("Setup: form path of form %d now: %s\n", FormIdOf(page_),
                       reinterpret_cast<const efi::Char16*>(BuildBreadcrumb(page_).c_str()));
  }
  if (gui::CWidget* list = WidgetOf(list_)) list->Relayout();
}

bool CFormPage::editing() const {
  for (const Row& row : rows_)
    if (row.editing) return true;
  return false;
}

bool CFormPage::FocusRow(size_t index) {
  if (index >= rows_.size()) return false;
  for (GuiItemNode* node : {rows_[index].prompt, rows_[index].value}) {
    gui::CControlContainer* c = ControlOf(node);
    if (!c || !c->widget()->enabled() || !c->widget()->FocusCandidate() ||
        !WidgetOf(rows_[index].node)->visible())
      continue;
    gui_.focus().SetFocus(c->widget());
    if (gui_.focus().current() == c->widget()) return true;
  }
  return false;
}

void CFormPage::FocusFirst() {
  for (size_t i = 0; i < rows_.size(); i++)
    if (FocusRow(i)) return;
  // No row takes the focus: the help pane shows the first row's help, or nothing on a page without rows,
  // never the help of the page shown before.
  focused_ = 0;
  if (client_) client_->RowFocused(0, help(0));
  if (back_button_) gui_.focus().SetFocus(WidgetOf(back_button_));
}

RowMark CFormPage::row_mark(size_t row) const {
  if (row >= rows_.size()) return {};
  const Row& r = rows_[row];
  return {r.node->record->key, r.element, r.list_link, r.link};
}

bool CFormPage::FocusMarkedRow(const RowMark& mark) {
  for (size_t row = 0; row < rows_.size(); row++)
    if (row_mark(row) == mark) return FocusRow(row);
  return false;
}

uint16_t CFormPage::link_target(size_t row) const {
  return row < rows_.size() ? rows_[row].link : engine::forms::kNoPage;
}

std::u16string CFormPage::help(size_t row) const {
  const SetupControlRecord* q = row < rows_.size() ? FindQuestion(rows_[row].node->record->key) : nullptr;
  if (q && !rows_[row].element_help.empty()) return rows_[row].element_help;
  return q ? HelpText(*q) : std::u16string();
}

void CFormPage::Unhandled(gui::ActionCode action) {
  unhandled_ = action;
  has_unhandled_ = true;
}

bool CFormPage::LeftForFrame(gui::ActionCode action) {
  gui::CWidget* focused = gui_.focus().current();
  bool inside = false;
  for (gui::CWidget* w = focused; w && !inside; w = w->parent()) inside = w == WidgetOf(root_.get());
  bool left = !inside || (has_unhandled_ && unhandled_ == action);
  has_unhandled_ = false;
  return left;
}

void CFormPage::Commit(size_t index, const void* data) {
  Row& row = rows_[index];
  const SetupControlRecord* q = FindQuestion(row.node->record->key);
  if (!q || !data) return;
  // The controls report a fixed layout per kind: an index or a state (4 bytes), a number (8), a string
  // with its terminator (no more than the question's width and one character are looked at).
  size_t size = kIndexBytes;
  if (row.control.layout == LayoutType::Date || row.control.layout == LayoutType::Time)
    size = sizeof(efi::Time);
  if (row.control.layout == LayoutType::EditBox)
    size =
        gui::IsInteger(row.control.type) ? kNumberBytes : size_t(engine::forms::GetControlValueWidth(q)) + 2;
  bool refused = false;
  std::span<const uint8_t> reported(static_cast<const uint8_t*>(data), size);
  efi::Status status = row.element != kNoListElement ? CommitOptionListRow(*q, row.element, reported)
                                                     : CommitQuestionValue(*q, reported, &refused);
  ItemKey key = row.node->record->key;
  // The road of every edit, for whoever watches the debug log.
  if (efi::IsError(status))
    engine::DebugLog("Setup: question %d of form %d refused: %r\n", int(q->question_id), FormIdOf(key.page),
                     status);
  else
    engine::DebugLog("Setup: question %d of form %d stored\n", int(q->question_id), FormIdOf(key.page));
  // Whatever happened, the control shows what the cache holds now: a choice and an entry are filled anew
  // through their redraw levels, any other value is emptied for the refresh to fill.
  RaiseFilledValues(row);
  if (row.value) row.value->Raise(RedrawLevel::ValueText);
  ShowRaised(row);
  Refresh();
  if (!efi::IsError(status)) {
    // Read before the client hears of the change, which may rebuild what the record points into.
    StoredWarning warning = StoredValueWarning(*q);
    uint16_t question_id = q->question_id;
    if (client_) client_->ValueChanged(key);
    if (warning.text) {
      bool gone = false;
      gone_ = &gone;
      ShowStoredValueWarning(question_id, warning);
      if (gone) return;
      gone_ = nullptr;
    }
    return;
  }
  // A driver that refused a change (its callback answered with an error) has had the old value put back:
  // the user hears why, or the control would seem to ignore the edit. The box runs a loop in which the page
  // may go.
  if (refused) {
    bool gone = false;
    gone_ = &gone;
    ShowChangeRefused(*q, status);
    if (gone) return;
    gone_ = nullptr;
  }
}

void CFormPage::PressButton(size_t index) {
  ItemKey key = rows_[index].node->record->key;
  const SetupControlRecord* q = FindQuestion(key);
  if (!q) return;
  // The driver's callback and the password dialog may run a loop of their own, in which the page can go:
  // it is looked at again only when it is still there.
  bool gone = false;
  gone_ = &gone;
  if (TypeOf(*q) == ControlType::Action) {
    // A special action (the Exit page's rows, the board's actions) runs its own handler; any other action
    // is its driver's business. A driver that asked for a callback hears its action either way.
    bool handled = ActivateSpecialItem(*q);
    if (gone) return;
    if (!handled || (q->flags & engine::control_flag::kCallback)) {
      auto* action = const_cast<SetupControlRecord*>(q);
      efi::Status status = engine::forms::InvokeActivateCallback(action, action->question_id);
      engine::DebugLog("Setup: action %d of form %d: %r\n", int(key.question), FormIdOf(key.page), status);
    }
  } else if (TypeOf(*q) == ControlType::Password) {
    efi::Status status = ShowPasswordDialog(key.page, key.question);
    engine::DebugLog("Setup: password dialog of question %d: %r\n", int(key.question), status);
  } else if (TypeOf(*q) == ControlType::ResetButton) {
    // The button puts back the defaults of its store on every question of its form set, as on the text
    // screen; the pages show them from the cache.
    uint16_t store = platform::ByteReader(engine::forms::QuestionOpcode(q))
                         .PeekAt<uint16_t>(engine::forms::kResetButtonDefaultId);
    efi::Status status = store == kNoDefaultStore ? EFI_UNSUPPORTED : textui::LoadPageDefaultsById(*q, store);
    engine::DebugLog("Setup: defaults of store %d loaded: %r\n", int(store), status);
    if (!efi::IsError(status) && client_) client_->ValueChanged(key);
  } else if (TypeOf(*q) == ControlType::OrderedList) {
    // The list of its entries: the one chosen goes first. Closing the list changes nothing.
    std::vector<std::u16string> entries = OrderEntries(*q);
    uint16_t chosen = 0;
    efi::Status status = entries.empty()
                             ? EFI_NOT_FOUND
                             : GuiSelectFromTexts(PromptText(*q), OwnText(uint16_t(StringId::OrderMoveFirst)),
                                                  entries, &chosen);
    if (gone) return;
    q = FindQuestion(key);
    if (q && !efi::IsError(status)) {
      bool refused = false;
      status = MoveOrderEntryFirst(*q, chosen, &refused);
      engine::DebugLog("Setup: order of question %d: entry %d first: %r\n", int(key.question), int(chosen),
                       status);
      if (refused) ShowChangeRefused(*q, status);
      if (gone) return;
      if (!efi::IsError(status) && client_) client_->ValueChanged(key);
    }
  } else if (client_) {
    client_->QuestionButton(key);
  }
  if (gone) return;
  gone_ = nullptr;
  Refresh();
}

void CFormPage::OpenLink(size_t index) {
  Row& row = rows_[index];
  uint16_t target = row.link;
  ItemKey key = row.node->record->key;
  const SetupControlRecord* q = FindQuestion(key);
  // A special link runs its function first (it may boot something, or prepare what its page shows); the
  // driver of a link that asks for a callback hears it then, and a refusal keeps this page. Either can run
  // a loop of its own in which this page goes. The row of a list runs its element's function and then opens
  // its element's page, when it has one.
  bool gone = false;
  gone_ = &gone;
  if (q && row.list_link != kNoListElement) {
    bool done = ActivateListLink(*q, row.list_link, row.link_driver, &target);
    if (gone) return;
    gone_ = nullptr;
    if (done || target == engine::forms::kNoPage) return Refresh();
    if (client_) client_->OpenLinkedPage(target);
    return;
  }
  if (!q || GetSpecialControlIndex(*q, nullptr) == kListTemplate) {
    gone_ = nullptr;
    if (client_) client_->OpenLinkedPage(target);
    return;
  }
  bool handled = ActivateSpecialItem(*q);
  if (gone) return;
  q = FindQuestion(key);
  if (!q || target == engine::forms::kNoPage) {
    gone_ = nullptr;
    return Refresh();
  }
  // A link whose driver asked for callbacks is the driver's to let through, after its special function
  // too: the target opens when the driver took the change or did not handle it, and any other error keeps
  // this page. EFI_NOT_FOUND counts as not handled: the platform's iSCSI forms answer it for the links to
  // their attempt pages, which would be out of reach otherwise.
  if (q->flags & engine::control_flag::kCallback) {
    auto* link = const_cast<SetupControlRecord*>(q);
    engine::forms::SaveOldCallbackValue(nullptr);
    efi::Status status =
        engine::forms::InvokeQuestionCallback(link, link->question_id, engine::forms::CallbackKind::Changing);
    engine::DebugLog("Setup: link %d of form %d: %r\n", int(key.question), FormIdOf(key.page), status);
    if (gone) return;
    gone_ = nullptr;
    if (status != EFI_SUCCESS && status != EFI_UNSUPPORTED && status != EFI_NOT_FOUND) return Refresh();
  } else {
    gone_ = nullptr;
    if (handled) return Refresh();
  }
  if (client_) client_->OpenLinkedPage(target);
}

void CFormPage::OnControlEvent(uint64_t owner_value, uint32_t code, const void* data) {
  size_t index = size_t(uint32_t(owner_value)) - 1;
  auto part = Part(owner_value >> 32);
  if (part == Part::Back) {
    if (code == gui::owner_event::kChosen && client_) client_->SubFormBack(back_target_);
    return;
  }
  if (index >= rows_.size()) return;
  Row& row = rows_[index];
  switch (part) {
    case Part::Row:
      if (code == kRowFocusEvent && !data) {
        // The road of the focus, for whoever watches the debug log.
        if (focused_ != index)
          engine::DebugLog("Setup: focus on row %d of form %d\n", int(index), FormIdOf(page_));
        focused_ = index;
        if (client_) client_->RowFocused(index, help(index));
      }
      return;
    case Part::Prompt:
      if (code != gui::owner_event::kChosen) {
        if (code == gui::owner_event::kClicked) FocusRow(index);
        return;
      }
      if (row.link != engine::forms::kNoPage || row.list_link != kNoListElement) return OpenLink(index);
      return PressButton(index);
    case Part::Value:
      if (code == gui::owner_event::kEditorState && data)
        return EditorState(index, *static_cast<const uint32_t*>(data));
      if (code == gui::owner_event::kChosen) return Commit(index, data);
      if (code == gui::owner_event::kClicked) FocusRow(index);
      return;
    case Part::Back:
      return;
  }
}

void CFormPage::EditorState(size_t index, uint32_t state) {
  // The editor opens inside the control: the row grows to hold it while it is open and shrinks after.
  Row& row = rows_[index];
  gui::CControlContainer* value = ControlOf(row.value);
  gui::CWidget* row_widget = WidgetOf(row.node);
  bool clock = row.control.layout == LayoutType::Date || row.control.layout == LayoutType::Time;
  if (!value || !row_widget || !clock) return;
  row.editing = state == gui::owner_event::kEditorOpened;
  if (row.editing) {
    engine::DebugLog("Setup: editor of row %d open\n", int(index));
  } else {
    // The row's height follows its parts.
    value->widget()->SetHeight(geometry_.Y(page_metrics::kControlHeight));
    RaiseValue(row);
    ShowRaised(row);
  }
  row_widget->Relayout();
  if (gui::CWidget* list = WidgetOf(list_)) list->Relayout();
}

void CFormPage::TakePageTimer() {
  if (CPageTimer* timer = CurrentPageTimer()) timer->MoveTo(root_widget());
}

void CFormPage::RefreshTimedValues() {
  bool changed = false;
  // A held pointer button (a drag) keeps the readouts and the polled form's choices still under it.
  bool held = gui_.application().PointerButtonHeld();
  // The page is at rest when it does not move and no drop-down list is open over it.
  const bool at_rest = !(client_ && client_->PageMoving()) && TimedRefreshOn();
  // The readouts follow the hardware at their own period, whatever their question's interval, while the
  // page is at rest.
  for (Row& row : rows_)
    if (row.readout_plan.count && CountReadoutsDown(row) && !held && at_rest) {
      RaiseReadouts(row);
      RefreshItemTree(*host_, *row.node);
    }
  for (Row& row : rows_) {
    if (!row.period || --row.countdown) continue;
    row.countdown = row.period;
    if (held && row.waits_for_pointer) continue;
    // A value being edited or chosen is left alone until the user is done with it.
    // A date or time at rest keeps following the clock under the focus; its open editor is left alone.
    bool clock = row.control.layout == LayoutType::Date || row.control.layout == LayoutType::Time;
    gui::CControlContainer* value = ControlOf(row.value);
    if (value && row.value_enabled && (clock ? row.editing : value->focused())) continue;
    const SetupControlRecord* q = FindQuestion(row.node->record->key);
    if (q && TypeOf(*q) == ControlType::Action) {
      // A polled action is its driver's cue to refresh what the page shows.
      if (IsPolledBoardAction(*q) && (q->flags & engine::control_flag::kCallback)) {
        // The driver may ask for the form to close: the page is looked at again only when it is still there.
        bool gone = false;
        gone_ = &gone;
        auto* action = const_cast<SetupControlRecord*>(q);
        efi::Ignore(engine::forms::InvokeActivateCallback(action, action->question_id));
        if (gone) return;
        gone_ = nullptr;
        changed = true;
      }
      continue;
    }
    if (q && IsChoiceOrString(*q)) {
      // A choice or a string is not read again: a choice whose driver asked for callbacks hears its current
      // value as a change, and the driver puts what the hardware says now into the cache. Nothing of the
      // kind while the page is not at rest (nor under the pointer on the polled form, above).
      if (!at_rest) continue;
      if (TypeOf(*q) != ControlType::String && (q->flags & engine::control_flag::kCallback)) {
        bool gone = false;
        gone_ = &gone;
        auto* polled = const_cast<SetupControlRecord*>(q);
        engine::forms::SaveOldCallbackValue(polled);
        efi::Ignore(engine::forms::InvokeQuestionCallback(polled, polled->question_id,
                                                          engine::forms::CallbackKind::Changing));
        if (gone) return;
        gone_ = nullptr;
      }
      // What the driver put into the cache: a choice's options and value are filled anew.
      RaiseFilledValues(row);
      ShowRaised(row);
      changed = true;
      continue;
    }
    if (q && RefreshStoredValue(*q)) changed = true;
    if (q) RaiseValue(row);
    ShowRaised(row);
  }
  if (changed) Refresh();
}

gui::CWidget* CFormPage::root_widget() const {
  gui::CContainer* root = root_ ? root_->container.get() : nullptr;
  return root ? root->widget() : nullptr;
}

}  // namespace frontend::pages
