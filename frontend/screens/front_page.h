// The front page: a launcher with a "Start" title and five tiles (enter setup, leave, the EFI shell, the
// boot-device list and the boot menu) in the order the user gave them ("FPLayoutOrder"). Arrow keys move
// between the tiles, Enter or a click starts one.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "frontend/geometry.h"
#include "frontend/page_nodes.h"
#include "gui/toolkit/app/listeners.h"
#include "gui/toolkit/core/gui_context.h"
#include "platform/uefi/base.h"

namespace frontend {

enum class FrontTile : uint8_t { EnterSetup, Exit, Shell, BootPage, BbsPage };
inline constexpr size_t kFrontTileCount = 5;
using FrontTileOrder = std::array<FrontTile, kFrontTileCount>;

// The tile order of a stored "FPLayoutOrder" (u16 front page rows 5 to 9, one per tile). A value that is
// not each of the five tiles exactly once is ignored: the tiles then stand in table order.
FrontTileOrder ParseFrontPageOrder(std::span<const uint8_t> stored);
std::array<uint16_t, kFrontTileCount> FrontPageOrderRows(const FrontTileOrder& order);
// Writes the order as "FPLayoutOrder" (the save actions call it).
efi::Status SaveFrontPageOrder(const FrontTileOrder& order);

// What the tiles ask of the session.
class IFrontPageClient {
 public:
  virtual void OnFrontTile(FrontTile tile) = 0;

 protected:
  ~IFrontPageClient() = default;
};

class CFrontPage final : public gui::IKeyListener, public gui::IPointerListener {
 public:
  CFrontPage(gui::CGuiContext& gui, const ScreenGeometry& geometry, IFrontPageClient* client);
  ~CFrontPage();
  CFrontPage(const CFrontPage&) = delete;
  CFrontPage& operator=(const CFrontPage&) = delete;

  void Show(bool shown);
  bool shown() const;
  // Reads every text of the page again, in the language that string look-ups use now.
  void RefreshTexts();
  // The page's title as shown.
  std::u16string title() const;
  const FrontTileOrder& order() const { return order_; }
  FrontTile focused() const { return order_[focused_]; }
  // Moves the focused tile one place (-1 earlier, +1 later); the new order is kept until it is saved.
  void MoveFocusedTile(int step);

  void OnAction(gui::ActionCode action) override;
  void OnLeftRelease(int32_t x, int32_t y) override;

 private:
  void PlaceTiles();
  void Focus(size_t place);

  gui::CGuiContext& gui_;
  ScreenGeometry geometry_;
  IFrontPageClient* client_;
  FrontTileOrder order_;
  std::unique_ptr<PageItemNode> root_;
  std::array<PageItemNode*, kFrontTileCount> tiles_{};  // by tile
  struct ShownText {
    PageItemNode* node;
    uint16_t string_id;
  };
  std::vector<ShownText> texts_;  // the labels and the own strings they show
  size_t focused_ = 0;            // a place in order_
};

}  // namespace frontend
