// The window of a text pane: which control ends it when it starts at a given one, and which starts it when
// it ends at a given one, over controls of several heights, some hidden.
#include <gtest/gtest.h>

#include <vector>

#include "engine/forms/forms.h"

namespace {

using engine::forms::Access;
using engine::forms::ControlPane;
using engine::forms::PaneEnd;

struct Controls {
  std::vector<uint16_t> rows;
  std::vector<Access> access;
};

ControlPane PaneOver(const Controls& c, uint16_t height, uint32_t first, uint32_t last) {
  ControlPane pane;
  pane.first_shown = first;
  pane.last_shown = last;
  pane.control_count = uint32_t(c.rows.size());
  pane.height = height;
  pane.context = &c;
  pane.access = [](const void* p, uint32_t i) { return static_cast<const Controls*>(p)->access[i]; };
  pane.rows = [](const void* p, uint32_t i) { return static_cast<const Controls*>(p)->rows[i]; };
  return pane;
}

TEST(VisibleControlRange, WalksToTheOtherEndOfTheWindow) {
  constexpr Access N = Access::Normal, G = Access::GrayedOut, S = Access::Suppressed,
                   I = Access::Inconsistent;
  const Controls plain{{2, 1, 3, 1, 1}, {N, N, N, N, N}};
  const Controls hidden{{2, 1, 3, 1, 1}, {N, N, S, G, N}};
  const Controls condition{{1, 1, 1}, {N, I, N}};
  const Controls tall{{9, 1}, {N, N}};
  struct Case {
    const char* name;
    const Controls* controls;
    uint16_t height;
    uint32_t from;
    PaneEnd wanted;
    uint32_t expected;
  } cases[] = {
      {"forward until one does not fit", &plain, 4, 0, PaneEnd::Last, 1},
      {"a window that fills the pane exactly", &plain, 4, 2, PaneEnd::Last, 3},
      {"backward from the last shown", &plain, 4, 4, PaneEnd::First, 3},
      {"backward down to the first control", &plain, 9, 4, PaneEnd::First, 0},
      {"forward to the last control", &plain, 20, 1, PaneEnd::Last, 4},
      {"a hidden control takes no rows, a grayed one does", &hidden, 4, 0, PaneEnd::Last, 3},
      {"a condition record takes no rows", &condition, 2, 0, PaneEnd::Last, 2},
      {"a control taller than the pane still starts it", &tall, 4, 0, PaneEnd::Last, 0},
      {"a start past the controls is the last one", &plain, 1, 7, PaneEnd::First, 4},
  };
  for (const Case& c : cases) {
    ControlPane pane = PaneOver(*c.controls, c.height, c.from, c.from);
    EXPECT_EQ(engine::forms::FindVisibleControlRange(pane, c.wanted), c.expected) << c.name;
  }
  Controls none;
  EXPECT_EQ(engine::forms::FindVisibleControlRange(PaneOver(none, 4, 0, 0), PaneEnd::Last), 0u);
}

}  // namespace
