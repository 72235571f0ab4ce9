// The post interface's own operations, called through the published table as other drivers call them.
#include "boot/post/post_interface.h"

#include <gtest/gtest.h>

#include "boot/context.h"
#include "boot/post/flow.h"
#include "boot/post/screen.h"
#include "engine/context.h"
#include "engine/text/screen.h"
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

// The lines go into the one message area of the text screen: held until the power-on screen places the area,
// then shown where it was placed, in the message colour, and written at once from then on.
TEST_F(PostInterface, MessageLinesAndTheCursor) {
  ASSERT_EQ(engine::AllocTextScreenBuffers(0), EFI_SUCCESS);
  EXPECT_EQ(post.PostSetMessageColor(0x1E), EFI_SUCCESS);
  EXPECT_EQ(post.PostPrintLine(u"Checking memory"), EFI_SUCCESS);
  EXPECT_FALSE(m.ScreenContains("Checking memory"));
  engine::MoveMessageAreaTo(3);
  EXPECT_TRUE(m.ScreenContains("Checking memory"));
  const engine::TextScreenState& text = engine::TextScreen();
  EXPECT_EQ(text.active->cells[3 * text.columns], u'C');
  EXPECT_EQ(text.active->attributes[3 * text.columns], 0x1E);
  EXPECT_EQ(post.PostPrintAtCursor(u"... done", 1), EFI_SUCCESS);
  EXPECT_EQ(post.PostPrintAtCursor(u"!", 1), EFI_SUCCESS);
  EXPECT_TRUE(m.ScreenContains("... done!"));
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
  engine::FreeTextScreenBuffers();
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

namespace {

// What a prompt drew over the power-on screen goes again: in quiet boot the captured logo screen is written
// back; outside it nothing is captured and the text power-on screen is drawn anew.
TEST_F(PostInterface, APromptLeavesThePowerOnScreenAsItFoundIt) {
  ASSERT_EQ(engine::AllocTextScreenBuffers(0), EFI_SUCCESS);
  efi::GraphicsOutput* gop = boot::LocateGraphicsOutput();
  ASSERT_TRUE(gop);
  uint64_t width = 0, height = 0;
  ASSERT_TRUE(boot::GetScreenResolution(&width, &height));
  efi::BltPixel logo{10, 20, 200, 0};
  ASSERT_EQ(gop->Blt(gop, &logo, efi::BltOperation::VideoFill, 0, 0, 0, 0, width, height, 0), EFI_SUCCESS);

  boot::BootCtx().quiet_boot_active = 1;
  engine::PoolPtr<efi::BltPixel> shot = boot::CaptureScreen(width, height);
  ASSERT_TRUE(shot);
  boot::ClearGopScreen();
  EXPECT_EQ(m.Pixel(7, 7).red, 0);
  boot::RestoreScreen(std::move(shot), width, height);
  EXPECT_EQ(m.Pixel(7, 7).red, 200);
  EXPECT_EQ(m.Pixel(uint32_t(width - 1), uint32_t(height - 1)).green, 20);

  boot::BootCtx().quiet_boot_active = 0;
  EXPECT_FALSE(boot::CaptureScreen(width, height));
  boot::RestoreScreen({}, width, height);
  EXPECT_EQ(m.Pixel(uint32_t(width - 1), uint32_t(height - 1)).red, 0);
  EXPECT_EQ(boot::GetPostStatus(), boot::PostStatus::TextScreen);
  engine::FreeTextScreenBuffers();
}

}  // namespace
