/*
 * Turns a container into a fixed square picture: the constructor sizes its widget, and SetImage
 * forwards the picture to it.
 */
#include "gui/toolkit/text/icon_control.h"

#include "gui/toolkit/core/widget.h"

namespace gui {

const ContainerKind CIconControl::kKind{"icon"};

CIconControl::CIconControl(CWidget* parent) : CContainer(parent) {
  SetKind(kKind);
  widget()->SetSize(kSide, kSide);
  widget()->SetDrawImage(true);
}

void CIconControl::SetImage(CImage* image) { widget()->SetImage(image); }

}  // namespace gui
