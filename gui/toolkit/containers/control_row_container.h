// CControlRowContainer: one row of a setup page (caption, value control, help). It places its controls
// around the fixed ones, lights the whole row while one of them has the focus or the pointer is over it, and
// tells its owner when the focus enters or leaves.
#pragma once
#include "gui/toolkit/control/control_container.h"
#include "gui/toolkit/core/update_list.h"
#include "gui/toolkit/layout/list_layout.h"

namespace gui {

// How Left, Right and Tab treat the row: handed to the page, or moving among the row's own controls.
enum class RowKeys : int32_t { Page = 0, TabInRow = 1, ArrowsInRow = 2 };

class CControlRowContainer : public CControlContainer {
 public:
  static const ContainerKind kKind;
  static constexpr uint32_t kFocusEvent = 3, kPlacementAttribute = 407;
  static constexpr int32_t kHighlightInset = 3;

  CControlRowContainer(CWidget* parent, float horizontal_scale = 1.0f, float vertical_scale = 1.0f);

  CWidget* content() const { return content_.get(); }
  CWidget* ChildHost() const override { return content(); }
  CWidget* highlight() const { return highlight_.get(); }
  void ApplyAttributes(std::span<const AttributeEntry> attributes) override;
  void SetState(ControlState state) override;

  bool OnKey(ActionCode action) override { return false; }
  void OnMessage(uint32_t code) override;
  void OnWidthChanged() override;
  void OnHeightChanged() override;
  void OnYChanged() override;

 protected:
  ~CControlRowContainer() override;

 private:
  // A row of auto height follows its controls: the watch re-measures it when they were laid out.
  class ContentWatch : public CUpdateNode {
   public:
    ContentWatch(CUpdateList* list, CControlRowContainer& row) : CUpdateNode(list), row_(&row) {}
    void Run() override {
      if (row_) row_->OnHeightChanged();
    }
    void Forget() { row_ = nullptr; }

   private:
    CControlRowContainer* row_;
  };

  // The row's placement: once the controls are placed, a row of auto height takes their extent at once, so
  // that the next frame drawn shows the row and what stacks under it whole.
  class RowPlacement : public CPlacementLayout {
   public:
    explicit RowPlacement(CControlRowContainer& row) : row_(&row) {}
    void Layout(CWidget& widget) override;
    void Forget() { row_ = nullptr; }

   protected:
    ~RowPlacement() override = default;

   private:
    CControlRowContainer* row_;
  };

  void FocusAmong(bool forward);
  void Light(uint32_t colour);
  bool HasFocusImage() const;
  void ShowHighlight();

  float horizontal_scale_, vertical_scale_;
  CWeakPtr<CWidget> highlight_, content_;
  CRefPtr<RowPlacement> layout_;
  RowKeys keys_ = RowKeys::Page;
  bool row_hovered_ = false, row_focused_ = false;
  CRefPtr<ContentWatch> watch_;
  int32_t last_extent_ = CPlacementLayout::kNotLaidOut;
};

}  // namespace gui
