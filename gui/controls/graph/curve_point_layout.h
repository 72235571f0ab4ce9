// CCurvePointLayout: the layout of the fan curve's point layer. It makes each added point draggable and,
// while the curve is editable, keeps the curve ordered as a point moves: each point stays five degrees below
// the next (the first two may meet), and duty never falls as the temperature rises.
#pragma once
#include <functional>
#include <vector>

#include "gui/toolkit/core/layout.h"
#include "gui/toolkit/core/update_list.h"
#include "gui/toolkit/core/widget.h"

namespace gui {

class CCurvePointLayout : public CLayout {
 public:
  static constexpr size_t kMaxPoints = 11;
  static constexpr int32_t kGapDegrees = 5;
  static constexpr float kBoxWidth = 495.0f, kDegrees = 100.0f;

  // Degrees of an x position inside the curve box, and back.
  static int32_t Temperature(int32_t x);
  static int32_t Pixels(int32_t temperature);

  void Layout(CWidget& widget) override;
  void ChildAdded(CWidget& widget, CWidget& child) override;
  void ChildRemoved(CWidget& widget, CWidget& child) override;
  void SetActive(bool active) { active_ = active; }
  bool active() const { return active_; }
  const std::vector<CWeakPtr<CWidget>>& points() const { return points_; }
  CWidget* point(size_t i) const { return i < points_.size() ? points_[i].get() : nullptr; }
  // Run after a check moved something: the editor repaints and shows the tooltip for the dragged point.
  std::function<void(CWidget* dragged)> on_checked;

  void CheckX();
  void CheckY();

 protected:
  ~CCurvePointLayout() override;

 private:
  class Watch : public CUpdateNode {
   public:
    Watch(CUpdateList* list, CCurvePointLayout* layout, bool x) : CUpdateNode(list), layout_(layout), x_(x) {}
    void Run() override {
      if (!layout_) return;
      if (x_)
        layout_->CheckX();
      else
        layout_->CheckY();
    }
    void Forget() { layout_ = nullptr; }

   private:
    CCurvePointLayout* layout_;
    bool x_;
  };
  // The dragged point: the press brought it to the end of the layer's children.
  CWidget* Dragged(ptrdiff_t* index) const;

  CWeakPtr<CWidget> layer_;
  std::vector<CWeakPtr<CWidget>> points_;
  std::vector<CRefPtr<Watch>> watches_;
  bool active_ = true;
};

}  // namespace gui
