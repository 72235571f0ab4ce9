#include "frontend/screens/front_page.h"

#include <string>

#include "engine/core/nvram.h"
#include "frontend/static_widget.h"
#include "gui/toolkit/text/text_label.h"
#include "platform/system.h"

namespace frontend {
namespace {

inline constexpr efi::Guid kLayoutOrderGuid = efi::MakeGuid("4DB88A62-6721-47A0-9082-280B00323594");
inline constexpr char16_t kLayoutOrderName[] = u"FPLayoutOrder";
inline constexpr uint32_t kLayoutOrderAttributes = 0x7;  // non-volatile, boot service and runtime access
// The tiles are rows 5 to 9 of the front page's table: the stored order names them by row.
inline constexpr uint16_t kFirstTileRow = 5;

inline constexpr uint16_t kStartTitle = 165, kNotice = 164;
inline constexpr uint16_t kTileNames[kFrontTileCount] = {83, 166, 167, 172, 174};

namespace colour {
inline constexpr uint32_t kBackdrop = 0xFF0F1318, kTile = 0xFF1C2631, kTileFocused = 0xFF2E6DB4,
                          kStripe = 0xFF5FA8F0, kText = 0xFFE6ECF2, kDimText = 0xFF98A6B4;
}
namespace key {
inline constexpr uint32_t kRoot = 0x5100, kTitle = 0x5101, kTile = 0x5102, kStripe = 0x5103,
                          kTileName = 0x5104, kNotice = 0x5105;
}

inline constexpr int32_t kTileWidth = 195, kTileHeight = 122, kTilesLeft = 90, kTilesTop = 160,
                         kTileGapX = 21, kTileGapY = 24, kTilesPerRow = 4;

constexpr PageNodeRow kRootRow{key::kRoot, PageNodeType::Page, 0, 0, 1024, 768, colour::kBackdrop, 0, 0};
constexpr PageNodeRow kTitleRow{key::kTitle, PageNodeType::Label, kTilesLeft, 50, 600, 80,
                                0,           colour::kText,       48};
constexpr PageNodeRow kTileRow{key::kTile,  PageNodeType::Panel, 0, 0, kTileWidth,
                               kTileHeight, colour::kTile,       0, 0};
constexpr PageNodeRow kStripeRow{
    key::kStripe, PageNodeType::Panel, 0, 0, kTileWidth, 4, colour::kStripe, 0, 0};
constexpr PageNodeRow kTileNameRow{
    key::kTileName, PageNodeType::Label, 0, 30, kTileWidth, 70, 0, colour::kText, 20};
constexpr PageNodeRow kNoticeRow{
    key::kNotice, PageNodeType::Label, kTilesLeft, 700, 844, 30, 0, colour::kDimText, 14};

constexpr FrontTileOrder kTableOrder = {FrontTile::EnterSetup, FrontTile::Exit, FrontTile::Shell,
                                        FrontTile::BootPage, FrontTile::BbsPage};

PageItemRecord Record(uint32_t key, uint32_t type = 0) { return {key, type, ItemKey{}, nullptr}; }

}  // namespace

FrontTileOrder ParseFrontPageOrder(std::span<const uint8_t> stored) {
  if (stored.size() != kFrontTileCount * sizeof(uint16_t)) return kTableOrder;
  FrontTileOrder order{};
  bool seen[kFrontTileCount] = {};
  for (size_t i = 0; i < kFrontTileCount; i++) {
    uint16_t row = uint16_t(stored[2 * i] | stored[2 * i + 1] << 8);
    size_t tile = size_t(row) - kFirstTileRow;
    if (row < kFirstTileRow || tile >= kFrontTileCount || seen[tile]) return kTableOrder;
    seen[tile] = true;
    order[i] = FrontTile(tile);
  }
  return order;
}

std::array<uint16_t, kFrontTileCount> FrontPageOrderRows(const FrontTileOrder& order) {
  std::array<uint16_t, kFrontTileCount> rows{};
  for (size_t i = 0; i < kFrontTileCount; i++) rows[i] = uint16_t(kFirstTileRow + uint16_t(order[i]));
  return rows;
}

efi::Status SaveFrontPageOrder(const FrontTileOrder& order) {
  std::array<uint16_t, kFrontTileCount> rows = FrontPageOrderRows(order);
  uint8_t bytes[kFrontTileCount * sizeof(uint16_t)];
  for (size_t i = 0; i < kFrontTileCount; i++)
    bytes[2 * i] = uint8_t(rows[i]), bytes[2 * i + 1] = uint8_t(rows[i] >> 8);
  return platform::Runtime().SetVariable(kLayoutOrderName, &kLayoutOrderGuid, kLayoutOrderAttributes,
                                         sizeof(bytes), bytes);
}

CFrontPage::CFrontPage(gui::CGuiContext& gui, const ScreenGeometry& geometry, IFrontPageClient* client)
    : gui_(gui), geometry_(geometry), client_(client), order_(kTableOrder) {
  size_t size = 0;
  if (void* stored = engine::GetVariableBuffer(kLayoutOrderName, kLayoutOrderGuid, nullptr, &size)) {
    order_ = ParseFrontPageOrder({static_cast<const uint8_t*>(stored), size});
    efi::Ignore(platform::Boot().FreePool(stored));
  }
  auto build = [&](PageItemNode& node, gui::CWidget* parent, std::u16string_view text) {
    return BuildStaticWidget(node, parent, text, geometry_);
  };
  root_ = std::make_unique<PageItemNode>(kRootRow, Record(kRootRow.key));
  gui::CWidget* root = build(*root_, gui_.ContentLayer(), {});
  auto text = [&](PageItemNode* node, gui::CWidget* parent, uint16_t id) {
    texts_.push_back({node, id});
    return build(*node, parent, OwnString(id));
  };
  text(root_->AddChild(kTitleRow, Record(kTitleRow.key)), root, kStartTitle);
  text(root_->AddChild(kNoticeRow, Record(kNoticeRow.key)), root, kNotice);
  for (size_t tile = 0; tile < kFrontTileCount; tile++) {
    PageItemNode* node = root_->AddChild(kTileRow, Record(kTileRow.key, uint32_t(tile)));
    gui::CWidget* widget = build(*node, root, {});
    build(*node->AddChild(kStripeRow, Record(kStripeRow.key)), widget, {});
    gui::CWidget* name =
        text(node->AddChild(kTileNameRow, Record(kTileNameRow.key)), widget, kTileNames[tile]);
    static_cast<gui::CTextLabel*>(name->container())
        ->SetAlignment(gui::HorizontalAlign::Centre, gui::VerticalAlign::Centre);
    tiles_[tile] = node;
  }
  PlaceTiles();
  Focus(0);
  root->SetVisible(false);
  gui_.application().AddKeyListener(this);
  gui_.application().AddPointerListener(this);
}

CFrontPage::~CFrontPage() {
  gui_.application().RemoveKeyListener(this);
  gui_.application().RemovePointerListener(this);
  root_->DetachWidgets();
}

void CFrontPage::Show(bool shown) { root_->widget()->SetVisible(shown); }
bool CFrontPage::shown() const { return root_->widget()->visible(); }

std::u16string CFrontPage::title() const {
  gui::CWidget* widget = texts_.empty() ? nullptr : texts_.front().node->widget();
  if (!widget || !widget->container()) return {};
  return static_cast<gui::CTextLabel*>(widget->container())->text();
}

void CFrontPage::RefreshTexts() {
  for (const ShownText& shown : texts_)
    if (gui::CWidget* widget = shown.node->widget(); widget && widget->container())
      static_cast<gui::CTextLabel*>(widget->container())->SetText(OwnString(shown.string_id));
}

void CFrontPage::PlaceTiles() {
  for (size_t place = 0; place < kFrontTileCount; place++) {
    int32_t column = int32_t(place % kTilesPerRow), line = int32_t(place / kTilesPerRow);
    tiles_[size_t(order_[place])]->widget()->SetPosition(
        geometry_.X(kTilesLeft + column * (kTileWidth + kTileGapX)),
        geometry_.Y(kTilesTop + line * (kTileHeight + kTileGapY)));
  }
}

void CFrontPage::Focus(size_t place) {
  if (place >= kFrontTileCount) return;
  focused_ = place;
  for (size_t i = 0; i < kFrontTileCount; i++)
    tiles_[size_t(order_[i])]->widget()->SetBackground(i == place ? colour::kTileFocused : colour::kTile);
}

void CFrontPage::MoveFocusedTile(int step) {
  size_t to = size_t(int(focused_) + step);
  if (to >= kFrontTileCount) return;
  std::swap(order_[focused_], order_[to]);
  PlaceTiles();
  Focus(to);
}

void CFrontPage::OnAction(gui::ActionCode action) {
  if (!shown()) return;
  switch (action) {
    case gui::action::kLeft:
      if (focused_ > 0) Focus(focused_ - 1);
      break;
    case gui::action::kRight:
      Focus(focused_ + 1);
      break;
    case gui::action::kUp:
      if (focused_ >= kTilesPerRow) Focus(focused_ - kTilesPerRow);
      break;
    case gui::action::kDown:
      Focus(focused_ + kTilesPerRow < kFrontTileCount ? focused_ + kTilesPerRow : kFrontTileCount - 1);
      break;
    case gui::action::kPlus:
      MoveFocusedTile(+1);
      break;
    case gui::action::kMinus:
      MoveFocusedTile(-1);
      break;
    case gui::action::kEnter:
      if (client_) client_->OnFrontTile(order_[focused_]);
      break;
    default:
      break;
  }
}

void CFrontPage::OnLeftRelease(int32_t x, int32_t y) {
  if (!shown()) return;
  for (size_t place = 0; place < kFrontTileCount; place++) {
    if (!tiles_[size_t(order_[place])]->widget()->PointInside(x, y)) continue;
    Focus(place);
    if (client_) client_->OnFrontTile(order_[place]);
    return;
  }
}

}  // namespace frontend
