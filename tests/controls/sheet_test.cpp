// Every control in its looks on one sheet, saved as controls_sheet.png in the working folder (the build
// folder under ctest) for looking at; the checks catch text that is cut off or lost against its background.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "gui/controls/choice/one_of_container.h"
#include "gui/controls/choice/toggle_switch_container.h"
#include "gui/controls/display/caption_container.h"
#include "gui/controls/display/clock_container.h"
#include "gui/controls/display/gauge_container.h"
#include "gui/controls/display/image_button_container.h"
#include "gui/controls/display/picture_container.h"
#include "gui/controls/display/progress_bar_container.h"
#include "gui/controls/display/separator_container.h"
#include "gui/controls/display/spinner_container.h"
#include "gui/controls/entry/date_container.h"
#include "gui/controls/entry/edit_box_container.h"
#include "gui/controls/entry/push_button_container.h"
#include "gui/controls/entry/time_container.h"
#include "gui/controls/graph/curve_chart_container.h"
#include "gui/controls/graph/fan_curve_container.h"
#include "gui/toolkit/core/gui_context.h"
#include "gui/toolkit/core/widget.h"
#include "resources/embedded.h"
#include "tests/controls/controls_fixture.h"

namespace gui::test {
namespace {

// Builds one 720 by 760 page with a grid of controls, lets the toolkit paint it into a fake
// display, then judges the painted pixels. The fixture owns the display, the input fakes and the
// context, and its helpers create a control, place it by column and row and bind its value. The
// test adds the upper rows itself, then calls Graphs and Dates for the lower half, and collects in
// a list the widgets whose text must be readable. Painting happens in the passes after that, so
// Ink, which reads the display, has to come last.
constexpr uint32_t kSheetWidth = 720, kSheetHeight = 760;
constexpr uint32_t kPage = 0xFF1B2230, kWhite = 0xFFFFFFFF, kGold = 0xFFF2B700, kGrey = 0xFF8A93A6;
// Threshold for red plus green, blue left out. White gives 510 and gold 242 + 183 = 425, both
// above 352; the disabled grey gives 138 + 147 = 285 and the page 61, both below. A new text
// colour has to clear this sum before its widget can go on the checked list.
constexpr uint32_t kBrightSum = 0x160;
// Three columns of 240 fill the width of 720. A box of 200 starting 16 in leaves 40 pixels free
// before the box in the next column.
constexpr int32_t kColumn = 240, kRow = 46, kBoxWidth = 200, kBoxHeight = 32, kLeft = 16, kTop = 30;

std::vector<uint8_t> U32Bytes(uint32_t v) { return Le(v, 4); }

// Answers with a fixed time, the same one that Dates binds, so that what is drawn from it does not
// change from run to run.
struct SheetTime : IControlServices {
  bool ReadTime(efi::Time& time) override {
    time = efi::Time{2024, 3, 2, 9, 5, 0, 0, 0, 0, 0, 0};
    return true;
  }
};

class Sheet : public ::testing::Test {
 protected:
  // The page is created before any other control of the sheet, as the first one this fixture puts
  // in the content layer. The key, pointer and mapper fakes are connected before the screen is
  // built.
  Sheet() {
    context = new CGuiContext(display, clock);
    app().SetKeySource(&keys);
    app().SetKeyMapper(&mapper);
    app().SetPointerProvider(&pointer);
    context->BuildScreen();
    context->SetImageSource(&pictures);
    SetControlServices(&time);
    resources::EmbeddedBlob font = resources::EmbeddedFont();
    context->fonts().SetEmbedded({font.data, font.size});
    auto* page = new ProbeContainer(content(), kPage);
    page->widget()->SetSize(int32_t(kSheetWidth), int32_t(kSheetHeight));
  }
  // The context goes first, while the services are still registered. The registered pointer refers
  // to a member of this fixture, so it has to be cleared before that member is destroyed.
  ~Sheet() override {
    context.Reset();
    SetControlServices(nullptr);
  }
  CGuiApplication& app() { return context->application(); }
  CWidget* content() { return context->ContentLayer(); }

