// The board's form of small print (10082), published by a driver of the board's form set and opened in a
// session that the driver's wiring runs: its subtitle, its texts and their values take the small-print sets,
// a separator stays a line, and an action's row is its button with the value node beside it.
#include <cstring>

#include "driver/wiring.h"
#include "frontend/pages/form_page_sets.h"
#include "frontend/pages/question_map.h"
#include "frontend/screens/exit_actions.h"
#include "tests/engine/ifr_builder.h"
#include "tests/frontend/form_page_fixture.h"

namespace form_page_test {
namespace {

using namespace ifr_build;
namespace set_key = frontend::pages::set_key;

constexpr uint16_t kSmallPrintForm = 10082;
constexpr efi::Guid kBoardFormset = efi::MakeGuid("7B59104A-C00D-4158-87FF-F04D6396A915");
constexpr efi::Guid kSmallPrintList = efi::MakeGuid("3E9C5B1A-7D24-4F6B-A0C8-51E2D7F49B63");
// Strings: the form set's and the form's titles, the action's prompt and help (every question header names
// 3 and 4), the subtitle, the text with its value, and the separator.
constexpr uint16_t kFormTitle = 2, kSubtitle = 5, kSerialPrompt = 6, kSerialValue = 7, kSeparator = 8;
constexpr uint16_t kActionQuestion = 0x40;
// The question flag that asks for the driver's callback.
constexpr uint8_t kInteractive = 0x04;

hii_test::Bytes SmallPrintForms() {
  hii_test::Bytes strings = hii_test::Strings(
      "en-US", {hii_test::Ucs2(u"Board"), hii_test::Ucs2(u"Memory Details"), hii_test::Ucs2(u"Load Profile"),
                hii_test::Ucs2(u"Loads the stored profile"), hii_test::Ucs2(u"Module Information"),
                hii_test::Ucs2(u"Serial Number"), hii_test::Ucs2(u"SN-0042"), hii_test::Ucs2(u":--:"),
                hii_test::EndBlock()});
  Bytes subtitle = Op_(Op::Subtitle, Cat({U16(kSubtitle), U16(0), {0}}));
  Bytes serial = Op_(Op::Text, Cat({U16(kSerialPrompt), U16(0), U16(kSerialValue)}));
  Bytes separator = Op_(Op::Text, Cat({U16(kSeparator), U16(0), U16(0)}));
  Bytes action = Op_(Op::Action, Cat({Header(kActionQuestion, 0, 0, kInteractive), U16(0)}));
  hii_test::Bytes forms =
      Package({FormSet(engine::forms::kPlatformSetupClassGuid), VarStore(kStore, 16, "Cfg"),
               Cat({Op_(Op::Form, Cat({U16(kSmallPrintForm), U16(kFormTitle)}), true), subtitle, serial,
                    separator, action, End()}),
               End()});
  // The form set is the board's own.
  std::memcpy(forms.data() + sizeof(efi::HiiPackageHeader) + 2, &kBoardFormset, sizeof(kBoardFormset));
  return hii_test::List({strings, forms}, true, 0, kSmallPrintList);
}

std::vector<uint8_t> AttributeOf(const frontend::GuiItemNode* node, uint32_t code) {
  const gui::AttributeEntry* entry = node ? node->attributes.Find(code) : nullptr;
  return entry ? std::vector<uint8_t>(entry->value.begin(), entry->value.end()) : std::vector<uint8_t>{};
}

TEST(SmallPrintForm, ItsStatementsTakeTheSmallPrintAndItsActionKeepsItsValueNode) {
  Bench bench;
  driver::WireSubsystems();
  frontend::SetLeaveAdvancedModeHandler(nullptr);
  efi::HiiDatabase* db = engine::Hii().database;
  ASSERT_NE(db, nullptr);
  hii_test::Bytes list = SmallPrintForms();
  efi::HiiHandle handle = nullptr;
  ASSERT_EQ(db->NewPackageList(db, hii_test::AsList(list), nullptr, &handle), EFI_SUCCESS);
  std::vector<uint8_t> small_font(sizeof(efi::Guid));
  std::memcpy(small_font.data(), &frontend::pages::kSmallFontGuid, sizeof(efi::Guid));
  bool opened = false;
  host::Outcome outcome = bench.Session([&] {
    frontend::CAdvancedFrame* frame = frontend::CurrentSession()->frame();
    frame->OpenLinkedPage(PageOfPackageForm(handle, kSmallPrintForm));
    CFormPage* page = frame->form_page();
    ASSERT_NE(page, nullptr);
    opened = true;
    const frontend::GuiItemNode* subtitle =
        page->row_node(RowOf(*page, u"Module Information"))->first_child();
    size_t serial_row = RowOf(*page, u"Serial Number");
    const frontend::GuiItemNode* serial = page->row_node(serial_row)->first_child();
    const frontend::GuiItemNode* serial_value = page->value_node(serial_row);
    ASSERT_NE(serial_value, nullptr);
    EXPECT_EQ(subtitle->set_key, set_key::kSmallSubtitlePrompt);
    EXPECT_EQ(serial->set_key, set_key::kSmallTextPrompt);
    EXPECT_EQ(serial_value->set_key, set_key::kSmallTextValue);
    for (const frontend::GuiItemNode* node : {subtitle, serial, serial_value})
      EXPECT_EQ(AttributeOf(node, gui::attribute::kFontGuid), small_font) << node->set_key;
    const frontend::GuiItemNode* separator = page->row_node(RowOf(*page, u":--:"))->first_child();
    EXPECT_EQ(separator->layout, frontend::LayoutType::Separator);

    size_t action_row = RowOf(*page, u"Load Profile");
    const frontend::GuiItemNode* button = page->row_node(action_row)->first_child();
    const frontend::GuiItemNode* value = page->value_node(action_row);
    EXPECT_EQ(button->layout, frontend::LayoutType::PushButton);
    EXPECT_EQ(button->set_key, set_key::kButtonPrompt);
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->record->item_type, frontend::item_type::kValue);
    EXPECT_EQ(value->layout, frontend::LayoutType::Caption);
    EXPECT_EQ(value->set_key, set_key::kActionValue);
    EXPECT_TRUE(value->has_callback);
    frontend::CurrentSession()->gui().application().RunPaintPass();
    EXPECT_TRUE(bench.m.SavePng("frontend/small_print_form.png"));
    // Esc would go back to the page above: the session ends here.
    frontend::CurrentSession()->gui().application().Quit();
  });
  ASSERT_EQ(outcome.kind, host::Outcome::Kind::Returned);
  EXPECT_TRUE(opened);
}

}  // namespace
}  // namespace form_page_test
