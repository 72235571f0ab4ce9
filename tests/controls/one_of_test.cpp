// The option list and the one-of driven by keys and pointer: choosing, stepping, dismissing, the colour
// header and the status marker, and rows that a new record no longer needs.
#include "gui/controls/choice/one_of_container.h"
#include "gui/controls/choice/option_button_item_container.h"
#include "gui/controls/choice/option_item_container.h"
#include "gui/controls/display/caption_container.h"
#include "gui/toolkit/core/gui_context.h"
#include "gui/toolkit/core/widget.h"
#include "tests/controls/controls_fixture.h"

namespace gui::test {
namespace {

class OneOfTest : public ControlsSession {
 protected:
  // `attributes` come before the options, as the widget factory gives them.
  COneOfContainer* MakeOneOf(std::vector<std::u16string> options, uint16_t value,
                             std::span<const AttributeEntry> attributes = {}) {
    auto* box = new COneOfContainer(content());
    box->widget()->SetPosition(10, 10);
    box->widget()->SetSize(200, 30);
    if (!attributes.empty()) box->ApplyAttributes(attributes);
    box->SetValueType(ValueType::OneOfText);
    box->SetValueKind(ValueKind::OneOf);
    box->SetConstraints(OneOf(std::move(options)));
    box->ApplyAttributes({});
    box->SetValue(Le(value, 2));
    Bind(box);
    // The front end stores the choice and binds the new value, as the item handler does.
    owner.on_event = [box](const OwnerEventRecord& e) {
      if (e.code == owner_event::kChosen) box->SetValue(Le(e.number, 2));
    };
    Passes(1);
    return box;
  }
  COptionListContainer* MakeList(std::vector<std::u16string> options) {
    auto* list = new COptionListContainer(content());
    list->widget()->SetPosition(10, 10);
    list->widget()->SetSize(200, 200);
    list->SetValueType(ValueType::OneOfText);
    list->SetConstraints(OneOf(std::move(options)));
    list->SetValue(Le(0, 2));
    Bind(list);
    return list;
  }
};

TEST_F(OneOfTest, EnterDownDownEnterChoosesTheThirdOption) {
  COneOfContainer* box = MakeOneOf({u"Auto", u"On", u"Off"}, 0);
  EXPECT_EQ(box->text(), u"Auto");
  Enter();
  Settle();
  EXPECT_TRUE(box->open());
  EXPECT_TRUE(box->list()->widget()->visible());
  Down(), Down(), Enter();
  Settle();
  ASSERT_EQ(owner.Codes(), std::vector<uint32_t>{owner_event::kChosen});
  EXPECT_EQ(owner.events[0].number, 2u);
  EXPECT_FALSE(box->open());
  EXPECT_FALSE(box->list()->widget()->visible());
  EXPECT_EQ(box->text(), u"Off");
  EXPECT_EQ(box->label()->text(), u"Off");
}

TEST_F(OneOfTest, ClosingWithoutAChoiceReportsNothing) {
  struct Case {
    const char* name;
    std::function<void(COneOfContainer*)> close;
  };
  const Case cases[] = {
      {"left", [this](COneOfContainer*) { keys.Press(efi::scan::kLeft); }},
      {"escape", [this](COneOfContainer*) { keys.Press(efi::scan::kEsc); }},
      {"focus lost", [](COneOfContainer* b) { b->OnFocusOut(); }},
      {"click on the box", [this](COneOfContainer*) { pointer.Left(20, 20), pointer.Move(20, 20); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    owner.events.clear();
    COneOfContainer* box = MakeOneOf({u"A", u"B", u"C"}, 1);
    Enter();
    Down();
    Settle();
    ASSERT_TRUE(box->open());
    c.close(box);
    Settle();
    EXPECT_FALSE(box->open());
    EXPECT_TRUE(owner.events.empty());
    EXPECT_EQ(box->text(), u"B");
    box->widget()->RemoveFromParent();
  }
}

TEST_F(OneOfTest, ClickingAnOptionChoosesIt) {
  COneOfContainer* box = MakeOneOf({u"Auto", u"On", u"Off"}, 0);
  pointer.Left(20, 20), pointer.Move(20, 20);
  Settle();
  ASSERT_TRUE(box->open());
  CWidget* row = box->list()->Item(1)->widget();
  int32_t x = row->AbsoluteX() + 20, y = row->AbsoluteY() + row->height() / 2;
  pointer.Left(x, y), pointer.Move(x, y);
  Settle();
  ASSERT_EQ(owner.Codes(), std::vector<uint32_t>{owner_event::kChosen});
  EXPECT_EQ(owner.events[0].number, 1u);
  EXPECT_EQ(box->text(), u"On");
  EXPECT_FALSE(box->open());
}

// The drop button is a push button of its own at the box's right end: its click opens the list and gives the
// box the focus, the next one closes it again; neither reports to the owner. In status mode it is hidden.
TEST_F(OneOfTest, TheDropButtonTogglesTheList) {
  COneOfContainer* box = MakeOneOf({u"Auto", u"On", u"Off"}, 0);
  auto* other = new CCaptionContainer(content());
  other->widget()->SetPosition(10, 150);
  other->widget()->SetSize(100, 30);
  other->SetState(ControlState::Normal);
  other->Enable(true);
  other->RegisterFocus();
  box->RegisterFocus();
  context->focus().SetFocus(other->widget());
  CWidget* button = box->dropButton()->widget();
  ASSERT_TRUE(button->visible());
  EXPECT_EQ(button->AbsoluteX() + button->width(), 10 + box->widget()->width());
  EXPECT_EQ(button->height(), COneOfContainer::kDefaultDropSize);
  int32_t x = button->AbsoluteX() + button->width() / 2, y = button->AbsoluteY() + button->height() / 2;
  pointer.Left(x, y), pointer.Move(x, y);
  Settle();
  EXPECT_TRUE(box->open());
  EXPECT_EQ(context->focus().current(), box->widget());
  pointer.Left(x, y), pointer.Move(x, y);
  Settle();
  EXPECT_FALSE(box->open());
  EXPECT_TRUE(owner.events.empty());

  COneOfContainer* status = MakeOneOf({u"Enabled", u"Disabled", u"[:S03..R....]Warm running"}, 0);
  EXPECT_FALSE(status->dropButton()->widget()->visible());
}

TEST_F(OneOfTest, PlusAndMinusStepWithoutOpeningAndWrap) {
  COneOfContainer* box = MakeOneOf({u"A", u"B", u"C"}, 2);
  Type(u"+");
  Settle();
  EXPECT_FALSE(box->open());
  ASSERT_EQ(owner.events.size(), 1u);
  EXPECT_EQ(owner.events[0].number, 0u);
  Type(u"-");
  Settle();
  ASSERT_EQ(owner.events.size(), 2u);
  EXPECT_EQ(owner.events[1].number, 2u);
  EXPECT_EQ(box->text(), u"C");
}

TEST_F(OneOfTest, StatusMarkerShowsItsTextAndHidesTheThirdOption) {
  // "[" ":" mode "03" .. "R" .... "]" then the text: three characters in red.
  COneOfContainer* box = MakeOneOf({u"Enabled", u"Disabled", u"[:S03..R....]Warm running"}, 0);
  EXPECT_EQ(box->look(), ValueLook::Status);
  EXPECT_EQ(box->text(), u"War");
  EXPECT_EQ(box->label()->widget()->foreground(), StatusMarker::kRed);
  EXPECT_EQ(box->list()->count(), 2);
  Enter();
  Down(), Down(), Enter();  // the hidden third option cannot be reached
  Settle();
  ASSERT_EQ(owner.events.size(), 1u);
  EXPECT_EQ(owner.events[0].number, 1u);

  COneOfContainer* plain = MakeOneOf({u"Enabled", u"Disabled", u"[:N03..R....]Warm"}, 1);
  EXPECT_EQ(plain->look(), ValueLook::Choice);
  EXPECT_EQ(plain->text(), u"Disabled");
}

TEST_F(OneOfTest, ColourHeaderAndTextsTooShortForIt) {
  struct Case {
    std::u16string option, shown;
    uint32_t colour;
  };
  const Case cases[] = {
      {u"[:C 05 FFFF0000 FF000000 Hello World", u"Hello", 0xFFFF0000},
      // Lower-case digits count as 0.
      {u"[:C 03 ff0000FF 00000000 Hey you", u"Hey", 0x000000FF},
      // Announcing more characters than there are takes what exists.
      {u"[:C 09 FF00FF00 00000000 Hi", u"Hi", 0xFF00FF00},
      // Too short for the header: a plain text.
      {u"[:C 05 FFFF", u"[:C 05 FFFF", 0},
  };
  for (const Case& c : cases) {
    auto* list = MakeList({c.option, u"Other"});
    COptionItemContainer* item = list->Item(0);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text(), c.shown);
    if (c.colour) {
      EXPECT_EQ(item->TextColour(Look::Normal), c.colour);
    }
    list->widget()->RemoveFromParent();
  }
}

TEST_F(OneOfTest, ListKeysMoveTheHighlightAndEscapeReturnsToTheSelection) {
  std::vector<std::u16string> texts;
  for (int i = 0; i < 12; i++) texts.push_back(u"Option " + SignedToDecimal(i));
  auto* list = MakeList(texts);
  EXPECT_EQ(list->VisibleRows(), 10);
  keys.Press(efi::scan::kEnd);
  Settle();
  EXPECT_EQ(list->highlighted(), 11);
  Down();  // no wrap
  Settle();
  EXPECT_EQ(list->highlighted(), 11);
  keys.Press(efi::scan::kHome);
  Up();
  Settle();
  EXPECT_EQ(list->highlighted(), 0);
  Down(), Down();
  keys.Press(efi::scan::kEsc);
  Settle();
  EXPECT_EQ(owner.Codes(), std::vector<uint32_t>{owner_event::kDismissed});
  EXPECT_TRUE(list->Item(0)->focused());
  EXPECT_FALSE(list->Item(2)->focused());
}

TEST_F(OneOfTest, ANewRecordDropsRowsItNoLongerNeeds) {
  auto* list = MakeList({u"A", u"B", u"C", u"D"});
  list->SetValue(Le(3, 2));
  EXPECT_EQ(list->highlighted(), 3);
  list->SetConstraints(OneOf({u"A", u"B"}));
  EXPECT_EQ(list->count(), 2);
  EXPECT_EQ(list->ContentWidget()->children().size(), 2u);
  EXPECT_EQ(list->selected(), 1);
  EXPECT_EQ(list->highlighted(), 1);
  // A value naming no option (also a negative one) changes nothing.
  list->SetValue(Le(uint16_t(-1), 2));
  EXPECT_EQ(list->selected(), 1);
  Enter();
  Settle();
  ASSERT_EQ(owner.events.size(), 1u);
  EXPECT_EQ(owner.events[0].number, 1u);
}

TEST_F(OneOfTest, StepOnADisabledListKeepsItDisabled) {
  auto* list = MakeList({u"A", u"B"});
  EXPECT_TRUE(list->OnKey(action::kPlus));
  EXPECT_EQ(owner.events.size(), 1u);
  EXPECT_TRUE(list->widget()->enabled());
  list->widget()->SetEnabled(false);
  list->OnKey(action::kPlus);
  EXPECT_FALSE(list->widget()->enabled());
}

TEST_F(OneOfTest, ADropPictureReplacesTheArrowAndTheFontReachesTheList) {
  constexpr efi::Guid kDrop = efi::MakeGuid("4B8E2F13-6C7D-4A9B-8E0F-1A2B3C4D5E6F");
  constexpr efi::Guid kFont = efi::MakeGuid("4B8E2F13-6C7D-4A9B-8E0F-1A2B3C4D5E70");
  const auto* d = reinterpret_cast<const uint8_t*>(&kDrop);
  const auto* f = reinterpret_cast<const uint8_t*>(&kFont);
  std::vector<uint8_t> drop(d, d + sizeof(kDrop)), font(f, f + sizeof(kFont));
  COneOfContainer* box = MakeOneOf({u"Auto", u"On"}, 0);
  // The arrow's middle, under the drop button at the right end of the box.
  CWidget* button = box->dropButton()->widget();
  int32_t x = button->AbsoluteX() + button->width() / 2, y = button->AbsoluteY() + button->height() / 2;
  EXPECT_EQ(y, 10 + 15);
  Settle();
  uint32_t arrow = display.Pixel(x, y);
  EXPECT_EQ(arrow, COneOfContainer::kArrowColour);
  AttributeEntry list[] = {{attribute::kNormalFile, drop}, {attribute::kFontGuid, font}};
  box->ApplyAttributes(list);
  box->widget()->RequestRender();
  Settle();
  EXPECT_NE(display.Pixel(x, y), arrow);
  // The picture belongs to the drop button: the box itself shows none.
  EXPECT_FALSE(box->widget()->DrawsImage());
  ASSERT_NE(box->list()->FontGuid(), nullptr);
  EXPECT_EQ(*box->list()->FontGuid(), kFont);
}

// A row starts with the control's own colours (dark text, nothing for the other looks); the one-of's list
// gives its rows the item colours its attributes name, and a row that took the focus shows its colour.
TEST_F(OneOfTest, RowsStartWithTheBaseColoursUntilTheListGivesThem) {
  constexpr uint32_t kBaseText = 0xFF404040, kWhite = 0xFFFFFFFF, kGold = 0xFFF2B700;
  COptionListContainer* bare = MakeList({u"Auto", u"On"});
  ASSERT_NE(bare->Item(1), nullptr);
  EXPECT_EQ(bare->Item(1)->TextColour(Look::Normal), kBaseText);
  EXPECT_EQ(bare->Item(1)->TextColour(Look::Focused), 0u);
  EXPECT_EQ(bare->Item(1)->TextColour(Look::Hover), 0u);

  auto white = Le(kWhite, 4), gold = Le(kGold, 4);
  const uint32_t first = attribute::kFirstItemColour;
  AttributeEntry rows[] = {{first, white}, {first + 2, gold}, {first + 4, gold}};
  COneOfContainer* box = MakeOneOf({u"Auto", u"On", u"Off"}, 0, rows);
  Enter();
  Settle();
  ASSERT_TRUE(box->open());
  COptionItemContainer* row = box->list()->Item(2);
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->TextColour(Look::Normal), kWhite);
  EXPECT_EQ(row->TextColour(Look::Focused), kGold);
  EXPECT_EQ(row->TextColour(Look::Hover), kGold);
  EXPECT_EQ(row->label()->widget()->foreground(), kWhite);
  Down(), Down();
  Settle();
  EXPECT_EQ(row->label()->widget()->foreground(), kGold);
}

TEST_F(OneOfTest, AStandAloneOptionButtonReportsToItsOwnOwner) {
  auto* item = new COptionButtonItemContainer(content(), 120);
  item->widget()->SetPosition(10, 10);
  item->SetValueType(ValueType::Text);
  item->ApplyAttributes({});
  item->SetValue(TextValue(u"Restore"));
  Bind(item, false);
  EXPECT_FALSE(item->OnKey(action::kTab));
  EXPECT_TRUE(item->OnKey(action::kEnter));
  EXPECT_EQ(owner.Codes(), std::vector<uint32_t>{owner_event::kChosen});
  // Without an owner item it still takes Enter, and says nothing.
  owner.events.clear();
  item->SetOwnerValue(CControlContainer::kNoOwnerToo);
  EXPECT_TRUE(item->OnKey(action::kEnter));
  EXPECT_TRUE(owner.events.empty());
  // It holds the focus itself, as a control does.
  item->OnFocusIn();
  EXPECT_TRUE(item->focused());
  EXPECT_EQ(context->FocusRelay(), item->widget());
}

TEST_F(OneOfTest, AChoiceThatRemovesTheControlIsSafe) {
  COneOfContainer* box = MakeOneOf({u"A", u"B"}, 0);
  // The owner rebuilds the page: the control goes while its event is being delivered.
  owner.on_event = [box](const OwnerEventRecord&) { box->widget()->RemoveFromParent(); };
  Enter(), Down(), Enter();
  Settle();
  EXPECT_EQ(owner.events.size(), 1u);
}

// An open list holds the page's timed refresh; a control that goes with its list open (its page rebuilt under
// it) gives the refresh back.
TEST_F(OneOfTest, AnOpenListHoldsTheTimedRefreshUntilItClosesOrGoes) {
  COneOfContainer* box = MakeOneOf({u"A", u"B"}, 0);
  Enter();
  Settle();
  ASSERT_TRUE(box->open());
  EXPECT_FALSE(services.timed_refresh);
  box->widget()->RemoveFromParent();
  Settle();
  EXPECT_TRUE(services.timed_refresh);
}

// The box's text is red, so that the white arrow does not count; the list's rows are light on black.
bool Red(uint32_t p) {
  constexpr int kRedOverGreen = 60;
  return int(p >> 16 & 0xFF) - int(p >> 8 & 0xFF) > kRedOverGreen;
}
bool Light(uint32_t p) {
  constexpr int kLightGreen = 60;
  return int(p >> 8 & 0xFF) > kLightGreen;
}
int Ink(const FakeDisplay& display, bool (*text)(uint32_t), int32_t left, int32_t top, int32_t right,
        int32_t bottom) {
  int ink = 0;
  for (int32_t y = top; y < bottom; y++)
    for (int32_t x = left; x < right; x++) ink += text(display.Pixel(x, y));
  return ink;
}

TEST_F(OneOfTest, ALongOptionEndsBeforeTheArrowAndTheListEdge) {
  constexpr uint32_t kRed = 0xFFFF0000;
  constexpr int32_t kArrowSquare = 14;
  const std::u16string texts[] = {
      u"UEFI QEMU HARDDISK QM00011 (Primary Channel Master Drive)",
      u"Wechseldatenträger-Startreihenfolge für alle Laufwerke",
      u"Порядок загрузки съёмных носителей информации",
  };
  for (const std::u16string& text : texts) {
    SCOPED_TRACE(testing::PrintToString(std::string(text.begin(), text.end())));
    COneOfContainer* box = MakeOneOf({text, u"Off"}, 0);
    // The page's one-of look: the label moved right, a narrow drop arrow. The entries point at these bytes.
    const std::vector<uint8_t> left = Le(8, 4), square = Le(kArrowSquare, 4), red = Le(kRed, 4);
    const AttributeEntry look[] = {
        {attribute::kLabelLeft, left}, {attribute::kDropWidth, square}, {attribute::kTextColour, red}};
    box->SetMargins(2, 2);
    box->ApplyAttributes(look);
    box->SetValue(Le(0, 2));
    Settle();
    CWidget* w = box->widget();
    int32_t arrow_left = w->AbsoluteX() + w->width() - 3 * 2 - kArrowSquare;
    int32_t top = w->AbsoluteY(), bottom = top + w->height();
    EXPECT_EQ(Ink(display, Red, arrow_left, top, w->AbsoluteX() + w->width(), bottom), 0);
    // Cut, not dropped: the text runs up to a few pixels before the arrow.
    EXPECT_GT(Ink(display, Red, arrow_left - 30, top, arrow_left, bottom), 0);

    Enter();
    Settle();
    ASSERT_TRUE(box->open());
    CWidget* list = box->list()->widget();
    int32_t list_right = list->AbsoluteX() + list->width();
    int32_t rows_top = list->AbsoluteY(), rows_bottom = rows_top + list->height();
    // Inside the list's border and inset: the gap that the rows keep free at their right.
    constexpr int32_t kFrame = 4;
    int32_t gap_left = list_right - COptionItemContainer::kTextRightGap;
    EXPECT_EQ(Ink(display, Light, gap_left, rows_top + kFrame, list_right - kFrame, rows_bottom - kFrame), 0);
    EXPECT_GT(Ink(display, Light, gap_left - 30, rows_top + kFrame, gap_left, rows_bottom - kFrame), 0);
    keys.Press(efi::scan::kEsc);
    Settle();
    w->RemoveFromParent();
    Settle();
  }
}

}  // namespace
}  // namespace gui::test
