#include <cstring>
#include <string>

#include "engine/core/pool.h"
#include "tests/textui/fixture.h"
#include "textui/day_of_week.h"
#include "textui/edit_popup.h"
#include "textui/key_binding.h"
#include "textui/text_routines.h"
#include "textui/ui_object.h"

namespace textui_test {
namespace {

using namespace textui;

class ObjectTest : public DialogTest {};

TEST_F(ObjectTest, ControlsKeepTheirColoursOnZeroAndDestroyAcceptsNull) {
  UiControl* control = nullptr;
  ASSERT_EQ(CreateObject(UiControlTable(), &control), EFI_SUCCESS);
  EXPECT_EQ(control->base.table, &UiControlTable());
  control->foreground = 0x01;
  control->background = 0x20;
  EXPECT_EQ(control->base.table->SetColors(Obj(control), 0, 0), EFI_SUCCESS);
  EXPECT_EQ(Attribute(*control), 0x21);
  EXPECT_EQ(control->base.table->SetColors(Obj(control), 7, 0), EFI_SUCCESS);
  EXPECT_EQ(Attribute(*control), 0x27);
  ControlRecord invalid{};
  invalid.opcode = 1;
  EXPECT_EQ(control->base.table->Initialize(Obj(control), &invalid), EFI_UNSUPPORTED);  // not marked valid
  EXPECT_EQ(UiControlTable().Destroy(nullptr, true), EFI_SUCCESS);
  DestroyObject(&control);
  m.FailAllocations(0);
  EXPECT_EQ(CreateObject(EditPopupTable(), &control), EFI_OUT_OF_RESOURCES);
  EXPECT_EQ(control, nullptr);
  m.StopFailingAllocations();
  EXPECT_EQ(m.PoolInUse(), pool_at_start);
}

TEST_F(ObjectTest, KeyBindingTakesOnlyItsKey) {
  KeyBinding* binding = nullptr;
  ASSERT_EQ(CreateObject(KeyBindingTable(), &binding), EFI_SUCCESS);
  HotKeyRow f2{0x0C, 0, 0, nullptr, 0x1'0000'0001};
  ASSERT_EQ(Obj(binding)->table->Initialize(Obj(binding), &f2), EFI_SUCCESS);
  EXPECT_EQ(binding->flag, 1u);
  int calls = 0;
  efi::Ignore(Obj(binding)->table->SetNotify(
      Obj(binding), &calls, [](void* c, UiObject*, void*) { ++*static_cast<int*>(c); }, nullptr));
  InputSource source{&InputSourceClass(), {}, 0, nullptr};
  source.action.kind = ActionKind::Key;
  source.action.key.key = {0x0D, 0};  // F3
  EXPECT_EQ(Obj(binding)->table->OnAction(Obj(binding), &source), EFI_UNSUPPORTED);
  source.action.key.key = {0x0C, 0};
  EXPECT_EQ(Obj(binding)->table->OnAction(Obj(binding), &source), EFI_SUCCESS);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(source.action.kind, ActionKind::None);  // the action was taken
  DestroyObject(&binding);
  EXPECT_EQ(m.PoolInUse(), pool_at_start);
}

TEST_F(ObjectTest, InputSourceGathersTicksAndGivesOneActionPerKeyPress) {
  RunWithKeys(
      [&] {
        InputSource* source = nullptr;
        ASSERT_EQ(CreateInputSource(&source), EFI_SUCCESS);
        m.Advance(350'000);  // three timer periods
        ASSERT_EQ(source->table->GetAction(source), EFI_SUCCESS);
        EXPECT_EQ(source->action.kind, ActionKind::Tick);
        EXPECT_EQ(source->action.ticks, 3u);
        EXPECT_EQ(source->table->GetAction(source), EFI_SUCCESS);  // pending until cleared
        EXPECT_EQ(source->action.ticks, 3u);
        efi::Ignore(source->table->ClearAction(source));
        m.PressKey(0, u'a');
        m.PressKey(0, u'b');
        EXPECT_EQ(source->table->GetAction(source), EFI_SUCCESS);
        EXPECT_EQ(source->action.key.key.unicode_char, u'a');
        efi::Ignore(source->table->ClearAction(source));
        source->pending_ticks = 0;
        EXPECT_EQ(source->table->GetAction(source), EFI_UNSUPPORTED);  // "b" was dropped
        DestroyInputSource(&source);
      },
      {});
  EXPECT_EQ(m.PoolInUse(), pool_at_start);
}

// An edit popup on a 20-character STRING question whose prompt is "Name".
class EditPopupTest : public DialogTest {
 protected:
  void Open(const char16_t* text, uint8_t secret) {
    ASSERT_EQ(CreateObject(EditPopupTable(), &popup), EFI_SUCCESS);
    ASSERT_EQ(EditPopupSetText(popup, text), EFI_SUCCESS);
    ASSERT_EQ(EditPopupSetSecret(popup, secret), EFI_SUCCESS);
    question = {kStringOpcode, sizeof(StringRecord), kNameLabel, 0, 0, 0, 0, 0, 0, 0, 20};
    ControlRecord record{};
    record.hii_handle = kOwnPackageHandle;
    record.flags = kRecordValid;
    record.opcode = uint64_t(uintptr_t(&question));
    ASSERT_EQ(Obj(popup)->table->Initialize(Obj(popup), &record), EFI_SUCCESS);
    efi::Ignore(Obj(popup)->table->SetNotify(Obj(popup), this, Notified, &cookie));
  }
  static void Notified(void* context, UiObject*, void* cookie) {
    auto* self = static_cast<EditPopupTest*>(context);
    self->reports++;
    self->reported = cookie ? std::u16string(static_cast<ValueChangeCookie*>(cookie)->text) : u"<cancelled>";
  }
  void Keys(std::vector<Key> keys) {
    RunWithKeys(
        [&] {
          InputSource* source = nullptr;
          ASSERT_EQ(CreateInputSource(&source), EFI_SUCCESS);
          for (size_t done = 0; done < keys.size();) {
            if (efi::IsError(source->table->GetAction(source)) || source->action.kind != ActionKind::Key) {
              efi::Ignore(source->table->ClearAction(source));
              continue;
            }
            efi::Ignore(Obj(popup)->table->OnAction(Obj(popup), source));
            efi::Ignore(source->table->ClearAction(source));
            done++;
          }
          DestroyInputSource(&source);
        },
        keys);
  }
  EditPopup* popup = nullptr;
  StringRecord question{};
  ValueChangeCookie cookie;
  int reports = 0;
  std::u16string reported;
};

TEST_F(EditPopupTest, EscRestoresTheTextAsItWasBeforeTheLastEnter) {
  Open(u"old", 0);
  EXPECT_EQ(popup->popup.control.width, 24);
  EXPECT_EQ(popup->popup.control.height, 3);
  Keys({Char(u'a'), Char(u'b'), Char(u'c'), kEsc});
  EXPECT_EQ(std::u16string(popup->text), u"old");
  EXPECT_EQ(reported, u"<cancelled>");
  Keys({Char(u'x'), kEnter, Char(u'y'), kEsc});
  EXPECT_EQ(std::u16string(popup->text), u"oldx");
  EXPECT_EQ(reports, 3);
  DestroyObject(&popup);
  EXPECT_EQ(m.PoolInUse(), pool_at_start);
}

TEST_F(EditPopupTest, FullTextRefusesMoreAndKeepsWhatItHas) {
  Open(u"abcdefghijklmnopqrstuvwxyz", 0);  // longer than the question allows: cut to 20
  EXPECT_EQ(std::u16string(popup->text), u"abcdefghijklmnopqrst");
  Keys({Char(u'!'), kEnter});
  EXPECT_EQ(reported, u"abcdefghijklmnopqrst");
  DestroyObject(&popup);
}

// Each wide glyph of the text is drawn over two cells, and the cursor stands behind the last one.
TEST_F(EditPopupTest, WideCharactersTakeTwoCellsAndTheCursorFollows) {
  Open(u"\u786E\u8BA4ab", 0);  // 确认ab
  efi::Ignore(Obj(popup)->table->Draw(Obj(popup)));
  engine::FlushTextScreen();
  int row = FindRow("\u786E");
  ASSERT_NE(row, -1);
  EXPECT_NE(Row(uint32_t(row)).find("\u786E\u8BA4ab"), std::string::npos) << Row(uint32_t(row));
  int text_column = FindColumn(row, "\u786E");
  EXPECT_EQ(LastEditCursor().column, text_column + 6);
  DestroyObject(&popup);
}

TEST_F(EditPopupTest, SecretTextIsMaskedAndTakesOnlyPrintableAscii) {
  Open(u"", 1);
  Keys({Char(u'p'), Char(char16_t(0x00E9)), Char(u'w')});
  EXPECT_EQ(std::u16string(popup->text), u"pw");
  efi::Ignore(Obj(popup)->table->Draw(Obj(popup)));
  engine::FlushTextScreen();
  EXPECT_NE(FindRow("**"), -1);
  EXPECT_EQ(FindRow("pw"), -1);
  DestroyObject(&popup);
  EXPECT_EQ(m.PoolInUse(), pool_at_start);
}

TEST(TextRoutines, ScrambleUpcasesAndXorsEachCharacterByItsPosition) {
  efi::Char16 text[] = {u'a', u'b', 0};
  ScramblePassword(text, 4);
  EXPECT_EQ(text[0], efi::Char16(u'A' ^ kPasswordScrambleMultiplier));
  EXPECT_EQ(text[1], efi::Char16(u'B' ^ uint16_t(2 * kPasswordScrambleMultiplier)));
  EXPECT_EQ(text[2], 0);
  efi::Char16 mixed[] = u"aZ9-";
  UpcaseAsciiLetters(mixed, 4);
  EXPECT_EQ(std::u16string(mixed), u"AZ9-");
}

TEST_F(ObjectTest, StripColorEscapes) {
  struct Case {
    const char16_t* in;
    const char16_t* out;
  } cases[] = {
      {u"A\x1b[1m\x1b[0mB", u"AB"}, {u"\\x1b[31mred\\x1b[0m", u"red"},
      {u"tail\x1b[1", u"tail"},     {u"plain", u"plain"},
      {u"\\x1b", u"\\x1b"},
  };
  for (const Case& c : cases) {
    efi::Char16* out = StripColorEscapes(c.in);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(std::u16string(out), c.out);
    engine::FreePool(out);
  }
  EXPECT_EQ(StripColorEscapes(nullptr), nullptr);
}

}  // namespace
}  // namespace textui_test

namespace textui_test {
namespace {

TEST(DayOfWeek, KnownDates) {
  struct Case {
    uint16_t year;
    uint8_t month, day, weekday;
  } cases[] = {{2024, 1, 1, 1}, {2000, 2, 29, 2}, {2025, 12, 31, 3}, {1900, 1, 7, 0},  {2026, 12, 29, 2},
               {2024, 3, 2, 6}, {2100, 3, 1, 1},  {1970, 1, 1, 4},   {2099, 12, 31, 4}};
  for (const Case& c : cases) {
    efi::Time t{};
    t.year = c.year;
    t.month = c.month;
    t.day = c.day;
    EXPECT_EQ(textui::DayOfWeek(&t), c.weekday) << c.year << "-" << int(c.month) << "-" << int(c.day);
  }
}

}  // namespace
}  // namespace textui_test
