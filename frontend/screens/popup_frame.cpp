// The popup frame of a table: the tree built by the one build rule, its widgets made by the factory under
// the content layer, and its rows' events handed to their handlers.
#include <cstring>

#include "frontend/screens/modal_dialog.h"
#include "frontend/tree/item_tree.h"
#include "frontend/tree/layout_table.h"
#include "frontend/tree/widget_factory.h"
#include "gui/controls/owner_events.h"

namespace frontend {

CModalDialog::CModalDialog(const DialogContext& context) : context_(context) {
  if (!context_.gui) return;
  popup_ = new gui::CPopupContainer(context_.gui->ContentLayer());
  hold_ = popup_->widget();
  hold_->SetPosition(0, 0);
  hold_->SetSize(int32_t(context_.geometry.width), int32_t(context_.geometry.height));
  hold_->SetEnabled(true);
  hold_->SetVisible(false);
}

CModalDialog::~CModalDialog() {
  Hide();
  if (hold_) {
    // The popup's widgets go before the owner they report to.
    DetachTree();
    hold_->RemoveFromParent();
    hold_.Reset();
  }
}

CModalDialog::CModalDialog(const DialogContext& context, const DialogTable& table) : context_(context) {
  if (!context_.gui) return;
  tree_ = BuildLayoutTree(table.rows, table.sets, context_.geometry, table.item_type_of, this);
  // The popup's root hears its events too (the dialog root's item).
  if (tree_) tree_->has_callback = true;
}

void CModalDialog::CreateWidgets() {
  if (!context_.gui || !tree_ || hold_) return;
  host_ = std::make_unique<TreeHost>();
  host_->gui = context_.gui;
  host_->geometry = context_.geometry;
  host_->content_layer = context_.gui->ContentLayer();
  // The popup hears its own controls: only the newest popup acts on what it is told.
  host_->owner = this;
  CreateTreeWidgets(*host_, *tree_);
  // The frame is a page (a popup keeps the focus inside itself); without one there is nothing to show.
  if (tree_->layout != LayoutType::Popup && tree_->layout != LayoutType::Page) return;
  if (!tree_->container) return;
  popup_ = static_cast<gui::CPageContainer*>(tree_->container.get());
  hold_ = popup_->widget();
  hold_->SetEnabled(true);
  hold_->SetVisible(false);
  InitTreeWidgets(*host_, *tree_, BindStage::Bind);
}

gui::CControlContainer* CModalDialog::ControlOf(uint32_t id) const {
  GuiItemNode* node = Node(id);
  return node ? node->control() : nullptr;
}

void CModalDialog::SetRowString(uint32_t id, uint16_t string_id) {
  GuiItemNode* node = Node(id);
  if (!node || !node->record || !node->record->static_payload()) return;
  node->record->static_payload()->string_id = string_id;
  node->Raise(RedrawLevel::ValueText);
}

void CModalDialog::Refresh() {
  if (tree_ && hold_) RefreshItemTree(*host_, *tree_);
}

CModalDialog* CModalDialog::Of(const GuiItemRecord& record) {
  StaticItemPayload* payload = record.static_payload();
  return payload ? static_cast<CModalDialog*>(payload->context) : nullptr;
}

void CModalDialog::FillTree() {
  if (!tree_ || !host_) return;
  // A new page: every control registers for the focus again, in the popup's own chain; what the subclass
  // marked takes the focus, else the first control.
  host_->showing_new_page = true;
  RefreshItemTree(*host_, *tree_);
  host_->showing_new_page = false;
  OnFilled();
  gui::CFocusManager& focus = context_.gui->focus();
  if (initial_focus_)
    focus.SetFocus(initial_focus_.get());
  else
    focus.FocusFirst();
}

void CModalDialog::DetachTree() {
  if (tree_) DetachTreeWidgets(*tree_);
}

GuiItemNode* CModalDialog::Node(uint32_t id) const { return tree_ ? FindNodeById(tree_.get(), id) : nullptr; }

// A row's item reports: its handler acts (the edit box's in its second callback); rows without one are the
// subclass's (a list line chosen, a text committed).
void CModalDialog::OnItemEvent(uint64_t owner_value, uint32_t code, const void* data) {
  GuiItemNode* node =
      FindNodeByRecord(reinterpret_cast<const GuiItemRecord*>(uintptr_t(owner_value)), tree_.get());
  if (!node || !node->record) return;
  GuiItemRecord& record = *node->record;
  StaticItemPayload* payload = record.static_payload();
  if (code == gui::owner_event::kEditStarted) return OnEditStarted(node->id);
  if (code != gui::owner_event::kChosen) return;
  ItemHandler handler = payload ? (payload->second ? payload->second : payload->handler) : nullptr;
  if (node->layout == LayoutType::EditBox) {
    OnCommitted(node->id,
                data ? std::u16string_view(static_cast<const char16_t*>(data)) : std::u16string_view());
  } else if (node->layout == LayoutType::OptionList) {
    uint32_t index = 0;
    if (data) std::memcpy(&index, data, sizeof(index));
    OnChosen(node->id, index);
  }
  if (handler && !done_) handler(record, data);
}

}  // namespace frontend
