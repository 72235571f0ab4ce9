#include "boot/post/post_interface.h"

#include "boot/context.h"
#include "boot/post/flow.h"
#include "boot/post/screen.h"
#include "platform/system.h"
#include "platform/uefi/simple_text.h"

namespace boot {
namespace {

// The text dialogs are not part of this image yet: the dialog operations say the service is not there.
efi::Status DialogNotServed(uint64_t, uint64_t, uint64_t, uint64_t, uint64_t, uint64_t, uint64_t, uint64_t) {
  if (!platform::Sys().table || !platform::Sys().table->con_out) return EFI_NOT_READY;
  return EFI_UNSUPPORTED;
}

efi::Status MessageBoxNotServed(const efi::Char16*, const efi::Char16*, uint8_t, uint8_t*) {
  return DialogNotServed(0, 0, 0, 0, 0, 0, 0, 0);
}

efi::Status DrawGraphicTextNotServed(const efi::Char16*, uint64_t, uint64_t, uint64_t, efi::BltPixel*,
                                     efi::BltPixel*) {
  return EFI_UNSUPPORTED;
}

// The quiet-boot logo is not drawn by this image yet, so there is no quiet boot to leave.
efi::Status PostLeaveQuietBoot() {
  if (!BootCtx().post_drawing_allowed) return EFI_UNSUPPORTED;
  if (!BootCtx().quiet_boot_active || !LocateGraphicsOutput()) return EFI_UNSUPPORTED;
  BootCtx().quiet_boot_active = 0;
  ClearGopScreen();
  return EFI_SUCCESS;
}

efi::Status PostToBootFlowOperation(efi::PostInterface*) { return PostToBootFlow(); }

efi::SimpleTextOutput* ConOut() { return platform::Sys().table ? platform::Sys().table->con_out : nullptr; }

void ScreenSize(uint64_t* columns, uint64_t* rows) {
  constexpr uint64_t kDefaultColumns = 80, kDefaultRows = 25;
  *columns = kDefaultColumns;
  *rows = kDefaultRows;
  efi::SimpleTextOutput* out = ConOut();
  if (out && out->mode) efi::Ignore(out->QueryMode(out, uint64_t(out->mode->mode), columns, rows));
}

// Writes the text at the message cursor; a new line moves the cursor to the start of the next row.
efi::Status PrintPostMessage(const efi::Char16* text, bool new_line) {
  efi::SimpleTextOutput* out = ConOut();
  if (!out) return EFI_NOT_READY;
  BootContext& c = BootCtx();
  uint64_t columns = 0, rows = 0;
  ScreenSize(&columns, &rows);
  if (c.message_row >= rows) c.message_row = rows ? rows - 1 : 0;
  efi::Ignore(out->SetCursorPosition(out, c.message_column, c.message_row));
  if (c.message_color) efi::Ignore(out->SetAttribute(out, c.message_color));
  efi::Status status = out->OutputString(out, text ? text : u"");
  if (new_line) {
    c.message_column = 0;
    if (c.message_row + 1 < rows) c.message_row++;
  } else if (out->mode) {
    c.message_column = uint64_t(out->mode->cursor_column);
  }
  return status;
}

efi::PostInterface MakeTable() {
  efi::PostInterface t{};
  t.PostToBootFlow = efi::kPublished<&PostToBootFlowOperation>;
  t.PostPrintLine = efi::kPublished<&PostPrintLine>;
  t.PostPrintAtCursor = efi::kPublished<&PostPrintAtCursor>;
  t.PostDrawGraphicText = efi::kPublished<&DrawGraphicTextNotServed>;
  t.PostMessageBox = efi::kPublished<&MessageBoxNotServed>;
  t.PostLeaveQuietBoot = efi::kPublished<&PostLeaveQuietBoot>;
  t.PostSetCursor = efi::kPublished<&PostSetCursor>;
  t.PostGetCursor = efi::kPublished<&PostGetCursor>;
  t.PostProgressBarStart = efi::kPublished<&PostProgressBarStart>;
  t.PostProgressBarStep = efi::kPublished<&PostProgressBarStep>;
  t.PostQueryStatus = efi::kPublished<&PostQueryStatus>;
  t.PostInfoBox = efi::kPublished<&DialogNotServed>;
  t.PostSetMessageColor = efi::kPublished<&PostSetMessageColor>;
  t.PostPopupMenu = efi::kPublished<&DialogNotServed>;
  t.PostMessageBoxEx = efi::kPublished<&DialogNotServed>;
  t.PostProgressBox = efi::kPublished<&DialogNotServed>;
  t.PostGetMessageColor = efi::kPublished<&PostGetMessageColor>;
  t.PostListPopup = efi::kPublished<&DialogNotServed>;
  return t;
}

efi::PostInterface table = MakeTable();

}  // namespace

efi::PostInterface* PostInterfaceTable() { return &table; }
void RestorePostInterface() { table = MakeTable(); }

efi::Status PostPrintLine(const efi::Char16* text) {
  if (!BootCtx().post_drawing_allowed) return EFI_UNSUPPORTED;
  return PrintPostMessage(text, true);
}

efi::Status PostPrintAtCursor(const efi::Char16* text, uint64_t mode) {
  constexpr uint64_t kContinueAtCursor = 1;
  if (!BootCtx().post_drawing_allowed || mode != kContinueAtCursor) return EFI_UNSUPPORTED;
  return PrintPostMessage(text, false);
}

efi::Status PostSetCursor(uint64_t column, uint64_t row) {
  uint64_t columns = 0, rows = 0;
  ScreenSize(&columns, &rows);
  if (column >= columns || row >= rows) return EFI_UNSUPPORTED;
  BootCtx().message_column = column;
  BootCtx().message_row = row;
  return EFI_SUCCESS;
}

efi::Status PostGetCursor(uint64_t* column, uint64_t* row) {
  if (!column || !row) return EFI_INVALID_PARAMETER;
  uint64_t columns = 0, rows = 0;
  ScreenSize(&columns, &rows);
  *column = columns && BootCtx().message_column >= columns ? columns - 1 : BootCtx().message_column;
  *row = rows && BootCtx().message_row >= rows ? rows - 1 : BootCtx().message_row;
  return EFI_SUCCESS;
}

efi::Status PostProgressBarStart(uint64_t x, uint64_t y, uint64_t width, uint64_t height, uint64_t steps) {
  if (!steps) return EFI_INVALID_PARAMETER;
  ProgressBarRecord& bar = BootCtx().progress_bar;
  bar.background = {0, 0, 0, 0};
  bar.border = bar.bar = {192, 192, 192, 0};
  bar.x = x;
  bar.y = y;
  bar.height = height;
  bar.step_width = width / steps;
  bar.width = bar.step_width * steps;
  // Only a bar started before the power-on screen shows: the screen's start allows drawing again.
  bar.drawing_allowed = 0;
  bar.started = 1;
  return EFI_SUCCESS;
}

void DrawProgressBar() {
  ProgressBarRecord& bar = BootCtx().progress_bar;
  bar.filled_width += bar.step_width;
  if (!bar.drawing_allowed || bar.filled_width > bar.width || !BootCtx().quiet_boot_active) return;
  efi::GraphicsOutput* gop = LocateGraphicsOutput();
  if (!gop) return;
  constexpr uint64_t kBorder = 2;
  auto fill = [&](efi::BltPixel colour, uint64_t x, uint64_t y, uint64_t w, uint64_t h) {
    efi::Ignore(gop->Blt(gop, &colour, efi::BltOperation::VideoFill, 0, 0, x, y, w, h, 0));
  };
  fill(bar.background, bar.x, bar.y, bar.width, bar.height);
  fill(bar.bar, bar.x, bar.y, bar.filled_width, bar.height);
  if (bar.width < kBorder || bar.height < kBorder) return;
  fill(bar.border, bar.x, bar.y, bar.width, kBorder);
  fill(bar.border, bar.x, bar.y + bar.height - kBorder, bar.width, kBorder);
  fill(bar.border, bar.x, bar.y, kBorder, bar.height);
  fill(bar.border, bar.x + bar.width - kBorder, bar.y, kBorder, bar.height);
}

efi::Status PostProgressBarStep() {
  if (!BootCtx().progress_bar.started) return EFI_UNSUPPORTED;
  DrawProgressBar();
  return EFI_SUCCESS;
}

uint64_t PostQueryStatus() { return uint64_t(GetPostStatus()); }

efi::Status PostSetMessageColor(uint8_t attribute) {
  BootCtx().message_color = attribute;
  return EFI_SUCCESS;
}

efi::Status PostGetMessageColor(uint8_t* attribute) {
  if (!attribute) return EFI_INVALID_PARAMETER;
  *attribute = BootCtx().message_color;
  return EFI_SUCCESS;
}

}  // namespace boot
