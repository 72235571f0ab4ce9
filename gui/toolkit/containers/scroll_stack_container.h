// CScrollStackContainer: a scrolling row or column of items that the user reorders by dragging. Its value is
// the order of the items' ids; when an item is dropped the owner hears the new order. The arrow keys move the
// focus and keep the focused item in view.
#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "gui/toolkit/containers/scroll_view_container.h"
#include "gui/toolkit/control/control_container.h"
#include "gui/toolkit/core/update_list.h"
#include "gui/toolkit/layout/stack_layout.h"

namespace gui {

enum class StackDirection : int32_t { Vertical = 0, Horizontal = 1 };

// The data of the reorder event: the ids of exactly the items shown, in their new order. The owner merges
// entries that have no item (hidden boot options) back itself.
struct StackOrder {
  uint32_t count;
  const uint16_t* ids;
};

class CScrollStackContainer : public CControlContainer {
 public:
  static const ContainerKind kKind;
  static constexpr uint32_t kReordered = 9;

  CScrollStackContainer(CWidget* parent, float horizontal_scale = 1.0f, float vertical_scale = 1.0f);

  // The widget the items go into.
  CWidget* content() const { return content_.get(); }
  CWidget* ChildHost() const override { return content(); }
  CScrollViewContainer* view() const { return view_.get(); }
  CStackLayout* layout() const { return layout_.get(); }
  // Binds the order: the items, in child order, take these ids; ids beyond the last item are left out.
  void BindOrder(std::span<const uint16_t> ids);
  // Lays the items out again and moves the content back to its start.
  void Relayout();

  void ApplyAttributes(std::span<const AttributeEntry> attributes) override;
  void OnRelease(const PointerArgs& at) override;
  bool OnKey(ActionCode action) override;
  void OnMessage(uint32_t code) override;
  void OnWidthChanged() override;
  void OnHeightChanged() override;

 protected:
  ~CScrollStackContainer() override;

 private:
  class ContentWatch : public CUpdateNode {
   public:
    ContentWatch(CUpdateList* list, CScrollStackContainer& stack) : CUpdateNode(list), stack_(&stack) {}
    void Run() override;
    void Forget() { stack_ = nullptr; }

   private:
    CScrollStackContainer* stack_;
  };

  StackDirection Direction() const;
  bool Scrolls() const;
  int32_t Margin() const;
  bool Inside(CWidget* w) const;
  void ScrollTo(CWidget* target, ScrollAlign align);
  bool BeginsBefore(CWidget* target) const;
  bool EndsAfter(CWidget* target) const;
  void Previous();
  void Next();
  bool Home();
  bool End();
  void Drop();

  float horizontal_scale_, vertical_scale_;
  CWeakPtr<CScrollViewContainer> view_;
  CWeakPtr<CWidget> content_;
  CRefPtr<CStackLayout> layout_;
  CRefPtr<ContentWatch> watch_;
  int32_t last_vertical_extent_ = CStackLayout::kNoExtent, last_horizontal_extent_ = CStackLayout::kNoExtent;
  std::vector<uint16_t> reported_;
};

}  // namespace gui
