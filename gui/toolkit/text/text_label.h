// CTextLabel: a container whose widget shows a text: four wrap modes, horizontal and vertical alignment, line
// spacing, colour escapes inside the text and a caret; the widget may be sized to the text. The label keeps
// its own copy of the text.
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "gui/toolkit/core/container.h"
#include "gui/toolkit/render/effects.h"
#include "gui/toolkit/text/font_library.h"
#include "gui/toolkit/text/text_layout.h"

namespace gui {

enum class HorizontalAlign : int32_t { Left = 0, Centre = 1, Right = 2 };
enum class VerticalAlign : int32_t { Top = 0, Centre = 1, Bottom = 2 };
enum class Lines { Single, Multiple };
enum class BreakAt { Characters, Words };
enum class Caret { Hidden, Shown };
// What a label does with a text that needs more room than it has: cut it at the edge, or end the last line
// that fits in an ellipsis.
enum class Overflow { Clip, Ellipsis };

class CTextLabel : public CContainer {
 public:
  static const ContainerKind kKind;
  static constexpr int32_t kDefaultFontSize = 18;

  explicit CTextLabel(CWidget* parent);

  void SetText(std::u16string_view text);
  const std::u16string& text() const { return text_; }
  void SetFontSize(int32_t pixels);
  int32_t FontSize() const { return font_size_; }
  void SetFont(const FontKey& key);
  // The face the label draws with: the one its key names, else the session's default; null without one.
  CFontFace* Face() const;
  void SetWrap(Lines lines, BreakAt break_at);
  WrapMode Wrap() const;
  void SetAlignment(HorizontalAlign horizontal, VerticalAlign vertical);
  HorizontalAlign horizontal() const { return horizontal_; }
  VerticalAlign vertical() const { return vertical_; }
  void SetInsets(int32_t horizontal, int32_t vertical);
  // Pixels kept free at the right edge besides the horizontal inset.
  void SetRightInset(int32_t pixels);
  void SetLineSpacing(float factor, float spacing);
  void SetCaret(Caret caret, uint16_t index);
  void SetOverflow(Overflow overflow);
  Overflow overflow() const { return overflow_; }
  // Whether the text needs more room than the widget gives it: wider than a one-line label, or more lines
  // than fit in its height.
  bool IsCut();
  // The colour of the soft halo drawn behind the text while the widget's halo switch is on.
  void SetHaloColour(uint32_t argb);
  // Draws the text itself blurred (a radius of 0 draws it sharp).
  void SetBlur(double radius, BlurStyle style);

  void Draw(cairo_t* canvas) override;
  std::optional<Rect> DrawnArea() const override { return drawn_; }

  // Height of the text broken in a width, in pixels.
  int32_t TextHeight(int32_t width);
  // Width of the whole text on one line, in pixels.
  int32_t SingleLineWidth();
  int32_t LineHeight() const;

 protected:
  ~CTextLabel() override = default;

 private:
  void Resize();
  // The text rectangle's size, as Draw lays the text out in it.
  int32_t TextWidth() const;
  int32_t TextRoomHeight() const;
  // The lines that the height holds: whole line boxes, at least one.
  size_t LinesThatFit(int32_t height) const;
  // The offset at which the shown text ends when it is cut, else none.
  std::optional<size_t> CutAt(IGlyphSource& glyphs, std::u16string_view plain, int32_t width,
                              int32_t height) const;
  void CutWithEllipsis(CFontFace& face, IGlyphSource& glyphs, StyledText* styled, int32_t width,
                       int32_t height) const;
  static constexpr uint32_t kDefaultHaloColour = 0xFF000000;
  // The halo reaches two pixels short of the padding.
  static constexpr int32_t kHaloShortOfPadding = 2;
  void DrawLine(cairo_t* canvas, CFontFace& face, const StyledText& styled, const TextLine& line, double x,
                double baseline, uint32_t* colour);

  std::u16string text_;
  std::optional<FontKey> font_;
  int32_t font_size_ = kDefaultFontSize;
  int32_t horizontal_inset_ = 0, vertical_inset_ = 0;
  int32_t padding_ = 4, right_inset_ = 0, x_offset_ = 0;
  HorizontalAlign horizontal_ = HorizontalAlign::Left;
  VerticalAlign vertical_ = VerticalAlign::Centre;
  Lines lines_ = Lines::Multiple;
  BreakAt break_at_ = BreakAt::Words;
  float line_factor_ = 1.0f, line_spacing_ = 4.0f;
  Caret caret_ = Caret::Hidden;
  Overflow overflow_ = Overflow::Clip;
  uint16_t caret_index_ = 0;
  std::optional<Rect> drawn_;  // the columns that the last Draw reached, all rows; none after a halo or blur
  uint32_t halo_colour_ = kDefaultHaloColour;
  double blur_radius_ = 0;
  BlurStyle blur_style_ = BlurStyle::Normal;
};

}  // namespace gui
