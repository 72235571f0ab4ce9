// The list questions on the text setup screen: the boot order as one row per place with the options' names,
// a choice that becomes the whole new order, '+' on a place, a deleted option taking its place off the page,
// and the language question offering the platform's languages.
#include "boot/context.h"
#include "boot/options/boot_options.h"
#include "boot/options/delete_option.h"
#include "boot/options/legacy_order.h"
#include "boot/options/order_options.h"
#include "boot/options/order_upkeep.h"
#include "boot/post/post_interface.h"
#include "driver/text_setup.h"
#include "tests/host/boot_lists.h"
#include "tests/host/legacy_bios.h"
#include "tests/host/legacy_order_bytes.h"
#include "tests/textui/board_forms.h"
#include "textui/option_lists.h"

namespace textui_test {
namespace {

using Bytes = std::vector<uint8_t>;
constexpr uint16_t kBootForm = 10015, kMainForm = 10004;
constexpr uint8_t kActive = 0x01;

Bytes LoadOption(const std::u16string& description, const std::u16string& file) {
  Bytes b{kActive, 0, 0, 0};
  Bytes path = host::FilePathNode(file);
  for (uint8_t end : {0x7F, 0xFF, 4, 0}) path.push_back(end);
  b.push_back(uint8_t(path.size())), b.push_back(uint8_t(path.size() >> 8));
  for (char16_t c : description + u'\0') b.push_back(uint8_t(c)), b.push_back(uint8_t(c >> 8));
  b.insert(b.end(), path.begin(), path.end());
  return b;
}

// The text screen over the board's forms with the boot order lists bound as the driver binds them, once the
// fixture's options are in the store (`BindLists`).
class BoundListsTest : public SetupScreenTest {
 protected:
  void BindLists() {
    ASSERT_EQ(m.Run([] { return host::BindBootOrderLists(); }).status, EFI_SUCCESS);
    driver::BindTextOptionLists();
    ASSERT_EQ(engine::LoadVariableCache(nullptr), EFI_SUCCESS);
  }
  void TearDown() override {
    SetupScreenTest::TearDown();
    textui::BindOptionListServices({});
    host::ForgetBootOrderLists();
  }
};

// The board's forms over three boot options in the order 1, 2, 3, with the lists bound as the driver binds
// them.
class ListRowsTest : public BoundListsTest {
 protected:
  void SetUp() override {
    BoundListsTest::SetUp();
    m.SetVariable(u"Boot0001", efi::kGlobalVariableGuid, LoadOption(u"Alpha", u"\\a.efi"));
    m.SetVariable(u"Boot0002", efi::kGlobalVariableGuid, LoadOption(u"Beta", u"\\b.efi"));
    m.SetVariable(u"Boot0003", efi::kGlobalVariableGuid, LoadOption(u"Gamma", u"\\c.efi"));
    m.SetVariable(u"BootOrder", efi::kGlobalVariableGuid, Bytes{1, 0, 2, 0, 3, 0});
    BindLists();
  }
  std::vector<uint16_t> Order() {
    size_t size = 0;
    engine::PoolPtr<uint16_t> order(
        static_cast<uint16_t*>(engine::GetCachedVariableCopy(engine::variable_id::kBootOrder, &size)));
    return order ? std::vector<uint16_t>(order.get(), order.get() + size / 2) : std::vector<uint16_t>();
  }
  // What the rows "Boot Option #1" ... show, in order.
  std::vector<std::string> Places() {
    std::vector<std::string> shown;
    for (int place = 1;; place++) {
      int row = Find("Boot Option #" + std::to_string(place));
      if (row < 0) return shown;
      std::string line = Line(uint32_t(row));
      size_t open = line.find('['), close = line.find(']', open);
      shown.push_back(open == std::string::npos ? line : line.substr(open + 1, close - open - 1));
    }
  }
};

TEST_F(ListRowsTest, TheBootOrderIsARowPerPlaceAndAChoiceBecomesTheWholeNewOrder) {
  Open(kBootForm);
  EXPECT_EQ(Places(), (std::vector<std::string>{"Alpha", "Beta", "Gamma"}));
  // The template itself is no row: its "%d" never shows.
  EXPECT_LT(Find("Boot Option #%d"), 0);
  FocusOn("Boot Option #1");
  // The list offers every option and "Disabled"; Gamma on the first place swaps it with Alpha.
  Key(0, u'\r');
  for (const char* name : {"Alpha", "Beta", "Gamma", "Disabled"}) EXPECT_GE(Find(name), 0) << name;
  Key(0x02), Key(0x02), Key(0, u'\r');
  EXPECT_EQ(Order(), (std::vector<uint16_t>{3, 2, 1}));
  EXPECT_EQ(Places(), (std::vector<std::string>{"Gamma", "Beta", "Alpha"}));
  // '+' on the third place takes the second place's option: the two change places.
  FocusOn("Boot Option #3");
  Key(0, u'+');
  EXPECT_EQ(Order(), (std::vector<uint16_t>{3, 1, 2}));
  EXPECT_EQ(Places(), (std::vector<std::string>{"Gamma", "Alpha", "Beta"}));
  EXPECT_NE(Line(uint32_t(Find("Boot Option #3"))).find("[Beta]"), std::string::npos);
  // Disabled on the first place moves the rest up and puts the marker last.
  FocusOn("Boot Option #1");
  Key(0, u'\r'), Key(0x02), Key(0, u'\r');  // the list opens at Gamma; "Disabled" is below it
  uint16_t disabled = boot::DisabledBootOptionNumber();
  EXPECT_EQ(Order(), (std::vector<uint16_t>{1, 2, disabled}));
  EXPECT_EQ(Places(), (std::vector<std::string>{"Alpha", "Beta", "Disabled"}));
}

// The Exit page's Boot Override is a link per option in the boot order; Enter on one boots that option, and
// the screen is there again after it.
TEST_F(ListRowsTest, BootOverrideIsALinkPerOptionAndEnterBootsIt) {
  constexpr uint16_t kExitForm = 10018;
  std::vector<std::string> started;
  for (const char* name : {"a", "c"}) {
    Bytes path = host::FilePathNode(u"\\" + std::u16string(name, name + 1) + u".efi");
    path.insert(path.end(), {0x7F, 0xFF, 4, 0});
    m.RegisterImage(path, [&started, name](efi::Handle, efi::SystemTable*) {
      started.emplace_back(name);
      return EFI_SUCCESS;
    });
  }
  Open(kExitForm);
  for (const char* name : {"Alpha", "Beta", "Gamma"})
    EXPECT_GE(Find(std::string("\xE2\x96\xBA ") + name), 0) << name;
  FocusOn("\xE2\x96\xBA Gamma");
  RunWithKeys([&] { Key(0, u'\r'); }, {});
  EXPECT_EQ(started, (std::vector<std::string>{"c"}));
  EXPECT_EQ(app->current_page, PageOf(kExitForm));
  EXPECT_GE(Find("\xE2\x96\xBA Alpha"), 0);
}

// A check box's two options are the program's own texts, not its form's: its list shows them.
TEST_F(ListRowsTest, ACheckBoxListShowsItsOwnTwoTexts) {
  Open(kBootForm);
  FocusOn("Fast Boot");
  int row = Find("Fast Boot");
  Key(0, u'\r');
  // The list under the question's prompt: "Disabled" (the current one) and "Enabled" under it.
  int disabled = Find("│ Disabled ");
  ASSERT_GE(disabled, 1);
  EXPECT_NE(Line(uint32_t(disabled - 1)).find(" Fast Boot "), std::string::npos);
  ASSERT_GE(disabled, 0);
  EXPECT_NE(Line(uint32_t(disabled + 1)).find("│ Enabled"), std::string::npos);
  Key(0x02), Key(0, u'\r');
  EXPECT_NE(Line(uint32_t(row)).find("[Enabled]"), std::string::npos);
}

TEST_F(ListRowsTest, ADeletedOptionTakesItsPlaceOffThePage) {
  boot::RestorePostInterface();
  m.Install(nullptr, efi::kPostInterfaceGuid, boot::PostInterfaceTable());
  Open(kBootForm);
  FocusOn("Delete Boot Option");
  EXPECT_NE(Line(uint32_t(Find("Delete Boot Option"))).find("[Select One]"), std::string::npos);
  // "Select One", then the options without "Disabled": the second entry down is Beta.
  Key(0, u'\r'), Key(0x02), Key(0x02);
  // The deletion is confirmed in a box that waits for its OK.
  bool confirmed = false;
  RunWithKeys([&] { Key(0, u'\r'); }, {kEnter},
              [&](size_t) { confirmed = Find("Boot Option Deleted Successfully") >= 0; });
  EXPECT_TRUE(confirmed);
  EXPECT_EQ(Order(), (std::vector<uint16_t>{1, 3}));
  EXPECT_EQ(Places(), (std::vector<std::string>{"Alpha", "Gamma"}));
  EXPECT_NE(Line(uint32_t(Find("Delete Boot Option"))).find("[Select One]"), std::string::npos);
  EXPECT_EQ(reinterpret_cast<textui::UiControl*>(Pane()->controls[Pane()->focused])->row,
            uint16_t(Find("Delete Boot Option")));
}

TEST_F(ListRowsTest, TheLanguageQuestionOffersThePlatformsLanguagesByTheirPlace) {
  // The program's own strings name each language in its own package (string 1 of the language).
  efi::HiiString* strings = engine::Hii().string;
  efi::StringId id = 0;
  ASSERT_EQ(strings->NewString(strings, own_strings, &id, "fr-FR", u"Français", u"-", nullptr), EFI_SUCCESS);
  ASSERT_EQ(strings->NewString(strings, own_strings, &id, "ja-JP", u"日本語", u"-", nullptr), EFI_SUCCESS);
  engine::ForgetPackageLanguages();
  const char codes[] = "fr-FR;ja-JP";
  m.SetVariable(u"PlatformLangCodes", efi::kGlobalVariableGuid, Bytes(codes, codes + sizeof(codes)));
  engine::BuildLanguageList();
  Open(kMainForm);
  FocusOn("System Language");
  Key(0, u'\r');
  // The platform's two, not the form's nine.
  int first = Find("Français");
  EXPECT_GE(first, 0);
  EXPECT_GT(Find("日 本 語"), first);  // each glyph in two cells of the list too
  EXPECT_LT(Find("Deutsch"), 0);
  Key(0x02), Key(0, u'\r');
  uint16_t cached = 0xFFFF;
  ASSERT_EQ(engine::GetCachedVariableBytes(engine::variable_id::kLanguage, 0, sizeof(cached), &cached, false),
            EFI_SUCCESS);
  ASSERT_EQ(cached, 1);
  EXPECT_STREQ(engine::Languages().records[cached].code, "ja-JP");
  EXPECT_GE(Find("[日 本 語 ]"), 0);  // a wide character takes two cells
  // '+' wraps from the last language to the first, and the screen follows it.
  Key(0, u'+');
  ASSERT_EQ(engine::GetCachedVariableBytes(engine::variable_id::kLanguage, 0, sizeof(cached), &cached, false),
            EFI_SUCCESS);
  EXPECT_EQ(cached, 0);
  EXPECT_NE(Line(0).find("Principal"), std::string::npos);
  EXPECT_GE(Find("[Français]"), 0);
}

// The board's forms over a Legacy BIOS: a hard-disk option with two disks and a CD-ROM option, the stored
// device order with the CD-ROM's group first.
constexpr uint16_t kLegacyForm = 10019, kHddType = 2, kCdRomType = 3;
constexpr efi::Guid kLegacyDevOrderGuid = efi::MakeGuid("A56074DB-65FE-45F7-BD21-2D2BDD8E9652");

using host::LegacyGroup;
using host::LegacyLoadOption;
// The stored order: the CD-ROM's group, then the disks'.
Bytes LegacyOrder(std::vector<uint16_t> disks) {
  return host::JoinBytes({LegacyGroup(kCdRomType, {2}), LegacyGroup(kHddType, disks)});
}
// The order as the session holds it: the groups follow BootOrder, the disks' first.
Bytes SessionOrder(std::vector<uint16_t> disks) {
  return host::JoinBytes({LegacyGroup(kHddType, disks), LegacyGroup(kCdRomType, {2})});
}

class LegacyRowsTest : public BoundListsTest {
 protected:
  void SetUp() override {
    BoundListsTest::SetUp();
    host::LegacyBios& bios = m.Add<host::LegacyBios>(m);
    m.SetVariable(u"Boot0001", efi::kGlobalVariableGuid, LegacyLoadOption(kHddType, u'H'));
    m.SetVariable(u"Boot0002", efi::kGlobalVariableGuid, LegacyLoadOption(kCdRomType, u'C'));
    m.SetVariable(u"BootOrder", efi::kGlobalVariableGuid, Bytes{1, 0, 2, 0});
    bios.AddDevice(kHddType);
    bios.AddDevice(kHddType);
    bios.AddDevice(kCdRomType);
    bios.SetDescription(0, "Disk A", 0xF000, 0x100);
    bios.SetDescription(1, "Disk B", 0xF000, 0x200);
    m.SetVariable(u"LegacyDevOrder", kLegacyDevOrderGuid, LegacyOrder({0, 1}));
    BindLists();
  }
  Bytes Cached() {
    size_t size = 0;
    engine::PoolPtr<uint8_t> image(
        static_cast<uint8_t*>(engine::GetCachedVariableCopy(engine::variable_id::kLegacyDevOrder, &size)));
    return image ? Bytes(image.get(), image.get() + size) : Bytes();
  }
};

// The Boot page links each legacy group by its kind; on a group's page '-' moves a device up a place and '+'
// down, and the last place has nothing below it.
TEST_F(LegacyRowsTest, TheGroupsAreLinksAndPlusAndMinusMoveADevice) {
  Open(kBootForm);
  for (int i = 0; i < 40 && Find("\xE2\x96\xBA CD/DVD ROM Drive BBS Priorities") < 0; i++) Key(0x02);
  EXPECT_GE(Find("\xE2\x96\xBA CD/DVD ROM Drive BBS Priorities"), 0);
  FocusOn("\xE2\x96\xBA Hard Drive BBS Priorities");
  Key(0, u'\r');
  ASSERT_EQ(engine::forms::Page(app->current_page)->record.form_id, kLegacyForm);
  FocusOn("[Disk B]");
  ASSERT_EQ(Cached(), SessionOrder({0, 1}));
  Key(0, u'-');
  EXPECT_EQ(Cached(), SessionOrder({1, 0}));
  Key(0, u'+');  // the focus stays on the last place, now Disk A's
  EXPECT_EQ(Cached(), SessionOrder({1, 0}));
  FocusOn("[Disk B]");
  Key(0, u'+');
  EXPECT_EQ(Cached(), SessionOrder({0, 1}));
}

}  // namespace
}  // namespace textui_test