  // The looks' colours as the front end gives them: light text on the dark page, gold when focused.
  void Style(CControlContainer* control, int32_t column, int32_t row) {
    // These vectors have names so that their bytes live until ApplyAttributes has returned.
    auto text = U32Bytes(kWhite), focused = U32Bytes(kGold), disabled = U32Bytes(kGrey);
    std::vector<AttributeEntry> a{{attribute::kTextColour, text},
                                  {attribute::kFocusedText, focused},
                                  {attribute::kDisabledText, disabled}};
    // Column 1, row 4 lands at x = 16 + 240 = 256 and y = 30 + 4 * 46 = 214. Callers that want
    // another width or position must set it after Style, which overwrites both.
    control->widget()->SetPosition(kLeft + column * kColumn, kTop + row * kRow);
    control->widget()->SetSize(kBoxWidth, kBoxHeight);
    control->ApplyAttributes(a);
    control->widget()->SetEnabled(true);
  }
  CCaptionContainer* Caption(std::u16string_view text, int32_t column, int32_t row) {
    auto* c = new CCaptionContainer(content());
    Style(c, column, row);
    c->SetValueType(ValueType::Text);
    c->SetValue(TextValue(text));
    return c;
  }
  // Type, kind and options are in place before the value is bound, so the control already has its
  // options when the value arrives. The value is passed as two bytes.
  COneOfContainer* Choice(std::vector<std::u16string> options, uint16_t value, int32_t column, int32_t row) {
    auto* box = new COneOfContainer(content());
    box->SetValueType(ValueType::OneOfText);
    box->SetValueKind(ValueKind::OneOf);
    box->SetConstraints(OneOf(std::move(options)));
    Style(box, column, row);
    box->SetValue(Le(value, 2));
    return box;
  }
  // Takes over the constraints record and the value. The alignment goes in as a second, one-entry
  // attribute list after the colours from Style, and the value is bound last.
  CEditBoxContainer* Edit(ValueType type, std::unique_ptr<Constraints> record, std::vector<uint8_t> value,
                          int32_t column, int32_t row) {
    auto* box = new CEditBoxContainer(content());
    box->SetConstraints(std::move(record));
    box->SetValueType(type);
    Style(box, column, row);
    std::vector<uint8_t> centred{1};
    AttributeEntry align{attribute::kEditVerticalAlign, centred};
    box->ApplyAttributes({&align, 1});
    box->SetValue(std::move(value));
    return box;
  }
  // Bright pixels (text) inside a control's rectangle, and whether any touch its right edge.
  std::vector<CWidget*> Dates();
  void Graphs();
  // Counts what is on the display now, so it means nothing before a pass has painted the widget.
  // It cannot tell text from a bright background: anything above the threshold inside the
  // rectangle counts.
  int Ink(CWidget* w, bool* at_edge) {
    int ink = 0;
    *at_edge = false;
    for (int32_t y = w->AbsoluteY(); y < w->AbsoluteY() + w->height(); y++)
      for (int32_t x = w->AbsoluteX(); x < w->AbsoluteX() + w->width(); x++) {
        uint32_t p = display.Pixel(x, y);
        bool bright = (p >> 16 & 0xFF) + (p >> 8 & 0xFF) > kBrightSum;
        ink += bright;
        // The column tested is one in from the last. For a box at x = 16 and 200 wide that is 214;
        // bright pixels in column 215 add to the count but do not set the flag.
        if (bright && x == w->AbsoluteX() + w->width() - 2) *at_edge = true;
      }
    return ink;
  }

