// The small arrow at an end of the tab bar that tells that more tabs lie that way; the frame scrolls the bar
// by one tab when it is clicked.
#pragma once
#include "gui/toolkit/core/container.h"

namespace frontend {

class CTabArrow : public gui::CContainer {
 public:
  enum class Points { Left, Right };
  static constexpr double kHalfHeight = 7.0, kDepth = 8.0;
  CTabArrow(gui::CWidget* parent, Points points) : gui::CContainer(parent), points_(points) {}
  void Draw(cairo_t* canvas) override;

 private:
  Points points_;
};

}  // namespace frontend
