// The popup frame of a table: the tree built by the one build rule, its widgets made by the factory on the
// popup layer, and its controls reporting to the item event handler, which hands each row's report to its
// handler.
#include <algorithm>
#include <vector>

#include "frontend/screens/modal_dialog.h"
#include "frontend/tree/item_event_handler.h"
#include "frontend/tree/item_payloads.h"
#include "frontend/tree/item_tree.h"
#include "frontend/tree/layout_table.h"
#include "frontend/tree/widget_factory.h"

namespace frontend {
namespace {

// The popups of tables that exist now: a record's context names one of them only while it is here.
std::vector<CModalDialog*>& Built() {
  static std::vector<CModalDialog*> built;
  return built;
}

}  // namespace

TreeHost DialogTreeHost(const DialogContext& context, gui::CWidget* layer) {
  TreeHost host = CurrentTreeHost();
  host.gui = context.gui;
  host.geometry = context.geometry;
  host.content_layer = layer ? layer : context.gui ? context.gui->ContentLayer() : nullptr;
  host.owner = &CurrentItemEvents();
  host.showing_new_page = false;
  return host;
}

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
  // The popup's widgets go before the popup whose rows they report.
  DetachTree();
  if (hold_) {
    hold_->RemoveFromParent();
    hold_.Reset();
  }
}

CModalDialog::CModalDialog(const DialogContext& context, const DialogTable& table) : context_(context) {
  if (!context_.gui) return;
  tree_ = BuildLayoutTree(table.rows, table.sets, context_.geometry, table.item_type_of, this);
  // The popup's root hears its events too (the dialog root's item).
  if (tree_) tree_->has_callback = true;
  Built().push_back(this);
}

CModalDialog::CModalDialog(const DialogContext& context, DialogTreeBuilder build) : context_(context) {
  if (!context_.gui || !build) return;
  tree_ = build(context_.geometry, this);
  if (tree_) tree_->has_callback = true;
  Built().push_back(this);
}

void CModalDialog::CreateWidgets() {
  if (!context_.gui || !tree_ || hold_) return;
  host_ = std::make_unique<TreeHost>(DialogTreeHost(context_));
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

void CModalDialog::Redraw() {
  if (!tree_ || !hold_ || !shown()) return;
  InvalidateItemTree(*tree_);
  RefreshItemTree(*host_, *tree_);
}

void CModalDialog::RunFocused(uint32_t focus_key) {
  if (tree_ && !hold_) CreateWidgets();
  if (GuiItemNode* focus = focus_key && tree_ ? FindItemNode(tree_.get(), focus_key) : nullptr)
    SetInitialFocus(focus->control());
  Run();
}

CModalDialog* CModalDialog::Of(const GuiItemRecord& record) {
  void* context = record.payload ? record.payload->context : nullptr;
  if (!context) return nullptr;
  for (CModalDialog* dialog : Built()) {
    if (dialog != context) continue;
    // Only the newest popup acts on what its rows report, and only until it has ended.
    return dialog->IsTop() && !dialog->ended() ? dialog : nullptr;
  }
  return nullptr;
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
  else if (open_focus_ == OpenFocus::FirstControl)
    focus.FocusFirst();
}

void CModalDialog::DetachTree() {
  std::erase(Built(), this);
  if (tree_) DetachTreeWidgets(*tree_);
}

void CModalDialog::CentreColumn(uint32_t column_id, int32_t band_top, int32_t buttons_top, int32_t margin) {
  GuiItemNode* column = Node(column_id);
  gui::CContainer* box = column ? column->container.get() : nullptr;
  if (!box) return;
  int32_t block = 0;
  for (GuiItemNode* child = column->first_child(); child; child = child->next())
    if (gui::CContainer* part = child->container.get(); part && part->widget()->visible())
      block += part->widget()->height();
  const ScreenGeometry& g = context_.geometry;
  int32_t room = g.Y(buttons_top) - g.Y(band_top);
  box->widget()->SetHeight(block);
  box->widget()->SetTop(g.Y(band_top) + std::max(g.Y(margin), (room - block) / 2));
}

GuiItemNode* CModalDialog::Node(uint32_t id) const { return tree_ ? FindNodeById(tree_.get(), id) : nullptr; }

void MakeTextList(GuiItemNode& node, ItemHandler fill) {
  if (!node.record) return;
  auto list = std::make_unique<TextListPayload>();
  if (StaticItemPayload* row = node.record->static_payload()) {
    list->string_id = row->string_id;
    list->value = row->value;
    list->handler = row->handler;
    list->context = row->context;
  }
  // One callback both fills the lines and hears the line chosen.
  list->refresh = fill;
  list->first = fill;
  node.record->payload = std::move(list);
  node.has_callback = true;
}

void CloseDialog(GuiItemRecord& record, const void*) {
  if (CModalDialog* dialog = CModalDialog::Of(record)) dialog->End();
}

}  // namespace frontend
