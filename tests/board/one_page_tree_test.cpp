// The one-page view's table shown through the widget factory in the board's headless session: every row
// gets its control, the texts filled at the start and the boot priority items appear.
#include <gtest/gtest.h>

#include "frontend/screens/one_page_info.h"
#include "frontend/screens/one_page_table.h"
#include "frontend/tree/item_event_handler.h"
#include "frontend/tree/item_model.h"
#include "frontend/tree/widget_factory.h"
#include "tests/board/board_screens_fixture.h"

namespace {

using namespace frontend::one_page;
using board_test::BoardScreens;
using frontend::GuiItemNode;

TEST_F(BoardScreens, TheViewsTableShownThroughTheFactoryGivesEveryRowItsControl) {
  frontend::TreeHost host;
  host.gui = context_.get();
  host.geometry = frontend::MakeGeometry(1024, 768);
  host.content_layer = context_->ContentLayer();
  host.owner = &frontend::CurrentItemEvents();
  std::unique_ptr<GuiItemNode> root = BuildPimModeTree(host.geometry, {}, nullptr);
  ASSERT_TRUE(root);
  FillPimInformation(true);
  const uint16_t options[] = {0x100, 0x101};
  ASSERT_TRUE(BuildPimBootList(*root, options, host.geometry, nullptr));
  frontend::CurrentItemEvents().RegisterTree(root.get());
  frontend::ShowTree(host, *root);
  Passes(3);
  display_.SavePng("board/one_page_table.png");
  // Every row of a layout type with a class has its container; the boot items too.
  size_t without = 0;
  frontend::ForEachNode(root.get(), [&](GuiItemNode& node) {
    if (node.layout != frontend::LayoutType::None && !node.container.get()) without++;
  });
  EXPECT_EQ(without, 0u);
  GuiItemNode* list = FindItemNode(root.get(), key::kBootList);
  ASSERT_TRUE(list && list->container.get());
  EXPECT_EQ(list->child_count(), 2u);
  // The BIOS line was filled in before the tree was shown.
  EXPECT_FALSE(frontend::ProgramString(uint16_t(StringId::PimBiosLine)).empty());
  frontend::CurrentItemEvents().UnregisterTree(root.get());
  frontend::DetachTreeWidgets(*root);
}

}  // namespace

namespace {

TEST_F(BoardScreens, TheInformationStepReadsOneValueAtATimeAndTheTemperatureAfterEachRound) {
  std::unique_ptr<GuiItemNode> root = BuildPimModeTree(frontend::MakeGeometry(1024, 768), {}, nullptr);
  ASSERT_TRUE(root);
  frontend::ForEachNode(root.get(), [](GuiItemNode& node) { node.redraw = frontend::RedrawLevel::None; });
  const std::u16string none = frontend::ProgramString(uint16_t(StringId::PimNotAvailable));
  CPimInformation info;
  // The fans first, then the voltage, then the board temperature; the round's end brings the CPU's.
  const bool ends[] = {false, false, false, true, false};
  for (size_t i = 0; i < std::size(ends); i++) {
    EXPECT_EQ(info.Step(*root), ends[i]) << i;
    EXPECT_EQ(info.position(), i % kPimInfoRows + 1) << i;
  }
  EXPECT_GT(info.fan_speed(0), 0);
  EXPECT_GT(info.fan_speed(1), 0);
  for (StringId shown : {StringId::PimCpuFanSpeed, StringId::PimChassisFanSpeed, StringId::PimCpuVoltageValue,
                         StringId::PimBoardTemperatureValue, StringId::PimCpuTemperatureValue})
    EXPECT_NE(frontend::ProgramString(uint16_t(shown)), none) << int(shown);
  // The captions whose readings changed are raised to draw their texts again; the panel itself, and a
  // reading that stays, are not.
  EXPECT_EQ(FindItemNode(root.get(), key::kVoltagePanel)->redraw, frontend::RedrawLevel::None);
  EXPECT_EQ(frontend::FindNodeById(root.get(), 45096)->redraw, frontend::RedrawLevel::ValueText);
  EXPECT_EQ(FindItemNode(root.get(), key::kCpuTemperature)->redraw, frontend::RedrawLevel::ValueText);
  frontend::ForEachNode(root.get(), [](GuiItemNode& node) { node.redraw = frontend::RedrawLevel::None; });
  for (size_t i = 0; i < kPimInfoRows; i++) info.Step(*root);
  EXPECT_EQ(frontend::FindNodeById(root.get(), 45096)->redraw, frontend::RedrawLevel::None);
}

}  // namespace
