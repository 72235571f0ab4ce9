#include "boot/image/logo.h"

#include <cstring>

#include "boot/context.h"
#include "boot/image/bmp.h"
#include "boot/image/jpeg.h"
#include "boot/image/screen_hints.h"
#include "boot/post/post_interface.h"
#include "boot/post/screen.h"
#include "boot/variables.h"
#include "engine/core/firmware.h"
#include "engine/core/pool.h"
#include "platform/byte_reader.h"
#include "platform/system.h"
#include "platform/uefi/acpi_table.h"
#include "platform/uefi/firmware_volume.h"
#include "platform/uefi/oem_badging.h"

namespace boot {
namespace {

constexpr uint8_t kScaledQuietBoot = 2;
constexpr size_t kQuietBootByte = 80, kPasswordRecordSize = 81;
constexpr uint64_t kScalePercent = 40, kCentreLinePermille = 382;
constexpr size_t kBmpHeaderSize = 54, kMinimumCaptureSize = 4u << 20;
constexpr uint8_t kBgrtRevision = 1, kBgrtImageBitmap = 0, kBgrtNotDisplayed = 0;
constexpr uint32_t kOemRevision = 1, kCreatorRevision = 1;
constexpr uint16_t kBgrtVersion = 1;
constexpr uint8_t kJpegStart[2] = {0xFF, 0xD8};
constexpr efi::Char16 kHotKeyLine[] = u"Please press DEL or F2 to enter UEFI BIOS setting";
constexpr size_t kHotKeyLineBlanks = 50;
constexpr uint64_t kHotKeyLineFromBottom = 60, kLargeScreenWidth = 3840, kLargeScreenHeight = 2160;
constexpr efi::BltPixel kHotKeyLineColour{152, 152, 152, 0};
constexpr size_t kShowHotKeyLineByte = 7;
constexpr efi::Guid kBoardSwitchesGuid = efi::MakeGuid("0024FD50-3BC1-436C-BDDD-2C92515C1285");
// The table's identification: the board maker's names.
constexpr char kBgrtOemId[] = "KOLVIK";
constexpr char kBgrtOemTableId[] = "ORL";
constexpr char kBgrtCreatorId[] = "Orl ";

struct LogoState {
  bool scale = true;
  uint8_t draw_state = 0;
  LogoRect bounds;
  uint64_t screen_width = 0, screen_height = 0;
  Bgrt* table = nullptr;
  uint8_t* image = nullptr;
  uint64_t key = 0;
  bool installed = false;
};
LogoState logo;

efi::AcpiTableProtocol* AcpiTables() {
  efi::AcpiTableProtocol* acpi = nullptr;
  if (efi::IsError(platform::Boot().LocateProtocol(&efi::kAcpiTableProtocolGuid, nullptr,
                                                   reinterpret_cast<void**>(&acpi))))
    return nullptr;
  return acpi;
}

void SetChecksum(Bgrt* table) {
  table->checksum = 0;
  uint8_t sum = 0;
  const auto* bytes = reinterpret_cast<const uint8_t*>(table);
  for (size_t i = 0; i < sizeof(Bgrt); i++) sum = uint8_t(sum + bytes[i]);
  table->checksum = uint8_t(0x100 - sum);
}

void RecordBounds(int64_t x, int64_t y, uint64_t w, uint64_t h) {
  LogoRect r{x, y, x + int64_t(w), y + int64_t(h)};
  if (logo.draw_state == 1) {
    logo.bounds = r;
  } else {
    if (r.left < logo.bounds.left) logo.bounds.left = r.left;
    if (r.top < logo.bounds.top) logo.bounds.top = r.top;
    if (r.right > logo.bounds.right) logo.bounds.right = r.right;
    if (r.bottom > logo.bounds.bottom) logo.bounds.bottom = r.bottom;
  }
  logo.draw_state++;
}

// The drawn area as a 24-bit bottom-up BMP, for the BGRT.
uint8_t* CaptureLogoAsBmp() {
  efi::GraphicsOutput* gop = LocateGraphicsOutput();
  uint64_t w = uint64_t(logo.bounds.right - logo.bounds.left),
           h = uint64_t(logo.bounds.bottom - logo.bounds.top);
  if (!gop || !w || !h) return nullptr;
  engine::PoolPtr<efi::BltPixel> screen(
      static_cast<efi::BltPixel*>(engine::PoolAlloc(size_t(w * h * sizeof(efi::BltPixel)))));
  if (!screen || efi::IsError(gop->Blt(gop, screen.get(), efi::BltOperation::VideoToBltBuffer,
                                       uint64_t(logo.bounds.left), uint64_t(logo.bounds.top), 0, 0, w, h, 0)))
    return nullptr;
  uint64_t row = (w * 3 + 3) / 4 * 4;
  uint64_t image_size = row * h;
  size_t file_size = size_t(image_size + kBmpHeaderSize);
  size_t buffer_size = file_size > kMinimumCaptureSize ? file_size : kMinimumCaptureSize;
  auto* bmp = static_cast<uint8_t*>(engine::PoolAllocZero(buffer_size));
  if (!bmp) return nullptr;
  auto put = [&](size_t at, uint32_t v, size_t n) {
    for (size_t i = 0; i < n; i++) bmp[at + i] = uint8_t(v >> (8 * i));
  };
  bmp[0] = 'B';
  bmp[1] = 'M';
  put(2, uint32_t(file_size), 4);
  put(10, kBmpHeaderSize, 4);
  constexpr uint32_t kInfoHeaderSize = 40;
  put(14, kInfoHeaderSize, 4);
  put(18, uint32_t(w), 4);
  put(22, uint32_t(h), 4);
  put(26, 1, 2);
  put(28, 24, 2);
  put(34, uint32_t(image_size), 4);
  for (uint64_t y = 0; y < h; y++)
    for (uint64_t x = 0; x < w; x++) {
      const efi::BltPixel& p = screen.get()[(h - 1 - y) * w + x];
      uint8_t* out = bmp + kBmpHeaderSize + y * row + x * 3;
      out[0] = p.blue;
      out[1] = p.green;
      out[2] = p.red;
    }
  return bmp;
}

void InstallBgrt(uint8_t* image, int64_t x, int64_t y) {
  efi::AcpiTableProtocol* acpi = AcpiTables();
  if (!acpi) {
    engine::FreePool(image);
    return;
  }
  RemoveBgrt();
  auto* table = static_cast<Bgrt*>(engine::PoolAllocZero(sizeof(Bgrt)));
  if (!table) {
    engine::FreePool(image);
    return;
  }
  std::memcpy(table->signature, "BGRT", 4);
  table->length = sizeof(Bgrt);
  table->revision = kBgrtRevision;
  std::memcpy(table->oem_id, kBgrtOemId, sizeof(kBgrtOemId) - 1);
  std::memcpy(table->oem_table_id, kBgrtOemTableId, sizeof(kBgrtOemTableId) - 1);
  table->oem_revision = kOemRevision;
  std::memcpy(table->creator_id, kBgrtCreatorId, sizeof(kBgrtCreatorId) - 1);
  table->creator_revision = kCreatorRevision;
  table->version = kBgrtVersion;
  table->status = kBgrtNotDisplayed;
  table->image_type = kBgrtImageBitmap;
  table->image_address = reinterpret_cast<uintptr_t>(image);
  table->image_x = uint32_t(x);
  table->image_y = uint32_t(y);
  SetChecksum(table);
  uint64_t key = 0;
  if (efi::IsError(acpi->InstallAcpiTable(acpi, table, sizeof(Bgrt), &key))) {
    engine::FreePool(table);
    engine::FreePool(image);
    return;
  }
  logo.table = table;
  logo.image = image;
  logo.key = key;
}

}  // namespace

void ScaleImageBilinear(const efi::BltPixel* source, uint64_t source_width, uint64_t source_height,
                        efi::BltPixel* destination, uint64_t width, uint64_t height) {
  if (!width || !height) return;
  uint64_t step_x = source_width * 256 / width, step_y = source_height * 256 / height;
  for (uint64_t y = 0; y < height; y++) {
    uint64_t sy = y * step_y;
    uint64_t y0 = sy >> 8, fy = sy & 0xFF;
    if (y0 >= source_height) y0 = source_height - 1;
    uint64_t y1 = y0 + 1 < source_height ? y0 + 1 : y0;
    for (uint64_t x = 0; x < width; x++) {
      uint64_t sx = x * step_x;
      uint64_t x0 = sx >> 8, fx = sx & 0xFF;
      if (x0 >= source_width) x0 = source_width - 1;
      uint64_t x1 = x0 + 1 < source_width ? x0 + 1 : x0;
      const efi::BltPixel& p00 = source[y0 * source_width + x0];
      const efi::BltPixel& p01 = source[y0 * source_width + x1];
      const efi::BltPixel& p10 = source[y1 * source_width + x0];
      const efi::BltPixel& p11 = source[y1 * source_width + x1];
      auto mix = [&](uint8_t a00, uint8_t a01, uint8_t a10, uint8_t a11) {
        int64_t top = int64_t(a00) * 256 + int64_t(fx) * (int64_t(a01) - a00);
        int64_t bottom = int64_t(a10) * 256 + int64_t(fx) * (int64_t(a11) - a10);
        return uint8_t((top * 256 + int64_t(fy) * (bottom - top)) >> 16);
      };
      efi::BltPixel& out = destination[y * width + x];
      out.blue = mix(p00.blue, p01.blue, p10.blue, p11.blue);
      out.green = mix(p00.green, p01.green, p10.green, p11.green);
      out.red = mix(p00.red, p01.red, p10.red, p11.red);
    }
  }
}

void BltLogo(efi::BltPixel* pixels, LogoAlignment alignment, uint64_t w, uint64_t h, int64_t x, int64_t y,
             uint64_t stride) {
  efi::GraphicsOutput* gop = LocateGraphicsOutput();
  uint64_t screen_w = 0, screen_h = 0;
  if (!gop || !GetScreenResolution(&screen_w, &screen_h)) return;
  int64_t W = int64_t(screen_w), H = int64_t(screen_h), iw = int64_t(w), ih = int64_t(h);
  int64_t dx = x, dy = y;
  switch (alignment) {
    case LogoAlignment::LeftTop:
      break;
    case LogoAlignment::CentreTop:
      dx = (W - iw) / 2;
      break;
    case LogoAlignment::RightTop:
      dx = W - iw - x;
      break;
    case LogoAlignment::CentreRight:
      dx = W - iw - x, dy = (H - ih) / 2;
      break;
    case LogoAlignment::RightBottom:
      dx = W - iw - x, dy = H - ih - y;
      break;
    case LogoAlignment::CentreBottom:
      dx = (W - iw) / 2, dy = H - ih - y;
      break;
    case LogoAlignment::LeftBottom:
      dy = H - ih - y;
      break;
    case LogoAlignment::CentreLeft:
      dy = (H - ih) / 2;
      break;
    case LogoAlignment::Centre:
      dx = (W - iw) / 2;
      dy = iw * 100 <= W * int64_t(kScalePercent) && ih * 100 <= H * int64_t(kScalePercent)
               ? H * int64_t(kCentreLinePermille) / 1000 - ih / 2
               : (H - ih) / 2;
      break;
    default:
      break;
  }
  int64_t sx = 0, sy = 0;
  if (dx < 0) sx = -dx, iw += dx, dx = 0;
  if (dy < 0) sy = -dy, ih += dy, dy = 0;
  if (dx + iw > W) iw = W - dx;
  if (dy + ih > H) ih = H - dy;
  if (iw <= 0 || ih <= 0) return;
  efi::Ignore(gop->Blt(gop, pixels, efi::BltOperation::BufferToVideo, uint64_t(sx), uint64_t(sy),
                       uint64_t(dx), uint64_t(dy), uint64_t(iw), uint64_t(ih),
                       stride * sizeof(efi::BltPixel)));
  if (logo.draw_state) RecordBounds(dx, dy, uint64_t(iw), uint64_t(ih));
}

efi::Status DrawLogoImage(const void* image, size_t size, LogoAlignment alignment, int64_t x, int64_t y,
                          bool may_change_mode, uint64_t* width, uint64_t* height) {
  *width = *height = 0;
  uint64_t W = 0, H = 0;
  if (!GetScreenResolution(&W, &H)) return EFI_UNSUPPORTED;
  platform::ByteReader reader(image, size);
  void* decoded = nullptr;
  size_t decoded_size = 0;
  if (reader.PeekAt<uint8_t>(0) == 'B' && reader.PeekAt<uint8_t>(1) == 'M') {
    EFI_TRY(DecodeBmp(image, size, &decoded, &decoded_size, height, width));
  } else if (reader.PeekAt<uint8_t>(0) == kJpegStart[0] && reader.PeekAt<uint8_t>(1) == kJpegStart[1]) {
    uint32_t h32 = 0, w32 = 0, row = 0;
    EFI_TRY(DecodeJpeg(image, size, &decoded, &decoded_size, &h32, &w32, &row));
    *height = h32;
    *width = w32;
  } else {
    return EFI_UNSUPPORTED;
  }
  engine::PoolPtr<efi::BltPixel> pixels(static_cast<efi::BltPixel*>(decoded));
  uint64_t w = *width, h = *height;
  if (may_change_mode && (w > W || h > H) && !logo.scale) {
    efi::Ignore(SetClosestGopMode(w, h));
    if (!GetScreenResolution(&W, &H)) return EFI_UNSUPPORTED;
  }
  logo.screen_width = W;
  logo.screen_height = H;
  engine::PoolPtr<efi::BltPixel> scaled;
  if (logo.draw_state && logo.scale) {
    uint64_t box_w = W * kScalePercent / 100, box_h = H * kScalePercent / 100;
    uint64_t sw = box_w, sh = box_h;
    // The other side follows from the exact 40 % of the screen, not from the box's rounded side: a 400 x 300
    // logo on 1024 x 768 is 409 x 307.
    if (box_h * w >= box_w * h)
      sh = h * W * kScalePercent / 100 / w;
    else
      sw = w * H * kScalePercent / 100 / h;
    // A side that would round to nothing keeps one pixel.
    if (!sw) sw = 1;
    if (!sh) sh = 1;
    scaled.reset(static_cast<efi::BltPixel*>(engine::PoolAllocZero(size_t(sw * sh * sizeof(efi::BltPixel)))));
    if (scaled) {
      ScaleImageBilinear(pixels.get(), w, h, scaled.get(), sw, sh);
      if (alignment == LogoAlignment::CentreTop)
        y = int64_t(H * kCentreLinePermille / 1000) - int64_t(sh / 2);
      BltLogo(scaled.get(), alignment, sw, sh, x, y, sw);
      return EFI_SUCCESS;
    }
  }
  if (w > W || h > H) return EFI_SUCCESS;
  BltLogo(pixels.get(), alignment, w, h, x, y, w);
  return EFI_SUCCESS;
}

namespace {

// The hint line sits centred near the bottom, on screens below the large-screen class (those have a picture).
void DrawHotKeyLine(const efi::Char16* text) {
  uint64_t w = 0, h = 0;
  if (!GetScreenResolution(&w, &h) || w >= kLargeScreenWidth || h >= kLargeScreenHeight) return;
  efi::BltPixel foreground = kHotKeyLineColour, background{0, 0, 0, 0};
  efi::Ignore(PostInterfaceTable()->PostDrawGraphicText(
      text, 0, kHotKeyLineFromBottom, uint64_t(LogoAlignment::CentreBottom), &foreground, &background));
}

OwnedVariable ReadBoardSwitches() { return ReadVariable(u"SIBoardItemControl", kBoardSwitchesGuid); }

}  // namespace

namespace {

// Every OEM badging image after the logo, each at its own place. Only the screen's first image may change
// the mode; a failed draw is kept in `failed`.
void DrawBadgingImages(bool* may_change_mode, bool* failed) {
  uint64_t count = 0;
  efi::Handle* handles = nullptr;
  if (efi::IsError(platform::Boot().LocateHandleBuffer(
          efi::LocateSearch::ByProtocol, &efi::kOemBadgingProtocolGuid, nullptr, &count, &handles)))
    return;
  for (uint64_t i = 0; i < count; i++) {
    efi::OemBadging* badging = nullptr;
    if (efi::IsError(platform::Boot().HandleProtocol(handles[i], &efi::kOemBadgingProtocolGuid,
                                                     reinterpret_cast<void**>(&badging))) ||
        !badging)
      continue;
    for (uint32_t instance = 0;; instance++) {
      uint32_t format = 0, attribute = 0;
      uint8_t* image = nullptr;
      uint64_t size = 0, x = 0, y = 0;
      uint32_t asked = instance;
      if (efi::IsError(badging->GetImage(badging, &asked, &format, &image, &size, &attribute, &x, &y))) break;
      engine::PoolPtr<uint8_t> owned(image);
      uint64_t w = 0, h = 0;
      if (!image || efi::IsError(DrawLogoImage(image, size_t(size), LogoAlignment(attribute), int64_t(x),
                                               int64_t(y), *may_change_mode, &w, &h)))
        *failed = true;
      *may_change_mode = false;
    }
  }
  efi::Ignore(platform::Boot().FreePool(handles));
}

}  // namespace

void ShowPostScreen() {
  void* file = nullptr;
  size_t size = 0;
  bool have_logo = !efi::IsError(engine::ReadFirmwareFileRawSection(kBoardLogoFileGuid, &file, &size));
  engine::PoolPtr<uint8_t> owned(static_cast<uint8_t*>(file));
  bool failed = false, may_change_mode = true;
  logo.draw_state = 1;
  if (have_logo) {
    OwnedVariable passwords = ReadSetupVariable(setup_variable::kPasswords);
    bool scaled =
        passwords.size >= kPasswordRecordSize && passwords.data.get()[kQuietBootByte] == kScaledQuietBoot;
    logo.scale = scaled;
    // The scaled logo is drawn at the display's own size when it tells it.
    if (scaled) SelectLogoGopMode();
    logo.draw_state = 1;
    uint64_t w = 0, h = 0;
    failed = efi::IsError(DrawLogoImage(file, size, scaled ? LogoAlignment::CentreTop : LogoAlignment::Centre,
                                        0, 0, true, &w, &h));
    may_change_mode = false;
  }
  DrawBadgingImages(&may_change_mode, &failed);
  bool drawn = logo.draw_state > 1;
  logo.draw_state = 0;
  // A damaged picture leaves the screen as it is; with nothing drawn there is no table to publish.
  if (failed) return;
  if (drawn && logo.scale)
    if (uint8_t* bmp = CaptureLogoAsBmp()) InstallBgrt(bmp, logo.bounds.left, logo.bounds.top);
  DrawHotKeyLine(kHotKeyLine);
}

uint64_t EraseHotKeyLineHook(void*, uint64_t) {
  OwnedVariable board = ReadBoardSwitches();
  // Without the board's switches the line stays.
  if (board.size > kShowHotKeyLineByte && board.data.get()[kShowHotKeyLineByte] == 0) {
    efi::Char16 blanks[kHotKeyLineBlanks + 1];
    for (size_t i = 0; i < kHotKeyLineBlanks; i++) blanks[i] = u' ';
    blanks[kHotKeyLineBlanks] = 0;
    DrawHotKeyLine(blanks);
  }
  return 0;
}

uint64_t ShowPostScreenHook(void*, uint64_t) {
  ShowPostScreen();
  return 0;
}

const Bgrt* InstalledBgrt() { return logo.table; }
Bgrt** BgrtTableHome() { return &logo.table; }
uint64_t* BgrtKeyHome() { return &logo.key; }

void InvalidateBgrt() {
  if (!logo.table) return;
  logo.table->status = kBgrtNotDisplayed;
  SetChecksum(logo.table);
  efi::AcpiTableProtocol* acpi = AcpiTables();
  if (!acpi || efi::IsError(acpi->UninstallAcpiTable(acpi, logo.key))) return;
  logo.key = 0;
  efi::Ignore(acpi->InstallAcpiTable(acpi, logo.table, sizeof(Bgrt), &logo.key));
}

void RemoveBgrt() {
  if (!logo.table) return;
  efi::AcpiTableProtocol* acpi = AcpiTables();
  if (!acpi || efi::IsError(acpi->UninstallAcpiTable(acpi, logo.key))) return;
  efi::Ignore(engine::FreePoolAndClear(&logo.image));
  efi::Ignore(engine::FreePoolAndClear(&logo.table));
  logo.key = 0;
}

LogoRect DrawnLogoBounds() { return logo.bounds; }

bool LastLogoResolution(uint64_t* width, uint64_t* height) {
  if (!logo.screen_width || !logo.screen_height) return false;
  *width = logo.screen_width;
  *height = logo.screen_height;
  return true;
}

void SetLogoDrawMode(bool scale, bool series) {
  logo.scale = scale;
  logo.draw_state = series ? 1 : 0;
}

void ResetLogoState() {
  efi::Ignore(engine::FreePoolAndClear(&logo.image));
  efi::Ignore(engine::FreePoolAndClear(&logo.table));
  logo = LogoState{};
}

}  // namespace boot
