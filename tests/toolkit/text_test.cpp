// Breaking, measuring and drawing text; fonts that are missing or broken.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "gui/toolkit/text/label_box.h"
#include "gui/toolkit/text/text_label.h"
#include "tests/toolkit/fixture.h"

namespace gui::test {
namespace {

// Every character one pixel wide, no hinting corrections.
struct UnitGlyphs : IGlyphSource {
  GlyphMetrics Metrics(uint32_t code_point) override { return {code_point, kFixedOne, 0, 0}; }
};

std::vector<std::u16string> Lines(std::u16string_view text, int32_t width, WrapMode mode) {
  UnitGlyphs glyphs;
  std::vector<std::u16string> out;
  for (const TextLine& l : BreakLines(glyphs, text, int64_t(width) * kFixedOne, mode))
    out.emplace_back(text.substr(l.start, l.end - l.start));
  return out;
}

using L = std::vector<std::u16string>;

TEST(TextBreaking, Cases) {
  struct Case {
    std::u16string text;
    int32_t width;
    WrapMode mode;
    L lines;
  } cases[] = {
      {u"abc def", 5, WrapMode::Words, {u"abc ", u"def"}},
      {u"abc def", 5, WrapMode::Characters, {u"abc d", u"ef"}},
      {u"abcdefgh", 5, WrapMode::Words, {u"abcde", u"fgh"}},
      {u"abcdefgh", 5, WrapMode::Characters, {u"abcde", u"fgh"}},
      {u"a\nb", 10, WrapMode::Words, {u"a\n", u"b"}},
      {u"a\n", 10, WrapMode::Words, {u"a\n", u""}},
      {u"abc def", 5, WrapMode::WordOneLine, {u"abc "}},
      {u"ab  cd", 3, WrapMode::Words, {u"ab  ", u"cd"}},
      {u"\U0001F600\U0001F600\U0001F600", 2, WrapMode::Characters, {u"\U0001F600\U0001F600", u"\U0001F600"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Lines(c.text, c.width, c.mode), c.lines) << int(c.mode);
}

// Chinese and Japanese break between any two characters; a Latin word among them stays whole, closing marks
// never start a line and opening ones never end it.
TEST(TextBreaking, IdeographsBreakAnywhereLatinWordsStayWhole) {
  struct Case {
    std::u16string text;
    int32_t width;
    L lines;
  } cases[] = {
      {u"樹狀圖的操作方式", 3, {u"樹狀圖", u"的操作", u"方式"}},
      {u"項目で Enter を押す", 8, {u"項目で ", u"Enter を押", u"す"}},
      {u"お気に入りでF4を押す", 7, {u"お気に入りで", u"F4を押す"}},
      {u"あいう。えお", 3, {u"あい", u"う。え", u"お"}},
      {u"あい「うえ」", 3, {u"あい", u"「う", u"え」"}},
      {u"方式:在左側", 3, {u"方式:", u"在左側"}},
      {u"\U00020000\U00020001\U00020002", 2, {u"\U00020000\U00020001", u"\U00020002"}},
      // Hangul keeps its words, as Latin does.
      {u"트리 맵 사용법", 6, {u"트리 맵 ", u"사용법"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Lines(c.text, c.width, WrapMode::Words), c.lines) << c.width;
}

// A cut text keeps the head that fits beside its mark: whole code points, no spaces before the mark.
TEST(TextBreaking, HeadBeforeAnEllipsis) {
  struct Case {
    std::u16string text;
    int32_t width;
    std::u16string head;
  } cases[] = {
      {u"abcdef", 6, u"abcdef"},  // fits: nothing is cut
      {u"abcdefg", 6, u"abc"},
      {u"ab defg", 6, u"ab"},
      {u"\U0001F600\U0001F600\U0001F600\U0001F600\U0001F600", 4, u"\U0001F600"},
      {u"abcdefg", 2, u""},  // narrower than the mark
  };
  UnitGlyphs glyphs;
  for (const Case& c : cases) {
    size_t fit = FitBeforeMark(glyphs, c.text, int64_t(c.width) * kFixedOne, u"...");
    EXPECT_EQ(c.text.substr(0, fit), c.head) << c.width;
  }
}

// Help texts come from other drivers and may be long: there is no limit on the lines.
TEST(TextBreaking, ManyLines) {
  std::u16string text;
  for (int i = 0; i < 120; i++) text += u"word ";
  EXPECT_EQ(Lines(text, 5, WrapMode::Words).size(), 120u);
}

TEST(TextBreaking, ColourEscapesAreTakenOut) {
  StyledText s = StripColourEscapes(u"a\x1b[0;31;40mbc\\x1b[1;45;0md\x1b[m\x1b[123456789me");
  EXPECT_EQ(s.plain, u"abcd\x1b[123456789me");
  ASSERT_EQ(s.colours.size(), 2u);
  EXPECT_EQ(s.colours[0].at, 1u);
  EXPECT_EQ(s.colours[0].argb, 0xFFFF0037u);
  EXPECT_EQ(s.colours[1].at, 3u);
  EXPECT_EQ(s.colours[1].argb, 0xFFFFFFFFu);
}

std::vector<uint8_t> FontBytes() {
#ifdef TOOLKIT_TEST_FONT
  std::ifstream in(TOOLKIT_TEST_FONT, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
#else
  return {};
#endif
}

class TextTest : public Session {
 protected:
  void SetUp() override {
    font = FontBytes();
    if (font.empty()) GTEST_SKIP() << "no test font";
    ASSERT_TRUE(context->fonts().SetEmbedded(font));
    Probe(0, 0, int32_t(kWidth), int32_t(kHeight), kWhite);
  }
  CTextLabel* Label(int32_t x, int32_t y, int32_t w, int32_t h) {
    auto* label = new CTextLabel(content());
    label->widget()->SetPosition(x, y);
    label->widget()->SetSize(w, h);
    label->widget()->SetForeground(kBlack);
    return label;
  }
  // The rows and columns that hold dark pixels inside an area.
  Rect InkBounds(const Rect& area) {
    Rect ink{area.right, area.bottom, area.left, area.top};
    for (int32_t y = area.top; y < area.bottom; y++)
      for (int32_t x = area.left; x < area.right; x++)
        if ((display.Pixel(x, y) & 0xFF) < 0x80) {
          ink = {std::min(ink.left, x), std::min(ink.top, y), std::max(ink.right, x + 1),
                 std::max(ink.bottom, y + 1)};
        }
    return ink;
  }
  static constexpr uint32_t kWhite = 0xFFFFFFFF, kBlack = 0xFF000000;
  std::vector<uint8_t> font;
};

// Draws a text at a size with cairo, as the gauge draws its numbers, and returns the pixels.
std::vector<uint32_t> DrawnWithCairo(CFontFace& face, const char* text, double size) {
  constexpr int32_t kW = 80, kH = 30;
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kW, kH);
  cairo_t* canvas = cairo_create(surface);
  cairo_set_font_face(canvas, face.cairo_face());
  cairo_set_font_size(canvas, size);
  cairo_move_to(canvas, 2, 20);
  cairo_show_text(canvas, text);
  cairo_destroy(canvas);
  cairo_surface_flush(surface);
  const auto* data = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(surface));
  std::vector<uint32_t> pixels(data, data + kW * kH);
  cairo_surface_destroy(surface);
  return pixels;
}

TEST_F(TextTest, MeasuringAtAnotherSizeDoesNotChangeWhatCairoDraws) {
  CRefPtr<CFontFace> measured = CFontFace::FromMemory(font), untouched = CFontFace::FromMemory(font);
  ASSERT_TRUE(measured && untouched);
  // Cairo has drawn at 10 pixels; a label then measures glyphs at 20 before cairo loads new glyphs at 10.
  DrawnWithCairo(*measured, "1", 10);
  DrawnWithCairo(*untouched, "1", 10);
  for (char32_t c : U"5026") measured->Metrics(c, 20);
  EXPECT_EQ(DrawnWithCairo(*measured, "500", 10), DrawnWithCairo(*untouched, "500", 10));
}

TEST_F(TextTest, LabelDrawsItsOwnCopyCentredVertically) {
  CTextLabel* label = Label(20, 20, 200, 60);
  {
    std::u16string temporary = u"Hxh";
    label->SetText(temporary);
  }
  Passes(1);
  display.SavePng("toolkit_label.png");
  Rect ink = InkBounds(Rect{20, 20, 220, 80});
  ASSERT_FALSE(ink.empty());
  EXPECT_LE(ink.left, 24);
  // The capital's top and baseline sit about as far from the box's middle.
  int32_t middle = 50;
  EXPECT_NEAR((ink.top + ink.bottom) / 2, middle, 3);
}

// A line's baseline lies one ascent (43 pixels for this face at size 40) below the top of its line box,
// which is 44 pixels high; a capital's ink ends on the baseline.
TEST_F(TextTest, BaselineSitsOneAscentBelowTheLineBox) {
  struct Case {
    VerticalAlign vertical;
    int32_t baseline;
  } cases[] = {{VerticalAlign::Top, 43}, {VerticalAlign::Bottom, 99}};
  int32_t x = 0;
  for (const Case& c : cases) {
    CTextLabel* label = Label(x, 0, 100, 100);
    label->SetFontSize(40);
    label->SetAlignment(HorizontalAlign::Left, c.vertical);
    label->SetText(u"H");
    Passes(1);
    EXPECT_EQ(InkBounds(Rect{x, 0, x + 100, 100}).bottom, c.baseline) << int(c.vertical);
    x += 100;
  }
}

TEST_F(TextTest, AlignmentAndWrapping) {
  CTextLabel* right = Label(0, 100, 300, 30);
  right->SetAlignment(HorizontalAlign::Right, VerticalAlign::Top);
  right->SetText(u"right");
  CTextLabel* wrapped = Label(0, 140, 60, 90);
  wrapped->SetAlignment(HorizontalAlign::Left, VerticalAlign::Top);
  wrapped->SetText(u"one two three");
  Passes(1);
  display.SavePng("toolkit_align.png");
  Rect r = InkBounds(Rect{0, 100, 300, 130});
  EXPECT_GE(r.right, 295);
  EXPECT_GT(r.left, 200);
  Rect w = InkBounds(Rect{0, 140, 60, 230});
  EXPECT_GT(w.height(), 2 * 18);
}

// A text that needs more lines than its label holds ends the last line that fits in an ellipsis; one that
// fits, or a label that grows with its text, is not cut.
TEST_F(TextTest, AnOverflowingTextEndsTheLastLineThatFitsInAnEllipsis) {
  struct Case {
    std::u16string text;
    int32_t height;  // 22 pixels per line at size 18
    gui::Lines mode;
    bool cut;
  } cases[] = {
      {u"one two three four five six", 40, gui::Lines::Multiple, true},
      {u"one two three four five six", 120, gui::Lines::Multiple, false},
      {u"one two", 40, gui::Lines::Multiple, false},
      {u"one two three", 40, gui::Lines::Single, true},
      {u"one", 40, gui::Lines::Single, false},
  };
  // Two rows of three labels, each in a 100 x 120 cell.
  for (size_t i = 0; i < std::size(cases); i++) {
    const Case& c = cases[i];
    int32_t x = int32_t(i % 3) * 100, y = int32_t(i / 3) * 120;
    CTextLabel* label = Label(x, y, 80, c.height);
    label->SetAlignment(HorizontalAlign::Left, VerticalAlign::Top);
    label->SetWrap(c.mode, BreakAt::Words);
    label->SetOverflow(Overflow::Ellipsis);
    label->SetText(c.text);
    Passes(1);
    EXPECT_EQ(label->IsCut(), c.cut) << c.height;
    // Nothing is drawn below the lines that fit.
    Rect ink = InkBounds(Rect{x, y, x + 80, y + 120});
    EXPECT_LE(ink.bottom, y + c.height) << c.height;
  }
  CTextLabel* grows = Label(200, 120, 80, 10);
  grows->widget()->SetAutoSize(false, false, true);
  grows->SetOverflow(Overflow::Ellipsis);
  grows->SetText(u"one two three four five six");
  EXPECT_FALSE(grows->IsCut());
}

TEST_F(TextTest, AutoHeightFollowsTheText) {
  CTextLabel* label = Label(0, 0, 60, 10);
  label->widget()->SetAutoSize(false, false, true);
  label->SetText(u"one two three four");
  EXPECT_EQ(label->widget()->height(), label->TextHeight(60));
  EXPECT_GE(label->widget()->height(), 3 * label->LineHeight());
}

TEST_F(TextTest, LabelBoxWrapsItsLabel) {
  auto* box = new CLabelBox(content(), 1.0f);
  box->SetText(u"A tooltip");
  box->widget()->SetVisible(true);
  Passes(1);
  EXPECT_EQ(box->widget()->width(), box->label()->widget()->width() + 6);
  EXPECT_EQ(box->widget()->height(), box->label()->widget()->height() + 6);
}

// A caret just after a line feed stands at the start of the next line, not after the feed on the line
// before; with an empty text it stands at the text's start.
TEST_F(TextTest, CaretAfterALineFeedStartsTheNextLine) {
  CTextLabel* fed = Label(0, 0, 200, 100);
  CTextLabel* empty = Label(0, 120, 200, 40);
  for (CTextLabel* label : {fed, empty}) {
    label->SetAlignment(HorizontalAlign::Left, VerticalAlign::Top);
    label->SetInsets(10, 0);
  }
  fed->SetText(u"a\n");
  fed->SetCaret(Caret::Shown, 2);
  empty->SetCaret(Caret::Shown, 0);
  Passes(1);
  display.SavePng("toolkit_caret.png");
  int32_t line = fed->LineHeight();
  Rect first = InkBounds(Rect{0, 0, 200, line});
  Rect second = InkBounds(Rect{0, line, 200, 2 * line});
  EXPECT_LT(first.right, 10 + line / 2);  // the letter only
  EXPECT_EQ(second.left, 10);
  EXPECT_EQ(second.width(), 1);
  EXPECT_EQ(InkBounds(Rect{0, 120, 200, 160}).left, 10);
}

// Without a face, or with a broken one, text draws nothing and the session goes on.
TEST(TextFonts, MissingOrCorruptFontDrawsNothing) {
  FakeDisplay display(100, 50);
  ManualClock clock;
  CRefPtr<CGuiContext> context = new CGuiContext(display, clock);
  std::vector<uint8_t> junk(4096, 0x5A);
  EXPECT_FALSE(context->fonts().SetEmbedded(junk));
  EXPECT_FALSE(context->fonts().SetEmbedded({}));
  EXPECT_EQ(context->fonts().Find(nullptr), nullptr);
  context->BuildScreen();
  auto* label = new CTextLabel(context->ContentLayer());
  label->widget()->SetSize(100, 50);
  label->widget()->SetForeground(0xFFFFFFFF);
  label->SetText(u"nothing");
  context->application().RunPass(LoopKind::Main);
  context->application().RunPass(LoopKind::Main);
  for (int32_t x = 0; x < 100; x++) EXPECT_EQ(display.Pixel(x, 25), 0u);
  // A face cut short may still open; its missing glyphs draw nothing and the pass goes on.
  std::vector<uint8_t> font = FontBytes();
  if (font.empty()) return;
  font.resize(font.size() / 3);
  context->fonts().SetEmbedded(font);
  label->SetText(u"cut short");
  context->application().RunPass(LoopKind::Main);
}

// A halo is a soft shadow of the text, shifted down and right, in its own colour; blurred text has no sharp
// ink left.
TEST_F(TextTest, HaloAndBlur) {
  constexpr uint32_t kRed = 0xFFFF0000;
  CTextLabel* plain = Label(0, 0, 160, 40);
  CTextLabel* halo = Label(0, 60, 160, 40);
  CTextLabel* blurred = Label(0, 120, 160, 40);
  for (CTextLabel* label : {plain, halo, blurred}) {
    label->SetAlignment(HorizontalAlign::Left, VerticalAlign::Top);
    label->SetFontSize(24);
    label->SetText(u"Halo");
  }
  halo->widget()->SetHalo(true);
  halo->SetHaloColour(kRed);
  blurred->SetBlur(4, BlurStyle::Normal);
  Passes(1);
  display.SavePng("toolkit_halo.png");
  auto reddish = [&](int32_t top) {
    int n = 0;
    for (int32_t y = top; y < top + 40; y++)
      for (int32_t x = 0; x < 160; x++) {
        uint32_t p = display.Pixel(x, y);
        if ((p >> 16 & 0xFF) > (p & 0xFF) + 40) n++;
      }
    return n;
  };
  EXPECT_EQ(reddish(0), 0);
  EXPECT_GT(reddish(60), 20);
  Rect sharp = InkBounds(Rect{0, 0, 160, 40});
  EXPECT_GT(sharp.width(), 20);
  Rect soft = InkBounds(Rect{0, 120, 160, 160});
  EXPECT_LT(soft.width(), sharp.width());  // blurred, hardly a pixel is dark enough to count as ink
}

// The first board face added is the default of every label that names none or one that is not there; a
// named face is found by its key.
TEST(TextFonts, TheFirstBoardFaceIsTheDefault) {
  std::vector<uint8_t> font = FontBytes();
  if (font.empty()) GTEST_SKIP() << "no test font";
  CFontLibrary fonts;
  ASSERT_TRUE(fonts.SetEmbedded(font));
  CFontFace* embedded = fonts.Find(nullptr);
  ASSERT_NE(embedded, nullptr);
  const efi::Guid first = efi::MakeGuid("10131007-9EDD-469F-A07A-6D875C1FF85F"),
                  second = efi::MakeGuid("5C617E2E-B148-41C2-A6BA-886BC6A09420"),
                  missing = efi::MakeGuid("F1D5B606-ABF8-4DD1-93F3-165EFB07C8A1");
  ASSERT_TRUE(fonts.Add(first, font));
  ASSERT_TRUE(fonts.Add(second, font));
  CFontFace* board = fonts.Find(&first);
  ASSERT_NE(board, nullptr);
  EXPECT_NE(board, embedded);
  EXPECT_EQ(fonts.Find(nullptr), board);
  EXPECT_EQ(fonts.Find(&missing), board);
  EXPECT_NE(fonts.Find(&second), board);
}

}  // namespace
}  // namespace gui::test
