// The small pieces of the one-page view: its pictures (decoded once from the program's own image), a button
// that is a picture or a caption and tells the view when it is clicked, the header's image buttons, and a
// boot priority entry that the boot list's column reorders by dragging.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "gui/controls/display/image_button_container.h"
#include "gui/toolkit/control/control_container.h"
#include "gui/toolkit/core/container.h"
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
// Owner events of a button besides the click: the pointer came over it, or left it.
inline constexpr uint32_t kViewButtonEntered = 0x10001, kViewButtonLeft = 0x10002;

// A picture or a caption that reports a click, and the pointer coming and going, to its owner with its owner
// value.
class CViewButton : public gui::CControlContainer {
 public:
  explicit CViewButton(gui::CWidget* parent);
  void SetPicture(gui::CImage* image);
  gui::CTextLabel* label() const { return label_; }
  void SetCaption(std::u16string_view text, int32_t size, uint32_t colour);
  const std::u16string& caption() const { return caption_; }
  void OnClick(const gui::PointerArgs& at) override;
  void OnEnter(const gui::PointerArgs& at) override;
  void OnLeave(const gui::PointerArgs& at) override;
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

// The pictures of a header button, by look; each an id of the image package.
struct ViewButtonPictures {
  uint16_t normal;
  uint16_t lit;       // under the pointer
  uint16_t disabled;  // nothing to choose
  uint16_t pressed;   // held: what it opened is showing
};

// A button of the view's header: its looks are pictures of the image package, its caption is drawn over them
// right of their icon, and it tells its owner when the pointer comes and goes (what it opens follows the
// pointer). "Pressed" is the alternate look, which the owner sets while what the button opened is showing.
class CViewImageButton : public gui::CImageButtonContainer {
 public:
  CViewImageButton(gui::CWidget* parent, const ViewButtonPictures& pictures);
  // The caption starts `left` pixels in, after the pictures' icon.
  void SetCaption(std::u16string_view text, int32_t size, int32_t left);
  const std::u16string& caption() const { return caption_; }
  void SetPressed(bool pressed) {
    SetAlternateLook(pressed ? gui::AlternateLook::On : gui::AlternateLook::Off);
  }
  void SetState(gui::ControlState state) override;
  void OnEnter(const gui::PointerArgs& at) override;
  void OnLeave(const gui::PointerArgs& at) override;
  void OnWidthChanged() override;
  void OnHeightChanged() override;

 protected:
  ~CViewImageButton() override = default;

 private:
  void Fit();
  gui::CTextLabel* label_ = nullptr;  // lives as long as the button's widget
  std::u16string caption_;
  int32_t caption_left_ = 0;
};

// The fans' active curves over a grid of degrees and duty: the CPU fan's in the accent colour, the chassis
// fan's dimmer behind it. Drawn again only when a curve changed.
class CFanGraph : public gui::CContainer {
 public:
  explicit CFanGraph(gui::CWidget* parent);
  // Takes the curves as the fan table holds them now.
  void Refresh();
  void Draw(cairo_t* canvas) override;

 protected:
  ~CFanGraph() override = default;

 private:
  struct Curve {
    bool shown = false;
    int32_t t[5] = {}, d[5] = {};
    bool operator==(const Curve&) const = default;
  };
  Curve curves_[2];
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
