/*
 * Checks the index mapping that lists 1024 x 768 ahead of another mode of the same width. A test
 * builds a ModeMap from a list of resolutions, then asks ToReal which entry of that list a
 * presented index stands for. The mapping trades two entries or leaves the list as it is, so the
 * tests compare single indices and need no display.
 */
#include "refboard/display/mode_map.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using board::ModeMap;
using board::Resolution;

TEST(ModeMap, PutsTheDesignResolutionFirstAmongItsWidth) {
  // The stock order: 1024 x 600 is listed before 1024 x 768.
  std::vector<Resolution> modes{{640, 480},  {800, 480},  {800, 600},  {832, 624}, {960, 640},
                                {1024, 600}, {1024, 768}, {1152, 864}, {1280, 800}};
  ModeMap map(modes);
  EXPECT_FALSE(map.identity());
  EXPECT_EQ(map.swapped_wide(), 5u);
  EXPECT_EQ(map.swapped_design(), 6u);
  uint32_t first_wide = 0;
  while (modes[map.ToReal(first_wide)].width != 1024) first_wide++;
  EXPECT_EQ(first_wide, 5u);
  EXPECT_EQ(modes[map.ToReal(5)], (Resolution{1024, 768}));
  EXPECT_EQ(modes[map.ToReal(6)], (Resolution{1024, 600}));
  for (uint32_t i = 0; i < modes.size(); i++) {
    EXPECT_EQ(map.FromReal(map.ToReal(i)), i);
    if (i != 5 && i != 6) {
      EXPECT_EQ(map.ToReal(i), i);
    }
  }
  // An index beyond the table comes back as it was, so a wrong mode number stays wrong.
  EXPECT_EQ(map.ToReal(ModeMap::kMaxModes + 3), ModeMap::kMaxModes + 3);
}

TEST(ModeMap, LeavesOtherListsAlone) {
  std::vector<std::vector<Resolution>> lists{
      {{800, 600}, {1024, 768}, {1024, 600}},  // already first
      {{800, 600}, {1024, 600}, {1280, 800}},  // no 1024 x 768
      {{800, 600}, {1280, 800}},               // nothing 1024 wide
      {{0, 0}, {0, 0}},                        // nothing could be queried
      {},
  };
  for (const auto& modes : lists) EXPECT_TRUE(ModeMap(modes).identity());
}

TEST(ModeMap, SkipsModesThatCouldNotBeQueried) {
  std::vector<Resolution> modes{{0, 0}, {1024, 600}, {0, 0}, {1024, 768}};
  ModeMap map(modes);
  // The entries swapped need not be neighbours: 1 and 3 trade places around an empty one.
  EXPECT_EQ(map.ToReal(1), 3u);
  EXPECT_EQ(map.ToReal(3), 1u);
  EXPECT_EQ(map.ToReal(0), 0u);
}

}  // namespace
