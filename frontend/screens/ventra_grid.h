// The Ventra page's drawn parts: the grid behind the fan curve editor (degrees across, duty up, with their
// numbers and axis names) and the round face under each dial.
#pragma once
#include <string>

#include "gui/toolkit/core/container.h"

namespace frontend {

class CFanGrid : public gui::CContainer {
 public:
  // The editor's box inside the grid, and the steps of the lines.
  static constexpr int32_t kBoxLeft = 31, kBoxTop = 21, kBoxWidth = 495, kBoxHeight = 246;
  static constexpr int32_t kDegreeStep = 10, kDutyStep = 20, kFullScale = 100;
  static constexpr uint32_t kLine = 0xFF4A4C4E, kFrame = 0xFF9FA0A0, kText = 0xFF9FA0A0;
  static constexpr int32_t kNumberSize = 11, kNameSize = 12;

  // While the fans are being chosen the grid rests, drawn dimmer.
  static constexpr uint32_t kRestingLine = 0xFF333537, kRestingFrame = 0xFF5A5B5C;

  CFanGrid(gui::CWidget* parent, std::u16string temperature_name, std::u16string duty_name);
  void SetResting(bool resting);
  void Draw(cairo_t* canvas) override;

 private:
  std::u16string temperature_name_, duty_name_;
  bool resting_ = false;
};

class CDialFace : public gui::CContainer {
 public:
  static constexpr double kRim = 2;
  CDialFace(gui::CWidget* parent, uint32_t face, uint32_t rim);
  void Draw(cairo_t* canvas) override;

 private:
  uint32_t face_, rim_;
};

}  // namespace frontend
