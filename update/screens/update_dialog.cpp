#include "update/screens/update_dialog.h"

#include <algorithm>

#include "engine/hii/strings.h"
#include "frontend/tree/widget_factory.h"
#include "gui/controls/entry/edit_box_container.h"
#include "gui/toolkit/text/text_label.h"
#include "update/net/net_log.h"
#include "update/update_texts.h"

namespace update {
namespace {

constexpr int32_t kImageButtonTextSize = 13, kImageButtonTextHeight = 20, kImageButtonTextInset = 4;
constexpr uint32_t kImageButtonText = 0xFFE6ECF2;

std::string Narrow(std::u16string_view text) {
  std::string out;
  for (char16_t c : text) out.push_back(c < 0x80 ? char(c) : '?');
  return out;
}

gui::CEditBoxContainer* EntryBox(const frontend::GuiItemNode& node) {
  if (node.layout != frontend::LayoutType::EditBox || !node.control()) return nullptr;
  return static_cast<gui::CEditBoxContainer*>(node.control());
}

bool IsSecret(const frontend::GuiItemNode& node) {
  return node.value_type == uint32_t(gui::ValueType::Password);
}

// An image button shows its row's string under its picture (the pictures carry no words).
void LabelImageButtons(frontend::GuiItemNode& root, const frontend::ScreenGeometry& geometry) {
  frontend::ForEachNode(&root, [&](frontend::GuiItemNode& node) {
    gui::CControlContainer* button = node.control();
    if (node.layout != frontend::LayoutType::ImageButton || !button || !node.record->payload) return;
    gui::CWidget* widget = button->widget();
    auto* label = new gui::CTextLabel(widget);
    label->SetText(UpdateText(StringId(node.record->payload->string_id)));
    label->SetFontSize(geometry.Y(kImageButtonTextSize));
    label->SetAlignment(gui::HorizontalAlign::Centre, gui::VerticalAlign::Centre);
    int32_t height = geometry.Y(kImageButtonTextHeight);
    label->widget()->SetPosition(0, widget->height() - height - geometry.Y(kImageButtonTextInset));
    label->widget()->SetSize(widget->width(), height);
    label->widget()->SetForeground(kImageButtonText);
  });
}

}  // namespace

CUpdatePopup::CUpdatePopup(const frontend::DialogContext& context, const frontend::DialogTable& table,
                           void (*complete)(frontend::GuiItemNode& root), std::span<const uint32_t> pages)
    : CModalDialog(context, table), pages_(pages.begin(), pages.end()) {
  if (!tree()) return;
  complete(*tree());
  CreateWidgets();
  for (uint32_t page : pages_) ShowRow(page, false);
  LabelImageButtons(*tree(), geometry());
}

CUpdatePopup::~CUpdatePopup() = default;

void CUpdatePopup::Pressed(frontend::GuiItemRecord& record) {
  auto* popup = static_cast<CUpdatePopup*>(CModalDialog::Of(record));
  if (!popup) return;
  frontend::GuiItemNode* node = frontend::FindNodeByRecord(&record, popup->tree());
  if (!node) return;
  // Every press is logged, also one that only arms its button: a scripted run waits for it.
  for (size_t i = 0; i < popup->fields_.size(); i++)
    if (popup->fields_[i] == node)
      net::Log("PimFlash: dialog \"%s\" pressed %d\n", popup->title_.c_str(), int(i));
  popup->OnPressed(node->id);
}

void CUpdatePopup::Act(uint32_t row) {
  acted_ = row;
  End();
}

void CUpdatePopup::OnEscape() {
  acted_ = kDismissed;
  End();
}

void CUpdatePopup::SetRowVisible(uint32_t row, bool visible) {
  // Filling the controls shows them again: a row hidden here stays hidden when the dialog is filled.
  std::erase(hidden_, row);
  if (!visible) hidden_.push_back(row);
  ShowRow(row, visible);
}

void CUpdatePopup::ShowRow(uint32_t row, bool visible) {
  gui::CControlContainer* control = ControlOf(row);
  if (!control) return;
  control->widget()->SetVisible(visible);
  if (visible) control->widget()->BringToFront();
}

void CUpdatePopup::SetRowText(uint32_t row, std::u16string_view text) {
  frontend::GuiItemNode* node = Node(row);
  if (!node || !node->record->payload) return;
  std::u16string terminated(text);
  (void)engine::SetTokenAllLanguages(engine::kOwnPackage, node->record->payload->string_id,
                                     reinterpret_cast<const efi::Char16*>(terminated.c_str()));
  node->Raise(frontend::RedrawLevel::ValueText);
  Refresh();
}

void CUpdatePopup::ShowValues() {
  frontend::ForEachNode(tree(), [](frontend::GuiItemNode& node) {
    if (node.layout == frontend::LayoutType::EditBox) node.Raise(frontend::RedrawLevel::All);
  });
  Refresh();
}

void CUpdatePopup::Commit(uint32_t row) {
  if (frontend::GuiItemNode* node = Node(row))
    if (gui::CEditBoxContainer* box = EntryBox(*node)) box->OnKey(gui::action::kEnter);
}

void CUpdatePopup::CollectFields() {
  fields_.clear();
  frontend::GuiItemNode* page = Node(page_);
  if (!page) return;
  frontend::ForEachNode(page, [&](frontend::GuiItemNode& node) {
    gui::CControlContainer* control = node.control();
    if (&node != page && control && control->widget()->enabled()) fields_.push_back(&node);
  });
}

// The page's controls alone take the focus: the hidden pages' stay out of the chain.
void CUpdatePopup::OnFilled() {
  for (uint32_t p : pages_) ShowRow(p, p == page_);
  for (uint32_t row : hidden_)
    if (std::find(pages_.begin(), pages_.end(), row) == pages_.end()) ShowRow(row, false);
  CollectFields();
  gui::CFocusManager& focus = gui().focus();
  focus.Clear();
  for (frontend::GuiItemNode* field : fields_) field->control()->RegisterFocus();
  gui::CControlContainer* first = focus_row_ ? ControlOf(focus_row_) : nullptr;
  SetInitialFocus(first);
  logged_texts_.clear();
  for (frontend::GuiItemNode* field : fields_) logged_texts_.push_back(FieldText(*field));
  logged_focus_ = -1;
  announced_ = false;
}

uint32_t CUpdatePopup::RunPage(uint32_t page, std::u16string_view title, uint32_t focus_row) {
  page_ = page;
  focus_row_ = focus_row;
  title_ = Narrow(title);
  acted_ = kDismissed;
  Run();
  int answered = -1;
  for (size_t i = 0; i < fields_.size(); i++)
    if (fields_[i]->id == acted_) answered = int(i);
  net::Log("PimFlash: dialog \"%s\" answered %d\n", title_.c_str(), answered);
  return acted_;
}

void CUpdatePopup::ShowPageOnly(uint32_t page) {
  page_ = page;
  focus_row_ = 0;
  Show();
  gui().application().RunPaintPass();
}

int CUpdatePopup::FocusedField() const {
  gui::CWidget* focused = gui().focus().current();
  for (size_t i = 0; focused && i < fields_.size(); i++) {
    gui::CWidget* w = fields_[i]->control()->widget();
    if (focused == w || focused->IsInside(w)) return int(i);
  }
  return -1;
}

// A box's text as the user sees it: what is being typed, else what it holds. A masked box gives only its
// marks, so that its text never leaves the box.
std::u16string CUpdatePopup::FieldText(const frontend::GuiItemNode& field) const {
  gui::CEditBoxContainer* box = EntryBox(field);
  if (!box) return {};
  if (IsSecret(field)) return box->label()->text();
  return box->EditText().value_or(box->CommittedText());
}

void CUpdatePopup::OnPass() {
  // The first pass has drawn the page: a scripted run knows it is up when the log says so.
  if (!announced_) {
    announced_ = true;
    net::Log("PimFlash: dialog \"%s\" shown\n", title_.c_str());
    logged_focus_ = FocusedField();
    return;
  }
  LogChanges();
}

// The focus and each box's text after a change, so that a scripted run can tell a key landed. A masked box
// tells only how many characters it holds.
void CUpdatePopup::LogChanges() {
  int focused = FocusedField();
  if (focused != logged_focus_ && focused >= 0) {
    logged_focus_ = focused;
    net::Log("PimFlash: dialog \"%s\" focus %d\n", title_.c_str(), focused);
  }
  for (size_t i = 0; i < fields_.size() && i < logged_texts_.size(); i++) {
    std::u16string text = FieldText(*fields_[i]);
    if (text == logged_texts_[i]) continue;
    logged_texts_[i] = text;
    if (IsSecret(*fields_[i]))
      net::Log("PimFlash: dialog \"%s\" field %d holds %d characters\n", title_.c_str(), int(i),
               int(text.size()));
    else
      net::Log("PimFlash: dialog \"%s\" field %d \"%s\"\n", title_.c_str(), int(i), Narrow(text).c_str());
  }
}

}  // namespace update
