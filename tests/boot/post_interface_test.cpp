// The post interface's own operations, called through the published table as other drivers call them.
#include "boot/post/post_interface.h"

#include <gtest/gtest.h>

#include "boot/context.h"
#include "engine/context.h"
#include "tests/host/machine.h"

namespace {

class PostInterface : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::ResetContext();
    boot::ResetBootContext();
    boot::RestorePostInterface();
  }
  void TearDown() override {
    boot::ResetBootContext();
    engine::ResetContext();
  }
  efi::PostInterface& post = *boot::PostInterfaceTable();
  host::Machine m;
};

TEST_F(PostInterface, MessageLinesAndTheCursor) {
  EXPECT_EQ(post.PostPrintLine(u"Checking memory"), EFI_SUCCESS);
  EXPECT_TRUE(m.ScreenContains("Checking memory"));
  EXPECT_EQ(post.PostPrintAtCursor(u"... done", 1), EFI_SUCCESS);
  for (uint64_t mode : {0, 2}) EXPECT_EQ(post.PostPrintAtCursor(u"x", mode), EFI_UNSUPPORTED);
  uint64_t columns = m.text_columns(), rows = m.text_rows();
  EXPECT_EQ(post.PostSetCursor(columns, 0), EFI_UNSUPPORTED);
  EXPECT_EQ(post.PostSetCursor(3, rows - 1), EFI_SUCCESS);
  uint64_t column = 0, row = 0;
  EXPECT_EQ(post.PostGetCursor(&column, &row), EFI_SUCCESS);
  EXPECT_EQ(column, 3u);
  EXPECT_EQ(row, rows - 1);
  EXPECT_EQ(post.PostGetCursor(nullptr, &row), EFI_INVALID_PARAMETER);
  // A setup session refuses the drawing operations.
  boot::BootCtx().post_drawing_allowed = 0;
  EXPECT_EQ(post.PostPrintLine(u"late"), EFI_UNSUPPORTED);
  EXPECT_FALSE(m.ScreenContains("late"));
}

TEST_F(PostInterface, ProgressBarColourAndStatus) {
  EXPECT_EQ(post.PostProgressBarStep(), EFI_UNSUPPORTED);
  EXPECT_EQ(post.PostProgressBarStart(0, 0, 100, 10, 0), EFI_INVALID_PARAMETER);
  EXPECT_EQ(post.PostProgressBarStart(0, 0, 100, 10, 3), EFI_SUCCESS);
  EXPECT_EQ(boot::BootCtx().progress_bar.step_width, 33u);
  EXPECT_EQ(boot::BootCtx().progress_bar.width, 99u);
  EXPECT_EQ(post.PostProgressBarStep(), EFI_SUCCESS);

  uint8_t colour = 0;
  EXPECT_EQ(post.PostSetMessageColor(0x1F), EFI_SUCCESS);
  EXPECT_EQ(post.PostGetMessageColor(&colour), EFI_SUCCESS);
  EXPECT_EQ(colour, 0x1F);
  EXPECT_EQ(post.PostGetMessageColor(nullptr), EFI_INVALID_PARAMETER);

  boot::SetPostStatus(boot::PostStatus::QuietLogo);
  EXPECT_EQ(post.PostQueryStatus(), 2u);
  EXPECT_EQ(post.PostPopupMenu(0, 0, 0, 0, 0, 0, 0, 0), EFI_NOT_READY);
}

}  // namespace
