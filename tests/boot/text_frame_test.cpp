// The text frame's geometry and its click handlers on the host machine.
#include "boot/post/text_frame.h"

#include <vector>

#include "engine/save/exit_commands.h"
#include "engine/save/services.h"
#include "engine/text/screen.h"
#include "tests/boot/boot_machine.h"

namespace {

class TextFrame : public boot_test::BootMachine {
 protected:
  void SetUp() override {
    BootMachine::SetUp();
    boot::ResetTextFrame();
    asked.clear();
    parents = 0;
    engine::SaveServices services = engine::SaveHooks();
    services.confirm = [](const engine::MessageRecord& row) {
      asked.push_back(row.title);
      return answer;
    };
    engine::BindSaveServices(services);
  }
  static inline std::vector<uint16_t> asked;
  static inline uint64_t answer = 0;
  static inline int parents = 0;
};

TEST_F(TextFrame, ItsGeometryFollowsTheTextModeThatTook) {
  struct Case {
    uint16_t columns_asked;
    uint8_t help_split, help_attribute, frame_attribute, pane_width;
  } cases[] = {{engine::kDefaultTextColumns, 37, 66, 15, 100}, {120, 24, 0, 0, 80}};
  for (const Case& c : cases) {
    engine::TextScreen().columns = c.columns_asked;  // a size the console lacks falls back to 80 x 24
    boot::InitTextFrameLayout();
    const boot::TextFrameGeometry& g = boot::TextFrame();
    EXPECT_EQ(g.pane_top, 2);
    EXPECT_EQ(g.help_split, c.help_split);
    EXPECT_EQ(g.help_width, 27);
    EXPECT_EQ(g.pane_margin, 2);
    EXPECT_EQ(g.help_attribute, c.help_attribute);
    EXPECT_EQ(g.frame_attribute, c.frame_attribute);
    ASSERT_EQ(g.panes.size(), 6u);
    EXPECT_EQ(g.panes[0].width, c.pane_width);
  }
}

// Only a click (or pointer kind 2) runs a command; the commands that change values wait for an enabled
// region; Save & Exit tells its outcome in the region and the values-saved mark.
TEST_F(TextFrame, ACommandRunsOnAClickOnTheCommandsOwnControl) {
  boot::FramePage page{100, [](void*) { parents++; }, nullptr};
  auto click = [&](uint32_t offset, uint32_t kind, bool enabled = true) {
    boot::FrameClickRegion region;
    region.control_id = page.first_control_id + offset;
    region.enabled = enabled;
    region.result = 9;
    boot::CommandAreaClick(region, page, {20, 70, kind});
    return region;
  };
  using namespace textui::mouse_event;
  click(8, kMove);
  click(8, kRightClick);
  EXPECT_EQ(parents, 0);
  click(8, kLeftClick);
  EXPECT_EQ(parents, 1);
  click(6, kLeftClick, false);
  EXPECT_TRUE(asked.empty()) << "a disabled region offers no defaults";
  click(6, kKind2);
  EXPECT_EQ(asked, (std::vector<uint16_t>{engine::StringId::kLoadOptimizedDefaults}));
  asked.clear();
  answer = 1;  // No
  EXPECT_EQ(click(7, kLeftClick, false).result, 0);
  EXPECT_EQ(asked, (std::vector<uint16_t>{engine::StringId::kSaveAndExit}));
  EXPECT_FALSE(boot::TextFrameValuesSaved());
  answer = 0;  // Yes
  EXPECT_EQ(click(7, kLeftClick).result, 1);
  EXPECT_TRUE(boot::TextFrameValuesSaved());
  EXPECT_EQ(click(3, kLeftClick).result, 9) << "no command of its own";
}

TEST_F(TextFrame, ThePageAreasExitCommandLeavesWithoutSaving) {
  answer = 1;  // No
  boot::FrameClickRegion other, exit;
  exit.control_kind = 1;
  boot::PageAreaClick(other);
  EXPECT_TRUE(asked.empty());
  boot::PageAreaClick(exit);
  EXPECT_EQ(asked, (std::vector<uint16_t>{engine::StringId::kExitWithoutSaving}));
  EXPECT_EQ(exit.status, efi::Status{1});
  // Yes leaves: a status apart from every choice, so that the screen knows to close.
  answer = 0;
  boot::PageAreaClick(exit);
  EXPECT_EQ(exit.status, EFI_SUCCESS);
}

}  // namespace
