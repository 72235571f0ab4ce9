// The BBS page of the front page: one button per item of the boot list (a legacy option counts one item per
// device), named as the boot menus name them; the button chosen boots its item, and when it comes back the
// screen is as it was. The page is its table of rows and attribute sets; the buttons are made anew each time
// it is shown.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "frontend/screens/page_clients.h"
#include "frontend/screens/static_page.h"
#include "gui/toolkit/app/listeners.h"

namespace frontend {

class CBbsPage final : public gui::IKeyListener {
 public:
  CBbsPage(TreeHost& host, IBbsPageClient* client);
  ~CBbsPage();
  CBbsPage(const CBbsPage&) = delete;
  CBbsPage& operator=(const CBbsPage&) = delete;

  // Builds the boot list again and puts one button per item in the device list.
  void Reload();
  void Show(bool shown);
  bool shown() const { return page_.shown(); }
  GuiItemNode* root() const { return page_.root(); }
  // The names on the device buttons, in order.
  std::vector<std::u16string> names() const;

  void OnAction(gui::ActionCode action) override;
  // The rows' handlers: the back button and Esc on the page; a device button.
  static void OnBack(GuiItemRecord& record, const void* data);
  static void OnDevice(GuiItemRecord& record, const void* data);

 private:
  CStaticPage page_;
  IBbsPageClient* client_;
};

}  // namespace frontend
