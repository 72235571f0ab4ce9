// The toolkit's fixed-scene benchmark at 1024 x 768: idle pass, pointer move, focus move in a 40-row list,
// full repaint against bare cairo drawing of the same rows, and building 100 against 1,000 rows.
// Render (layout pass) and flush (paint pass with its blits) are timed apart.
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "gui/toolkit/containers/vertical_list_container.h"
#include "gui/toolkit/core/container.h"
#include "gui/toolkit/core/gui_context.h"
#include "gui/toolkit/core/widget.h"
#include "gui/toolkit/text/icon_control.h"
#include "gui/toolkit/text/text_label.h"
#include "tests/bench/bench_screen.h"

namespace {

using bench::Clock;
using bench::kHeight;
using bench::kWidth;
using bench::Ms;
// Forty rows of 18 lines take 720, so the whole list fits in the 768 lines that Build gives its
// container and a focus move need not scroll.
constexpr int32_t kRowHeight = 18, kRows = 40;
// The marks: a pointer move sends only the cursor's old and new squares, quickly; a focus move, a full
// repaint against bare cairo, and building ten times the rows stay within these bounds.
constexpr int32_t kCursorSide = 32;
// The first two marks are milliseconds per step, the last two are ratios taken in the same run, so
// they hold on slow and fast hosts alike. If 100 rows build in 1 ms, 1,000 rows may take 12 ms.
constexpr double kPointerMoveMs = 0.2, kFocusMoveMs = 2.0, kRepaintOverBare = 3.0, kBuildGrowth = 12.0;
constexpr uint32_t kRowColour = 0xFF20304A, kFocusColour = 0xFF3A6EA5, kText = 0xFFFFFFFF;

// A screen held in memory that counts what it is sent. The counters prove that an idle pass sends
// nothing and that a pointer move stays within its pixels.
class BenchDisplay : public gui::IDisplay {
 public:
  uint32_t width() const override { return kWidth; }
  uint32_t height() const override { return kHeight; }
  // The source pointer is the start of the whole image, not of the area, and the stride is in
  // pixels. Right and bottom are exclusive: an area from 10,5 to 42,37 counts 1,024 pixels. The
  // area must lie within the screen, as nothing is clipped here. The copy gives each blit a real
  // memory cost inside the timed flush.
  void Blit(const uint32_t* pixels, uint32_t stride, const gui::Rect& area) override {
    blits++;
    pixels_sent += uint64_t(area.width()) * uint64_t(area.height());
    for (int32_t y = area.top; y < area.bottom; y++)
      std::copy(pixels + size_t(y) * stride + size_t(area.left),
                pixels + size_t(y) * stride + size_t(area.right),
                frame.begin() + ptrdiff_t(size_t(y) * kWidth + size_t(area.left)));
  }
  bool ReadBack(uint32_t*) override { return false; }
  // Clears the counters only; the frame keeps its picture, as a real screen would between passes.
  void Reset() { blits = 0, pixels_sent = 0; }
  uint64_t blits = 0, pixels_sent = 0;
  std::vector<uint32_t> frame = std::vector<uint32_t>(size_t(kWidth) * kHeight);
};

// Time stands still at 0 throughout the benchmark, since nothing here advances it, so whatever the
// toolkit times by this clock sees no time pass between passes.
struct BenchClock : gui::IClock {
  uint64_t NowMs() override { return now; }
  uint64_t now = 0;
};

// Delivers a state once for each time pending is set and then answers EFI_NOT_READY, so a second
// pass after a move finds no new input.
struct Pointer : gui::IPointerProvider {
  efi::Status Poll(gui::PointerState& s) override {
    if (!pending) return EFI_NOT_READY;
    pending = false;
    s = state;
    return EFI_SUCCESS;
  }
  gui::PointerState state;
  bool pending = false;
};

// A list row: a coloured bar with a text, lit while focused.
class Row : public gui::CControlContainer {
 public:
  Row(gui::CWidget* parent, int32_t index) : CControlContainer(parent) {
    widget()->SetSize(600, kRowHeight);
    widget()->SetBackground(kRowColour);
    widget()->SetFocusCandidate(true);
    Enable(true);
    auto* label = new gui::CTextLabel(widget());
    label->widget()->SetSize(600, kRowHeight);
    label->widget()->SetForeground(kText);
    label->SetFontSize(14);
    label->SetLineSpacing(1.0f, 0);
    label->SetWrap(gui::Lines::Single, gui::BreakAt::Words);
    // The letter repeats after 26 rows (index 26 is A again), so 1,000 rows use no more different
    // glyphs than 100 and the build ratio measures rows, not glyphs.
    label->SetText(u"Setup item " + std::u16string(1, char16_t(u'A' + index % 26)) + u"  [Enabled]");
  }
  // A focus move recolours two rows, the one left and the one entered, which is the repaint work
  // that the focus figure measures.
  void OnFocusIn() override {
    CControlContainer::OnFocusIn();
    widget()->SetBackground(kFocusColour);
  }
  void OnFocusOut() override {
    CControlContainer::OnFocusOut();
    widget()->SetBackground(kRowColour);
  }
};

// Returns an empty vector both when no font path was compiled in and when the file cannot be
// opened; main prints "none" for either and the benchmark still runs.
std::vector<uint8_t> ReadFont() {
#ifdef TOOLKIT_BENCH_FONT
  std::ifstream in(TOOLKIT_BENCH_FONT, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
#else
  return {};
#endif
}

struct Scene {
  BenchDisplay display;
  BenchClock clock;
  Pointer pointer;
  // Declared after the display, clock and pointer because it is handed references or pointers to
  // them: members are built in this order and destroyed in reverse, so the three outlive the
  // scene's hold on the context.
  gui::CRefPtr<gui::CGuiContext> context = new gui::CGuiContext(display, clock);
  std::vector<gui::CWidget*> rows;
  gui::CWidget* list = nullptr;

  explicit Scene(const std::vector<uint8_t>& font) {
    context->fonts().SetEmbedded(font);
    context->application().SetPointerProvider(&pointer);
    context->BuildScreen();
  }
  void Build(int32_t count) {
    auto* container = new gui::CVerticalListContainer(context->ContentLayer());
    container->widget()->SetSize(620, int32_t(kHeight));
    list = container->content();
    for (int32_t i = 0; i < count; i++) {
      auto* row = new Row(list, i);
      // Kept so that main can ask every row for a new render in the full repaint.
      rows.push_back(row->widget());
      row->RegisterFocus();
    }
  }
  void Pass() { context->application().RunPass(gui::LoopKind::Main); }
};

// The same rows drawn straight onto one image with cairo: the floor for a full repaint.
class BareCairoRows {
 public:
  // The drawing context is made from the image, so image_ must stay declared before cr_: members
  // are initialised in the order of declaration, not of this list.
  explicit BareCairoRows(const std::vector<uint8_t>& font)
      : image_(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight)), cr_(cairo_create(image_)) {
    fonts_.SetEmbedded(font);
    face_ = fonts_.Find(nullptr);
  }
  ~BareCairoRows() {
    cairo_destroy(cr_);
    cairo_surface_destroy(image_);
  }
  // Row i fills the lines from 18 * i and its text baseline lies 14 below: the last row, 39,
  // covers 702 to 719. Bar colour, font size and text match those of Row; if they drift apart, the
  // ratio compares different work.
  void Draw() {
    cairo_set_source_rgb(cr_, 0, 0, 0);
    cairo_paint(cr_);
    if (face_) cairo_set_font_face(cr_, face_->cairo_face());
    cairo_set_font_size(cr_, 14);
    for (int32_t i = 0; i < kRows; i++) {
      cairo_set_source_rgb(cr_, 0x20 / 255.0, 0x30 / 255.0, 0x4A / 255.0);
      cairo_rectangle(cr_, 0, i * kRowHeight, 600, kRowHeight);
      cairo_fill(cr_);
      cairo_set_source_rgb(cr_, 1, 1, 1);
      cairo_move_to(cr_, 0, i * kRowHeight + 14);
      std::string text = std::string("Setup item ") + char('A' + i % 26) + "  [Enabled]";
      cairo_show_text(cr_, text.c_str());
    }
    // Completes any drawing cairo still holds back, so that its cost falls inside the timed span.
    cairo_surface_flush(image_);
  }

 private:
  gui::CFontLibrary fonts_;
  gui::CFontFace* face_ = nullptr;
  cairo_surface_t* image_;
  cairo_t* cr_;
};

}  // namespace

