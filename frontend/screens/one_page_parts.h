// The small pieces of the one-page view: its pictures (decoded once from the program's own image), a button
// that is a picture or a caption and tells the view when it is clicked, and a boot priority entry that the
// boot list's column reorders by dragging.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "gui/toolkit/control/control_container.h"
#include "gui/toolkit/core/ref_counted.h"
#include "gui/toolkit/render/image.h"
#include "gui/toolkit/text/text_label.h"

namespace frontend {

// The pictures the view shows, by id; each is decoded on first use and kept for the view's life.
class CViewPictures {
 public:
  // Null for an id the image does not carry.
  gui::CImage* Get(uint16_t id);

 private:
  struct Entry {
    uint16_t id;
    gui::CRefPtr<gui::CImage> image;
  };
  std::vector<Entry> entries_;
};

// Owner event of a view button: it was clicked.
inline constexpr uint32_t kViewButtonClicked = 9;

// A picture or a caption that reports a click to its owner with its owner value.
class CViewButton : public gui::CControlContainer {
 public:
  explicit CViewButton(gui::CWidget* parent);
  void SetPicture(gui::CImage* image);
  gui::CTextLabel* label() const { return label_; }
  void SetCaption(std::u16string_view text, int32_t size, uint32_t colour);
  const std::u16string& caption() const { return caption_; }
  void OnClick(const gui::PointerArgs& at) override;
  void OnWidthChanged() override;
  void OnHeightChanged() override;

 protected:
  ~CViewButton() override = default;

 private:
  void Fit();
  gui::CWeakPtr<gui::CWidget> picture_;
  gui::CTextLabel* label_ = nullptr;  // lives as long as the button's widget
  std::u16string caption_;
};

// One boot option of the boot priority column: the picture of its device kind and its description.
class CBootPriorityItem : public gui::CControlContainer {
 public:
  CBootPriorityItem(gui::CWidget* parent, uint16_t number, gui::CImage* kind, std::u16string_view text,
                    int32_t width, int32_t height, int32_t text_size);
  uint16_t number() const { return number_; }
  const std::u16string& text() const { return text_; }
  void UpdateStateLook() override;

 protected:
  ~CBootPriorityItem() override = default;

 private:
  uint16_t number_;
  std::u16string text_;
};

}  // namespace frontend
