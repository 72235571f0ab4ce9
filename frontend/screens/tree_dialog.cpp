/*
 * Builds a popup's node tree from layout rows, shows it and runs it in the popup's own loop. The
 * constructor builds the tree with the dialog as context and lists the dialog as live. Handlers
 * later turn a record back into its dialog through that list, to end or redraw it. Events reach
 * the tree only while it is registered, which lasts from just before its widgets are shown until
 * the loop returns.
 */
#include "frontend/screens/tree_dialog.h"

#include <algorithm>
#include <vector>

#include "frontend/tree/item_event_handler.h"
#include "frontend/tree/item_payloads.h"

namespace frontend {
namespace {

// The dialogs open now; a record's context names one of them only while it is here.
std::vector<CTreeDialog*>& Live() {
  static std::vector<CTreeDialog*> live;
  return live;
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

CTreeDialog::CTreeDialog(const DialogContext& context, std::span<const LayoutRow> rows,
                         std::span<const AttributeSetRow> sets, ItemTypeOf item_type_of)
    : CModalDialog(context) {
  // Without a root the tree stays null and the dialog is never listed, so running or redrawing it
  // does nothing.
  if (!root()) return;
  host_ = DialogTreeHost(context, this->rows());
  tree_ = BuildLayoutTree(rows, sets, geometry(), item_type_of, this);
  Live().push_back(this);
}

CTreeDialog::~CTreeDialog() {
  std::erase(Live(), this);
  if (!tree_) return;
  if (shown_) CurrentItemEvents().UnregisterTree(tree_.get());
  DetachTreeWidgets(*tree_);
}

void CTreeDialog::RunFocused(uint32_t focus_key) {
  if (!tree_ || !root()) return;
  // The popup takes the focus chain first, so that the controls the factory registers are its own.
  Show();
  CurrentItemEvents().RegisterTree(tree_.get());
  shown_ = true;
  ShowTree(host_, *tree_, rows());
  // A key that matches no node, or a node without a control, falls back to the first control, as 0
  // does.
  GuiItemNode* focus = focus_key ? FindItemNode(tree_.get(), focus_key) : nullptr;
  if (focus && focus->control())
    gui().focus().SetFocus(focus->control()->widget());
  else
    gui().focus().FocusFirst();
  Run();
  CurrentItemEvents().UnregisterTree(tree_.get());
  shown_ = false;
}

CTreeDialog* CTreeDialog::Newest() { return Live().empty() ? nullptr : Live().back(); }

void CTreeDialog::Redraw() {
  if (!tree_ || !shown_) return;
  InvalidateItemTree(*tree_);
  RefreshItemTree(host_, *tree_);
}

// The context is only compared with the live dialogs, never dereferenced, so a pointer to some
// other owner or to a closed dialog gives null.
CTreeDialog* CTreeDialog::Of(const GuiItemRecord& record) {
  void* context = record.payload ? record.payload->context : nullptr;
  for (CTreeDialog* dialog : Live())
    if (dialog == context) return dialog;
  return nullptr;
}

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
  // This replaces the payload that `row` points into, so its fields have to be copied before.
  node.record->payload = std::move(list);
  node.has_callback = true;
}

void CloseTreeDialog(GuiItemRecord& record, const void*) {
  if (CTreeDialog* dialog = CTreeDialog::Of(record)) dialog->End();
}

}  // namespace frontend
