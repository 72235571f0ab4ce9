// The edit box driven by typed keys: commits, refusals with the old value kept, length limits, steps and
// snapping, and the password box's wiping and masking.
#include "gui/controls/entry/edit_box_container.h"
#include "gui/toolkit/core/widget.h"
#include "tests/controls/controls_fixture.h"

namespace gui::test {
namespace {

class EditBoxTest : public ControlsSession {
 protected:
  CEditBoxContainer* Make(ValueType type, std::unique_ptr<Constraints> record, std::vector<uint8_t> value) {
    auto* box = new CEditBoxContainer(content());
    box->widget()->SetPosition(10, 10);
    box->widget()->SetSize(200, 30);
    box->SetConstraints(std::move(record));
    box->SetValueType(type);
    box->ApplyAttributes({});
    box->SetValue(std::move(value));
    Bind(box);
    owner.data = IsInteger(type) ? RecordingOwner::Data::Number : RecordingOwner::Data::Text;
    return box;
  }
  CEditBoxContainer* Number(int64_t min, uint64_t max, uint64_t step, uint64_t value,
                            ValueType type = ValueType::U8, DisplayFlag display = DisplayFlag::Unsigned) {
    size_t width = type == ValueType::U8 || type == ValueType::S8 ? 1 : type == ValueType::U16 ? 2 : 8;
    return Make(type, Range(min, max, step, display), Le(value, width));
  }
  std::vector<uint32_t> Commits() const {
    std::vector<uint32_t> codes;
    for (auto& e : owner.events)
      if (e.code == owner_event::kChosen) codes.push_back(uint32_t(e.number));
    return codes;
  }
};

TEST_F(EditBoxTest, OutOfRangeNumberIsRefusedWithTheMessageAndTheOldValueStays) {
  CEditBoxContainer* box = Number(10, 100, 0, 50);
  EXPECT_EQ(box->MinimumLength(), 2);
  EXPECT_EQ(box->MaximumLength(), 3);
  Type(u"7");
  Enter();
  Settle();
  ASSERT_EQ(services.boxes, std::vector<std::u16string>{u"ERROR|Invalid Input Range"});
  EXPECT_EQ(services.page_shown, 1);
  EXPECT_TRUE(Commits().empty());
  EXPECT_EQ(box->CommittedText(), u"50");
  EXPECT_EQ(box->EditText(), u"50");
  EXPECT_EQ(context->focus().current(), box->widget());
  // Over the maximum too.
  Type(u"\b\b200");
  Enter();
  Settle();
  EXPECT_EQ(services.boxes.size(), 2u);
  EXPECT_EQ(box->EditText(), u"50");
  // A value in range commits as a 64-bit number.
  Type(u"\b\b42");
  Enter();
  Settle();
  EXPECT_EQ(Commits(), std::vector<uint32_t>{42});
  EXPECT_EQ(box->CommittedText(), u"42");
}

// Twenty digits fit an eight-byte box whose range is the whole 64 bits, and more than 2^64 - 1 can be
// typed: that number is out of range, not the largest one.
TEST_F(EditBoxTest, ANumberPast64BitsIsOutOfRange) {
  CEditBoxContainer* box = Number(0, UINT64_MAX, 0, 50, ValueType::U64);
  EXPECT_EQ(box->MaximumLength(), 20);
  Type(u"\b\b99999999999999999999");
  Enter();
  Settle();
  EXPECT_EQ(services.boxes, std::vector<std::u16string>{u"ERROR|Invalid Input Range"});
  EXPECT_TRUE(Commits().empty());
  EXPECT_EQ(box->CommittedText(), u"50");
}

TEST_F(EditBoxTest, StringKeepsItsMaximumLength) {
  CEditBoxContainer* box = Make(ValueType::String, Lengths(1, 8), TextValue(u""));
  Type(u"ABCDEFGHI");
  Enter();
  Settle();
  EXPECT_EQ(box->EditText(), u"ABCDEFGH");
  ASSERT_EQ(owner.events.back().code, owner_event::kChosen);
  EXPECT_EQ(owner.events.back().text, u"ABCDEFGH");
  EXPECT_EQ(box->label()->text(), u"ABCDEFGH");
}

// With auto-commit, "+" and "-" commit a string, and while the commit's owner runs the key-source word says
// which of the two it was (a board's question callback reads it); the word is clear again afterwards.
TEST_F(EditBoxTest, PlusAndMinusCommitAStringWithTheirKeySourceBit) {
  CEditBoxContainer* box = Make(ValueType::String, Lengths(0, 8), TextValue(u""));
  const uint32_t on = 1;
  AttributeEntry auto_commit{attribute::kAutoCommit, {reinterpret_cast<const uint8_t*>(&on), sizeof(on)}};
  box->ApplyAttributes({&auto_commit, 1});
  std::vector<uint64_t> seen;
  owner.on_event = [&](const OwnerEventRecord& e) {
    if (e.code == owner_event::kChosen) seen.push_back(EditKeySourceFlags);
  };
  Type(u"A+");
  Settle();
  Type(u"B-");
  Settle();
  EXPECT_EQ(seen, (std::vector<uint64_t>{edit_key_source::kPlus, edit_key_source::kMinus}));
  EXPECT_EQ(EditKeySourceFlags, 0u);
}

TEST_F(EditBoxTest, StringShorterThanItsMinimumReturnsToTheCommittedText) {
  CEditBoxContainer* box = Make(ValueType::String, Lengths(3, 8), TextValue(u"Disk"));
  Type(u"\b\b\b");
  Enter();
  Settle();
  EXPECT_EQ(box->EditText(), u"Disk");
  for (auto& e : owner.events) EXPECT_NE(e.code, owner_event::kChosen);
}

TEST_F(EditBoxTest, LengthLimitsComeFromTheLongerLimitText) {
  struct Case {
    ValueType type;
    int64_t min;
    uint64_t max;
    DisplayFlag display;
    uint16_t shortest, longest;
  };
  const Case cases[] = {
      {ValueType::U8, 10, 100, DisplayFlag::Unsigned, 2, 3},
      {ValueType::S16, -100, 50, DisplayFlag::Signed, 0, 4},
      {ValueType::U16, 0, 0xFFFF, DisplayFlag::Hexadecimal, 0, 4},
      {ValueType::U8, 0, 9, DisplayFlag::Unsigned, 0, 1},
  };
  for (const Case& c : cases) {
    CEditBoxContainer* box = Make(c.type, Range(c.min, c.max, 0, c.display), Le(0, 8));
    EXPECT_EQ(box->MinimumLength(), c.shortest) << c.min;
    EXPECT_EQ(box->MaximumLength(), c.longest) << c.max;
    box->widget()->RemoveFromParent();
  }
}

TEST_F(EditBoxTest, SignedRangeAcceptsAnEntry) {
  CEditBoxContainer* box = Make(ValueType::S16, Range(-100, 50, 0, DisplayFlag::Signed), Le(0, 2));
  Type(u"\b45");
  Enter();
  Settle();
  EXPECT_EQ(Commits(), std::vector<uint32_t>{45});
  EXPECT_TRUE(services.boxes.empty());
  (void)box;
}

TEST_F(EditBoxTest, StepsAndSnapsUseTheWholeStep) {
  // A 16-bit step of 1000 stays 1000.
  CEditBoxContainer* box = Number(0, 60000, 1000, 5000, ValueType::U16);
  Type(u"+");
  Settle();
  EXPECT_EQ(box->CommittedText(), u"6000");
  Type(u"--");
  Settle();
  EXPECT_EQ(box->CommittedText(), u"4000");
  // Snapping down, counted from the minimum.
  CEditBoxContainer* snap = Number(0, 255, 5, 0);
  context->focus().SetFocus(snap->widget());
  Type(u"\b13");
  Enter();
  Settle();
  EXPECT_EQ(Commits(), std::vector<uint32_t>{10});
  EXPECT_EQ(snap->label()->text(), u"10");
  // No step past the ends: 3 - 5 with minimum 0, and 254 + 5 with maximum 255.
  CEditBoxContainer* low = Number(0, 255, 5, 3);
  low->OnKey(action::kMinus);
  EXPECT_EQ(low->CommittedText(), u"3");
  CEditBoxContainer* high = Number(0, 255, 5, 254);
  high->OnKey(action::kPlus);
  EXPECT_EQ(high->CommittedText(), u"254");
}

TEST_F(EditBoxTest, ACommittedTextLongerThanTheBoxIsCutInTheBuffer) {
  // 200 stored in a 0..9 question: the label shows it, the buffer holds only what fits.
  CEditBoxContainer* box = Number(0, 9, 0, 200);
  EXPECT_EQ(box->label()->text(), u"200");
  EXPECT_EQ(box->EditText(), u"2");
  Type(u"\b");
  Type(u"77");  // the second 7 finds the box full
  Enter();
  Settle();
  EXPECT_EQ(Commits(), std::vector<uint32_t>{7});
}

TEST_F(EditBoxTest, CharactersByDisplay) {
  struct Case {
    DisplayFlag display;
    std::u16string typed, kept;
  };
  const Case cases[] = {
      {DisplayFlag::Hexadecimal, u"a1g", u"A1"},
      {DisplayFlag::Unsigned, u"1A2", u"12"},
  };
  for (const Case& c : cases) {
    CEditBoxContainer* box = Make(ValueType::U32, Range(0, 0xFFFFFFFF, 0, c.display), Le(0, 4));
    context->focus().SetFocus(box->widget());
    Type(u"\b");
    Type(c.typed);
    Settle();
    EXPECT_EQ(box->EditText(), c.kept);
    box->widget()->RemoveFromParent();
  }
}

TEST_F(EditBoxTest, PasswordMasksAndAsksTheOwnerForEachCharacter) {
  CEditBoxContainer* box = Make(ValueType::Password, Lengths(0, 6), TextValue(u""));
  owner.data = RecordingOwner::Data::Character;
  Type(u"ab");
  keys.Press(0, u' ');  // no blank in a password
  Settle();
  EXPECT_EQ(box->label()->text(), u"**");
  EXPECT_EQ(box->EditText(), u"ab");
  std::vector<uint32_t> expected{owner_event::kEditStarted, action::kLetter, owner_event::kEditStarted,
                                 action::kLetter};
  EXPECT_EQ(owner.Codes(), expected);
}

TEST_F(EditBoxTest, ACommitThatRemovesTheBoxIsSafe) {
  CEditBoxContainer* box = Number(0, 100, 0, 1);
  owner.on_event = [box](const OwnerEventRecord& e) {
    if (e.code == owner_event::kChosen) box->widget()->RemoveFromParent();
  };
  Type(u"5");
  Enter();
  Settle();
  EXPECT_EQ(Commits(), std::vector<uint32_t>{15});
}

// The owner refuses a commit by binding the old value again during the event: the box keeps the old value,
// and the next step starts from it.
TEST_F(EditBoxTest, AValueReboundDuringTheCommitStays) {
  CEditBoxContainer* box = Number(0, 100, 1, 50);
  owner.on_event = [box](const OwnerEventRecord& e) {
    if (e.code == owner_event::kChosen) box->SetValue(Le(50, 1));
  };
  Type(u"\b\b60");
  Enter();
  Settle();
  EXPECT_EQ(Commits(), std::vector<uint32_t>{60});
  EXPECT_EQ(box->CommittedText(), u"50");
  EXPECT_EQ(box->label()->text(), u"50");
  Type(u"+");
  Settle();
  EXPECT_EQ(box->CommittedText(), u"51");
  // A string box the same way.
  CEditBoxContainer* name = Make(ValueType::String, Lengths(1, 8), TextValue(u"Disk"));
  context->focus().SetFocus(name->widget());
  owner.on_event = [name](const OwnerEventRecord& e) {
    if (e.code == owner_event::kChosen) name->SetValue(TextValue(u"Disk"));
  };
  Type(u"\b\b\b\bUSB");
  Enter();
  Settle();
  EXPECT_EQ(owner.events.back().text, u"USB");
  EXPECT_EQ(name->CommittedText(), u"Disk");
  EXPECT_EQ(name->label()->text(), u"Disk");
}

}  // namespace
}  // namespace gui::test
