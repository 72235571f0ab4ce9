#include "frontend/screens/front_page.h"

#include <string>

#include "engine/core/debug_print.h"
#include "engine/core/nvram.h"
#include "frontend/screens/dialogs.h"
#include "frontend/tree/item_model.h"
#include "frontend/tree/item_payloads.h"
#include "frontend/tree/item_types.h"
#include "gui/toolkit/containers/scroll_stack_container.h"
#include "gui/toolkit/core/gui_context.h"
#include "platform/system.h"

namespace frontend {
namespace {

namespace a = gui::attribute;
using L = LayoutType;

inline constexpr efi::Guid kLayoutOrderGuid = efi::MakeGuid("4DB88A62-6721-47A0-9082-280B00323594");
inline constexpr char16_t kLayoutOrderName[] = u"FPLayoutOrder";
inline constexpr uint32_t kLayoutOrderAttributes = 0x7;  // non-volatile, boot service and runtime access

// Row ids, and the tiles' rows: the stored order names the tiles by their row's index in the table.
namespace row {
inline constexpr uint32_t kRoot = 40, kBackdrop = 41, kTiles = 42, kNotice = 43, kTitle = 44,
                          kEnterSetup = 45, kExit = 46, kShell = 47, kBootPage = 48, kBbsPage = 49;
}
inline constexpr uint16_t kFirstTileRow = 5;
inline constexpr uint32_t kTileRowLeft = 24;
inline constexpr uint16_t kNoticeText = 164, kStartText = 165;

namespace key {
inline constexpr uint32_t kRoot = 256, kBackdrop = 257, kTiles = 258, kNotice = 259, kTitle = 260,
                          kFirstTile = 261;
}

namespace type {
inline constexpr uint32_t kRoot = 0x10037, kFirstTile = 0x10032;
}

void StartSetup(GuiItemRecord& record, const void* data);
void ExitFrontPage(GuiItemRecord& record, const void* data);
void LaunchShellFromFrontPage(GuiItemRecord& record, const void* data);
void ShowBootPage(GuiItemRecord& record, const void* data);
void ShowBbsPage(GuiItemRecord& record, const void* data);
void TilesMoved(GuiItemRecord& record, const void* data);

constexpr LayoutRow kRows[] = {
    {nullptr, 0, 0, L::Page, 0, row::kRoot, key::kRoot},
    {nullptr, 0, 0, L::Picture, row::kRoot, row::kBackdrop, key::kBackdrop},
    {&TilesMoved, 0, 202, L::ScrollStack, row::kRoot, row::kTiles, key::kTiles},
    {nullptr, kNoticeText, 105, L::Caption, row::kRoot, row::kNotice, key::kNotice},
    {nullptr, kStartText, 105, L::Caption, row::kRoot, row::kTitle, key::kTitle},
    {&StartSetup, 0, 0, L::PushButton, row::kTiles, row::kEnterSetup, key::kFirstTile + 0},
    {&ExitFrontPage, 0, 0, L::PushButton, row::kTiles, row::kExit, key::kFirstTile + 1},
    {&LaunchShellFromFrontPage, 0, 0, L::PushButton, row::kTiles, row::kShell, key::kFirstTile + 2},
    {&ShowBootPage, 0, 0, L::PushButton, row::kTiles, row::kBootPage, key::kFirstTile + 3},
    {&ShowBbsPage, 0, 0, L::PushButton, row::kTiles, row::kBbsPage, key::kFirstTile + 4},
};
static_assert(std::size(kRows) == kFirstTileRow + kFrontTileCount);

using namespace page_sets;
// Each tile's pictures.
constexpr Pictures kTilePictures[kFrontTileCount] = {
    {efi::MakeGuid("5DA03A14-28E4-49CF-885B-AB589A477703"),
     efi::MakeGuid("772A1AAD-BA92-4045-8327-D921F421C47E"),
     efi::MakeGuid("48B11B5B-6A7E-418D-B485-5F3B8B56B631")},
    {efi::MakeGuid("00103A21-16AC-4509-AB00-2FF733258336"),
     efi::MakeGuid("A76585AA-5398-45C5-889F-D0403C6D22E1"),
     efi::MakeGuid("D421F340-251B-40FA-ADCA-625F6DD218FB")},
    {efi::MakeGuid("773E94C8-BF6D-4540-9ACC-BA0D0D337147"),
     efi::MakeGuid("773E94C8-BF6D-4540-9ACC-BA0D0D337148"),
     efi::MakeGuid("6DC3AE5F-8F3E-415B-AAFD-1703050DE83C")},
    {efi::MakeGuid("CD2231EE-5C07-4330-907D-05079B37881D"),
     efi::MakeGuid("746B962B-F24E-481E-A59F-2D1A9ABDDE1A"),
     efi::MakeGuid("53E1DEDC-F358-48B0-A02B-F524BA52D406")},
    {efi::MakeGuid("85F5CB65-B6F9-4A91-A5C7-CCBDB3462ED2"),
     efi::MakeGuid("1AC4A665-F4BF-4E79-B114-FDE287126EC7"),
     efi::MakeGuid("F5ECDB16-53C8-4365-AF79-83ACB7B68E4E")},
};
constexpr efi::Guid kBackdropPicture = efi::MakeGuid("3DD936F6-59F7-4698-8953-8657F9AC65BB");

constexpr auto kSets = [] {
  SetTable<96> t;
  FullScreen(t, key::kRoot);
  FullScreen(t, key::kBackdrop, kBackdropPicture);
  // Five tiles of 195 side by side are 975 wide: the row spans the screen, centred, so that every
  // tile stands whole in sight (at 844 the fifth ran past the row and the screen's edge).
  Box(t, key::kTiles, kTileRowLeft, 105, kDesignWidth - 2 * kTileRowLeft, 508);
  t.Add(Attr(key::kTiles, a::kFirstLayoutParameter + 0, 1))
      .Add(Attr(key::kTiles, a::kFirstLayoutParameter + 1, 100));
  for (uint32_t p = 2; p <= 5; p++) t.Add(Attr(key::kTiles, a::kFirstLayoutParameter + p, 10));
  t.Add(EndSet(key::kTiles));
  Box(t, key::kNotice, 90, 705, 400, 0);
  Text(t, key::kNotice, 14, 0xFF404040);
  t.Add(EndSet(key::kNotice));
  Box(t, key::kTitle, 90, 50, 120, 0);
  Text(t, key::kTitle, 50, 0xFFFFFFFF);
  t.Add(EndSet(key::kTitle));
  for (uint32_t i = 0; i < kFrontTileCount; i++) {
    uint32_t k = key::kFirstTile + i;
    Box(t, k, 0, 450, 195, 122);
    Looks(t, k, kTilePictures[i]);
    t.Add(EndSet(k));
  }
  t.Add(kEndOfSets);
  return t;
}();

uint32_t RowItemType(uint32_t id) {
  switch (id) {
    case row::kRoot:
      return type::kRoot;
    case row::kTiles:
      return item_type::kFrontPageOrder;
    case row::kNotice:
    case row::kTitle:
      return item_type::kDialogText;
    default:
      return id >= row::kEnterSetup && id <= row::kBbsPage ? type::kFirstTile + (id - row::kEnterSetup) : 0;
  }
}

constexpr FrontTileOrder kTableOrder = {FrontTile::EnterSetup, FrontTile::Exit, FrontTile::Shell,
                                        FrontTile::BootPage, FrontTile::BbsPage};

std::vector<uint8_t> OrderBytes(const FrontTileOrder& order) {
  std::vector<uint8_t> bytes;
  for (uint16_t row : FrontPageOrderRows(order))
    bytes.push_back(uint8_t(row)), bytes.push_back(uint8_t(row >> 8));
  return bytes;
}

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
  std::vector<uint8_t> bytes = OrderBytes(order);
  return platform::Runtime().SetVariable(kLayoutOrderName, &kLayoutOrderGuid, kLayoutOrderAttributes,
                                         bytes.size(), bytes.data());
}

namespace {

// The tile rows' handlers: each asks the session for what its tile stands for.
void Ask(GuiItemRecord& record, FrontTile tile) {
  if (CFrontPage* page = PageOf<CFrontPage>(record)) page->OnTileActivated(record, &tile);
}
void StartSetup(GuiItemRecord& record, const void*) { Ask(record, FrontTile::EnterSetup); }
void ExitFrontPage(GuiItemRecord& record, const void*) { Ask(record, FrontTile::Exit); }
void LaunchShellFromFrontPage(GuiItemRecord& record, const void*) { Ask(record, FrontTile::Shell); }
void ShowBootPage(GuiItemRecord& record, const void*) { Ask(record, FrontTile::BootPage); }
void ShowBbsPage(GuiItemRecord& record, const void*) { Ask(record, FrontTile::BbsPage); }
void TilesMoved(GuiItemRecord& record, const void* data) { CFrontPage::OnTilesMoved(record, data); }

}  // namespace

CFrontPage::CFrontPage(TreeHost& host, IFrontPageClient* client) : page_(host), client_(client) {
  FrontTileOrder order = kTableOrder;
  size_t size = 0;
  if (void* stored = engine::GetVariableBuffer(kLayoutOrderName, kLayoutOrderGuid, nullptr, &size)) {
    order = ParseFrontPageOrder({static_cast<const uint8_t*>(stored), size});
    efi::Ignore(platform::Boot().FreePool(stored));
  }
  // The tiles become the row's children in the stored order.
  LayoutRow rows[std::size(kRows)];
  std::copy(std::begin(kRows), std::end(kRows), rows);
  for (size_t i = 0; i < kFrontTileCount; i++)
    rows[kFirstTileRow + i] = kRows[kFirstTileRow + size_t(order[i])];
  CurrentDialogValues().front_page_order = OrderBytes(order);
  page_.Adopt(BuildLayoutTree(rows, kSets.sets(), host.geometry, &RowItemType, this));
  if (host.gui) host.gui->application().AddKeyListener(this);
}

CFrontPage::~CFrontPage() {
  if (TreeHost& host = page_.host(); host.gui) host.gui->application().RemoveKeyListener(this);
}

gui::CScrollStackContainer* CFrontPage::tiles() const {
  GuiItemNode* node = FindNodeById(root(), row::kTiles);
  gui::CContainer* container = node ? node->container.get() : nullptr;
  return container && container->IsKind(gui::CScrollStackContainer::kKind)
             ? static_cast<gui::CScrollStackContainer*>(container)
             : nullptr;
}

void CFrontPage::Show(bool shown) {
  FrontTileOrder now = order();
  if (GuiItemNode* row = shown ? FindNodeById(root(), row::kTiles) : nullptr) {
    // The tiles' nodes take the order the user gave the tiles, and their widgets are made in it.
    std::vector<std::unique_ptr<GuiItemNode>> tiles;
    for (FrontTile tile : now)
      if (GuiItemNode* node = FindNodeById(row, row::kEnterSetup + uint32_t(tile)))
        tiles.push_back(RemoveChildNode(*row, node));
    for (std::unique_ptr<GuiItemNode>& node : tiles)
      if (node) AppendChildNode(*row, std::move(node));
  }
  page_.Show(shown, shown ? key::kFirstTile + uint32_t(now[0]) : 0);
  if (!shown) return;
  if (gui::CScrollStackContainer* stack = tiles()) {
    std::array<uint16_t, kFrontTileCount> ids = FrontPageOrderRows(now);
    stack->BindOrder(ids);
  }
  engine::DebugLog("Setup: front page shown\n");
}

void CFrontPage::RefreshTexts() { page_.Refresh(); }

std::u16string CFrontPage::title() const {
  GuiItemNode* node = FindNodeById(root(), row::kTitle);
  gui::CControlContainer* control = node ? node->control() : nullptr;
  if (!control) return {};
  const std::vector<uint8_t>& text = control->value();
  std::u16string shown;
  for (size_t i = 0; i + 1 < text.size(); i += 2) {
    char16_t c = char16_t(text[i] | text[i + 1] << 8);
    if (!c) break;
    shown.push_back(c);
  }
  return shown;
}

FrontTileOrder CFrontPage::order() const {
  return ParseFrontPageOrder(CurrentDialogValues().front_page_order);
}

FrontTile CFrontPage::focused() const {
  FrontTileOrder now = order();
  gui::CGuiContext* gui = page_.host().gui;
  gui::CWidget* current = gui ? gui->focus().current() : nullptr;
  for (FrontTile tile : now)
    if (current && NodeWidget(FindNodeById(root(), row::kEnterSetup + uint32_t(tile))) == current)
      return tile;
  return now[0];
}

void CFrontPage::TakeOrder() {
  gui::CScrollStackContainer* stack = tiles();
  if (!stack || !stack->content()) return;
  FrontTileOrder order{};
  size_t n = 0;
  for (const gui::CRefPtr<gui::CWidget>& child : stack->content()->children())
    if (n < kFrontTileCount) order[n++] = FrontTile(uint16_t(child->id()) - kFirstTileRow);
  if (n == kFrontTileCount)
    CurrentDialogValues().front_page_order = OrderBytes(ParseFrontPageOrder(OrderBytes(order)));
}

void CFrontPage::MoveFocusedTile(int step) {
  gui::CScrollStackContainer* stack = tiles();
  gui::CGuiContext* gui = page_.host().gui;
  if (!stack || !stack->content() || !gui) return;
  std::vector<gui::CWidget*> children;
  for (const gui::CRefPtr<gui::CWidget>& child : stack->content()->children())
    children.push_back(child.get());
  gui::CWidget* current = gui->focus().current();
  for (size_t i = 0; i < children.size(); i++) {
    if (children[i] != current) continue;
    size_t to = size_t(int(i) + step);
    if (to >= children.size()) return;
    std::swap(children[i], children[to]);
    stack->content()->ReorderChildren(children);
    gui->focus().Reorder(children);
    stack->Relayout();
    TakeOrder();
    return;
  }
}

void CFrontPage::OnAction(gui::ActionCode action) {
  // A box over the page has the keys.
  if (!shown() || ModalDialogActive()) return;
  if (action == gui::action::kPlus) MoveFocusedTile(+1);
  if (action == gui::action::kMinus) MoveFocusedTile(-1);
}

void CFrontPage::OnTileActivated(GuiItemRecord& record, const void* data) {
  CFrontPage* page = PageOf<CFrontPage>(record);
  if (!page || !data || !page->client_) return;
  const FrontTile tile = *static_cast<const FrontTile*>(data);
  engine::DebugLog("Setup: front page tile %d chosen\n", int(tile));
  page->client_->OnFrontTile(tile);
}

void CFrontPage::OnTilesMoved(GuiItemRecord& record, const void*) {
  // The item event handler kept what the row reported; the row's children are in the new order too.
  if (CFrontPage* page = PageOf<CFrontPage>(record)) page->TakeOrder();
}

}  // namespace frontend
