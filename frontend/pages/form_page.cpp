#include "frontend/pages/form_page.h"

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
#include "frontend/pages/item_values.h"
#include "frontend/pages/list_links.h"
#include "frontend/pages/order_rows.h"
#include "frontend/screens/dialogs.h"
#include "frontend/screens/modal_dialog.h"
#include "frontend/screens/password_dialog.h"
#include "frontend/special_items.h"
#include "gui/controls/choice/one_of_container.h"
#include "gui/controls/choice/toggle_switch_container.h"
#include "gui/controls/display/caption_container.h"
#include "gui/controls/display/separator_container.h"
#include "gui/controls/entry/date_container.h"
#include "gui/controls/entry/edit_box_container.h"
#include "gui/controls/entry/push_button_container.h"
#include "gui/controls/entry/time_container.h"
#include "gui/controls/owner_events.h"
#include "gui/toolkit/containers/control_row_container.h"
#include "gui/toolkit/containers/vertical_list_container.h"
#include "gui/toolkit/core/widget.h"
#include "platform/byte_reader.h"
#include "platform/system.h"
#include "resources/string_ids.h"
#include "textui/controls/page_defaults.h"

namespace frontend::pages {

// The page's root: it hears the keys and navigation requests that no control of the page took.
class CFormPageRoot : public gui::CControlContainer {
 public:
  CFormPageRoot(gui::CWidget* parent, CFormPage& page) : CControlContainer(parent), page_(&page) {}
  void Forget() { page_ = nullptr; }
  bool OnKey(gui::ActionCode action) override {
    if (page_) page_->Unhandled(action);
    return false;
  }
  void OnMessage(uint32_t code) override {
    // A control turns Left, Right and Tab into requests to its ancestors; the page has no use for them.
    for (const auto& [message, action] : kRequests)
      if (code == message && page_) page_->Unhandled(action);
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
constexpr char16_t kLinkArrowText[] = u">", kBackArrowText[] = u"<";
constexpr size_t kNumberBytes = 8, kIndexBytes = 4;
// The board's form whose page lists the user's favourite questions after its own rows.
constexpr uint16_t kMyFavoriteForm = 10003;

// The node rows of a form page: layout types and attribute-set keys; geometry comes from the sets.
constexpr PageNodeRow Node(uint32_t key, PageNodeType type) {
  return PageNodeRow{key, type, 0, 0, 0, 0, 0, 0, 0};
}
constexpr PageNodeRow kNodeRows[] = {
    Node(set_key::kPage, PageNodeType::Page),
    Node(set_key::kList, PageNodeType::VerticalList),
    Node(set_key::kRow, PageNodeType::ControlRow),
    Node(set_key::kLinkRow, PageNodeType::ControlRow),
    Node(set_key::kStatementRow, PageNodeType::ControlRow),
    Node(set_key::kClockRow, PageNodeType::ControlRow),
    Node(set_key::kTallRow, PageNodeType::ControlRow),
    Node(set_key::kOrderValue, PageNodeType::Label),
    Node(set_key::kPrompt, PageNodeType::Label),
    Node(set_key::kOneOfPrompt, PageNodeType::Label),
    Node(set_key::kCheckBoxPrompt, PageNodeType::Label),
    Node(set_key::kTextPrompt, PageNodeType::Label),
    Node(set_key::kSubtitlePrompt, PageNodeType::Label),
    Node(set_key::kTitlePrompt, PageNodeType::Label),
    Node(set_key::kButtonPrompt, PageNodeType::Button),
    Node(set_key::kOrderPrompt, PageNodeType::Button),
    Node(set_key::kSeparator, PageNodeType::Separator),
    Node(set_key::kLinkArrow, PageNodeType::Label),
    Node(set_key::kToggle, PageNodeType::Toggle),
    Node(set_key::kOneOf, PageNodeType::OneOf),
    Node(set_key::kEntry, PageNodeType::EditBox),
    Node(set_key::kPassword, PageNodeType::EditBox),
    Node(set_key::kTextValue, PageNodeType::Label),
    Node(set_key::kDate, PageNodeType::Date),
    Node(set_key::kTime, PageNodeType::Time),
    Node(set_key::kActionValue, PageNodeType::Label),
    Node(set_key::kBackRow, PageNodeType::ControlRow),
    Node(set_key::kBackArrow, PageNodeType::Label),
    Node(set_key::kBackButton, PageNodeType::Button),
    Node(set_key::kReadoutPrompt, PageNodeType::Label),
    Node(set_key::kReadoutChannelA, PageNodeType::Label),
    Node(set_key::kReadoutChannelB, PageNodeType::Label),
    Node(set_key::kReadoutVoltage, PageNodeType::Label),
};
constexpr uint32_t kTimingReadoutKeys[kMostReadouts] = {set_key::kReadoutChannelA, set_key::kReadoutChannelB};

const PageNodeRow& NodeRow(uint32_t key, PageNodeType type) {
  for (const PageNodeRow& row : kNodeRows)
    if (row.key == key && row.type == type) return row;
  return kNodeRows[0];
}

PageItemRecord SetupRecord(uint32_t item_type, const ItemKey& key) {
  return PageItemRecord{kSetupItemTag, item_type, key, nullptr};
}

ControlType TypeOf(const SetupControlRecord& q) {
  return ControlType(q.control_type & engine::forms::kControlTypeMask);
}

// Whether two time records agree in what a date row (year, month, day) or a time row (hours, minutes,
// seconds) shows of them.
bool SameClockHalf(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b, PageNodeType layout) {
  if (a.size() < sizeof(efi::Time) || b.size() < sizeof(efi::Time)) return false;
  efi::Time x{}, y{};
  std::memcpy(&x, a.data(), sizeof(x));
  std::memcpy(&y, b.data(), sizeof(y));
  if (layout == PageNodeType::Date) return x.year == y.year && x.month == y.month && x.day == y.day;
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

CFormPage::CFormPage(gui::CGuiContext& gui, const ScreenGeometry& geometry, gui::CWidget* parent,
                     int32_t left, int32_t top, int32_t width, int32_t height, uint16_t page_number,
                     IFormPageClient* client, BackHeader header)
    : gui_(gui), geometry_(geometry), client_(client), page_(page_number) {
  root_ = std::make_unique<PageItemNode>(NodeRow(set_key::kPage, PageNodeType::Page),
                                         SetupRecord(item_type::kPage, ItemKey{page_number}));
  auto* root = new CFormPageRoot(parent, *this);
  root->widget()->SetPosition(left, top);
  root->widget()->SetSize(width, height);
  root_->SetWidget(root->widget());
  list_ = root_->AddChild(NodeRow(set_key::kList, PageNodeType::VerticalList),
                          SetupRecord(item_type::kForm, ItemKey{page_number}));
  auto* list = new gui::CVerticalListContainer(root->widget(), geometry_.scale_y);
  list->widget()->SetSize(width, height);
  list_->SetWidget(list->widget());
  const engine::forms::ParsedPage* page = engine::forms::Page(page_number);
  if (header == BackHeader::Shown && page && page->record.parent_page)
    AddBackHeader(page->record.parent_page);
  BuildRows();
  Refresh();
  gui_.application().AddPeriodicTimer(this, kTickMs);
  engine::DebugLog("Setup: form %d built with %d rows\n", page ? int(page->record.form_id) : -1,
                   int(rows_.size()));
}

CFormPage::~CFormPage() {
  if (gone_) *gone_ = true;
  gui_.application().RemovePeriodicTimer(this);
  // The controls may outlive the page inside the widget tree for a moment: they must not call it.
  for (Row& row : rows_)
    for (PageItemNode* node : {row.node, row.prompt, row.value})
      if (gui::CControlContainer* c = ControlOf(node)) c->SetOwner(nullptr);
  if (gui::CControlContainer* c = ControlOf(back_button_)) c->SetOwner(nullptr);
  if (root_->widget())
    if (auto* root = static_cast<CFormPageRoot*>(root_->widget()->container())) root->Forget();
  root_->DetachWidgets();
}

gui::CControlContainer* CFormPage::ControlOf(const PageItemNode* node) {
  if (!node || !node->widget() || !node->widget()->container()) return nullptr;
  return node->widget()->container()->AsControl();
}

void CFormPage::BuildRows() {
  const engine::forms::ParsedPage* page = engine::forms::Page(page_);
  if (!page || !page->controls) return;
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
    AddRow(page_, position, list_question);
    Row& row = rows_.back();
    row.link = link.target;
    row.list_link = link.element;
    row.link_driver = link.driver;
    row.element_prompt = std::move(link.prompt);
    row.element_help = std::move(link.help);
    ShowPrompt(row, list_question);
  }
}

void CFormPage::AddOptionListRows(uint32_t position, const SetupControlRecord& list_question) {
  uint16_t count = OptionListRowCount(list_question);
  for (uint16_t e = 0; e < count; e++) {
    AddRow(page_, position, list_question);
    Row& row = rows_.back();
    row.element = e;
    row.element_prompt = OptionListRowPrompt(list_question, e);
    ShowPrompt(row, list_question);
    ShowValue(row, list_question);
    // What each place shows, for whoever watches the debug log.
    std::u16string shown = OptionListRowText(list_question, e);
    engine::DebugLog("Setup: %s: %s\n", reinterpret_cast<const efi::Char16*>(row.element_prompt.c_str()),
                     reinterpret_cast<const efi::Char16*>(shown.c_str()));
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
    for (uint32_t p = 1; p < engine::forms::PageCount(); p++) {
      const engine::forms::ParsedPage* page = engine::forms::Page(p);
      if (!page || !page->controls || page->record.form_id != entry.form_id ||
          page->record.hii_handle != favorites_page.record.hii_handle)
        continue;
      for (uint32_t i = 0; i < page->record.control_count; i++) {
        const SetupControlRecord* q = page->controls[i];
        if (q && q->sequence_number == entry.sequence && q->sub_number == entry.sub_number && HasRow(*q) &&
            !board::IsListQuestion(*q)) {
          AddRow(uint16_t(p), i, *q);
          break;
        }
      }
      break;
    }
  }
}

void CFormPage::AddBackHeader(uint16_t parent) {
  auto* list = static_cast<gui::CVerticalListContainer*>(list_->widget()->container());
  PageItemNode* row = list_->AddChild(NodeRow(set_key::kBackRow, PageNodeType::ControlRow),
                                      PageItemRecord{kStaticItemTag, 0, {}, nullptr});
  gui::CControlContainer* row_control = MakeContainer(PageNodeType::ControlRow, list->content());
  row->SetWidget(row_control->widget());
  Bind(*row, gui::CControlContainer::kNoOwner);
  auto* content = static_cast<gui::CControlRowContainer*>(row_control)->content();
  PageItemNode* arrow = row->AddChild(NodeRow(set_key::kBackArrow, PageNodeType::Label),
                                      PageItemRecord{kStaticItemTag, 0, {}, nullptr});
  arrow->SetWidget(MakeContainer(PageNodeType::Label, content)->widget());
  Bind(*arrow, gui::CControlContainer::kNoOwner);
  ControlOf(arrow)->SetValueType(gui::ValueType::Text);
  ControlOf(arrow)->SetValue(gui::TextValue(kBackArrowText));
  ControlOf(arrow)->Enable(false);
  back_button_ = row->AddChild(NodeRow(set_key::kBackButton, PageNodeType::Button),
                               PageItemRecord{kStaticItemTag, item_type::kFormPath, ItemKey{page_}, nullptr});
  auto* button = static_cast<gui::CPushButtonContainer*>(MakeContainer(PageNodeType::Button, content));
  back_button_->SetWidget(button->widget());
  Bind(*back_button_, OwnerValueOf(0, Part::Back));
  button->label()->SetAlignment(gui::HorizontalAlign::Left, gui::VerticalAlign::Centre);
  button->SetValueType(gui::ValueType::Text);
  std::u16string path = BuildBreadcrumb(page_);
  engine::DebugLog("Setup: form path of form %d: %s\n", FormIdOf(page_),
                   reinterpret_cast<const efi::Char16*>(path.c_str()));
  button->SetValue(gui::TextValue(path));
  button->Enable(true);
  button->SetState(gui::ControlState::Normal);
  gui_.focus().Add(button->widget(), gui::FocusState::Enabled);
  back_target_ = parent;
}

gui::CControlContainer* CFormPage::MakeContainer(PageNodeType layout, gui::CWidget* parent) {
  switch (layout) {
    case PageNodeType::ControlRow:
      return new gui::CControlRowContainer(parent, geometry_.scale_x, geometry_.scale_y);
    case PageNodeType::Button:
      return new gui::CPushButtonContainer(parent);
    case PageNodeType::Toggle:
      return new gui::CToggleSwitchContainer(parent);
    case PageNodeType::EditBox:
      return new gui::CEditBoxContainer(parent);
    case PageNodeType::OneOf:
      return new gui::COneOfContainer(parent);
    case PageNodeType::Separator:
      return new gui::CSeparatorContainer(parent);
    case PageNodeType::Date:
      return new gui::CDateContainer(parent);
    case PageNodeType::Time:
      return new gui::CTimeContainer(parent);
    case PageNodeType::Label:
      return new gui::CCaptionContainer(parent);
    default:
      return nullptr;
  }
}

void CFormPage::Bind(PageItemNode& node, uint64_t owner_value) {
  gui::CControlContainer* control = ControlOf(&node);
  if (!control) return;
  control->SetOwnerValue(owner_value);
  auto list = std::make_unique<AttributeList>();
  BuildAttributeList(*list, FormPageAttributeSets(), node.row().key, geometry_);
  if (!list->empty()) control->ApplyAttributes(list->entries());
  attributes_.push_back(std::move(list));
  control->SetOwner(this);
}

void CFormPage::AddRow(uint16_t page_number, uint32_t position, const SetupControlRecord& q) {
  auto* list = static_cast<gui::CVerticalListContainer*>(list_->widget()->container());
  ItemKey key = KeyOf(page_number, position, q);
  size_t index = rows_.size();
  Row row;
  row.node =
      list_->AddChild(NodeRow(RowKeyOf(q), PageNodeType::ControlRow), SetupRecord(item_type::kRow, key));
  gui::CControlContainer* row_control = MakeContainer(PageNodeType::ControlRow, list->content());
  row.node->SetWidget(row_control->widget());
  Bind(*row.node, OwnerValueOf(index, Part::Row));
  auto* content = static_cast<gui::CControlRowContainer*>(row_control)->content();

  bool separator = IsSeparator(q);
  PromptControl prompt = PromptOf(q, separator);
  ReadoutPlan readouts = PlanReadouts(uint16_t(FormIdOf(page_number)), q);
  if (readouts.count && prompt.look == PromptLook::Caption) prompt.key = set_key::kReadoutPrompt;
  PageNodeType prompt_layout = prompt.look == PromptLook::Button      ? PageNodeType::Button
                               : prompt.look == PromptLook::Separator ? PageNodeType::Separator
                                                                      : PageNodeType::Label;
  row.prompt = row.node->AddChild(NodeRow(prompt.key, prompt_layout), SetupRecord(item_type::kPrompt, key));
  row.prompt->SetWidget(MakeContainer(prompt_layout, content)->widget());
  Bind(*row.prompt, OwnerValueOf(index, Part::Prompt));
  // A button prompt reads like the other prompts: its text starts at the left.
  if (prompt_layout == PageNodeType::Button)
    static_cast<gui::CPushButtonContainer*>(ControlOf(row.prompt))
        ->label()
        ->SetAlignment(gui::HorizontalAlign::Left, gui::VerticalAlign::Centre);
  row.prompt_enabled = prompt.look == PromptLook::Button && PromptIsButton(q);
  ControlOf(row.prompt)->Enable(row.prompt_enabled);

  // The live readouts sit between the prompt and the value, in columns of their own.
  row.readout_plan = readouts;
  for (uint8_t k = 0; k < readouts.count; k++) {
    uint32_t box_key =
        readouts.types[k] == board::DramTextType::kVoltage ? set_key::kReadoutVoltage : kTimingReadoutKeys[k];
    PageItemNode* box = row.node->AddChild(NodeRow(box_key, PageNodeType::Label), SetupRecord(0, key));
    gui::CControlContainer* caption = MakeContainer(PageNodeType::Label, content);
    caption->widget()->SetNoParentRelayout(true);
    box->SetWidget(caption->widget());
    Bind(*box, gui::CControlContainer::kNoOwner);
    caption->SetValueType(gui::ValueType::Text);
    caption->Enable(false);
    row.readouts[k] = box;
  }

  ControlType type = TypeOf(q);
  if (type == ControlType::Ref) {
    row.link = q.ref_page;
    // The links of the page, for whoever watches the debug log.
    engine::DebugLog("Setup: row %d of form %d links to page %d\n", int(index), FormIdOf(page_number),
                     int(q.ref_page));
    PageItemNode* arrow =
        row.node->AddChild(NodeRow(set_key::kLinkArrow, PageNodeType::Label), SetupRecord(0, key));
    arrow->SetWidget(MakeContainer(PageNodeType::Label, content)->widget());
    Bind(*arrow, gui::CControlContainer::kNoOwner);
    ControlOf(arrow)->SetValueType(gui::ValueType::Text);
    ControlOf(arrow)->SetValue(gui::TextValue(kLinkArrowText));
    ControlOf(arrow)->Enable(false);
  }
  // A subtitle, a separator, a link and a password show their prompt only; an action has nothing to show.
  bool has_value = !IsSubtitle(q) && !separator && type != ControlType::Ref &&
                   type != ControlType::Password && type != ControlType::Action;
  if (has_value) row.control = MapControlToNode(q);
  if (has_value && row.control.layout != PageNodeType::None) {
    row.value =
        row.node->AddChild(NodeRow(row.control.key, row.control.layout), SetupRecord(item_type::kValue, key));
    gui::CControlContainer* value = MakeContainer(row.control.layout, content);
    // The value keeps its column; the prompt is placed by the row.
    value->widget()->SetNoParentRelayout(true);
    row.value->SetWidget(value->widget());
    Bind(*row.value, OwnerValueOf(index, Part::Value));
    row.value_enabled = ValueEditable(q) && row.control.reports;
    value->Enable(row.value_enabled);
  }
  const engine::forms::ParsedPage* own_page = engine::forms::Page(page_number);
  uint16_t form_id = own_page ? own_page->record.form_id : uint16_t(0);
  row.countdown = row.period = RefreshTicks(q, form_id);
  row.waits_for_pointer = RefreshWaitsForPointer(q, form_id);
  // A date or time row that shows the clock follows it, whether or not its form asks for a refresh.
  if ((type == ControlType::Date || type == ControlType::Time) && !row.period) row.countdown = row.period = 1;
  rows_.push_back(row);
  ApplyAccess(rows_.back(), GetItemAccessState(q), true);
  ShowReadouts(rows_.back());
  ShowPrompt(rows_.back(), q);
  ShowValue(rows_.back(), q);
  RegisterRowFocus(rows_.back());
}

void CFormPage::ShowPrompt(Row& row, const SetupControlRecord& q) {
  gui::CControlContainer* prompt = ControlOf(row.prompt);
  if (!prompt || prompt->AsStyled() == nullptr) return;
  std::vector<uint8_t> text = gui::TextValue(row.element_prompt.empty() ? PromptText(q) : row.element_prompt);
  if (text == prompt->value()) return;
  prompt->SetValueType(gui::ValueType::Text);
  prompt->SetValue(std::move(text));
}

void CFormPage::ShowReadouts(Row& row) {
  for (uint8_t k = 0; k < row.readout_plan.count; k++) {
    gui::CControlContainer* box = ControlOf(row.readouts[k]);
    if (!box) continue;
    std::vector<uint8_t> text = gui::TextValue(ReadoutText(row.readout_plan, k));
    if (text != box->value()) box->SetValue(std::move(text));
  }
}

void CFormPage::ShowValue(Row& row, const SetupControlRecord& q) {
  gui::CControlContainer* value = ControlOf(row.value);
  if (!value) return;
  bool listed = row.element != kNoListElement;
  std::vector<uint8_t> bytes = listed ? OptionListRowValue(q, row.element) : GetItemText(q);
  // An open date or time editor works on its own copy: what the clock says meanwhile waits for its close.
  if (row.editing) return;
  // A date shows no seconds: the clock ticking on is no change to it (nor a new day to a time).
  if ((row.control.layout == PageNodeType::Date || row.control.layout == PageNodeType::Time) &&
      value->valueType() == row.control.type && SameClockHalf(value->value(), bytes, row.control.layout))
    return;
  // The range first: the control reads its value against it. A one-of's options follow its conditions.
  if (row.control.kind != gui::ValueKind{}) {
    std::unique_ptr<gui::Constraints> range =
        listed ? OptionListRowRange(q, row.element) : BuildValueRange(q);
    const gui::Constraints* old = value->constraints();
    bool same = (!old && !range) ||
                (old && range && old->options.size() == range->options.size() && old->min == range->min &&
                 old->max == range->max && old->max_length == range->max_length);
    for (size_t i = 0; same && range && i < range->options.size(); i++)
      same = old->options[i].text == range->options[i].text;
    if (!same || value->valueType() != row.control.type) {
      value->SetValueKind(row.control.kind);
      value->SetValueType(row.control.type);
      value->SetConstraints(std::move(range));
      value->SetValue(std::move(bytes));
      return;
    }
  }
  if (value->valueType() == row.control.type && bytes == value->value()) return;
  value->SetValueType(row.control.type);
  value->SetValue(std::move(bytes));
}

void CFormPage::ApplyAccess(Row& row, AccessState state, bool force) {
  // A hidden row hides itself; a grayed one grays its prompt and value.
  bool hidden = state == AccessState::Suppressed;
  gui::ControlState part =
      state == AccessState::Grayed ? gui::ControlState::Disabled : gui::ControlState::Normal;
  row.node->record().access = state;
  gui::ControlState row_state = hidden ? gui::ControlState::Hidden : gui::ControlState::Normal;
  if (gui::CControlContainer* c = ControlOf(row.node); c && (force || c->state() != row_state))
    c->SetState(row_state);
  for (PageItemNode* node : {row.prompt, row.value}) {
    if (!node) continue;
    node->record().access = state;
    gui::CControlContainer* c = ControlOf(node);
    if (c && (force || c->state() != part)) c->SetState(part);
  }
}

void CFormPage::RegisterRowFocus(Row& row) {
  for (PageItemNode* node : {row.prompt, row.value}) {
    gui::CControlContainer* c = ControlOf(node);
    if (!c || !c->widget()->enabled()) continue;
    bool usable = c->state() == gui::ControlState::Normal && row.node->record().access == AccessState::Normal;
    gui_.focus().Add(c->widget(), usable ? gui::FocusState::Enabled : gui::FocusState::Disabled);
  }
}

void CFormPage::Refresh() {
  for (Row& row : rows_) {
    const SetupControlRecord* q = FindQuestion(row.node->record().key);
    if (!q) {
      ApplyAccess(row, AccessState::Suppressed);
    } else {
      ApplyAccess(row, GetItemAccessState(*q));
      ShowPrompt(row, *q);
      ShowValue(row, *q);
    }
    RegisterRowFocus(row);
  }
  if (gui::CWidget* list = list_->widget()) list->Relayout();
}

bool CFormPage::editing() const {
  for (const Row& row : rows_)
    if (row.editing) return true;
  return false;
}

bool CFormPage::FocusRow(size_t index) {
  if (index >= rows_.size()) return false;
  for (PageItemNode* node : {rows_[index].prompt, rows_[index].value}) {
    gui::CControlContainer* c = ControlOf(node);
    if (!c || !c->widget()->enabled() || !c->widget()->FocusCandidate() ||
        !rows_[index].node->widget()->visible())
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
  if (back_button_) gui_.focus().SetFocus(back_button_->widget());
}

RowMark CFormPage::row_mark(size_t row) const {
  if (row >= rows_.size()) return {};
  const Row& r = rows_[row];
  return {r.node->record().key, r.element, r.list_link, r.link};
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
  const SetupControlRecord* q = row < rows_.size() ? FindQuestion(rows_[row].node->record().key) : nullptr;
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
  for (gui::CWidget* w = focused; w && !inside; w = w->parent()) inside = w == root_->widget();
  bool left = !inside || (has_unhandled_ && unhandled_ == action);
  has_unhandled_ = false;
  return left;
}

void CFormPage::Commit(size_t index, const void* data) {
  Row& row = rows_[index];
  const SetupControlRecord* q = FindQuestion(row.node->record().key);
  if (!q || !data) return;
  // The controls report a fixed layout per kind: an index or a state (4 bytes), a number (8), a string
  // with its terminator (no more than the question's width and one character are looked at).
  size_t size = kIndexBytes;
  if (row.control.layout == PageNodeType::Date || row.control.layout == PageNodeType::Time)
    size = sizeof(efi::Time);
  if (row.control.layout == PageNodeType::EditBox)
    size =
        gui::IsInteger(row.control.type) ? kNumberBytes : size_t(engine::forms::GetControlValueWidth(q)) + 2;
  bool refused = false;
  std::span<const uint8_t> reported(static_cast<const uint8_t*>(data), size);
  efi::Status status = row.element != kNoListElement ? CommitOptionListRow(*q, row.element, reported)
                                                     : CommitQuestionValue(*q, reported, &refused);
  ItemKey key = row.node->record().key;
  // The road of every edit, for whoever watches the debug log.
  if (efi::IsError(status))
    engine::DebugLog("Setup: question %d of form %d refused: %r\n", int(q->question_id), FormIdOf(key.page),
                     status);
  else
    engine::DebugLog("Setup: question %d of form %d stored\n", int(q->question_id), FormIdOf(key.page));
  // Whatever happened, the control shows what the cache holds now.
  if (gui::CControlContainer* value = ControlOf(row.value)) value->SetValue({});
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
  ItemKey key = rows_[index].node->record().key;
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
  ItemKey key = row.node->record().key;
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
  efi::Status status = EFI_SUCCESS;
  q = FindQuestion(key);
  if (!handled && q && (q->flags & engine::control_flag::kCallback)) {
    auto* link = const_cast<SetupControlRecord*>(q);
    engine::forms::SaveOldCallbackValue(nullptr);
    status =
        engine::forms::InvokeQuestionCallback(link, link->question_id, engine::forms::CallbackKind::Changed);
    engine::DebugLog("Setup: link %d of form %d: %r\n", int(key.question), FormIdOf(key.page), status);
    if (gone) return;
  }
  gone_ = nullptr;
  bool refused = efi::IsError(status) && status != EFI_UNSUPPORTED && status != EFI_NOT_FOUND;
  if (handled || refused) return Refresh();
  if (client_) client_->OpenLinkedPage(target);
}

void CFormPage::OnControlEvent(uint64_t owner_value, uint32_t code, const void* data) {
  size_t index = size_t(uint32_t(owner_value)) - 1;
  auto part = Part(owner_value >> 32);
  if (part == Part::Back) {
    if (code == gui::owner_event::kChosen && client_) client_->OpenLinkedPage(back_target_);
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
  gui::CWidget* row_widget = row.node->widget();
  bool clock = row.control.layout == PageNodeType::Date || row.control.layout == PageNodeType::Time;
  if (!value || !row_widget || !clock) return;
  int32_t control_top = value->widget()->top();
  row.editing = state == gui::owner_event::kEditorOpened;
  if (row.editing) {
    engine::DebugLog("Setup: editor of row %d open\n", int(index));
    row_widget->SetHeight(static_cast<gui::CDateTimeContainer*>(value)->EditorHeight() + 2 * control_top);
  } else {
    value->widget()->SetHeight(geometry_.Y(page_metrics::kControlHeight));
    row_widget->SetHeight(geometry_.Y(page_metrics::kRowHeight));
    if (const SetupControlRecord* q = FindQuestion(row.node->record().key)) ShowValue(row, *q);
  }
  if (gui::CWidget* list = list_->widget()) list->Relayout();
}

void CFormPage::Tick() {
  bool changed = false;
  // A held pointer button (a drag) keeps the readouts and the polled form's choices still under it.
  bool held = gui_.application().PointerButtonHeld();
  for (Row& row : rows_) {
    // The readouts follow the hardware at every tick, whatever their question's interval.
    if (!held) ShowReadouts(row);
    if (!row.period || --row.countdown) continue;
    row.countdown = row.period;
    if (held && row.waits_for_pointer) continue;
    // A value being edited or chosen is left alone until the user is done with it.
    // A date or time at rest keeps following the clock under the focus; its open editor is left alone.
    bool clock = row.control.layout == PageNodeType::Date || row.control.layout == PageNodeType::Time;
    gui::CControlContainer* value = ControlOf(row.value);
    if (value && row.value_enabled && (clock ? row.editing : value->focused())) continue;
    const SetupControlRecord* q = FindQuestion(row.node->record().key);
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
    if (q && RefreshStoredValue(*q)) changed = true;
    if (q) ShowValue(row, *q);
  }
  if (changed) Refresh();
}

}  // namespace frontend::pages
