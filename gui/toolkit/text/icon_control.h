// CIconControl: a 32 x 32 widget that shows a picture; the pointer cursor. Without a picture it draws
// nothing.
#pragma once
#include "gui/toolkit/core/container.h"

namespace gui {

class CImage;

class CIconControl : public CContainer {
 public:
  static const ContainerKind kKind;
  static constexpr int32_t kSide = 32;

  explicit CIconControl(CWidget* parent);
  void SetImage(CImage* image);

 protected:
  ~CIconControl() override = default;
};

}  // namespace gui
