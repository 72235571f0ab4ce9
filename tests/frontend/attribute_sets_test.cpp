// Attribute lists of the form pages: each code is copied, scaled by its factor or left out, in table order.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "frontend/pages/attribute_sets.h"
#include "platform/byte_reader.h"

namespace frontend::pages {
namespace {

// The factors of a 800 x 600 screen.
constexpr float kScale = 0.78125f;

TEST(AttributeSets, EachCodeIsCopiedScaledOrLeftOut) {
  ScreenGeometry geometry;
  geometry.scale_x = geometry.scale_y = kScale;
  struct Case {
    uint32_t code, value, expected;
  };
  const Case cases[] = {
      {301, 1023, 799},                    // x, horizontal
      {301, uint32_t(-10), uint32_t(-7)},  // a signed place truncates toward zero
      {303, 100, 78},                      // width
      {304, 100, 78},                      // height, vertical
      {310, 18, 14},                       // text size
      {323, 9, 7},                         // vertical margin
      {342, 12, 12},                       // the containers scale their own layout parameters
      {345, 6, 6},
      {362, 100, 78},  // further horizontal sizes
      {403, 100, 78},
      {537, 100, 78},
      {538, 100, 78},
      {306, 0xFF2B2C2D, 0xFF2B2C2D},  // colours are copied
      {1005, 0xFF1E2833, 0xFF1E2833},
      {303, 0x80000000, uint32_t(0x80000000 * kScale)},  // a large unsigned width stays a width
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(CarriesAttribute(c.code)) << c.code;
    EXPECT_EQ(ScaleAttribute(c.code, c.value, geometry), c.expected) << c.code;
  }
  for (uint32_t unread : {300u, 311u, 396u, 999u, 1025u}) EXPECT_FALSE(CarriesAttribute(unread)) << unread;
}

TEST(AttributeSets, AListTakesItsKeysRowsInOrderAndLeavesOutUnreadCodes) {
  constexpr uint32_t kKey = 7, kOther = 8;
  const AttributeSetRow table[] = {
      {kKey, 303, 200}, {kOther, 303, 50}, {kKey, 999, 1}, {kKey, 306, 0xFF000000}, {kKey, 303, 300},
  };
  AttributeList list;
  BuildAttributeList(list, table, kKey, ScreenGeometry{});
  ASSERT_EQ(list.entries().size(), 3u);
  std::vector<uint32_t> codes, values;
  for (const gui::AttributeEntry& e : list.entries()) {
    codes.push_back(e.id);
    values.push_back(platform::ByteReader(e.value).U32());
  }
  EXPECT_EQ(codes, (std::vector<uint32_t>{303, 306, 303}));
  EXPECT_EQ(values, (std::vector<uint32_t>{200, 0xFF000000, 300}));

  AttributeList none;
  BuildAttributeList(none, table, 99, ScreenGeometry{});
  EXPECT_TRUE(none.empty());
}

}  // namespace
}  // namespace frontend::pages
