// Graphics Output over a frame buffer in memory, with a log of the Blt rectangles.
#pragma once
#include <string>
#include <vector>

#include "platform/uefi/graphics_output.h"
#include "tests/host/machine.h"

namespace host {

class Graphics {
 public:
  // The VM's list: 30 modes, 1024 x 600 before 1024 x 768, 1280 x 800 (number 12) current at start.
  static std::vector<GraphicsMode> VmModes();

  void Install(Parts& parts, efi::Handle console_handle);
  bool installed() const { return handle != nullptr; }
  efi::Status QueryMode(uint32_t number, uint64_t* size, efi::GraphicsOutputModeInformation** info);
  efi::Status SetMode(uint32_t number);
  efi::Status Blt(efi::BltPixel* buffer, efi::BltOperation operation, uint64_t source_x, uint64_t source_y,
                  uint64_t destination_x, uint64_t destination_y, uint64_t width, uint64_t height,
                  uint64_t delta);
  efi::BltPixel Pixel(uint32_t x, uint32_t y) const;
  bool SavePng(const std::string& path) const;

  efi::Handle handle = nullptr;
  efi::GraphicsOutput protocol{};
  efi::GraphicsOutputMode mode{};
  efi::GraphicsOutputModeInformation info{};
  std::vector<GraphicsMode> modes;
  std::vector<efi::BltPixel> frame;
  std::vector<BltRecord> log;
  std::vector<uint8_t> path;
};

}  // namespace host
