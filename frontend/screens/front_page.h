// The front page: a launcher with a "Start" title and five picture tiles (enter setup, leave, the EFI shell,
// the Boot page and the BBS page) in the order the user gave them ("FPLayoutOrder"). The page is its table of
// rows and attribute sets; the tiles are the children of a scrolling row that the user rearranges by
// dragging a tile, or with + and - on the focused one.
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "frontend/screens/page_clients.h"
#include "frontend/screens/static_page.h"
#include "gui/toolkit/app/listeners.h"
#include "platform/uefi/base.h"

namespace gui {
class CScrollStackContainer;
}

namespace frontend {

// The tile order of a stored "FPLayoutOrder" (u16 front page rows 5 to 9, one per tile). A value that is
// not each of the five tiles exactly once is ignored: the tiles then stand in table order.
FrontTileOrder ParseFrontPageOrder(std::span<const uint8_t> stored);
std::array<uint16_t, kFrontTileCount> FrontPageOrderRows(const FrontTileOrder& order);
// Writes the order as "FPLayoutOrder" (the save actions call it).
efi::Status SaveFrontPageOrder(const FrontTileOrder& order);

class CFrontPage final : public gui::IKeyListener {
 public:
  CFrontPage(TreeHost& host, IFrontPageClient* client);
  ~CFrontPage();
  CFrontPage(const CFrontPage&) = delete;
  CFrontPage& operator=(const CFrontPage&) = delete;

  void Show(bool shown);
  bool shown() const { return page_.shown(); }
  // Reads every text of the page again, in the language that string look-ups use now.
  void RefreshTexts();
  // The page's title as shown.
  std::u16string title() const;
  // The tiles in the order they stand now.
  FrontTileOrder order() const;
  FrontTile focused() const;
  // Moves the focused tile one place (-1 earlier, +1 later); the new order is kept until it is saved.
  void MoveFocusedTile(int step);
  GuiItemNode* root() const { return page_.root(); }
  gui::CScrollStackContainer* tiles() const;

  void OnAction(gui::ActionCode action) override;
  // The rows' handlers: a tile asks the session for what it stands for (`data` names the tile); the row
  // of tiles was rearranged.
  static void OnTileActivated(GuiItemRecord& record, const void* data);
  static void OnTilesMoved(GuiItemRecord& record, const void* data);

 private:
  // The order as the tiles' row now stands, kept for the item tree and the save.
  void TakeOrder();

  CStaticPage page_;
  IFrontPageClient* client_;
};

}  // namespace frontend
