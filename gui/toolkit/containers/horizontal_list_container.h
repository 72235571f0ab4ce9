// CHorizontalListContainer: a scrolling row of choices (a tab bar). Left and Right move the focus, wrapping
// at the ends unless told to stop there, and may activate each choice as it takes the focus.
#pragma once
#include "gui/toolkit/containers/scroll_view_container.h"
#include "gui/toolkit/control/control_container.h"
#include "gui/toolkit/layout/list_layout.h"

namespace gui {

enum class AtTheEnds { Wrap, Stop };
enum class OnFocus { Nothing, Activate };

class CHorizontalListContainer : public CControlContainer {
 public:
  static const ContainerKind kKind;
  static constexpr uint32_t kActivateAttribute = 388, kStopAttribute = 400;

  explicit CHorizontalListContainer(CWidget* parent, float scale = 1.0f);
  CWidget* content() const { return content_.get(); }
  CWidget* ChildHost() const override { return content(); }
  void SetEnds(AtTheEnds ends) { ends_ = ends; }
  void SetOnFocus(OnFocus on_focus) { on_focus_ = on_focus; }
  void ApplyAttributes(std::span<const AttributeEntry> attributes) override;

  bool OnKey(ActionCode action) override;
  void OnMessage(uint32_t code) override;
  void OnWidthChanged() override;
  void OnHeightChanged() override;

 protected:
  ~CHorizontalListContainer() override = default;

 private:
  bool Step(bool forward);
  void Focus(CWidget* target);
  bool Inside(CWidget* w) const;
  void ScrollTo(CWidget* target, ScrollAlign align);

  float scale_;
  CWeakPtr<CScrollViewContainer> view_;
  CWeakPtr<CWidget> content_;
  CRefPtr<CListLayout> layout_;
  AtTheEnds ends_ = AtTheEnds::Wrap;
  OnFocus on_focus_ = OnFocus::Nothing;
};

}  // namespace gui
