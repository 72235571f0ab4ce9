// Graphics Output: the VM's mode list, SetMode, the four Blt operations with their bounds checks, a frame
// buffer that tests read pixel by pixel or save as PNG.
#include "tests/host/internal/graphics.h"

#include <png.h>

#include <cstdio>
#include <cstring>

#include "tests/host/internal/parts.h"

namespace host {

namespace {

constexpr uint32_t kModeInfoVersion = 0;
constexpr uint8_t kPciFunction = 0, kPciVideoDevice = 2;

Graphics& G() { return P().graphics; }

efi::Status EFIAPI GopQueryMode(efi::GraphicsOutput*, uint32_t number, uint64_t* size,
                                efi::GraphicsOutputModeInformation** info) {
  return G().QueryMode(number, size, info);
}
efi::Status EFIAPI GopSetMode(efi::GraphicsOutput*, uint32_t number) { return G().SetMode(number); }
efi::Status EFIAPI GopBlt(efi::GraphicsOutput*, efi::BltPixel* buffer, efi::BltOperation operation,
                          uint64_t sx, uint64_t sy, uint64_t dx, uint64_t dy, uint64_t width, uint64_t height,
                          uint64_t delta) {
  return G().Blt(buffer, operation, sx, sy, dx, dy, width, height, delta);
}

bool Fits(uint64_t x, uint64_t y, uint64_t width, uint64_t height, uint32_t limit_x, uint32_t limit_y) {
  return x <= limit_x && width <= limit_x - x && y <= limit_y && height <= limit_y - y;
}

}  // namespace

std::vector<GraphicsMode> Graphics::VmModes() {
  return {{640, 480},   {800, 480},   {800, 600},   {832, 624},   {960, 640},   {1024, 600},
          {1024, 768},  {1152, 864},  {1152, 870},  {1280, 720},  {1280, 760},  {1280, 768},
          {1280, 800},  {1280, 960},  {1280, 1024}, {1360, 768},  {1366, 768},  {1400, 1050},
          {1440, 900},  {1600, 900},  {1600, 1200}, {1680, 1050}, {1920, 1080}, {1920, 1200},
          {1920, 1440}, {2000, 2000}, {2048, 1536}, {2048, 2048}, {2560, 1440}, {2560, 1600}};
}

void Graphics::Install(Parts& p, efi::Handle console_handle) {
  if (installed()) return;
  modes = p.options.graphics_modes;
  protocol.QueryMode.pointer = &GopQueryMode;
  protocol.SetMode.pointer = &GopSetMode;
  protocol.Blt.pointer = &GopBlt;
  protocol.mode = &mode;
  mode.max_mode = uint32_t(modes.size());
  mode.info = &info;
  mode.size_of_info = sizeof info;
  uint32_t start = p.options.graphics_start_mode < modes.size() ? p.options.graphics_start_mode : 0;
  efi::Ignore(SetMode(start));
  // The display device carries it, and so does the console's own handle, as in the VM.
  path = DevicePathOf({AcpiRootNode(), PciNode(kPciFunction, kPciVideoDevice)});
  efi::Ignore(p.handles.Install(&handle, efi::kDevicePathProtocolGuid, path.data()));
  efi::Ignore(p.handles.Install(&handle, efi::kGraphicsOutputProtocolGuid, &protocol));
  efi::Ignore(p.handles.Install(&console_handle, efi::kGraphicsOutputProtocolGuid, &protocol));
}

efi::Status Graphics::QueryMode(uint32_t number, uint64_t* size, efi::GraphicsOutputModeInformation** out) {
  if (!size || !out || number >= modes.size()) return EFI_INVALID_PARAMETER;
  // The caller frees the information, so it comes from pool.
  void* buffer = nullptr;
  EFI_TRY(P().memory.AllocatePool(efi::MemoryType::BootServicesData,
                                  sizeof(efi::GraphicsOutputModeInformation), &buffer));
  auto* info_out = static_cast<efi::GraphicsOutputModeInformation*>(buffer);
  *info_out = efi::GraphicsOutputModeInformation{kModeInfoVersion,
                                                 modes[number].width,
                                                 modes[number].height,
                                                 efi::PixelFormat::BlueGreenRedReserved8,
                                                 {},
                                                 modes[number].width};
  *size = sizeof *info_out;
  *out = info_out;
  return EFI_SUCCESS;
}

efi::Status Graphics::SetMode(uint32_t number) {
  if (number >= modes.size()) return EFI_UNSUPPORTED;
  const GraphicsMode& m = modes[number];
  info = efi::GraphicsOutputModeInformation{
      kModeInfoVersion, m.width, m.height, efi::PixelFormat::BlueGreenRedReserved8, {}, m.width};
  mode.mode = number;
  // Setting a mode clears the screen to black; the frame buffer moves.
  frame.assign(size_t(m.width) * m.height, efi::BltPixel{});
  frame.shrink_to_fit();
  mode.frame_buffer_base = reinterpret_cast<uintptr_t>(frame.data());
  mode.frame_buffer_size = frame.size() * sizeof(efi::BltPixel);
  return EFI_SUCCESS;
}

efi::Status Graphics::Blt(efi::BltPixel* buffer, efi::BltOperation operation, uint64_t sx, uint64_t sy,
                          uint64_t dx, uint64_t dy, uint64_t width, uint64_t height, uint64_t delta) {
  if (width == 0 || height == 0) return EFI_INVALID_PARAMETER;
  uint32_t screen_w = info.horizontal_resolution, screen_h = info.vertical_resolution;
  if (!delta) delta = width * sizeof(efi::BltPixel);
  auto at_buffer = [&](uint64_t x, uint64_t y) {
    return reinterpret_cast<efi::BltPixel*>(reinterpret_cast<uint8_t*>(buffer) + y * delta) + x;
  };
  switch (operation) {
    case efi::BltOperation::VideoFill:
      if (!buffer || !Fits(dx, dy, width, height, screen_w, screen_h)) return EFI_INVALID_PARAMETER;
      for (uint64_t y = 0; y < height; y++) std::fill_n(&frame[(dy + y) * screen_w + dx], width, *buffer);
      log.push_back(BltRecord{operation, uint32_t(dx), uint32_t(dy), uint32_t(width), uint32_t(height)});
      return EFI_SUCCESS;
    case efi::BltOperation::VideoToBltBuffer:
      if (!buffer || !Fits(sx, sy, width, height, screen_w, screen_h)) return EFI_INVALID_PARAMETER;
      for (uint64_t y = 0; y < height; y++)
        std::memcpy(at_buffer(dx, dy + y), &frame[(sy + y) * screen_w + sx], width * sizeof(efi::BltPixel));
      log.push_back(BltRecord{operation, uint32_t(sx), uint32_t(sy), uint32_t(width), uint32_t(height)});
      return EFI_SUCCESS;
    case efi::BltOperation::BufferToVideo:
      if (!buffer || !Fits(dx, dy, width, height, screen_w, screen_h)) return EFI_INVALID_PARAMETER;
      for (uint64_t y = 0; y < height; y++)
        std::memcpy(&frame[(dy + y) * screen_w + dx], at_buffer(sx, sy + y), width * sizeof(efi::BltPixel));
      log.push_back(BltRecord{operation, uint32_t(dx), uint32_t(dy), uint32_t(width), uint32_t(height)});
      return EFI_SUCCESS;
    case efi::BltOperation::VideoToVideo: {
      if (!Fits(sx, sy, width, height, screen_w, screen_h) ||
          !Fits(dx, dy, width, height, screen_w, screen_h))
        return EFI_INVALID_PARAMETER;
      // Overlapping rectangles copy as if through a temporary, row order chosen by direction.
      bool upward = dy > sy;
      for (uint64_t i = 0; i < height; i++) {
        uint64_t y = upward ? height - 1 - i : i;
        std::memmove(&frame[(dy + y) * screen_w + dx], &frame[(sy + y) * screen_w + sx],
                     width * sizeof(efi::BltPixel));
      }
      log.push_back(BltRecord{operation, uint32_t(dx), uint32_t(dy), uint32_t(width), uint32_t(height)});
      return EFI_SUCCESS;
    }
  }
  return EFI_INVALID_PARAMETER;
}

efi::BltPixel Graphics::Pixel(uint32_t x, uint32_t y) const {
  if (x >= info.horizontal_resolution || y >= info.vertical_resolution) {
    Fail("Pixel(%u, %u) outside the %ux%u screen", x, y, info.horizontal_resolution,
         info.vertical_resolution);
    return {};
  }
  return frame[size_t(y) * info.horizontal_resolution + x];
}

bool Graphics::SavePng(const std::string& file_path) const {
  FILE* file = std::fopen(file_path.c_str(), "wb");
  if (!file) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop png_info = png ? png_create_info_struct(png) : nullptr;
  if (!png_info) {
    png_destroy_write_struct(&png, nullptr);
    std::fclose(file);
    return false;
  }
  uint32_t w = info.horizontal_resolution, h = info.vertical_resolution;
  std::vector<png_byte> row(size_t(w) * 3);
  // libpng reports errors by longjmp; everything it could skip is constructed above.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &png_info);
    std::fclose(file);
    return false;
  }
  png_init_io(png, file);
  png_set_IHDR(png, png_info, w, h, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, png_info);
  for (uint32_t y = 0; y < h; y++) {
    for (uint32_t x = 0; x < w; x++) {
      const efi::BltPixel& pixel = frame[size_t(y) * w + x];
      row[x * 3] = pixel.red;
      row[x * 3 + 1] = pixel.green;
      row[x * 3 + 2] = pixel.blue;
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &png_info);
  return std::fclose(file) == 0;
}

// --- The machine's direct access ---
efi::Handle Machine::graphics_handle() const { return parts_->graphics.handle; }
uint32_t Machine::screen_width() const { return parts_->graphics.info.horizontal_resolution; }
uint32_t Machine::screen_height() const { return parts_->graphics.info.vertical_resolution; }
efi::BltPixel Machine::Pixel(uint32_t x, uint32_t y) const { return parts_->graphics.Pixel(x, y); }
bool Machine::SavePng(const std::string& path) const { return parts_->graphics.SavePng(path); }
const std::vector<BltRecord>& Machine::blts() const { return parts_->graphics.log; }
void Machine::ResetBltLog() { parts_->graphics.log.clear(); }

}  // namespace host
