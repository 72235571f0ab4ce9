// The hand-off list that the loader publishes for a board boot mode: the platform's blocks kept, the mode
// set, a capsule block in front of the end; a list it cannot walk gives nothing.
#include "refboard/loader/boot_mode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/uefi/component_name.h"

namespace {

using Bytes = std::vector<uint8_t>;

void Block(Bytes& list, uint16_t type, uint16_t length) {
  size_t at = list.size();
  list.resize(at + std::max<size_t>(length, sizeof(efi::HobHeader)), 0xA5);
  std::memcpy(&list[at], &type, 2);
  std::memcpy(&list[at + 2], &length, 2);
}
template <class T>
T At(const Bytes& bytes, size_t offset) {
  T value;
  std::memcpy(&value, &bytes[offset], sizeof(T));
  return value;
}

Bytes StockList(uint16_t middle_length = 16) {
  Bytes list;
  Block(list, efi::hob_type::kHandoff, 56);
  Block(list, 0x0004, middle_length);
  Block(list, efi::hob_type::kEndOfList, 8);
  return list;
}

TEST(BoardBootMode, ModeAndCapsuleBlockInACopyOfThePlatformsList) {
  Bytes stock = StockList();
  uint8_t capsule[40] = {};
  Bytes list = board::HobListWithBootMode(stock, 0x12, capsule);
  ASSERT_EQ(list.size(), stock.size() + 24);
  EXPECT_EQ(At<uint32_t>(list, 12), 0x12u);
  EXPECT_TRUE(std::equal(stock.begin() + 56, stock.begin() + 72, list.begin() + 56));
  EXPECT_EQ(At<uint16_t>(list, 72), efi::hob_type::kCapsule);
  EXPECT_EQ(At<uint16_t>(list, 74), 24);
  EXPECT_EQ(At<uint64_t>(list, 80), uint64_t(reinterpret_cast<uintptr_t>(capsule)));
  EXPECT_EQ(At<uint64_t>(list, 88), sizeof(capsule));
  EXPECT_EQ(At<uint16_t>(list, 96), efi::hob_type::kEndOfList);

  Bytes bare = board::HobListWithBootMode(stock, 0x20, {});
  ASSERT_EQ(bare.size(), stock.size());
  EXPECT_EQ(At<uint32_t>(bare, 12), 0x20u);
  EXPECT_EQ(At<uint16_t>(bare, 72), efi::hob_type::kEndOfList);
}

TEST(BoardBootMode, AListThatCannotBeWalkedGivesNothing) {
  Bytes zero_length = StockList(0);
  Bytes no_end = StockList();
  no_end.erase(no_end.end() - 8, no_end.end());
  Bytes not_handoff = StockList();
  not_handoff[0] = 4;
  for (const Bytes& stock : {zero_length, no_end, not_handoff, Bytes{}})
    EXPECT_TRUE(board::HobListWithBootMode(stock, 0x12, {}).empty());
}

}  // namespace
