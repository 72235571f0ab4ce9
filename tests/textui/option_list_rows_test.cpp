// The list questions on the text setup screen: the boot order as one row per place with the options' names,
// a choice that becomes the whole new order, '+' on a place, a deleted option taking its place off the page,
// and the language question offering the platform's languages.
#include "boot/context.h"
#include "boot/options/boot_options.h"
#include "boot/options/delete_option.h"
#include "boot/options/order_options.h"
#include "boot/options/order_upkeep.h"
#include "boot/post/post_interface.h"
#include "driver/text_setup.h"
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

// The board's forms over three boot options in the order 1, 2, 3, with the lists bound as the driver binds
// them.
class ListRowsTest : public SetupScreenTest {
 protected:
  void SetUp() override {
    SetupScreenTest::SetUp();
    m.SetVariable(u"Boot0001", efi::kGlobalVariableGuid, LoadOption(u"Alpha", u"\\a.efi"));
    m.SetVariable(u"Boot0002", efi::kGlobalVariableGuid, LoadOption(u"Beta", u"\\b.efi"));
    m.SetVariable(u"Boot0003", efi::kGlobalVariableGuid, LoadOption(u"Gamma", u"\\c.efi"));
    m.SetVariable(u"BootOrder", efi::kGlobalVariableGuid, Bytes{1, 0, 2, 0, 3, 0});
    ASSERT_EQ(m.Run([] { return boot::BuildOptionLists(); }).status, EFI_SUCCESS);
    engine::BootListServices lists;
    lists.boot_disabled_number = &boot::DisabledBootOptionNumber;
    lists.driver_disabled_number = &boot::DisabledDriverOptionNumber;
    lists.apply_order_change = &boot::ApplyCachedOrderChange;
    engine::BindBootListServices(lists);
    driver::BindTextOptionLists();
    ASSERT_EQ(engine::LoadVariableCache(nullptr), EFI_SUCCESS);
  }
  void TearDown() override {
    SetupScreenTest::TearDown();
    textui::BindOptionListServices({});
    engine::BindBootListServices({});
    boot::ForgetOrderOptionTexts();
    boot::ForgetRemovedOptions();
    boot::ResetBootContext();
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
  EXPECT_EQ(screen.page, PageOf(kExitForm));
  EXPECT_GE(Find("\xE2\x96\xBA Alpha"), 0);
}

// A check box's two options are the program's own texts, not its form's: its list shows them.
TEST_F(ListRowsTest, ACheckBoxListShowsItsOwnTwoTexts) {
  Open(kBootForm);
  FocusOn("Fast Boot");
  int row = Find("Fast Boot");
  Key(0, u'\r');
  // The list: "Disabled" (the current one) and "Enabled" under it.
  int disabled = Find("│ Disabled │");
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
  EXPECT_EQ(reinterpret_cast<textui::UiControl*>(screen.controls[screen.focused])->row,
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

}  // namespace
}  // namespace textui_test
