// The black page that stands behind a session's first screen: while the forms are parsed and the drivers
// hear that their forms open (a driver's box may come up then), and behind the power-on boot menu, the screen
// shows black rather than what the power-on flow left there.
#pragma once
#include <memory>

#include "frontend/tree/item_tree.h"
#include "frontend/tree/widget_factory.h"

namespace frontend {

class CBlankPage {
 public:
  // Builds the page's node from its table, once per session.
  explicit CBlankPage(TreeHost& host);
  ~CBlankPage();
  CBlankPage(const CBlankPage&) = delete;
  CBlankPage& operator=(const CBlankPage&) = delete;

  // Shows it as the page on screen; Hide takes its widgets away again (the screen shown next covers it).
  void Show();
  void Hide();
  bool shown() const { return shown_; }

 private:
  TreeHost& host_;
  std::unique_ptr<GuiItemNode> page_;
  bool shown_ = false;
};

}  // namespace frontend
