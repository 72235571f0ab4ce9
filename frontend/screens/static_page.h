// A full-screen page of the front page's kind: its tree is built from its table by the one build rule, and
// its widgets are made on the content layer while it is shown and taken off the screen when it is hidden, so
// that a page out of sight has nothing that pointer or keys could reach. While it is shown it has the focus
// chain to itself; the chain of the screen below is put aside and given back when it is hidden.
#pragma once
#include <cstdint>
#include <memory>

#include "frontend/tree/layout_table.h"
#include "frontend/tree/widget_factory.h"
#include "gui/toolkit/input/focus_manager.h"

namespace frontend {

class CStaticPage {
 public:
  explicit CStaticPage(TreeHost& host) : host_(host) {}
  ~CStaticPage();
  CStaticPage(const CStaticPage&) = delete;
  CStaticPage& operator=(const CStaticPage&) = delete;

  // Takes the built tree; the page stays hidden.
  void Adopt(std::unique_ptr<GuiItemNode> root);
  // Shows the page with the focus on the node of `focus_key` (the first control that takes it for 0), or
  // hides it.
  void Show(bool shown, uint32_t focus_key = 0);
  bool shown() const;
  GuiItemNode* root() const { return root_.get(); }
  TreeHost& host() const { return host_; }
  // Every item text recomputed and what changed redrawn.
  void Refresh();
  // Applies the redraw levels (a rebuilt list, say) to the widgets shown; a hidden page gets its widgets
  // anew when it is shown.
  void ApplyLevels();

 private:
  TreeHost& host_;
  std::unique_ptr<GuiItemNode> root_;
  gui::CSavedFocusChain below_;
  bool shown_ = false;
};

// The widget of a node's control, or null.
gui::CWidget* NodeWidget(const GuiItemNode* node);

}  // namespace frontend
