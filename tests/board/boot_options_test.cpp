#include "refboard/loader/boot_options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

void Put16(Bytes& b, uint16_t v) { b.insert(b.end(), {uint8_t(v), uint8_t(v >> 8)}); }
void PutGuid(Bytes& b, const efi::Guid& g) {
  const auto* p = reinterpret_cast<const uint8_t*>(&g);
  b.insert(b.end(), p, p + sizeof g);
}
Bytes Node(uint8_t type, uint8_t subtype, const Bytes& body) {
  Bytes n{type, subtype};
  Put16(n, uint16_t(4 + body.size()));
  n.insert(n.end(), body.begin(), body.end());
  return n;
}
Bytes FvFileNode(const efi::Guid& file) {
  Bytes body;
  PutGuid(body, file);
  return Node(4, 6, body);
}
const Bytes kEnd = Node(0x7F, 0xFF, {});
const Bytes kFvNode = Node(4, 7, Bytes(16, 0x11));
const Bytes kPciNode = Node(1, 1, {0x00, 0x1F});

Bytes Option(const std::u16string& description, const Bytes& path, int path_length_delta = 0) {
  Bytes b{1, 0, 0, 0};  // active
  Put16(b, uint16_t(int(path.size()) + path_length_delta));
  for (char16_t c : description) Put16(b, c);
  Put16(b, 0);
  b.insert(b.end(), path.begin(), path.end());
  return b;
}
Bytes Join(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

constexpr efi::Guid kShellFile = efi::MakeGuid("7C04A583-9E3E-4F1C-AD65-E05268D0B4D1");

TEST(BootOptions, RecognisesOnlyTheStockMenuByItsFirmwareFile) {
  const Bytes menu_node = FvFileNode(board::kStockMenuFileGuid);
  struct Case {
    const char* name;
    Bytes option;
    bool stock_menu;
  } cases[] = {
      {"stock menu", Option(u"UiApp", Join({kFvNode, FvFileNode(board::kStockMenuFileGuid), kEnd})), true},
      {"any description", Option(u"Setup", Join({kFvNode, FvFileNode(board::kStockMenuFileGuid), kEnd})),
       true},
      {"another firmware file", Option(u"UiApp", Join({kFvNode, FvFileNode(kShellFile), kEnd})), false},
      {"a disk", Option(u"UEFI QEMU HARDDISK", Join({kPciNode, kEnd})), false},
      {"node after the end node", Option(u"x", Join({kEnd, FvFileNode(board::kStockMenuFileGuid)})), false},
      {"path longer than the option",
       Option(u"UiApp", Join({FvFileNode(board::kStockMenuFileGuid), kEnd}), 8), false},
      {"zero-length node", Option(u"UiApp", Join({Node(4, 7, {}), Bytes{4, 6, 0, 0}, kEnd})), false},
      {"cut in the file node", Option(u"UiApp", Bytes(menu_node.begin(), menu_node.begin() + 12)), false},
  };
  for (const Case& c : cases) EXPECT_EQ(board::IsStockMenuOption(c.option), c.stock_menu) << c.name;
}

TEST(BootOptions, ParsesTheDescriptionAndRefusesAnUnterminatedOne) {
  board::LoadOption option;
  Bytes bytes = Option(u"Disk", Join({kPciNode, kEnd}));
  ASSERT_TRUE(board::ParseLoadOption(bytes, option));
  EXPECT_EQ(option.description, u"Disk");
  EXPECT_EQ(option.file_path.size(), kPciNode.size() + kEnd.size());
  EXPECT_FALSE(board::ParseLoadOption(Bytes{1, 0, 0, 0, 0, 0, 'D', 0, 'i', 0}, option));
  EXPECT_FALSE(board::ParseLoadOption(Bytes{1, 0}, option));
}

TEST(BootOptions, BootOrderRoundTripsAndDropsAnOddByte) {
  EXPECT_EQ(board::DecodeBootOrder(Bytes{0x01, 0x00, 0x0A, 0x10, 0x7F}),
            (std::vector<uint16_t>{0x0001, 0x100A}));
  std::vector<uint16_t> order{3, 0x1234, 0};
  EXPECT_EQ(board::DecodeBootOrder(board::EncodeBootOrder(order)), order);
  EXPECT_EQ(board::BootOptionName(0x001A), u"Boot001A");
}

}  // namespace

TEST(BootOptions, TheBoardAppsLeadTheOrderInTheOrderTheUserGaveThem) {
  using V = std::vector<uint16_t>;
  const uint16_t apps[] = {0x100, 0x101};
  struct Case {
    V order, expected;
  };
  const Case cases[] = {
      {{}, {0x100, 0x101}},                          // first boot
      {{1, 2}, {0x100, 0x101, 1, 2}},                // the apps are new
      {{1, 0x100, 0x101, 2}, {0x100, 0x101, 1, 2}},  // moved behind others: to the front again
      {{0x101, 0x100, 1}, {0x101, 0x100, 1}},        // swapped in setup: kept
      {{1, 0x101, 2}, {0x101, 0x100, 1, 2}},         // one there, one new
  };
  for (const Case& c : cases) EXPECT_EQ(board::PutInFront(c.order, apps), c.expected);
}
