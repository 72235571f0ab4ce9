#include "gui/toolkit/behaviour/bounded_dragger.h"

#include "gui/toolkit/core/gui_context.h"
#include "gui/toolkit/core/widget.h"

namespace gui {

CBoundedDragger::~CBoundedDragger() { End(); }

void CBoundedDragger::Press() {
  CWidget* target = target_.get();
  CGuiContext* context = target ? target->context() : nullptr;
  if (!context) return;
  End();
  context_ = context;
  start_x_ = context->application().PointerX();
  start_y_ = context->application().PointerY();
  start_width_ = target->width(), start_height_ = target->height();
  context->application().AddPointerListener(this);
  active_ = true;
}

void CBoundedDragger::End() {
  if (!active_) return;
  active_ = false;
  if (CGuiContext* context = context_.get()) context->application().RemovePointerListener(this);
}

void CBoundedDragger::OnMove(int32_t x, int32_t y) {
  CRefPtr<CWidget> target = target_.Lock();
  if (!active_ || !target) return;
  if (axis_ != ResizeAxis::Height) target->SetWidth(limits_.ClampX(start_width_ + x - start_x_));
  if (axis_ != ResizeAxis::Width) target->SetHeight(limits_.ClampY(start_height_ + y - start_y_));
}

}  // namespace gui
