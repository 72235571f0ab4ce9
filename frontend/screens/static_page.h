// A full-screen page of the front page's kind: its tree is built from its table by the one build rule, and
// its widgets are made on the content layer while it is shown and taken off the screen when it is hidden, so
// that a page out of sight has nothing that pointer or keys could reach. While it is shown it has the focus
// chain to itself; the chain of the screen below is put aside and given back when it is hidden.
#pragma once
#include <cstdint>
#include <memory>

#include "frontend/geometry.h"
#include "frontend/tree/layout_table.h"
#include "frontend/tree/widget_factory.h"
#include "gui/toolkit/control/control_container.h"
#include "gui/toolkit/input/focus_manager.h"

namespace frontend {

class CStaticPage {
 public:
  explicit CStaticPage(TreeHost& host) : host_(host) {}
  ~CStaticPage();
  CStaticPage(const CStaticPage&) = delete;
  CStaticPage& operator=(const CStaticPage&) = delete;

  // Takes the built tree; the page stays hidden.
  void Adopt(std::unique_ptr<GuiItemNode> root);
  // Shows the page with the focus on the node of `focus_key` (the first control that takes it for 0), or
  // hides it.
  void Show(bool shown, uint32_t focus_key = 0);
  bool shown() const;
  GuiItemNode* root() const { return root_.get(); }
  TreeHost& host() const { return host_; }
  // Every item text recomputed and what changed redrawn.
  void Refresh();
  // Applies the redraw levels (a rebuilt list, say) to the widgets shown; a hidden page gets its widgets
  // anew when it is shown.
  void ApplyLevels();

 private:
  TreeHost& host_;
  std::unique_ptr<GuiItemNode> root_;
  gui::CSavedFocusChain below_;
  bool shown_ = false;
};

// The widget of a node's control, or null.
gui::CWidget* NodeWidget(const GuiItemNode* node);

// The attribute runs that the front page, the Boot page and the BBS page share.
namespace page_sets {

inline constexpr efi::Guid kTextFont = efi::MakeGuid("10131007-9EDD-469F-A07A-6D875C1FF85F");

// A button's or tile's pictures: normal, hover, focused.
struct Pictures {
  efi::Guid normal, hover, focused;
};
// The Boot and BBS pages' ground, their back button and the hard-disk button.
inline constexpr efi::Guid kListBackdrop = efi::MakeGuid("E3BA1793-5D2D-4A08-9DE4-D86035DEE96B");
inline constexpr Pictures kBackPictures = {efi::MakeGuid("04D2CD69-FAF5-4052-B7D6-E6274344E5DF"),
                                           efi::MakeGuid("CA5D72DD-C97C-4EB1-945A-BFE2F64849BB"),
                                           efi::MakeGuid("8A081F95-5CD2-4E2B-BE09-C6C57EE095CF")};
inline constexpr Pictures kHardDiskPictures = {efi::MakeGuid("D426818E-52BC-45B3-BD10-BAD32F5429D5"),
                                               efi::MakeGuid("8816B8FC-59FB-49D0-8A86-15A9B24E245C"),
                                               efi::MakeGuid("670E920D-3608-4733-9F9F-6C1AF9B67CEC")};

// A box; a height of 0 leaves the height to the control.
template <size_t N>
constexpr void Box(SetTable<N>& t, uint32_t key, uint32_t x, uint32_t y, uint32_t width, uint32_t height) {
  namespace a = gui::attribute;
  t.Add(Attr(key, a::kLeft, x)).Add(Attr(key, a::kTop, y)).Add(Attr(key, a::kWidth, width));
  if (height) t.Add(Attr(key, a::kHeight, height));
}
// A full-screen box (the page's root), and one with its picture (the page's ground).
template <size_t N>
constexpr void FullScreen(SetTable<N>& t, uint32_t key) {
  Box(t, key, 0, 0, kDesignWidth, kDesignHeight);
  t.Add(EndSet(key));
}
template <size_t N>
constexpr void FullScreen(SetTable<N>& t, uint32_t key, const efi::Guid& picture) {
  Box(t, key, 0, 0, kDesignWidth, kDesignHeight);
  t.Add(AttrGuid(key, gui::attribute::kNormalFile, picture)).Add(EndSet(key));
}
template <size_t N>
constexpr void Looks(SetTable<N>& t, uint32_t key, const Pictures& p) {
  namespace a = gui::attribute;
  t.Add(AttrGuid(key, a::kNormalFile, p.normal))
      .Add(AttrGuid(key, a::kHoverFile, p.hover))
      .Add(AttrGuid(key, a::kFocusedFile, p.focused));
}
// A text that takes the height it needs, in the default font.
template <size_t N>
constexpr void Text(SetTable<N>& t, uint32_t key, uint32_t size, uint32_t colour) {
  namespace a = gui::attribute;
  t.Add(Attr(key, a::kAutoHeight, 1))
      .Add(Attr(key, a::kFontSize, size))
      .Add(Attr(key, a::kTextColour, colour));
  t.Add(AttrGuid(key, a::kFontGuid, kTextFont));
}
// A button with its text inside it, `left` in from its left edge: dark text, white when focused.
template <size_t N>
constexpr void ButtonText(SetTable<N>& t, uint32_t key, uint32_t left) {
  namespace a = gui::attribute;
  constexpr uint32_t kCaptionVerticalAlign = 328, kCaptionLeft = 333;
  t.Add(Attr(key, a::kFontSize, 20)).Add(AttrGuid(key, a::kFontGuid, kTextFont));
  t.Add(Attr(key, kCaptionVerticalAlign, 1)).Add(Attr(key, kCaptionLeft, left));
  t.Add(Attr(key, a::kTextColour, 0xFF404040)).Add(Attr(key, a::kFocusedText, 0xFFFFFFFF));
}
// The back button in the top-left corner and the page's title beside it.
template <size_t N>
constexpr void BackAndTitle(SetTable<N>& t, uint32_t back, uint32_t title, uint32_t title_width) {
  Box(t, back, 40, 80, 48, 48);
  Looks(t, back, kBackPictures);
  t.Add(EndSet(back));
  Box(t, title, 100, 80, title_width, 0);
  Text(t, title, 40, 0xFFF08040);
  t.Add(EndSet(title));
}
// The column of device buttons on the right.
template <size_t N>
constexpr void DeviceColumn(SetTable<N>& t, uint32_t key) {
  namespace a = gui::attribute;
  Box(t, key, 340, 130, 580, 568);
  t.Add(Attr(key, a::kFirstLayoutParameter + 0, 0)).Add(Attr(key, a::kFirstLayoutParameter + 1, 100));
  t.Add(Attr(key, a::kFirstLayoutParameter + 6, 10)).Add(Attr(key, a::kFirstLayoutParameter + 7, 10));
  t.Add(EndSet(key));
}
// One device button of that column.
template <size_t N>
constexpr void DeviceButton(SetTable<N>& t, uint32_t key, const Pictures& pictures) {
  namespace a = gui::attribute;
  t.Add(Attr(key, a::kWidth, 530)).Add(Attr(key, a::kHeight, 50));
  ButtonText(t, key, 110);
  Looks(t, key, pictures);
  t.Add(EndSet(key));
}

}  // namespace page_sets

}  // namespace frontend
