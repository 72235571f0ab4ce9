// CContainer: the controller of one widget. It draws the widget's content and reacts to its events; the base
// passes pointer events on to the parent widget, so that what a container does not handle bubbles up.
//
// The widget owns its container; the container points back and loses the pointer when the widget goes.
#pragma once
#include <cairo.h>

#include <optional>

#include "gui/toolkit/core/geometry.h"
#include "gui/toolkit/core/ref_counted.h"
#include "gui/toolkit/core/widget_types.h"

namespace gui {

class CWidget;

// Names a kind of container; kinds are compared by the identity of this object, not by its text.
struct ContainerKind {
  const char* name;
};

class CContainer : public CRefCounted {
 public:
  // A container with a new widget under `parent` (never null), whose layout is told that a child was added.
  explicit CContainer(CWidget* parent);
  // A container without a widget of its own yet (attached later with CWidget::SetContainer).
  CContainer() = default;

  CWidget* widget() const { return widget_; }
  // Called by the widget: it now holds this container, or (null) let go of it.
  void Attach(CWidget* widget) { widget_ = widget; }

  virtual void Draw(cairo_t* canvas) {}
  // Where the last Draw put its pixels, in the widget's own pixels, when the container knows; the widget
  // composes only that part.
  virtual std::optional<Rect> DrawnArea() const { return std::nullopt; }
  virtual void OnPointerEvent(const PointerArgs& at) {}
  virtual void OnPress(const PointerArgs& at);
  virtual void OnRelease(const PointerArgs& at);
  virtual void OnReleaseElsewhere(const PointerArgs& at);
  virtual void OnClick(const PointerArgs& at);
  virtual void OnOtherButton(const PointerArgs& at);
  virtual void OnCapturedMove(const PointerArgs& at) {}
  virtual void OnEnter(const PointerArgs& at);
  virtual void OnLeave(const PointerArgs& at);
  virtual bool OnKey(ActionCode action) { return false; }
  virtual void OnFocusIn() {}
  virtual void OnFocusOut() {}
  virtual void OnXChanged() {}
  virtual void OnYChanged() {}
  virtual void OnWidthChanged() {}
  virtual void OnHeightChanged() {}
  virtual void OnTimer(int32_t id) {}
  virtual void OnMessage(uint32_t code) {}
  virtual void OnFocusPathChanged() {}

  // The styled base of a control, for the layouts that switch its drag behaviour on (null otherwise).
  virtual class CStyledContainer* AsStyled() { return nullptr; }
  virtual class CControlContainer* AsControl() { return nullptr; }

  bool IsKind(const ContainerKind& kind) const { return kind_ == &kind; }
  void SetKind(const ContainerKind& kind) { kind_ = &kind; }
  const ContainerKind* kind() const { return kind_; }

 protected:
  ~CContainer() override = default;
  CWidget* ParentWidget() const;

 private:
  CWidget* widget_ = nullptr;
  const ContainerKind* kind_ = nullptr;
};

}  // namespace gui
