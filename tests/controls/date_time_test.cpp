// The date and time controls: the editor's keys, buttons and pointer, how each field steps and wraps, and
// that only Set writes the bound record.
#include <cstring>

#include "gui/controls/entry/date_container.h"
#include "gui/controls/entry/time_container.h"
#include "gui/toolkit/core/gui_context.h"
#include "gui/toolkit/core/widget.h"
#include "tests/controls/controls_fixture.h"

namespace gui::test {
namespace {

std::vector<uint8_t> TimeValue(const efi::Time& t) {
  std::vector<uint8_t> bytes(sizeof(t));
  std::memcpy(bytes.data(), &t, sizeof(t));
  return bytes;
}

efi::Time Date(uint16_t year, uint8_t month, uint8_t day) {
  efi::Time t{};
  t.year = year, t.month = month, t.day = day, t.hour = 12, t.nanosecond = 77;
  return t;
}

// An event as the front end sees it: the code, the u32 of an editor event, the record of a Set.
struct Heard {
  uint32_t code;
  uint32_t state = 0;
  bool has_data = false;
  efi::Time record{};
};

class EditorOwner : public IControlOwner {
 public:
  void OnControlEvent(uint64_t, uint32_t code, const void* data) override {
    Heard h{code};
    h.has_data = data != nullptr;
    if (data && code == owner_event::kEditorState) std::memcpy(&h.state, data, sizeof(h.state));
    if (data && code == owner_event::kChosen) std::memcpy(&h.record, data, sizeof(h.record));
    heard.push_back(h);
  }
  std::vector<Heard> heard;
};

class DateTimeTest : public ControlsSession {
 protected:
  template <typename Control>
  Control* Make(const efi::Time& value, ValueType type) {
    auto* c = new Control(content());
    c->widget()->SetPosition(20, 20);
    c->widget()->SetSize(240, 30);
    // The attribute set the front end gives date and time questions.
    auto u32 = [](uint32_t v) { return Le(v, 4); };
    static std::vector<std::vector<uint8_t>> keep;
    keep = {u32(10), u32(60), u32(30), u32(0xFF404040), u32(0xFFF08040)};
    std::vector<AttributeEntry> a{{343, keep[0]},
                                  {344, keep[0]},
                                  {345, keep[0]},
                                  {342, keep[0]},
                                  {attribute::kFieldWidth, keep[1]},
                                  {attribute::kFieldHeight, keep[2]},
                                  {attribute::kTextColour, keep[3]},
                                  {attribute::kFocusedText, keep[4]}};
    c->ApplyAttributes(a);
    c->SetValueType(type);
    c->SetValue(TimeValue(value));
    Bind(c);
    c->SetOwner(&heard);
    return c;
  }
  efi::Time Bound(CControlContainer* c) {
    efi::Time t{};
    std::memcpy(&t, c->value().data(), sizeof(t));
    return t;
  }
  std::vector<uint32_t> Codes() const {
    std::vector<uint32_t> codes;
    for (const Heard& h : heard.heard)
      codes.push_back(h.code == owner_event::kEditorState ? h.state : h.code);
    return codes;
  }
  void Key(uint16_t scan, char16_t c = 0) { keys.Press(scan, c); }
  void Click(CWidget* w) {
    int32_t x = w->AbsoluteX() + w->width() / 2, y = w->AbsoluteY() + w->height() / 2;
    pointer.Move(x, y), pointer.Left(x, y), pointer.Move(x, y);
  }
  EditorOwner heard;
};

TEST_F(DateTimeTest, RestShowsMonthFirstAndEditorFieldsArePadded) {
  CDateContainer* date = Make<CDateContainer>(Date(2024, 1, 5), ValueType::Date);
  EXPECT_EQ(date->valueLabel()->text(), u"01/05/2024");
  Enter();
  Settle();
  ASSERT_TRUE(date->editing());
  EXPECT_EQ(date->field(0)->text(), u" 05 ");
  EXPECT_EQ(date->field(1)->text(), u" 01 ");
  EXPECT_EQ(date->field(2)->text(), u"2024");
  EXPECT_EQ(context->focus().current(), date->field(0)->widget());
  EXPECT_TRUE(date->field(0)->widget()->halo());
  // The control grows to the editor's parts and the top margin below them.
  EXPECT_EQ(date->widget()->height(), date->panel()->height());
  EXPECT_EQ(date->panel()->height(), date->setButton()->widget()->top() + 30 + 10);
  EXPECT_EQ(Codes(), (std::vector<uint32_t>{owner_event::kEditorOpened}));

  efi::Time t{};
  t.hour = 7, t.minute = 5, t.second = 9;
  CTimeContainer* time = Make<CTimeContainer>(t, ValueType::Time);
  EXPECT_EQ(time->valueLabel()->text(), u"07:05:09");
  Enter();
  Settle();
  EXPECT_EQ(time->field(0)->text(), u" 07 ");
  EXPECT_EQ(time->field(2)->text(), u"09");
}

TEST_F(DateTimeTest, ValueColoursDifferUntilAStateLook) {
  EXPECT_EQ((new CTimeContainer(content()))->valueLabel()->widget()->foreground(),
            CTimeContainer::kValueText);
  EXPECT_EQ((new CDateContainer(content()))->valueLabel()->widget()->foreground(),
            CDateContainer::kValueText);
}

TEST_F(DateTimeTest, DaysWrapAtTheMonthsLastDayByTheGregorianRule) {
  struct Case {
    efi::Time date;
    bool up;
    int32_t day;
  };
  const Case cases[] = {
      {Date(2023, 2, 28), true, 1},  {Date(2024, 2, 28), true, 29}, {Date(2024, 2, 29), true, 1},
      {Date(2024, 3, 1), false, 31}, {Date(2000, 2, 1), false, 29}, {Date(2100, 2, 1), false, 28},
      {Date(2100, 2, 28), true, 1},  {Date(2024, 4, 30), true, 1},  {Date(2024, 13, 31), true, 32},
  };
  for (const Case& c : cases) {
    CDateContainer* date = Make<CDateContainer>(c.date, ValueType::Date);
    Enter();
    Key(c.up ? efi::scan::kUp : efi::scan::kDown);
    Settle();
    EXPECT_EQ(date->working(CDateContainer::kDay), c.day) << c.date.year << "-" << int(c.date.month);
    date->widget()->RemoveFromParent();
  }
}

TEST_F(DateTimeTest, FieldsWrapAndArrowsCycleTheSelection) {
  CDateContainer* date = Make<CDateContainer>(Date(2100, 12, 1), ValueType::Date);
  Enter();
  Key(efi::scan::kLeft);  // day -> year
  Settle();
  EXPECT_EQ(date->selected(), size_t(CDateContainer::kYear));
  EXPECT_EQ(context->focus().current(), date->field(2)->widget());
  EXPECT_FALSE(date->field(0)->widget()->halo());
  Key(efi::scan::kUp);     // 2100 -> 1990
  Key(efi::scan::kRight);  // year -> day
  Key(efi::scan::kRight);  // day -> month
  Key(efi::scan::kUp);     // 12 -> 1
  Settle();
  EXPECT_EQ(date->working(CDateContainer::kYear), 1990);
  EXPECT_EQ(date->working(CDateContainer::kMonth), 1);
  EXPECT_EQ(date->field(1)->text(), u" 01 ");

  efi::Time t{};
  t.hour = 23, t.minute = 0, t.second = 59;
  CTimeContainer* time = Make<CTimeContainer>(t, ValueType::Time);
  Enter();
  Key(efi::scan::kUp);                            // hour 23 -> 0
  Key(efi::scan::kRight), Key(efi::scan::kDown);  // minute 0 -> 59
  Key(efi::scan::kRight), Key(efi::scan::kUp);    // second 59 -> 0
  Settle();
  EXPECT_EQ(time->working(0), 0);
  EXPECT_EQ(time->working(1), 59);
  EXPECT_EQ(time->working(2), 0);
}

// A time already out of range (a clock that reads 25:61:70) counts on; only the fields' own ends wrap.
TEST_F(DateTimeTest, TimeFieldsOutOfRangeCountOn) {
  struct Case {
    uint8_t hour, minute, second;
    bool up;
    std::array<int32_t, 3> stepped;  // each field stepped once, in turn
  } cases[] = {
      {25, 61, 70, true, {26, 62, 71}},
      {25, 61, 70, false, {24, 60, 69}},
  };
  for (const Case& c : cases) {
    efi::Time t{};
    t.hour = c.hour, t.minute = c.minute, t.second = c.second;
    CTimeContainer* time = Make<CTimeContainer>(t, ValueType::Time);
    Enter();
    for (int field = 0; field < 3; field++) {
      Key(c.up ? efi::scan::kUp : efi::scan::kDown);
      Key(efi::scan::kRight);
    }
    Settle();
    for (size_t f = 0; f < 3; f++) EXPECT_EQ(time->working(f), c.stepped[f]) << c.up << " field " << f;
    time->widget()->RemoveFromParent();
  }
}

TEST_F(DateTimeTest, OnlySetWritesTheRecord) {
  // Enter in the editor: the record, then one close.
  CDateContainer* date = Make<CDateContainer>(Date(2024, 3, 1), ValueType::Date);
  Enter();
  Key(efi::scan::kDown);
  Enter();
  Settle();
  EXPECT_EQ(Codes(), (std::vector<uint32_t>{owner_event::kEditorOpened, owner_event::kChosen,
                                            owner_event::kEditorClosed}));
  EXPECT_EQ(heard.heard[1].record.day, 31);
  EXPECT_EQ(Bound(date).day, 31);
  EXPECT_EQ(Bound(date).hour, 12);  // the rest of the record stays
  EXPECT_EQ(Bound(date).nanosecond, 77u);
  EXPECT_FALSE(date->editing());
  EXPECT_EQ(context->focus().current(), date->widget());

  // Esc: only the close; Cancel: event 9 without data, then the close. The record keeps its date.
  heard.heard.clear();
  Enter();
  Key(efi::scan::kUp);
  Key(efi::scan::kEsc);
  Settle();
  EXPECT_EQ(Codes(), (std::vector<uint32_t>{owner_event::kEditorOpened, owner_event::kEditorClosed}));
  heard.heard.clear();
  Enter();
  Key(efi::scan::kUp);
  Settle();
  Click(date->cancelButton()->widget());
  Settle();
  EXPECT_EQ(Codes(), (std::vector<uint32_t>{owner_event::kEditorOpened, owner_event::kChosen,
                                            owner_event::kEditorClosed}));
  EXPECT_FALSE(heard.heard[1].has_data);
  EXPECT_EQ(Bound(date).day, 31);

  // Time: Set leaves the date half alone.
  efi::Time t = Date(2024, 6, 7);
  t.hour = 1, t.minute = 2, t.second = 3;
  CTimeContainer* time = Make<CTimeContainer>(t, ValueType::Time);
  Enter();
  Key(efi::scan::kUp);
  Settle();
  Click(time->setButton()->widget());
  Settle();
  EXPECT_EQ(Bound(time).hour, 2);
  EXPECT_EQ(Bound(time).year, 2024);
  EXPECT_EQ(Bound(time).day, 7);
}

TEST_F(DateTimeTest, StepButtonsStepAndOnlyAReleaseOutsideCloses) {
  CDateContainer* date = Make<CDateContainer>(Date(2024, 5, 10), ValueType::Date);
  auto* outside = new ProbeContainer(content());
  outside->widget()->SetPosition(280, 200);
  outside->widget()->SetSize(30, 30);
  Enter();
  Settle();
  Click(date->increase(CDateContainer::kMonth)->widget());
  Click(date->decrease(CDateContainer::kDay)->widget());
  Settle();
  EXPECT_TRUE(date->editing());
  EXPECT_EQ(date->working(CDateContainer::kMonth), 6);
  EXPECT_EQ(date->working(CDateContainer::kDay), 9);
  // The focus went back to a field label, so a release elsewhere reaches the control.
  context->focus().SetFocus(date->field(0)->widget());
  Click(outside->widget());
  Settle();
  EXPECT_FALSE(date->editing());
  EXPECT_EQ(Codes().back(), owner_event::kEditorClosed);
  EXPECT_EQ(Bound(date).month, 5);
}

TEST_F(DateTimeTest, DisabledOrHiddenControlsRefuseEnter) {
  for (ControlState s : {ControlState::Disabled, ControlState::Hidden}) {
    CDateContainer* date = Make<CDateContainer>(Date(2024, 5, 10), ValueType::Date);
    date->SetState(s);
    EXPECT_FALSE(date->OnKey(action::kEnter));
    EXPECT_FALSE(date->editing());
    EXPECT_TRUE(heard.heard.empty());
    date->widget()->RemoveFromParent();
  }
}

TEST_F(DateTimeTest, ButtonPicturesGoToTheirLooks) {
  auto* date = Make<CDateContainer>(Date(2024, 3, 7), ValueType::Date);
  constexpr efi::Guid kSetHoverFile = efi::MakeGuid("3F0D6E21-9A4B-4C5D-8E7F-102132435465");
  constexpr uint16_t kIncreaseNormal = 1845, kIncreaseFocused = 1846;
  const auto* g = reinterpret_cast<const uint8_t*>(&kSetHoverFile);
  std::vector<uint8_t> file(g, g + sizeof(kSetHoverFile)), normal = Le(kIncreaseNormal, 2),
                                                           focused = Le(kIncreaseFocused, 2);
  // Increase buttons: normal id 582, focused id 585; the Set button's hover file 531.
  AttributeEntry list[] = {{582, normal}, {585, focused}, {531, file}};
  date->ApplyAttributes(list);
  CImageCache& images = context->images();
  CPushButtonContainer* up = date->increase(0);
  EXPECT_EQ(up->holder()->image(), images.ById(kImagePackageGuid, kIncreaseNormal));
  EXPECT_EQ(up->SlotId(size_t(Look::Focused)), kIncreaseFocused);
  ASSERT_NE(date->setButton()->LookFile(Look::Hover), nullptr);
  EXPECT_EQ(*date->setButton()->LookFile(Look::Hover), kSetHoverFile);
  // Each look keeps its own picture: the focused one shows only while the button has the focus.
  up->SetFocused(true);
  up->UpdateStateLook();
  EXPECT_EQ(up->holder()->image(), images.ById(kImagePackageGuid, kIncreaseFocused));
}

}  // namespace
}  // namespace gui::test
