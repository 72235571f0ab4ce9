/*
 * Exercises the models behind the board's front end without a screen: boot order, memory profile
 * list, tuning profile arrows and fan curve geometry. The boot order tests pass plain vectors
 * through listing, merging and holding, with Shown deciding which options are visible. The
 * remaining tests compare results with fixed tables of numbers.
 */
#include <gtest/gtest.h>

#include <vector>

#include "frontend/board/fan_pixels.h"
#include "frontend/board/pim_model.h"

namespace {

namespace fb = frontend::board;
using Order = std::vector<uint16_t>;

// Options 0-11 exist; 5 is hidden; 0xFFFE is the cache's mark of a disabled option.
bool Shown(uint16_t n) { return n < 12 && n != 5; }

// The shown entries fill the shown places in turn, and hidden or disabled ones keep theirs. Here
// 11 goes to place 0, places 1 and 2 still hold 5 and 0xFFFE, and 1 goes to place 3.
TEST(BootPriority, DraggedEntriesGoBackIntoTheirPlacesAndTheRestStays) {
  Order order = {3, 5, 0xFFFE, 1, 0, 2, 0xFFFF, 4, 6, 7, 8, 9, 10, 11};
  uint16_t listed[fb::kMaxBootPriorityEntries];
  size_t n = fb::ShownBootEntries(order, &Shown, listed, fb::kMaxBootPriorityEntries);
  ASSERT_EQ(Order(listed, listed + n), (Order{3, 1, 0, 2, 4, 6, 7, 8, 9, 10, 11}));
  // Item 2 dragged above item 1, and the last one to the top: 12 entries with the hidden and disabled ones.
  Order dragged = {11, 1, 3, 0, 2, 4, 6, 7, 8, 9, 10};
  ASSERT_TRUE(fb::MergeBootPriority(order, &Shown, dragged));
  EXPECT_EQ(order, (Order{11, 5, 0xFFFE, 1, 3, 0, 0xFFFF, 2, 4, 6, 7, 8, 9, 10}));
  Order kept = order;
  // Three lists are refused: one too short, one naming 11 twice, and one with the hidden 5 in
  // place of 10. A refusal leaves the order untouched.
  for (Order bad :
       {Order{1, 3}, Order{11, 11, 3, 0, 2, 4, 6, 7, 8, 9, 10}, Order{11, 1, 3, 0, 2, 4, 6, 7, 8, 9, 5}})
    EXPECT_FALSE(fb::MergeBootPriority(order, &Shown, bad));
  EXPECT_EQ(order, kept);
}

TEST(BootPriority, TheHeldOrderReachesTheCacheOnceAndADiscardDropsIt) {
  fb::HeldBootOrder& held = fb::PimBootOrder();
  Order cached = {0, 1, 2};
  ASSERT_TRUE(held.Hold(Order{1, 0, 2}));
  EXPECT_TRUE(held.SaveInto(cached, &Shown));
  EXPECT_EQ(cached, (Order{1, 0, 2}));
  cached = {2, 1, 0};  // a later edit in the Advanced mode, then F10 again
  // The first save used up the held order, so a second one returns false and cannot overwrite the
  // later edit.
  EXPECT_FALSE(held.SaveInto(cached, &Shown));
  EXPECT_EQ(cached, (Order{2, 1, 0}));
  ASSERT_TRUE(held.Hold(Order{0, 1, 2}));
  held.Drop();  // the cache was loaded again or discarded
  EXPECT_FALSE(held.held());
}

// String 411 closes each list, and its index is reported as disabled. An index without a profile
// of its own selects it: state 2 with index 7 gives current = 1, which is 411.
TEST(DramProfile, OptionsByStateAndIndex) {
  struct {
    uint8_t state, index;
    std::vector<uint16_t> strings;
    uint8_t current;
  } cases[] = {
      {0, 0, {411}, 0},      {1, 0, {408, 411}, 0},      {1, 0xFF, {408, 411}, 1},
      {2, 7, {409, 411}, 1}, {3, 1, {408, 409, 411}, 1}, {3, 0xFF, {408, 409, 411}, 2},
      {9, 0, {411}, 0},  // unknown state: none
  };
  for (auto& c : cases) {
    fb::DramProfileOptions o = fb::BuildDramProfileOptions(c.state, c.index);
    EXPECT_EQ(std::vector<uint16_t>(o.strings, o.strings + o.count), c.strings) << int(c.state);
    EXPECT_EQ(o.current, c.current) << int(c.state) << "/" << int(c.index);
    EXPECT_EQ(o.strings[o.disabled], 411);
  }
}

// Of four profiles, index 3 is Customized, and the arrows cycle through 0, 1 and 2. With the flag
// set, 0 is left out as well, so 1 and 2 alternate.
TEST(TuningProfile, ArrowsNeverReachCustomized) {
  std::vector<uint8_t> seen;
  uint8_t i = 0;
  for (int step = 0; step < 4; step++) seen.push_back(i = fb::NextTuningProfile(i, 4, false));
  EXPECT_EQ(seen, (std::vector<uint8_t>{1, 2, 0, 1}));
  seen.clear();
  i = 1;
  for (int step = 0; step < 3; step++) seen.push_back(i = fb::NextTuningProfile(i, 4, true));
  EXPECT_EQ(seen, (std::vector<uint8_t>{2, 1, 2}));
  EXPECT_EQ(fb::PreviousTuningProfile(0, 4, false), 2);
  EXPECT_EQ(fb::PreviousTuningProfile(1, 4, true), 2);
  EXPECT_EQ(fb::NextTuningProfile(3, 4, false), 0);  // from Customized: the first allowed profile
  EXPECT_EQ(fb::NextTuningProfile(3, 4, true), 1);
  EXPECT_EQ(fb::PreviousTuningProfile(3, 4, false), 2);
}

TEST(FanPixels, ConversionsRoundTripOnTheEditor) {
  fb::FanCurve curve = {{0, 30, 50, 70, 75}, {51, 102, 153, 204, 255}};
  fb::CurvePixels px = fb::ToFanCurvePixels(curve, fb::kFanEditorWidth, fb::kFanEditorHeight);
  // Heights run downwards: duty 255 is at y = 0, and duty 51 near the bottom at 197.
  EXPECT_EQ(px.x[2], 248);
  EXPECT_EQ(px.y[2], 98);
  EXPECT_EQ(px.y[4], 0);
  EXPECT_EQ(px.y[0], 197);
  fb::FanCurve back = fb::FromFanCurvePixels(px);
  EXPECT_EQ(std::vector<uint32_t>(back.t, back.t + 5), std::vector<uint32_t>(curve.t, curve.t + 5));
  EXPECT_EQ(std::vector<uint32_t>(back.d, back.d + 5), std::vector<uint32_t>(curve.d, curve.d + 5));
  fb::CurvePixels graph = fb::ToFanCurvePixels(curve, fb::kFanGraphWidth, fb::kFanGraphHeight);
  EXPECT_EQ(graph.x[4], 177);
  int32_t x, y;
  // This conversion rounds differently: the same point, 50 and 153, was 248 and 98 above. The two
  // are not interchangeable to the pixel.
  fb::FanPointPosition(50, 153, &x, &y);
  EXPECT_EQ(x, 247);
  EXPECT_EQ(y, 99);
}

}  // namespace
