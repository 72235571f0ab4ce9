// The front page's tile order as "FPLayoutOrder" stores it: only a permutation of the five tiles is taken.
#include <gtest/gtest.h>

#include <vector>

#include "frontend/screens/front_page.h"

namespace {

using frontend::FrontTile;

// Turns row numbers into the byte form the parser reads, two bytes per row with the low byte
// first, so row 9 becomes 9, 0. An empty list gives no bytes.
std::vector<uint8_t> Stored(std::initializer_list<uint16_t> rows) {
  std::vector<uint8_t> bytes;
  for (uint16_t row : rows) bytes.push_back(uint8_t(row)), bytes.push_back(uint8_t(row >> 8));
  return bytes;
}

TEST(FrontPageOrder, OnlyAPermutationOfTheFiveTilesIsTaken) {
  // Table order, where rows 5 to 9 stand for these tiles in turn. It is also the answer expected
  // for empty or refused input: one bad row drops the whole stored order, not just that row.
  constexpr frontend::FrontTileOrder kTable = {FrontTile::EnterSetup, FrontTile::Exit, FrontTile::Shell,
                                               FrontTile::BootPage, FrontTile::BbsPage};
  const struct {
    std::vector<uint8_t> stored;
    frontend::FrontTileOrder order;
  } cases[] = {
      {{}, kTable},
      {Stored({9, 8, 7, 6, 5}),
       {FrontTile::BbsPage, FrontTile::BootPage, FrontTile::Shell, FrontTile::Exit, FrontTile::EnterSetup}},
      {Stored({5, 6, 7, 8, 9}), kTable},
      {Stored({5, 5, 7, 8, 9}), kTable},     // a tile twice
      {Stored({6, 5, 7, 8}), kTable},        // too short
      {Stored({6, 5, 7, 8, 9, 9}), kTable},  // too long
      {Stored({4, 5, 6, 7, 8}), kTable},     // a row that is no tile
      {Stored({5, 6, 7, 8, 10}), kTable},
      {{5, 0, 6, 0, 7, 0, 8, 0, 9}, kTable},  // odd size
  };
  for (size_t i = 0; i < std::size(cases); i++)
    EXPECT_EQ(frontend::ParseFrontPageOrder(cases[i].stored), cases[i].order) << "case " << i;
}

TEST(FrontPageOrder, TheRowsWrittenReadBackAsTheSameOrder) {
  // Differs from table order on purpose: a refused parse falls back to table order and so could
  // not pass the last check.
  frontend::FrontTileOrder order = {FrontTile::Shell, FrontTile::EnterSetup, FrontTile::BbsPage,
                                    FrontTile::Exit, FrontTile::BootPage};
  std::array<uint16_t, frontend::kFrontTileCount> rows = frontend::FrontPageOrderRows(order);
  // Each tile gives its own row number, in display order: Shell 7, EnterSetup 5, BbsPage 9, Exit
  // 6, BootPage 8.
  EXPECT_EQ(rows, (std::array<uint16_t, 5>{7, 5, 9, 6, 8}));
  std::vector<uint8_t> bytes;
  for (uint16_t row : rows) bytes.push_back(uint8_t(row)), bytes.push_back(uint8_t(row >> 8));
  EXPECT_EQ(frontend::ParseFrontPageOrder(bytes), order);
}

}  // namespace
