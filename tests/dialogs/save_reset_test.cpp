// The Save & reset dialog lists exactly the changed questions; Ok saves, records the list in "BiosEventLog"
// and resets, and a failed save records nothing and stays. The Last modified dialog reads the record back.
#include <algorithm>

#include "engine/forms/forms.h"
#include "engine/save/exit_commands.h"
#include "engine/vars/cache.h"
#include "frontend/launch.h"
#include "frontend/screens/change_log.h"
#include "frontend/screens/exit_actions.h"
#include "tests/dialogs/fixture.h"

namespace dialogs_test {
namespace {

// Expected in both dialogs: from the save dialog when the list is empty, and from the Last
// modified dialog when the variable does not exist.
constexpr char16_t kNoChanges[] = u"You have not made any changes to the BIOS settings.";
// When every line is dropped this note stands alone, without kNoChanges, since a log did exist.
constexpr char16_t kLeftOut[] = u"Entries of the log that could not be read are left out.";

// Each dialog test queues its keys, clicks and checks in script before it opens the dialog,
// because they have to run while the Show call is still in progress. What follows that call
// inspects the state the dialog left behind.
class SaveResetTest : public FormsBench {
 protected:
  // A fixed clock makes the recorded stamp predictable, and the one-digit hour, minute and second
  // show that it is padded: 04:05:06.
  void SetUp() override { m.SetCalendar({2026, 12, 29, 4, 5, 6}); }
  // An empty optional means the variable was never written, which is how the tests tell "no log"
  // from a log without lines.
  std::optional<std::vector<uint8_t>> Log() {
    return m.Variable(u"BiosEventLog", frontend::kBiosEventLogGuid);
  }
  // Packs lines the way the log stores them: each character low byte first, then two zero bytes to
  // end the line, with nothing extra after the last one. "A" becomes 41 00 00 00.
  static std::vector<uint8_t> Utf16(std::initializer_list<std::u16string> lines) {
    std::vector<uint8_t> bytes;
    for (const std::u16string& line : lines) {
      for (char16_t c : line) bytes.push_back(uint8_t(c)), bytes.push_back(uint8_t(c >> 8));
      bytes.push_back(0), bytes.push_back(0);
    }
    return bytes;
  }
};

using L = frontend::LayoutType;
// Both dialogs' trees: the popup, its backdrop and band, a column of title, help, rule and list, the buttons.
constexpr TableRow kSaveResetTree[] = {
    {40960, 0, L::Popup, 0x10100, 40970},          {40961, 40960, L::Picture, 0, 40971},
    {40962, 40960, L::Picture, 0, 40972},          {40963, 40960, L::ControlRow, 0, 40973},
    {40964, 40963, L::Caption, 0x10030, 40974},    {40966, 40963, L::Caption, 0x10030, 40976},
    {40965, 40963, L::Separator, 0, 40975},        {40967, 40963, L::OptionList, 0x1001E, 40977},
    {40968, 40960, L::PushButton, 0x10030, 40978}, {40969, 40960, L::PushButton, 0x10030, 40979},
};
// With one button fewer, the numbers in the last column start at 40969 instead of 40970, and 40968
// is Cancel here where it is Ok in the tree above.
constexpr TableRow kLastModifiedTree[] = {
    {40960, 0, L::Popup, 0x10100, 40969},          {40961, 40960, L::Picture, 0, 40970},
    {40962, 40960, L::Picture, 0, 40971},          {40963, 40960, L::ControlRow, 0, 40972},
    {40964, 40963, L::Caption, 0x10030, 40973},    {40966, 40963, L::Caption, 0x10030, 40975},
    {40965, 40963, L::Separator, 0, 40974},        {40967, 40963, L::OptionList, 0x1001E, 40976},
    {40968, 40960, L::PushButton, 0x10030, 40977},
};

// The key wait is stored in the Timeout variable, so that variable is read back after a good save
// and made to fail for a bad one.
constexpr char16_t kWait[] = u"Setup Key Wait (seconds)", kUpdate[] = u"Firmware Update at Next Setup Entry";

TEST_F(SaveResetTest, ListsExactlyTheChangesAndOkRecordsThemAndResets) {
  SetValue(kWait, 5);
  SetValue(kUpdate, 1);
  const std::vector<std::u16string> lines = {u"Setup Key Wait (seconds) [10]->[5]",
                                             u"Firmware Update at Next Setup Entry [Disabled]->[Enabled]"};
  EXPECT_EQ(frontend::BuildChangeLog().lines, lines);
  // Runs while the dialog is open. Capturing lines by reference works because the Show call
  // returns before this scope ends.
  script->Then([&] {
    for (const std::u16string& line : lines) EXPECT_TRUE(Shows(line));
    EXPECT_FALSE(Shows(u"[2026/12/29 04:05:06]"));  // the stamp is only recorded
    ExpectTableTree(kSaveResetTree);
    // Read as left, top, width and height, the two boxes have their centres at (563, 611) and
    // (703, 611), the points the click tests use for Ok and Cancel.
    ExpectPlaced(40968, 498, 594, 130, 35);
    ExpectPlaced(40969, 638, 594, 130, 35);
    Shot("save_and_reset");
  });
  script->Enter();  // Ok has the focus
  frontend::ShowSaveAndResetDialog();
  EXPECT_TRUE(app().quitting());
  EXPECT_TRUE(frontend::ResetRequired());
  // The whole variable is compared, so a surplus line or terminator would fail as well as a
  // missing one.
  EXPECT_EQ(Log(), Utf16({u"[2026/12/29 04:05:06]", lines[0], lines[1]}));
  // The wait is a 16-bit number stored low byte first: 5 is 05 00.
  EXPECT_EQ(m.Variable(u"Timeout", efi::kGlobalVariableGuid), (std::vector<uint8_t>{5, 0}));
}

// Questions of the board's main variable: the option text of a one-of and the stored text of a string.
TEST_F(SaveResetTest, OneOfAndStringValuesAreListedByTheirTexts) {
  SetValue(u"Num Lock at Boot", 0);
  SetText(u"Host Name", u"bench");
  const std::vector<std::u16string> lines = {u"Num Lock at Boot [On]->[Off]",
                                             u"Host Name [refboard]->[bench]"};
  EXPECT_EQ(frontend::BuildChangeLog().lines, lines);
}

TEST_F(SaveResetTest, AnOrderIsListedByItsEntries) {
  const engine::SetupControlRecord* order = Question(u"Boot Device Priority");
  ASSERT_NE(order, nullptr);
  // The bytes are entry values, not positions: 2 is CD/DVD, 1 Hard Disk and 3 USB Device, so the
  // old text in the expected line stands for 1, 3, 2, 4, 5.
  const uint8_t cd_first[] = {2, 1, 3, 4, 5};
  ASSERT_EQ(engine::SetCachedVariableBytes(order->variable_id, engine::forms::GetQuestionOffset(order),
                                           sizeof cd_first, cd_first),
            EFI_SUCCESS);
  // Cut at the log's line length, as every line is.
  std::u16string line =
      u"Boot Device Priority [Hard Disk, USB Device, CD/DVD, Network, UEFI Shell]->[CD/DVD, Hard "
      u"Disk, USB Device, Network, UEFI Shell]";
  // This cuts only while the text is longer than kLineLength; a larger limit would pad the
  // expected line with null characters and the comparison would fail.
  line.resize(frontend::kLineLength);
  EXPECT_EQ(frontend::BuildChangeLog().lines, std::vector<std::u16string>{line});
}

// A password is listed by whether one is set; the typed text never reaches the list or the log.
TEST_F(SaveResetTest, APasswordChangeIsListedWithoutThePassword) {
  const engine::SetupControlRecord* admin = Question(u"Administrator Password");
  ASSERT_NE(admin, nullptr);
  const uint16_t width = engine::forms::GetControlValueWidth(admin);
  // Writes the whole field, zeros included, so a short text leaves no tail of a longer one from
  // the case before. The text must be ASCII and fill at most half of width, as each character
  // takes two bytes.
  auto store = [&](std::u16string_view text) {
    std::vector<uint8_t> bytes(width, 0);
    for (size_t i = 0; i < text.size(); i++) bytes[2 * i] = uint8_t(text[i]);
    ASSERT_EQ(engine::SetCachedVariableBytes(admin->variable_id, engine::forms::GetQuestionOffset(admin),
                                             width, bytes.data()),
              EFI_SUCCESS);
  };
  struct Case {
    const char* name;
    std::u16string_view at_entry, now;
    std::u16string line;  // empty: not listed
  };
  // A replaced password would read Installed on both sides, so the right side says Changed
  // instead. The last case gives no line because the text is equal at entry and now.
  const Case cases[] = {
      {"set", u"", u"SECRET", u"Administrator Password [Not Installed]->[Installed]"},
      {"changed", u"OLDPW", u"SECRET", u"Administrator Password [Installed]->[Changed]"},
      {"cleared", u"OLDPW", u"", u"Administrator Password [Installed]->[Not Installed]"},
      {"set again as it was", u"OLDPW", u"OLDPW", u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    store(c.at_entry);
    // The order makes the old value: at_entry is in the cache when the new snapshot is taken, and
    // now is stored after it. With the snapshot of the previous case the left side would be wrong.
    frontend::ForgetEntryValues();
    frontend::RememberEntryValues();
    store(c.now);
    frontend::ChangeLog log = frontend::BuildChangeLog();
    if (c.line.empty()) {
      EXPECT_TRUE(log.lines.empty());
      continue;
    }
    EXPECT_EQ(log.lines, std::vector<std::u16string>{c.line});
    // Both the old and the new text are looked for as raw UTF-16 bytes at any position, so a
    // password embedded in a longer line is found too.
    for (std::u16string_view secret : {u"SECRET", u"OLDPW"}) {
      std::vector<uint8_t> bytes;  // without its terminator
      for (char16_t ch : secret) bytes.push_back(uint8_t(ch)), bytes.push_back(uint8_t(ch >> 8));
      EXPECT_EQ(std::search(log.pending.begin(), log.pending.end(), bytes.begin(), bytes.end()),
                log.pending.end());
    }
  }
  frontend::ForgetEntryValues();
}

// Changes are found by comparing values with those at entry, so going from 0 to 1 and back leaves
// nothing to list. Ok still resets, but no log is written, not even a stamp.
TEST_F(SaveResetTest, NoChangeSaysSoAndOkWritesNoLog) {
  SetValue(kUpdate, 1);  // changed and changed back
  SetValue(kUpdate, 0);
  script->Then([&] { EXPECT_TRUE(Shows(kNoChanges)); });
  script->Enter();
  frontend::ShowSaveAndResetDialog();
  EXPECT_TRUE(frontend::ResetRequired());
  EXPECT_FALSE(Log());
}

TEST_F(SaveResetTest, CancelLeavesEverythingAsItWas) {
  for (bool by_pointer : {false, true}) {
    SetValue(kWait, 5);
    if (by_pointer) {
      script->Click(703, 611);
    } else {
      // Right moves the focus from Ok to Cancel, which Enter then presses.
      script->Key(efi::scan::kRight);
      script->Enter();
    }
    frontend::ShowSaveAndResetDialog();
    EXPECT_FALSE(app().quitting());
    EXPECT_FALSE(Log());
    // An empty script shows that the dialog took all of the input and did not close early.
    EXPECT_TRUE(script->empty());
  }
}

TEST_F(SaveResetTest, AClickOnOkSavesAndResets) {
  SetValue(kWait, 5);
  script->Click(563, 611);
  frontend::ShowSaveAndResetDialog();
  EXPECT_TRUE(app().quitting());
  EXPECT_TRUE(Log());
}

TEST_F(SaveResetTest, AFailedSaveRecordsNothingAndStays) {
  SetValue(kWait, 5);
  // SetValue changed only the cache; this makes the write fail later, when Ok saves the wait.
  m.FailVariableWrites(u"Timeout");
  script->Enter();  // Ok: the save fails
  script->Then([&] { EXPECT_TRUE(Shows(u"ERROR")); });
  script->Enter();  // the error box
  // Once the error box is closed the dialog is back with the change still listed, so the user can
  // try again or cancel.
  script->Then([&] { EXPECT_TRUE(Shows(u"Setup Key Wait (seconds) [10]->[5]")); });
  script->Key(efi::scan::kRight);
  script->Enter();  // Cancel
  frontend::ShowSaveAndResetDialog();
  EXPECT_FALSE(app().quitting());
  EXPECT_EQ(engine::ResetRequiredFlag(), 0);
  EXPECT_FALSE(Log());
  EXPECT_TRUE(script->empty());
}

TEST_F(SaveResetTest, LastModifiedShowsTheStampFirstAndToleratesAnUnterminatedLog) {
  struct Case {
    const char* name;
    std::vector<uint8_t> stored;
    std::vector<std::u16string> shown;
    std::vector<std::u16string> left_out = {};
  };
  // The last line lost its terminator, and an odd byte follows it.
  std::vector<uint8_t> cut = Utf16({u"[2026/01/02 03:04:05]"});
  // Makes 65 bytes: 44 for the ended stamp line, 20 for ten characters without an end, and the odd
  // one.
  for (char16_t c : std::u16string_view(u"A [1]->[2]")) cut.push_back(uint8_t(c)), cut.push_back(0);
  cut.push_back('x');
  // "no brackets" is plain text and is still dropped, so readable characters alone do not make a
  // line of the log.
  const Case cases[] = {
      {"two lines",
       Utf16({u"[2026/01/02 03:04:05]", u"A [1]->[2]"}),
       {u"[2026/01/02 03:04:05]", u"A [1]->[2]"}},
      {"unterminated", cut, {u"[2026/01/02 03:04:05]", u"A [1]->[2]"}},
      {"missing", {}, {kNoChanges}},
      // Lines that do not read as the log's are left out, with one note for all of them.
      {"unreadable lines",
       Utf16({u"[2026/01/02 03:04:05]", u"\uE012\u0003\uFFFF", u"A [1]->[2]",
              std::u16string(1, char16_t(0xD800)) + u"\uF8FF", u"no brackets"}),
       {u"[2026/01/02 03:04:05]", u"A [1]->[2]", kLeftOut},
       {u"\uE012\u0003\uFFFF", u"no brackets"}},
      {"nothing readable", Utf16({u"\u0001\u0002", u"\uE000 [x]"}), {kLeftOut}, {kNoChanges}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // An empty stored value stands for a missing variable, so the log left by the previous case
    // has to be deleted, not overwritten.
    if (c.stored.empty())
      m.DeleteVariable(u"BiosEventLog", frontend::kBiosEventLogGuid);
    else
      m.SetVariable(u"BiosEventLog", frontend::kBiosEventLogGuid, c.stored);
    script->Then([&] {
      for (const std::u16string& line : c.shown) EXPECT_TRUE(Shows(line));
      for (const std::u16string& line : c.left_out) EXPECT_FALSE(Shows(line));
      EXPECT_FALSE(Shows(u"Ok"));
      // True for the first two cases, which show the same two lines and so share one picture name.
      if (c.shown.size() == 2) Shot("last_modified");
      ExpectTableTree(kLastModifiedTree);
      // Cancel keeps the place it has in the save dialog, though its number differs.
      ExpectPlaced(40968, 638, 594, 130, 35);
    });
    script->Enter();  // Cancel has the focus
    frontend::ShowLastModifiedDialog();
    EXPECT_TRUE(script->empty());
  }
}

// The largest 64-bit value needs 16 hexadecimal or 20 decimal digits. Hexadecimal is in lower case
// without prefix or padding, and zero gives one digit, not an empty text.
TEST(ChangeLogText, NumbersAtFullWidthAndTrimmedPrompts) {
  EXPECT_EQ(frontend::FormatNumberValue(16, 0xFFFFFFFFFFFFFFFFull), u"ffffffffffffffff");
  EXPECT_EQ(frontend::FormatNumberValue(10, 18446744073709551615ull), u"18446744073709551615");
  EXPECT_EQ(frontend::FormatNumberValue(16, 0xAB), u"ab");
  EXPECT_EQ(frontend::FormatNumberValue(10, 0), u"0");
  std::u16string prompt = u"   Boot Delay";
  frontend::TrimLeadingSpaces(prompt);
  EXPECT_EQ(prompt, u"Boot Delay");
}

}  // namespace
}  // namespace dialogs_test
