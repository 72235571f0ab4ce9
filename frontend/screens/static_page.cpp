#include "frontend/screens/static_page.h"

#include "gui/toolkit/core/gui_context.h"

namespace frontend {

gui::CWidget* NodeWidget(const GuiItemNode* node) {
  if (!node) return nullptr;
  if (node->bare_widget) return node->bare_widget.get();
  gui::CContainer* container = node->container.get();
  return container ? container->widget() : nullptr;
}

CStaticPage::~CStaticPage() {
  if (shown_) Show(false);
}

void CStaticPage::Adopt(std::unique_ptr<GuiItemNode> root) {
  if (shown_) Show(false);
  root_ = std::move(root);
}

bool CStaticPage::shown() const { return shown_; }

void CStaticPage::Show(bool shown, uint32_t focus_key) {
  if (!root_ || !host_.gui || shown == shown_) return;
  gui::CFocusManager& focus = host_.gui->focus();
  if (!shown) {
    DetachTreeWidgets(*root_);
    shown_ = false;
    focus.Clear();
    below_.GiveBack(focus);
    return;
  }
  // The page's controls register for the focus as they are filled.
  below_.Take(focus);
  host_.showing_new_page = true;
  ShowTree(host_, *root_);
  host_.showing_new_page = false;
  shown_ = true;
  if (gui::CWidget* page = NodeWidget(root_.get())) page->BringToFront();
  gui::CWidget* target = focus_key ? NodeWidget(FindItemNode(root_.get(), focus_key)) : nullptr;
  if (target)
    focus.SetFocus(target);
  else
    focus.FocusFirst();
}

void CStaticPage::Refresh() {
  if (!root_) return;
  InvalidateItemTree(*root_);
  ApplyLevels();
}

void CStaticPage::ApplyLevels() {
  if (root_ && shown_) RefreshItemTree(host_, *root_);
}

}  // namespace frontend
