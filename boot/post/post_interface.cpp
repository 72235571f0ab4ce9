#include "boot/post/post_interface.h"

#include "boot/context.h"
#include "boot/image/logo.h"
#include "boot/post/flow.h"
#include "boot/post/post_override.h"
#include "boot/post/power_on_screen.h"
#include "boot/post/screen.h"
#include "engine/core/pool.h"
#include "engine/hii/strings.h"
#include "engine/text/screen.h"
#include "platform/system.h"
#include "platform/uefi/simple_text.h"
#include "textui/post_dialogs.h"

namespace boot {
namespace {

// Operations 1 to 4, 11, 13, 14, 15 and 17 need a console to write on.
bool NoConsole() { return !platform::Sys().table || !platform::Sys().table->con_out; }

efi::HiiHandle PackageArgument(uint64_t handle) {
  return handle ? reinterpret_cast<efi::HiiHandle>(handle) : engine::kOwnPackage;
}

template <class T>
T* Pointer(uint64_t value) {
  return reinterpret_cast<T*>(uintptr_t(value));
}

// The whole graphics screen, read before a box is drawn over the text POST screen and written back after.
class SavedGraphicsScreen {
 public:
  SavedGraphicsScreen() {
    gop_ = LocateGraphicsOutput();
    if (!gop_ || !gop_->mode || !gop_->mode->info) return;
    width_ = gop_->mode->info->horizontal_resolution;
    height_ = gop_->mode->info->vertical_resolution;
    pixels_.reset(
        static_cast<efi::BltPixel*>(engine::PoolAlloc(size_t(width_) * height_ * sizeof(efi::BltPixel))));
    if (pixels_ && efi::IsError(gop_->Blt(gop_, pixels_.get(), efi::BltOperation::VideoToBltBuffer, 0, 0, 0,
                                          0, width_, height_, 0)))
      pixels_.reset();
  }
  void Restore() {
    if (pixels_)
      efi::Ignore(
          gop_->Blt(gop_, pixels_.get(), efi::BltOperation::BufferToVideo, 0, 0, 0, 0, width_, height_, 0));
  }