  SheetTime time;
  EmbeddedPictures pictures;
  FakeDisplay display{kSheetWidth, kSheetHeight};
  ManualClock clock;
  ScriptedKeys keys;
  TestKeyMapper mapper;
  ScriptedPointer pointer;
  // Declared last, so it is destroyed before the display, clock and input fakes it was given, even
  // without the explicit reset.
  CRefPtr<CGuiContext> context;
};

// Below the first controls: dates and times at rest and editing, returns the widgets that show text.
std::vector<CWidget*> Sheet::Dates() {
  efi::Time when{2024, 3, 2, 9, 5, 0, 0, 0, 0, 0, 0};
  std::vector<uint8_t> bytes(sizeof(when));
  // The controls are given the bytes of the whole time structure, for the date as well as for the
  // time.
  std::memcpy(bytes.data(), &when, sizeof(when));
  std::vector<CWidget*> shown;
  // Shared by both kinds through their base class. The type is set before the value, and the
  // control is returned so that the caller can go on with it.
  auto date_time = [&](CDateTimeContainer* c, ValueType type, int32_t row) {
    Style(c, 0, row);
    std::vector<uint8_t> ten = U32Bytes(10), field_w = U32Bytes(60), field_h = U32Bytes(30);
    std::vector<AttributeEntry> a{{342, ten},
                                  {343, ten},
                                  {344, ten},
                                  {345, ten},
                                  {attribute::kFieldWidth, field_w},
                                  {attribute::kFieldHeight, field_h}};
    c->ApplyAttributes(a);
    c->SetValueType(type);
    c->SetValue(bytes);
    c->widget()->SetEnabled(true);
    c->SetState(ControlState::Normal);
    return c;
  };
  shown.push_back(date_time(new CDateContainer(content()), ValueType::Date, 8)->widget());
  shown.push_back(date_time(new CTimeContainer(content()), ValueType::Time, 9)->widget());
  // This one is left out of the returned list, so it is there for the picture and no pixel check
  // covers it.
  CDateTimeContainer* open = date_time(new CDateContainer(content()), ValueType::Date, 10);
  open->widget()->SetWidth(kBoxWidth + 20);
  open->RegisterFocus();
  open->widget()->SetVisible(true);
  // Focus is moved before the keys, which go straight to the control's OnKey and not through the
  // scripted key source.
  context->focus().SetFocus(open->widget());
  open->OnKey(action::kEnter);
  open->OnKey(action::kRight);
  return shown;
}

// Gauge, chart, fan curve and pictures in the two right columns of the lower half.
void Sheet::Graphs() {
  // Row 8 of the grid: 30 + 8 * 46 = 398. Everything below is placed relative to this line.
  int32_t top = kTop + 8 * kRow;
  auto* gauge = new CGaugeContainer(content());
  gauge->widget()->SetPosition(kLeft + kColumn, top);
  gauge->widget()->SetSize(180, 180);
  gauge->widget()->SetBackground(0xFFE8ECF2);
  // The end angle runs past a full turn so that it stays larger than the start: 405 - 135 is a
  // sweep of 270 degrees.
  std::vector<uint8_t> start = U32Bytes(135), end = U32Bytes(405);
  std::vector<AttributeEntry> ga{{attribute::kStartAngle, start}, {attribute::kEndAngle, end}};
  gauge->ApplyAttributes(ga);
  gauge->SetValueType(ValueType::U16);
  gauge->SetValue(Le(450, 2));

  FanCurveSet set;
  set.SetWord(FanCurveSet::kProfile, uint32_t(FanProfile::Manual));
  const int32_t t[] = {0, 40, 80, 130, 190}, d[] = {100, 80, 55, 25, 5};
  for (size_t i = 0; i < 5; i++) set.SetPoint(FanCurveSet::kManualCurve, i, t[i], d[i]);
  // The same bytes feed both the chart and the fan curve control, so both show one set of points.
  auto chart_bytes = set.Bytes();
  std::array<uint8_t, 16> curve_mode{1, 0, 0, 0, 0, 0, 100, 0};
  auto* chart = new CCurveChartContainer(content());
  chart->widget()->SetPosition(kLeft + 2 * kColumn, top);
  chart->widget()->SetSize(kBoxWidth, 110);
  chart->widget()->SetBackground(0xFF2A3344);
  std::vector<uint8_t> width = U32Bytes(kBoxWidth);
  std::vector<AttributeEntry> ca{{attribute::kWidth, width},
                                 {attribute::kChartParameters, curve_mode},
                                 {attribute::kFanCurves, chart_bytes}};
  chart->ApplyAttributes(ca);

  // Differs from curve_mode in the first byte alone: 1 goes with the chart that is given fan
  // curves, 0 with the one that is fed samples.
  std::array<uint8_t, 16> graph_mode{0, 0, 0, 0, 0, 0, 100, 0};
  auto* history = new CCurveChartContainer(content());
  history->widget()->SetPosition(kLeft + 2 * kColumn, top + 120);
  history->widget()->SetSize(kBoxWidth, 60);
  history->widget()->SetBackground(0xFF2A3344);
  std::vector<AttributeEntry> ha{{attribute::kWidth, width}, {attribute::kChartParameters, graph_mode}};
  history->ApplyAttributes(ha);
  // One sample for each pixel of the width. The values swing between 15 and 85, so the conversion
  // to unsigned never meets a negative number.
  for (int i = 0; i < int(kBoxWidth); i++) history->PushSample(uint16_t(50 + 35 * std::sin(i / 14.0)));

  auto* fan = new CFanCurveContainer(content());
  fan->widget()->SetPosition(kLeft + 2 * kColumn, top + 190);
  fan->widget()->SetSize(kBoxWidth, 110);
  fan->widget()->SetBackground(0xFF2A3344);
  AttributeEntry fa{attribute::kFanCurves, chart_bytes};
  fan->ApplyAttributes({&fa, 1});
  for (size_t i = 0; i < 5; i++) {
    auto* p = new CPushButtonContainer(fan->pointLayer());
    p->widget()->SetSize(10, 10);
    p->widget()->SetBackground(0xFFF2B700);
    // Subtracting 5 centres the 10 pixel button on its point. The third is raised by 15 more, so
    // for (80, 55) its centre sits at (80, 40), visibly off the stored curve.
    p->widget()->SetPosition(t[i] - 5, d[i] - 5 + (i == 2 ? -15 : 0));
  }
  fan->SetProfile(FanProfile::Manual);

  std::vector<uint8_t> normal = Le(2560, 2), focused = Le(2561, 2);
  std::vector<AttributeEntry> ia{{372, normal}, {373, focused}};
  for (int i = 0; i < 2; i++) {
    auto* button = new CImageButtonContainer(content());
    button->widget()->SetPosition(kLeft + kColumn + i * 48, top + 200);
    button->widget()->SetSize(32, 32);
    button->ApplyAttributes(ia);
    // Both buttons carry both picture ids; the second one is focused, so the two looks stand side
    // by side.
    if (i) button->OnFocusIn();
  }
  auto* picture = new CPictureContainer(content());
  picture->widget()->SetPosition(kLeft + kColumn + 100, top + 200);
  picture->widget()->SetSize(64, 32);
  std::vector<uint8_t> fill = Le(1838, 2);
  AttributeEntry pa{372, fill};
  picture->ApplyAttributes({&pa, 1});
}

TEST_F(Sheet, EveryControlInItsLooks) {
  std::vector<CWidget*> texts;
  texts.push_back(Caption(u"Boot options", 0, 0)->widget());
  CCaptionContainer* focused_caption = Caption(u"Focused caption", 0, 1);
  // Calling OnFocusIn directly, without the focus manager, lets several controls show their
  // focused look at the same time.
  focused_caption->OnFocusIn();
  CCaptionContainer* disabled_caption = Caption(u"Disabled caption", 0, 2);
  // Disabled text is grey and falls below the brightness threshold, so this caption must stay off
  // the checked list; the disabled edit box further down does too.
  disabled_caption->SetState(ControlState::Disabled);
  texts.push_back(focused_caption->widget());

  texts.push_back(Choice({u"Auto", u"On", u"Off"}, 2, 1, 0)->widget());
  COneOfContainer* focused_choice = Choice({u"Enabled", u"Disabled"}, 0, 1, 1);
  focused_choice->OnFocusIn();
  // The value bound is 0, yet the check at the end expects the third option's text, without its
  // bracketed prefix.
  COneOfContainer* status = Choice({u"A", u"B", u"[:S07..R....]Warning"}, 0, 1, 2);
  COneOfContainer* open = Choice({u"Legacy", u"UEFI only", u"Both, UEFI first"}, 1, 1, 4);
  open->OpenList();

  texts.push_back(Edit(ValueType::U8, Range(10, 100, 0, DisplayFlag::Unsigned), Le(50, 1), 2, 0)->widget());
  CEditBoxContainer* focused_edit = Edit(ValueType::String, Lengths(0, 16), TextValue(u"Workstation"), 2, 1);
  focused_edit->OnFocusIn();
  Edit(ValueType::Password, Lengths(0, 8), TextValue(u"secret"), 2, 2);
  CEditBoxContainer* disabled_edit =
      Edit(ValueType::U16, Range(0, 65535, 0, DisplayFlag::Hexadecimal), Le(0xBEEF, 2), 2, 3);
  disabled_edit->SetState(ControlState::Disabled);
  texts.push_back(focused_edit->widget());

  for (uint8_t on : {1, 0}) {
    auto* toggle = new CToggleSwitchContainer(content());
    // The switch that is on goes in row 4, the one that is off in row 5.
    Style(toggle, 0, 4 + (on ? 0 : 1));
    toggle->widget()->SetWidth(kBoxWidth / 2);
    toggle->ApplyAttributes({});
    toggle->SetValue({on});
    if (on) toggle->OnFocusIn();
  }

  for (int i = 0; i < 2; i++) {
    auto* button = new CPushButtonContainer(content());
    Style(button, 0, 6);
    // Two buttons share one cell, so the width and left edge from Style are replaced: 96 wide at x
    // = 16 and x = 116, with 4 pixels between them.
    button->widget()->SetWidth(kBoxWidth / 2 - 4);
    button->widget()->SetLeft(kLeft + i * kBoxWidth / 2);
    button->widget()->SetBorder(true);
    button->widget()->SetFill(true);
    button->SetValueType(ValueType::Text);
    button->SetValue(TextValue(i ? u"Cancel" : u"Save"));
    if (i == 0) button->OnFocusIn();
    texts.push_back(button->widget());
  }

  auto* progress = new CProgressBarContainer(content());
  progress->widget()->SetPosition(kLeft + 2 * kColumn, kTop + 4 * kRow);
  progress->widget()->SetSize(kBoxWidth, kBoxHeight / 2);
  progress->SetProgress(Le(2, 4), 3);
  auto* separator = new CSeparatorContainer(content());
  separator->widget()->SetPosition(kLeft, kTop + 7 * kRow);
  separator->widget()->SetSize(int32_t(kSheetWidth) - 2 * kLeft, kBoxHeight / 3);
  separator->ApplyAttributes({});

  auto* spinner = new CSpinnerContainer(content());
  // Centres the 32 pixel spinner in the third column: 16 + 480 + 100 - 16 = 580.
  spinner->widget()->SetPosition(kLeft + 2 * kColumn + kBoxWidth / 2 - kBoxHeight / 2,
                                 kTop + 7 * kRow + kBoxHeight / 2);
  spinner->widget()->SetSize(kBoxHeight, kBoxHeight);

  auto* clock_control = new CClockContainer(content());
  clock_control->widget()->SetPosition(kLeft + 2 * kColumn, kTop + 5 * kRow);
  clock_control->widget()->SetSize(kBoxWidth, 2 * kBoxHeight);
  clock_control->ApplyAttributes({});

  Graphs();
  // Kept in a variable because the insert needs both iterators from one vector, and a second call
  // would build the controls again. Dates comes last, so its focus change follows every direct
  // OnFocusIn above.
  std::vector<CWidget*> more = Dates();
  texts.insert(texts.end(), more.begin(), more.end());

  // Nothing built so far has been checked; the pixel checks below depend on what these passes
  // paint.
  for (int i = 0; i < 4; i++) app().RunPass(LoopKind::Main);
  // Written before the checks, so the picture is there to look at when one of them fails.
  display.SavePng("controls_sheet.png");

  for (CWidget* w : texts) {
    bool at_edge = false;
    // Ink also fills at_edge, so this line must stay ahead of the next. Both are expectations that
    // do not stop the test, so one run reports each failing widget with its place on the picture.
    EXPECT_GT(Ink(w, &at_edge), 20) << "no readable text at " << w->AbsoluteX() << "," << w->AbsoluteY();
    EXPECT_FALSE(at_edge) << "text cut at " << w->AbsoluteX() << "," << w->AbsoluteY();
  }
  EXPECT_EQ(status->text(), u"Warning");
  EXPECT_TRUE(open->list()->widget()->visible());
}

}  // namespace
}  // namespace gui::test
