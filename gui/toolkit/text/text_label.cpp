/*
 * Lays out and paints a text in a widget. The setters store their values and ask for a repaint;
 * SetText and SetFontSize first refit the widget through Resize. No layout is kept: TextHeight,
 * SingleLineWidth, IsCut and Draw strip the colour escapes and measure again with the face that
 * Face finds. Draw cuts the text if asked, breaks it into lines and hands them one by one to
 * DrawLine. Offsets of lines, colour changes and the caret count UTF-16 units of the stripped
 * text.
 */
#include "gui/toolkit/text/text_label.h"

#include <cmath>
#include <vector>

#include "gui/toolkit/core/gui_context.h"
#include "gui/toolkit/core/widget.h"
#include "gui/toolkit/render/effects.h"

namespace gui {

const ContainerKind CTextLabel::kKind{"text label"};

namespace {
constexpr double kCaretHeight = 16;
constexpr double kCaretWidth = 1;
constexpr char16_t kEllipsis = u'\u2026';
constexpr std::u16string_view kDotsEllipsis = u"...";

// Tabs, carriage returns and line feeds are shown as spaces.
uint32_t Shown(uint32_t code_point) {
  return code_point == u'\t' || code_point == u'\r' || code_point == u'\n' ? uint32_t(u' ') : code_point;
}
}  // namespace

CTextLabel::CTextLabel(CWidget* parent) : CContainer(parent) {
  SetKind(kKind);
  widget()->SetNeedsRender(true);
}

// Looked up again at each call, so the label stores no pointer to a face that the library may
// drop.
CFontFace* CTextLabel::Face() const {
  CGuiContext* context = widget() ? widget()->context() : nullptr;
  return context ? context->fonts().Find(font_ ? &*font_ : nullptr) : nullptr;
}

WrapMode CTextLabel::Wrap() const {
  if (lines_ == Lines::Multiple) return break_at_ == BreakAt::Words ? WrapMode::Words : WrapMode::Characters;
  return break_at_ == BreakAt::Words ? WrapMode::WordOneLine : WrapMode::CharacterOneLine;
}

int32_t CTextLabel::LineHeight() const { return int32_t(font_size_ * line_factor_ + line_spacing_); }

int32_t CTextLabel::TextHeight(int32_t width) {
  CFontFace* face = Face();
  if (!face || width <= 0) return 0;
  CFaceGlyphs glyphs(*face, font_size_);
  size_t lines =
      BreakLines(glyphs, StripColourEscapes(text_).plain, int64_t(width) * kFixedOne, Wrap()).size();
  return int32_t(double(lines) * (font_size_ * line_factor_ + line_spacing_));
}

int32_t CTextLabel::SingleLineWidth() {
  CFontFace* face = Face();
  if (!face) return 0;
  CFaceGlyphs glyphs(*face, font_size_);
  return int32_t(MeasureText(glyphs, StripColourEscapes(text_).plain) / kFixedOne);
}

void CTextLabel::SetText(std::u16string_view text) {
  // Only empty over empty returns early. The same text set again still refits the widget, which
  // ShowTooltipText relies on: it sets the text twice, with a width change between.
  if (text.empty() && text_.empty()) return;
  text_.assign(text);
  Resize();
  widget()->RequestRender();
}

void CTextLabel::Resize() {
  CWidget* w = widget();
  int32_t halo = w->halo() ? 2 * padding_ : 0;
  auto height_in = [&](int32_t outer_width) {
    return TextHeight(outer_width - 2 * horizontal_inset_ - right_inset_) + 2 * vertical_inset_ + halo;
  };
  int32_t single = SingleLineWidth() + 2 * horizontal_inset_ - right_inset_ + halo;
  if (w->AutoSize()) {
    // Sized to the text: broken in the room the parent gives, as wide as the text on one line.
    int32_t room = w->parent() ? w->parent()->width() : w->width();
    w->SetHeight(height_in(room));
    w->SetWidth(single);
  } else if (w->AutoHeight()) {
    w->SetHeight(height_in(w->width()));
  } else if (w->AutoWidth()) {
    w->SetWidth(single);
  }
}

void CTextLabel::SetFontSize(int32_t pixels) {
  font_size_ = pixels;
  Resize();
  widget()->RequestRender();
}

void CTextLabel::SetFont(const FontKey& key) {
  font_ = key;
  widget()->RequestRender();
}

void CTextLabel::SetWrap(Lines lines, BreakAt break_at) {
  lines_ = lines, break_at_ = break_at;
  widget()->RequestRender();
}

void CTextLabel::SetAlignment(HorizontalAlign horizontal, VerticalAlign vertical) {
  horizontal_ = horizontal, vertical_ = vertical;
  widget()->RequestRender();
}

void CTextLabel::SetInsets(int32_t horizontal, int32_t vertical) {
  horizontal_inset_ = horizontal, vertical_inset_ = vertical;
  widget()->RequestRender();
}

void CTextLabel::SetRightInset(int32_t pixels) {
  right_inset_ = pixels;
  widget()->RequestRender();
}

void CTextLabel::SetLineSpacing(float factor, float spacing) {
  line_factor_ = factor, line_spacing_ = spacing;
  widget()->RequestRender();
}

// The index counts units of the text without its colour escapes, since Draw compares it with line
// offsets in the stripped text.
void CTextLabel::SetCaret(Caret caret, uint16_t index) {
  caret_ = caret, caret_index_ = index;
  widget()->RequestRender();
}

void CTextLabel::SetOverflow(Overflow overflow) {
  overflow_ = overflow;
  widget()->RequestRender();
}

int32_t CTextLabel::TextWidth() const { return widget()->width() - 2 * horizontal_inset_ - right_inset_; }

int32_t CTextLabel::TextRoomHeight() const { return widget()->height() - 2 * vertical_inset_; }

size_t CTextLabel::LinesThatFit(int32_t height) const {
  if (lines_ == Lines::Single) return 1;
  double line_height = font_size_ * line_factor_ + line_spacing_;
  if (line_height <= 0) return 1;
  // Part of a line does not count: 50 pixels at a line height of 22 hold 2 lines, and 10 pixels
  // still yield 1.
  return std::max<size_t>(1, size_t(height / line_height));
}

// Returns the start of the line to shorten, not the exact cut: CutWithEllipsis adds what fits
// beside the mark, and IsCut asks only whether there is a value.
std::optional<size_t> CTextLabel::CutAt(IGlyphSource& glyphs, std::u16string_view plain, int32_t width,
                                        int32_t height) const {
  if (width <= 0 || plain.empty()) return std::nullopt;
  std::vector<TextLine> lines = BreakLines(glyphs, plain, int64_t(width) * kFixedOne, Wrap());
  size_t shown = std::min(LinesThatFit(height), lines.size());
  if (shown == 0) return std::nullopt;
  // Broken at words, a word wider than the line is cut where it passes the edge, not carried on below.
  if (Wrap() == WrapMode::Words)
    for (size_t k = 0; k + 1 < shown; k++)
      if (!MayBreakBefore(plain, lines[k].end)) return lines[k].start;
  const TextLine& last = lines[shown - 1];
  if (last.end >= plain.size()) return std::nullopt;
  return last.start;
}

bool CTextLabel::IsCut() {
  CFontFace* face = Face();
  if (!face || font_size_ <= 0) return false;
  CFaceGlyphs glyphs(*face, font_size_);
  return CutAt(glyphs, StripColourEscapes(text_).plain, TextWidth(), TextRoomHeight()).has_value();
}

void CTextLabel::CutWithEllipsis(CFontFace& face, IGlyphSource& glyphs, StyledText* styled, int32_t width,
                                 int32_t height) const {
  std::optional<size_t> last_line = CutAt(glyphs, styled->plain, width, height);
  if (!last_line) return;
  // A face without the ellipsis glyph gets three dots.
  std::u16string_view mark =
      face.Metrics(kEllipsis, font_size_).index != 0 ? std::u16string_view(&kEllipsis, 1) : kDotsEllipsis;
  // The last line that fits keeps what fits of it beside the mark; a line feed in it ends it there.
  std::u16string_view rest = std::u16string_view(styled->plain).substr(*last_line);
  rest = rest.substr(0, rest.find(u'\n'));
  // FitWithMark counts from the start of `rest`, so the line's offset is added. In "one two
  // three", a last line that starts at 4 and keeps 3 units gives 7, and the text becomes "one two"
  // and the mark.
  size_t fit = *last_line + FitWithMark(glyphs, rest, int64_t(width) * kFixedOne, mark);
  styled->plain.resize(fit);
  styled->plain.append(mark);
  // A colour that starts in the cut part starts nowhere; the mark keeps the colour in force at the cut.
  std::erase_if(styled->colours, [fit](const ColourChange& c) { return c.at > fit; });
}

void CTextLabel::SetHaloColour(uint32_t argb) {
  halo_colour_ = argb;
  widget()->RequestRender();
}

void CTextLabel::SetBlur(double radius, BlurStyle style) {
  blur_radius_ = radius, blur_style_ = style;
  widget()->RequestRender();
}

// `colour` is carried in and out, so a change on one line holds on the next until another replaces
// it.
void CTextLabel::DrawLine(cairo_t* canvas, CFontFace& face, const StyledText& styled, const TextLine& line,
                          double x, double baseline, uint32_t* colour) {
  // Runs of one colour are drawn with one call; the positions come from our own measuring.
  std::vector<cairo_glyph_t> run;
  size_t next_change = 0;
  while (next_change < styled.colours.size() && styled.colours[next_change].at < line.start) {
    *colour = styled.colours[next_change].argb;
    next_change++;
  }
  auto flush = [&] {
    if (run.empty()) return;
    SetSourceArgb(canvas, *colour);
    cairo_show_glyphs(canvas, run.data(), int(run.size()));
    run.clear();
  };
  int64_t sum = 0;
  int32_t rsb = 0;
  std::u16string_view plain = styled.plain;
  for (size_t i = line.start, units = 0; i < line.end; i += units) {
    // The run so far is flushed before the colour changes, else its glyphs would take the new
    // colour. Of several changes at one offset the last stays in force.
    for (; next_change < styled.colours.size() && styled.colours[next_change].at <= i; next_change++) {
      flush();
      *colour = styled.colours[next_change].argb;
    }
    const GlyphMetrics& m = face.Metrics(Shown(CodePointAt(plain, i, &units)), font_size_);
    // The deltas are 26.6 and the sum is 16.16, hence the shift by 10. Adding 32 rounds to the
    // nearest pixel and the mask drops the fraction: a difference of 40 gives 72 << 10 = 73728,
    // kept as 65536 or one pixel; 20 gives 0, and -40 gives minus one pixel. Keep this the same as
    // the step in MeasureText, or the caret and the alignment drift away from the glyphs.
    int64_t correction = (int64_t(m.lsb_delta - rsb + 32) << 10) & ~int64_t(0xFFFF);
    sum += correction;
    run.push_back({m.index, x + double(sum) / kFixedOne, baseline});
    sum += m.advance;
    rsb = m.rsb_delta;
  }
  flush();
}

void CTextLabel::Draw(cairo_t* canvas) {
  CWidget* w = widget();
  CFontFace* face = Face();
  drawn_ = Rect{};
  if (!w || !face || font_size_ <= 0) return;
  double left = horizontal_inset_ + x_offset_, top = vertical_inset_;
  int32_t width = w->width() - 2 * horizontal_inset_ - right_inset_;
  int32_t height = w->height() - 2 * vertical_inset_;
  if (width <= 0 || height <= 0) return;

  StyledText styled = StripColourEscapes(text_);
  CFaceGlyphs glyphs(*face, font_size_);
  // `styled` is a copy for this pass, so the cut leaves text_ whole. The lines are broken after
  // it, because the mark changes the text.
  if (overflow_ == Overflow::Ellipsis) CutWithEllipsis(*face, glyphs, &styled, width, height);
  std::vector<TextLine> lines = BreakLines(glyphs, styled.plain, int64_t(width) * kFixedOne, Wrap());
  double line_height = font_size_ * line_factor_ + line_spacing_;
  // An empty text counts as one line, so its caret is aligned like a line of text. Two lines of 22
  // in 100 pixels are centred by moving the top (100 - 44) / 2 = 28 down; a block taller than the
  // room moves up instead.
  double block = double(std::max<size_t>(lines.size(), 1)) * line_height;
  if (vertical_ == VerticalAlign::Centre) top += (height - block) / 2;
  if (vertical_ == VerticalAlign::Bottom) top += height - block;
  const double ascent = face->Ascent(font_size_);
  // Each line's baseline lies one ascent below the top of its line box.
  const double first_baseline = top + ascent;

  // The text is painted by one routine onto the canvas or into a blur's mask, moved by (dx, dy).
  auto paint = [&](cairo_t* canvas, double dx, double dy) {
    cairo_save(canvas);
    cairo_translate(canvas, dx, dy);
    cairo_set_font_face(canvas, face->cairo_face());
    cairo_set_font_size(canvas, font_size_);
    uint32_t colour = w->foreground();
    size_t drawn = 0;
    double baseline = first_baseline;
    for (size_t n = 0; n < lines.size(); n++) {
      const TextLine& line = lines[n];
      // line_height cancels out: drawing stops at the first line whose top lies below the text
      // rectangle, so a line partly inside is still painted.
      if (drawn > 0 && baseline - ascent + line_height > vertical_inset_ + height + line_height) break;
      double line_width =
          double(MeasureText(glyphs,
                             std::u16string_view(styled.plain).substr(line.start, line.end - line.start))) /
          kFixedOne;
      double x = left;
      if (horizontal_ == HorizontalAlign::Centre) x = left + (width - line_width) / 2;
      if (horizontal_ == HorizontalAlign::Right) x = left + width - line_width;
      DrawLine(canvas, *face, styled, line, x, baseline, &colour);
      // Glyphs may reach past their advances (overhangs, anti-aliasing): a font size of room either side.
      Rect columns{int32_t(std::floor(x)) - font_size_, 0, int32_t(std::ceil(x + line_width)) + font_size_,
                   w->height()};
      drawn_ = drawn_->empty() ? columns : drawn_->Union(columns);
      // A caret just after a line feed or a space that ends a line stands at the start of the next line.
      bool caret_after_break = caret_index_ == line.end && line.end > line.start && n + 1 < lines.size() &&
                               (styled.plain[line.end - 1] == u'\n' || styled.plain[line.end - 1] == u' ');
      if (caret_ == Caret::Shown && caret_index_ >= line.start && caret_index_ <= line.end &&
          !caret_after_break) {
        double caret_x =
            x +
            double(MeasureText(
                glyphs, std::u16string_view(styled.plain).substr(line.start, caret_index_ - line.start))) /
                kFixedOne;
        SetSourceArgb(canvas, w->foreground());
        drawn_ =
            drawn_->Union(Rect::At(int32_t(std::floor(caret_x)), 0, int32_t(kCaretWidth) + 1, w->height()));
        // The caret stands on the baseline and is 16 pixels high whatever the font size.
        cairo_rectangle(canvas, std::floor(caret_x), baseline - kCaretHeight, kCaretWidth, kCaretHeight);
        cairo_fill(canvas);
      }
      baseline += line_height;
      drawn++;
    }
    // The width was checked above, so no lines here means an empty text, and the caret is drawn
    // alone.
    if (lines.empty() && caret_ == Caret::Shown) {
      drawn_ = Rect::At(int32_t(std::floor(left)), 0, int32_t(kCaretWidth) + 1, w->height());
      SetSourceArgb(canvas, w->foreground());
      cairo_rectangle(canvas, left, baseline - kCaretHeight, kCaretWidth, kCaretHeight);
      cairo_fill(canvas);
    }
    cairo_restore(canvas);
  };

  // A halo or a blur spreads the text by its radius: the whole surface counts.
  if ((w->halo() && padding_ > kHaloShortOfPadding) || blur_radius_ > 0) drawn_ = std::nullopt;
  // Painted first so that the text lies over it. The padding of 4 gives a reach of 2, and the text
  // enters the mask moved by that much on both axes.
  if (w->halo() && padding_ > kHaloShortOfPadding) {
    double reach = padding_ - kHaloShortOfPadding;
    CBlurMask halo(canvas, reach);
    if (cairo_t* mask = halo.mask()) paint(mask, reach, reach);
    halo.Paint(BlurStyle::Normal, halo_colour_);
  }
  if (blur_radius_ > 0) {
    CBlurMask blurred(canvas, blur_radius_);
    if (cairo_t* mask = blurred.mask()) paint(mask, 0, 0);
    blurred.Paint(blur_style_, w->foreground());
    // The blurred text stands in for the sharp one, so the plain paint below must not run.
    return;
  }
  paint(canvas, 0, 0);
}

}  // namespace gui