 private:
  efi::GraphicsOutput* gop_ = nullptr;
  uint64_t width_ = 0, height_ = 0;
  engine::PoolPtr<efi::BltPixel> pixels_;
};

efi::Status PostMessageBox(const efi::Char16* title, const efi::Char16* text, uint8_t type, uint8_t* choice) {
  if (NoConsole()) return EFI_NOT_READY;
  if (efi::PostOverrideInterface* o = LocatePostOverride()) return o->MessageBox(title, text, type, choice);
  if (GetPostStatus() != PostStatus::TextScreen) return textui::ShowMessageBox(title, text, type, choice);
  SavedGraphicsScreen screen;
  efi::Status status = textui::ShowMessageBox(title, text, type, choice);
  if (GetPostStatus() == PostStatus::TextScreen) screen.Restore();
  return status;
}

efi::Status PostInfoBox(uint64_t title, uint64_t text, uint64_t seconds, uint64_t event, uint64_t, uint64_t,
                        uint64_t, uint64_t) {
  if (NoConsole()) return EFI_NOT_READY;
  if (efi::PostOverrideInterface* o = LocatePostOverride())
    return o->InfoBox(title, text, seconds, event, 0, 0, 0, 0, 0, 0, 0);
  return textui::ShowInfoBox(Pointer<const efi::Char16>(title), Pointer<const efi::Char16>(text),
                             uint32_t(seconds), Pointer<efi::Event>(event));
}

efi::Status PostPopupMenu(uint64_t package, uint64_t title, uint64_t legend, uint64_t items, uint64_t count,
                          uint64_t selected, uint64_t, uint64_t) {
  if (NoConsole() || uint8_t(GetPostStatus()) < uint8_t(PostStatus::Waiting)) return EFI_NOT_READY;
  if (efi::PostOverrideInterface* o = LocatePostOverride())
    return o->PopupMenu(package, uint16_t(title), uint16_t(legend), items, uint16_t(count), selected, 0, 0, 0,
                        0, 0);
  return textui::ShowPopupMenu(PackageArgument(package), efi::StringId(title), efi::StringId(legend),
                               Pointer<textui::ListItem>(items), uint16_t(count),
                               Pointer<uint16_t>(selected));
}

efi::Status PostMessageBoxEx(const efi::Char16* title, const efi::Char16* text, const efi::Char16* legend,
                             uint32_t style, uint8_t type, const uint16_t* button_ids, uint16_t button_count,
                             const void* keys, uint64_t key_count, uint8_t* choice, void* key) {
  if (NoConsole()) return EFI_NOT_READY;
  if (efi::PostOverrideInterface* o = LocatePostOverride())
    return o->MessageBoxEx(uint64_t(uintptr_t(title)), uint64_t(uintptr_t(text)), uint64_t(uintptr_t(legend)),
                           style, type, uint64_t(uintptr_t(button_ids)), button_count,
                           uint64_t(uintptr_t(keys)), key_count, uint64_t(uintptr_t(choice)),
                           uint64_t(uintptr_t(key)));
  return textui::ShowMessageBoxEx(title, text, legend, style, type, button_ids, button_count,
                                  static_cast<const textui::DialogKeyEntry*>(keys), size_t(key_count), choice,
                                  static_cast<textui::DialogKeyEntry*>(key));
}

efi::Status PostProgressBox(uint64_t state, uint64_t title, uint64_t text, uint64_t legend,
                            uint64_t percentage, uint64_t box, uint64_t key, uint64_t) {
  if (NoConsole()) return EFI_NOT_READY;
  if (efi::PostOverrideInterface* o = LocatePostOverride())
    return o->ProgressBox(state, title, text, legend, percentage, box, key, 0, 0, 0, 0);
  return textui::ShowProgressBox(uint8_t(state), Pointer<const efi::Char16>(title),
                                 Pointer<const efi::Char16>(text), Pointer<const efi::Char16>(legend),
                                 percentage, Pointer<void*>(box), Pointer<textui::DialogKeyEntry>(key));
}

efi::Status PostListPopup(uint64_t package, uint64_t title, uint64_t entries, uint64_t count, uint64_t filter,
                          uint64_t, uint64_t, uint64_t) {
  if (NoConsole()) return EFI_NOT_READY;
  if (efi::PostOverrideInterface* o = LocatePostOverride())
    return o->ListPopup(package, uint16_t(title), entries, uint16_t(count), filter, 0, 0, 0, 0, 0, 0);
  return textui::ShowListPopup(reinterpret_cast<efi::HiiHandle>(package), efi::StringId(title),
                               Pointer<textui::EntryRecord>(entries), uint16_t(count),
                               reinterpret_cast<textui::EntryFilterFunction>(uintptr_t(filter)));
}

// A line of text on the quiet-boot graphics screen, placed like a logo; one text row high.
efi::Status PostDrawGraphicText(const efi::Char16* text, uint64_t x, uint64_t y, uint64_t alignment,
                                efi::BltPixel* foreground, efi::BltPixel* background) {
  constexpr uint64_t kTextRowPixels = 19;
  if (NoConsole()) return EFI_NOT_READY;
  uint64_t width = 0, height = 0;
  if (efi::IsError(engine::LocateHiiProtocols()) || !LocateGraphicsOutput() ||
      !GetScreenResolution(&width, &height) || !BootCtx().quiet_boot_active)
    return EFI_UNSUPPORTED;
  if (!text || !*text) return EFI_SUCCESS;
  if (!foreground || !background) return EFI_INVALID_PARAMETER;
  uint32_t w = 0, h = 0;
  efi::BltPixel* pixels = nullptr;
  EFI_TRY(engine::StringToBitmap(text, *foreground, *background, &w, &pixels, &h));
  engine::PoolPtr<efi::BltPixel> owned(pixels);
  BltLogo(pixels, LogoAlignment(alignment), w, h < kTextRowPixels ? h : kTextRowPixels, int64_t(x),
          int64_t(y), w);
  return EFI_SUCCESS;
}

efi::Status PostLeaveQuietBoot() {
  if (!BootCtx().post_drawing_allowed) return EFI_UNSUPPORTED;
  if (!BootCtx().quiet_boot_active || !LocateGraphicsOutput()) return EFI_UNSUPPORTED;
  BootCtx().quiet_boot_active = 0;
  ClearGopScreen();
  InvalidateBgrt();
  DrawTextPostScreen();
  return EFI_SUCCESS;
}

efi::Status PostToBootFlowOperation(efi::PostInterface*) { return PostToBootFlow(); }

efi::PostInterface MakeTable() {
  efi::PostInterface t{};
  t.PostToBootFlow = efi::kPublished<&PostToBootFlowOperation>;
  t.PostPrintLine = efi::kPublished<&PostPrintLine>;
  t.PostPrintAtCursor = efi::kPublished<&PostPrintAtCursor>;
  t.PostDrawGraphicText = efi::kPublished<&PostDrawGraphicText>;
  t.PostMessageBox = efi::kPublished<&PostMessageBox>;
  t.PostLeaveQuietBoot = efi::kPublished<&PostLeaveQuietBoot>;
  t.PostSetCursor = efi::kPublished<&PostSetCursor>;
  t.PostGetCursor = efi::kPublished<&PostGetCursor>;
  t.PostProgressBarStart = efi::kPublished<&PostProgressBarStart>;
  t.PostProgressBarStep = efi::kPublished<&PostProgressBarStep>;
  t.PostQueryStatus = efi::kPublished<&PostQueryStatus>;
  t.PostInfoBox = efi::kPublished<&PostInfoBox>;
  t.PostSetMessageColor = efi::kPublished<&PostSetMessageColor>;
  t.PostPopupMenu = efi::kPublished<&PostPopupMenu>;
  t.PostMessageBoxEx = efi::kPublished<&PostMessageBoxEx>;
  t.PostProgressBox = efi::kPublished<&PostProgressBox>;
  t.PostGetMessageColor = efi::kPublished<&PostGetMessageColor>;
  t.PostListPopup = efi::kPublished<&PostListPopup>;
  return t;
}

efi::PostInterface table = MakeTable();

}  // namespace

efi::PostInterface* PostInterfaceTable() { return &table; }
void RestorePostInterface() { table = MakeTable(); }

// The message lines go into the one power-on message area of the text screen buffer: the area that the
// power-on screen places below its logo, that a new flow resets and that the boot menu moves.
efi::Status PostPrintLine(const efi::Char16* text) {
  if (!BootCtx().post_drawing_allowed) return EFI_UNSUPPORTED;
  if (NoConsole()) return EFI_NOT_READY;
  return engine::PrintPostMessage(text, true);
}

efi::Status PostPrintAtCursor(const efi::Char16* text, uint64_t mode) {
  constexpr uint64_t kContinueAtCursor = 1;
  if (!BootCtx().post_drawing_allowed || mode != kContinueAtCursor) return EFI_UNSUPPORTED;
  if (NoConsole()) return EFI_NOT_READY;
  return engine::PrintPostMessage(text, false);
}

efi::Status PostSetCursor(uint64_t column, uint64_t row) {
  engine::TextScreenState& screen = engine::TextScreen();
  if (column >= screen.columns || row >= screen.rows) return EFI_UNSUPPORTED;
  screen.message.cursor_column = uint16_t(column);
  screen.message.cursor_row = uint16_t(row);
  return EFI_SUCCESS;
}

efi::Status PostGetCursor(uint64_t* column, uint64_t* row) {
  if (!column || !row) return EFI_INVALID_PARAMETER;
  const engine::TextScreenState& screen = engine::TextScreen();
  auto clamp = [](uint16_t value, uint16_t count) {
    return uint64_t(count && value >= count ? count - 1 : value);
  };
  *column = clamp(screen.message.cursor_column, screen.columns);
  *row = clamp(screen.message.cursor_row, screen.rows);
  return EFI_SUCCESS;
}

efi::Status PostProgressBarStart(uint64_t x, uint64_t y, uint64_t width, uint64_t height, uint64_t steps) {
  if (efi::PostOverrideInterface* o = LocatePostOverride())
    return o->ProgressBarStart(x, y, width, height, steps);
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
  if (efi::PostOverrideInterface* o = LocatePostOverride()) return o->ProgressBarStep();
  if (!BootCtx().progress_bar.started) return EFI_UNSUPPORTED;
  DrawProgressBar();
  return EFI_SUCCESS;
}

uint64_t PostQueryStatus() { return uint64_t(GetPostStatus()); }

efi::Status PostSetMessageColor(uint8_t attribute) {
  engine::TextScreen().message.attribute = attribute;
  return EFI_SUCCESS;
}

efi::Status PostGetMessageColor(uint8_t* attribute) {
  if (!attribute) return EFI_INVALID_PARAMETER;
  *attribute = engine::TextScreen().message.attribute;
  return EFI_SUCCESS;
}

}  // namespace boot
