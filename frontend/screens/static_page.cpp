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
  if (root_) DetachTreeWidgets(*root_);
}

void CStaticPage::Adopt(std::unique_ptr<GuiItemNode> root) {
  if (root_) DetachTreeWidgets(*root_);
  root_ = std::move(root);
  if (!root_) return;
  // The page's controls take the focus only while it is shown: they are registered when it comes up.
  gui::CSavedFocusChain building;
  if (host_.gui) building.Take(host_.gui->focus());
  ShowTree(host_, *root_);
  if (gui::CWidget* page = NodeWidget(root_.get())) page->SetVisible(shown_);
  if (host_.gui) building.GiveBack(host_.gui->focus());
}

bool CStaticPage::shown() const { return shown_; }

void CStaticPage::Show(bool shown, uint32_t focus_key) {
  gui::CWidget* page = NodeWidget(root_.get());
  if (!page || !host_.gui) return;
  gui::CFocusManager& focus = host_.gui->focus();
  if (shown && !shown_) below_.Take(focus);
  if (!shown && shown_) {
    focus.Clear();
    below_.GiveBack(focus);
  }
  shown_ = shown;
  page->SetVisible(shown);
  if (!shown) return;
  page->BringToFront();
  // Every control of the page goes into the chain again, in tree order.
  focus.Clear();
  host_.showing_new_page = true;
  RefreshItemTree(host_, *root_);
  host_.showing_new_page = false;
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
  if (!root_) return;
  gui::CSavedFocusChain below;
  const bool aside = !shown_ && host_.gui;
  if (aside) below.Take(host_.gui->focus());
  RefreshItemTree(host_, *root_);
  if (aside) below.GiveBack(host_.gui->focus());
}

}  // namespace frontend