int main() {
  std::vector<uint8_t> font = ReadFont();
  std::printf("toolkit benchmark, %ux%u, font %s\n", kWidth, kHeight, font.empty() ? "none" : "loaded");
  constexpr int kRepeats = 50;

  Scene scene(font);
  scene.Build(kRows);
  auto* cursor = new gui::CIconControl(scene.context->ScreenRoot());
  cursor->widget()->SetBackground(0xFFFFFFFF);
  scene.context->compositor().SetCursor(cursor->widget());
  // The first layout and paint must be over before counting starts, or the idle figure would
  // include blits of the opening picture.
  scene.Pass();
  scene.Pass();

  scene.display.Reset();
  for (int i = 0; i < kRepeats; i++) scene.Pass();
  std::printf("idle pass: %llu blits, %llu pixels over %d passes\n", (unsigned long long)scene.display.blits,
              (unsigned long long)scene.display.pixels_sent, kRepeats);
  bool met = scene.display.blits == 0;

  double move_ms = 0;
  uint64_t move_pixels = 0, move_blits = 0;
  for (int i = 0; i < kRepeats; i++) {
    // The position alternates between 700 and 705, so each repeat is a real move.
    scene.pointer.state.x = 700 + i % 2 * 5, scene.pointer.state.y = 400;
    scene.pointer.pending = true;
    scene.display.Reset();
    auto start = Clock::now();
    // Both passes are timed and counted as one move, whether the blits come in the pass that polls
    // the pointer or in the one after.
    scene.Pass();
    scene.Pass();
    move_ms += Ms(Clock::now() - start);
    move_pixels += scene.display.pixels_sent, move_blits += scene.display.blits;
  }
  std::printf("pointer move: %.3f ms, %.1f blits, %.0f pixels (two 32x32 squares: %d)\n", move_ms / kRepeats,
              double(move_blits) / kRepeats, double(move_pixels) / kRepeats, 2 * kCursorSide * kCursorSide);
  // Time is judged as a mean, pixels as a total: 50 moves may send 50 * 2 * 32 * 32 = 102,400.
  met = met && move_ms / kRepeats < kPointerMoveMs &&
        move_pixels <= uint64_t(kRepeats) * 2 * kCursorSide * kCursorSide;

  double focus_ms = 0;
  scene.context->focus().FocusFirst();
  scene.Pass();
  // Keys 0 to 38 walk from the first row to the last, key 39 is Home, and the remaining ten go
  // down again.
  for (int i = 0; i < kRepeats; i++) {
    // Down through the list (Home when it reaches the end), as the key arrives from the loop.
    gui::ActionCode key = i % kRows == kRows - 1 ? gui::action::kHome : gui::action::kDown;
    auto start = Clock::now();
    scene.context->focus().OnAction(key);
    scene.Pass();
    focus_ms += Ms(Clock::now() - start);
  }
  std::printf("focus move in %d rows: %.3f ms\n", kRows, focus_ms / kRepeats);
  met = met && focus_ms / kRepeats < kFocusMoveMs;

  // The two drawings alternate, so that both meet the same load of the machine.
  double render_ms = 0, flush_ms = 0, bare_ms = 0;
  BareCairoRows bare_rows(font);
  for (int i = 0; i < kRepeats; i++) {
    // Marking happens before the timer starts, and each label is marked beside its row so that
    // text is rendered again too.
    for (gui::CWidget* row : scene.rows) {
      row->RequestRender();
      for (auto& child : row->children()) child->RequestRender();
    }
    auto start = Clock::now();
    // The compositor's hooks are called directly instead of through a pass, which would run both
    // phases without a point between them to read the clock.
    scene.context->compositor().OnHook(gui::EventHookType::Layout, 0);
    auto rendered = Clock::now();
    scene.context->compositor().InvalidateArea(scene.context->compositor().ScreenRect());
    scene.context->compositor().OnHook(gui::EventHookType::Paint, 1);
    auto flushed = Clock::now();
    bare_rows.Draw();
    auto drawn = Clock::now();
    render_ms += Ms(rendered - start), flush_ms += Ms(flushed - rendered), bare_ms += Ms(drawn - flushed);
  }
  double bare = bare_ms / kRepeats;
  double full = (render_ms + flush_ms) / kRepeats;
  std::printf("full repaint: render %.3f ms + flush %.3f ms = %.3f ms; bare cairo %.3f ms; ratio %.2f\n",
              render_ms / kRepeats, flush_ms / kRepeats, full, bare, bare > 0 ? full / bare : 0);
  met = met && full <= kRepaintOverBare * bare;

  // Each count gets a fresh scene, made before the timer starts. The returned figure is computed
  // before the scene is destroyed, so neither set-up of the context nor teardown is in it.
  auto build = [&](int32_t count) {
    Scene s(font);
    auto start = Clock::now();
    s.Build(count);
    s.Pass();
    return Ms(Clock::now() - start);
  };
  double hundred = build(100), thousand = build(1000);
  std::printf("build 100 rows: %.3f ms; 1,000 rows: %.3f ms; ratio %.2f\n", hundred, thousand,
              thousand / hundred);
  met = met && thousand <= kBuildGrowth * hundred;
  if (!met) std::printf("a toolkit figure missed its mark\n");
  return met ? 0 : 1;
}
