// CScrollViewContainer: the viewport of the scrolling containers. It clips its content, lets the user drag or
// fling it between the bounds that keep it covering the view, and in vertical mode shows a thin thumb at its
// right edge, over the content.
#pragma once
#include "gui/toolkit/behaviour/fling_scroller.h"
#include "gui/toolkit/core/container.h"
#include "gui/toolkit/core/update_list.h"
#include "gui/toolkit/layout/list_layout.h"

namespace gui {

class CScrollViewContainer : public CContainer {
 public:
  static constexpr int32_t kThumbFromRight = 10, kThumbWidth = 3, kShortestThumb = 10;
  static constexpr uint32_t kThumbColour = 0xFFFFFFFF;

  CScrollViewContainer(CWidget* parent, DragAxis axis);
  ~CScrollViewContainer() override;

  void SetContent(CWidget* content);
  CWidget* content() const { return content_.get(); }
  // The thumb's top and length in view pixels; false when the content fits and there is no thumb.
  bool Thumb(int32_t* top, int32_t* length) const;
  // A view that drags both ways shows the thumb when its owner scrolls it as a column.
  void ShowVerticalThumb(bool shown);
  void UpdateBounds();
  // Whether the pointer is on the thumb: a press there drags the thumb, and the content moves against it.
  bool OnThumb() const;

  void OnPress(const PointerArgs& at) override;
  void OnRelease(const PointerArgs& at) override;
  void OnWidthChanged() override { UpdateBounds(); }
  void OnHeightChanged() override { UpdateBounds(); }
  void OnMessage(uint32_t code) override;

 private:
  class ContentWatch : public CUpdateNode {
   public:
    ContentWatch(CUpdateList* list, CScrollViewContainer& view) : CUpdateNode(list), view_(&view) {}
    void Run() override;
    void Forget() { view_ = nullptr; }

   private:
    CScrollViewContainer* view_;
  };

  // Places the thumb's widget from the content's height and place, or hides it when the content fits.
  void PlaceThumb();

  bool vertical_thumb_ = false;
  CFlingScroller fling_;
  CWeakPtr<CWidget> content_;
  CWeakPtr<CWidget> thumb_;
  CRefPtr<ContentWatch> watch_;
};

// The scrolled rows of the list containers, made in `client`: a view that drags along `axis`, its content
// widget and the list layout that lines the rows up. A view that drags only up and down holds a column that
// grows downwards with its rows; any other holds a row that grows across and down.
struct ScrolledList {
  CScrollViewContainer* view;
  CWidget* content;
  CListLayout* layout;
};
ScrolledList MakeScrolledList(CWidget* client, DragAxis axis);

}  // namespace gui
