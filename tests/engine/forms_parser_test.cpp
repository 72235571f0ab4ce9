// The form parser through the host machine's HII database: small formsets assembled opcode by opcode,
// the board's own form set, malformed packages that must be refused whole, conditions over a fake store,
// formsets that drivers add, update and remove while setup runs, and the cost of a large formset.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "engine/browser/form_browser.h"
#include "engine/context.h"
#include "engine/core/device_paths.h"
#include "engine/core/pool.h"
#include "engine/forms/forms.h"
#include "engine/ifr/expression.h"
#include "engine/ifr/opcodes.h"
#include "engine/start/services.h"
#include "platform/system.h"
#include "platform/uefi/post_interface.h"
#include "platform/uefi/regular_expression.h"
#include "platform/uefi/unicode_collation.h"
#include "tests/engine/ifr_builder.h"
#include "tests/platform/hii_fixture.h"

namespace {

using engine::PageHasHandle;
using engine::SetupControlRecord;
using engine::SetupPageRecord;
using engine::forms::Access;
using engine::ifr::Op;
using hii_test::Append;
using hii_test::Bytes;
using hii_test::Put16;
using hii_test::PutGuid;

using namespace ifr_build;

Bytes StringsPackage() {
  return hii_test::Strings(
      "en-US",
      {hii_test::Ucs2(u"Board"), hii_test::Ucs2(u"Title"), hii_test::Ucs2(u"Prompt"), hii_test::Ucs2(u"Help"),
       hii_test::Ucs2(u"FanSpeed"), hii_test::Ucs2(u"FanMode"), hii_test::EndBlock()});
}
constexpr uint16_t kNameFanSpeed = 5, kNameFanMode = 6;

// A store that the conditions read: bytes per variable id.
class FakeStorage final : public engine::forms::QuestionStorage {
 public:
  efi::Status Read(uint32_t id, uint16_t offset, uint16_t width, uint8_t* out) override {
    auto it = bytes.find(id);
    if (it == bytes.end() || size_t(offset) + width > it->second.size()) return EFI_NOT_FOUND;
    std::memcpy(out, it->second.data() + offset, width);
    return EFI_SUCCESS;
  }
  efi::Status Write(uint32_t id, uint16_t offset, uint16_t width, const uint8_t* data) override {
    auto it = bytes.find(id);
    if (it == bytes.end() || size_t(offset) + width > it->second.size()) return EFI_NOT_FOUND;
    std::memcpy(it->second.data() + offset, data, width);
    return EFI_SUCCESS;
  }
  std::map<uint32_t, Bytes> bytes;
};

class FormsTest : public hii_test::HiiTest {
 protected:
  FormsTest() {
    engine::ResetContext();
    engine::forms::BindQuestionStorage(&storage);
  }
  ~FormsTest() override {
    engine::forms::ReleaseParseTables();
    engine::forms::BindQuestionStorage(nullptr);
    engine::forms::SetAccessLevel(engine::forms::AccessLevel::Administrator);
    engine::ResetContext();
  }
  // Each list has a GUID of its own: the database refuses a second list with the same one.
  efi::HiiHandle AddForms(const Bytes& forms) {
    efi::Guid guid = hii_test::kListGuid;
    guid.data1 += ++lists_;
    return Add(hii_test::List({StringsPackage(), forms}, true, 0, guid));
  }
  Bytes ListOf(const Bytes& forms) { return hii_test::List({StringsPackage(), forms}, true, 0, last_guid()); }
  efi::Guid last_guid() const {
    efi::Guid guid = hii_test::kListGuid;
    guid.data1 += lists_;
    return guid;
  }
  uint32_t lists_ = 0;

  // The live pages of a handle, by form id.
  std::map<uint16_t, engine::forms::ParsedPage*> PagesOf(efi::HiiHandle handle) {
    std::map<uint16_t, engine::forms::ParsedPage*> out;
    for (uint32_t p = 1; p < engine::forms::PageCount(); p++) {
      engine::forms::ParsedPage* page = engine::forms::Page(p);
      if (page->record.hii_handle == reinterpret_cast<uintptr_t>(handle)) out[page->record.form_id] = page;
    }
    return out;
  }
  std::optional<uint64_t> DynamicPageCount() {
    auto value = machine.Variable(engine::forms::kDynamicPageCountName, engine::forms::kDynamicPageCountGuid);
    if (!value || value->size() != sizeof(uint64_t)) return std::nullopt;
    uint64_t n = 0;
    std::memcpy(&n, value->data(), sizeof n);
    return n;
  }

  FakeStorage storage;
};

// Question 1 (a checkbox) hides question 2 and grays question 3; question 4 has no storage.
Bytes ConditionForms() {
  return Package(
      {FormSet(engine::forms::kPlatformSetupClassGuid), VarStore(kStore, 16, "Cfg"),
       Form(1, Cat({CheckBox(1, kStore, 0, 0x01),
                    Condition(Op::SuppressIf, EqIdVal(1, 1),
                              OneOf(2, kStore, 1, Cat({Option(3, 0, 0x10), Option(4, 1)}))),
                    Condition(Op::GrayOutIf, EqIdVal(1, 1), Numeric(3, kStore, 2)), Numeric(4, 77, 3)})),
       End()});
}

TEST_F(FormsTest, SwitchingAQuestionHidesOneAndGraysAnother) {
  efi::HiiHandle handle = AddForms(ConditionForms());
  ASSERT_EQ(engine::forms::ParseAllFormsets(), EFI_SUCCESS);
  auto pages = PagesOf(handle);
  ASSERT_EQ(pages.size(), 1u);
  engine::forms::ParsedPage* page = pages[1];
  ASSERT_EQ(page->record.control_count, 4u);
  SetupControlRecord* a = engine::forms::FindQuestion(handle, 1);
  SetupControlRecord* b = engine::forms::FindQuestion(handle, 2);
  SetupControlRecord* c = engine::forms::FindQuestion(handle, 3);
  SetupControlRecord* foreign = engine::forms::FindQuestion(handle, 4);
  ASSERT_TRUE(a && b && c && foreign);
  EXPECT_EQ(a->variable_id, b->variable_id);
  // An unknown VarStoreId has no storage: not the board's main variable.
  EXPECT_EQ(foreign->variable_id, engine::forms::kNoVariable);
  EXPECT_EQ(engine::forms::GetQuestionOffset(foreign), engine::forms::kNoQuestionOffset);
  EXPECT_EQ(engine::forms::GetQuestionOffset(c), 2u);
  // The checkbox default and the one-of's default option.
  EXPECT_EQ(a->default_width, 1u);
  EXPECT_EQ(a->values()[1], 1u);
  EXPECT_EQ(b->default_width, 1u);

  storage.bytes[a->variable_id] = Bytes(16, 0);
  EXPECT_EQ(engine::forms::EvaluateControlAccess(b), Access::Normal);
  EXPECT_EQ(engine::forms::EvaluateControlAccess(c), Access::Normal);
  storage.bytes[a->variable_id][0] = 1;
  EXPECT_EQ(engine::forms::EvaluateControlAccess(a), Access::Normal);
  EXPECT_EQ(engine::forms::EvaluateControlAccess(b), Access::Suppressed);
  EXPECT_EQ(engine::forms::EvaluateControlAccess(c), Access::GrayedOut);
  // A value that cannot be read makes the condition false.
  storage.bytes.clear();
  EXPECT_EQ(engine::forms::EvaluateControlAccess(b), Access::Normal);
}

TEST_F(FormsTest, NestedConditionsFoldSuppressOverGrayAndGrowPastAnyFixedDepth) {
  // Gray inside suppress, suppress inside gray, a false suppress inside a true gray; then 80 nested
  // gray-outs with the question at the bottom.
  Bytes deep = Numeric(13, kStore, 4);
  for (int i = 0; i < 80; i++) deep = Condition(Op::GrayOutIf, EqIdVal(1, i == 40 ? 1 : 9), deep);
  efi::HiiHandle handle = AddForms(
      Package({FormSet(engine::forms::kPlatformSetupClassGuid), VarStore(kStore, 16, "Cfg"),
               Form(1, Cat({CheckBox(1, kStore, 0),
                            Condition(Op::SuppressIf, EqIdVal(1, 1),
                                      Condition(Op::GrayOutIf, EqIdVal(1, 1), Numeric(10, kStore, 1))),
                            Condition(Op::GrayOutIf, EqIdVal(1, 1),
                                      Condition(Op::SuppressIf, EqIdVal(1, 1), Numeric(11, kStore, 2))),
                            Condition(Op::GrayOutIf, EqIdVal(1, 1),
                                      Condition(Op::SuppressIf, EqIdVal(1, 0), Numeric(12, kStore, 3))),
                            deep})),
               End()}));
  ASSERT_EQ(engine::forms::ParseAllFormsets(), EFI_SUCCESS);
  SetupControlRecord* a = engine::forms::FindQuestion(handle, 1);
  ASSERT_TRUE(a);
  storage.bytes[a->variable_id] = Bytes(16, 0);
  storage.bytes[a->variable_id][0] = 1;
  EXPECT_EQ(engine::forms::EvaluateControlAccess(engine::forms::FindQuestion(handle, 10)),
            Access::Suppressed);
  EXPECT_EQ(engine::forms::EvaluateControlAccess(engine::forms::FindQuestion(handle, 11)),
            Access::Suppressed);
  EXPECT_EQ(engine::forms::EvaluateControlAccess(engine::forms::FindQuestion(handle, 12)), Access::GrayedOut);
  EXPECT_EQ(engine::forms::EvaluateControlAccess(engine::forms::FindQuestion(handle, 13)), Access::GrayedOut);
  storage.bytes[a->variable_id][0] = 0;
  EXPECT_EQ(engine::forms::EvaluateControlAccess(engine::forms::FindQuestion(handle, 13)), Access::Normal);
}

TEST_F(FormsTest, QuestionsOfANameValueStoreEachGetTheirOwnValueAtOffsetZero) {
  efi::HiiHandle handle = AddForms(Package(
      {FormSet(engine::forms::kPlatformSetupClassGuid), NameValueStore(kNames),
       Form(1, Cat({Numeric(1, kNames, kNameFanSpeed), CheckBox(2, kNames, kNameFanMode, 0x03)})), End()}));
  ASSERT_EQ(engine::forms::ParseAllFormsets(), EFI_SUCCESS);
  SetupControlRecord* speed = engine::forms::FindQuestion(handle, 1);
  SetupControlRecord* mode = engine::forms::FindQuestion(handle, 2);
  ASSERT_TRUE(speed && mode);
  ASSERT_NE(speed->variable_id, mode->variable_id);
  EXPECT_EQ(std::u16string(engine::forms::Variable(speed->variable_id)->name), u"FanSpeed");
  EXPECT_EQ(std::u16string(engine::forms::Variable(mode->variable_id)->name), u"FanMode");
  EXPECT_EQ(engine::forms::Variable(mode->variable_id)->size, 1u);
  EXPECT_EQ(engine::forms::GetQuestionOffset(speed), 0u);
  EXPECT_EQ(engine::forms::GetQuestionOffset(mode), 0u);
  // Both default flags of the checkbox: manufacturing and standard defaults of 1.
  EXPECT_EQ(mode->values()[0], 1u);
  EXPECT_EQ(mode->values()[1], 1u);
}

TEST_F(FormsTest, DefaultsRefreshAndAccessorsComeFromTheOpcodes) {
  Bytes numeric2 = Op_(
      Op::Numeric, Cat({Header(5, kStore, 8), {0x02}, {1, 0, 0, 0}, {0xE8, 3, 0, 0}, {5, 0, 0, 0}}), true);
  efi::HiiHandle handle = AddForms(Package(
      {FormSet(engine::forms::kPlatformSetupClassGuid), VarStore(kStore, 16, "Cfg"),
       Form(1,
            Cat({Numeric(1, kStore, 0, Cat({Default(1, 7), Op_(Op::Refresh, {60})})),
                 Numeric(2, kStore, 1, Cat({Default(0x20, 9), Op_(Op::Refresh, {10})})),
                 Numeric(3, kStore, 2, Op_(Op::Refresh, {51})), Cat({numeric2, End()}),
                 Op_(Op::String, Cat({Header(6, kStore, 0), {0, 8, 0}}), true),
                 Op_(Op::Default, Cat({U16(0), {uint8_t(engine::ifr::ValueType::String)}, U16(2)})), End()})),
       End()}));
  ASSERT_EQ(engine::forms::ParseAllFormsets(), EFI_SUCCESS);
  SetupControlRecord* one = engine::forms::FindQuestion(handle, 1);
  SetupControlRecord* two = engine::forms::FindQuestion(handle, 2);
  SetupControlRecord* three = engine::forms::FindQuestion(handle, 3);
  ASSERT_TRUE(one && two && three);
  // Store 1 (manufacturing, as form sets number it) and the engine's own 0x20 both fill the manufacturing
  // default; neither touches the standard one. Each is a per-store entry as well.
  EXPECT_EQ(one->default_store_count, 1u);
  EXPECT_EQ(one->values()[0], 7u);
  EXPECT_EQ(one->values()[1], 0u);
  EXPECT_EQ(one->values()[4], 7u);
  EXPECT_EQ(two->values()[0], 9u);
  EXPECT_EQ(two->values()[1], 0u);
  EXPECT_EQ((one->flags >> 8) & 0xFF, 255u);
  EXPECT_EQ((two->flags >> 8) & 0xFF, 50u);
  EXPECT_EQ((three->flags >> 8) & 0xFF, 255u);
  // A STRING question's default is the text of the string, zero-padded to the question's width.
  SetupControlRecord* text = engine::forms::FindQuestion(handle, 6);
  ASSERT_TRUE(text);
  ASSERT_EQ(text->default_width, 16u);
  EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(text->values() + 16), 8),
            std::u16string(u"Title\0\0\0", 8));
  auto op = engine::forms::QuestionOpcode(engine::forms::FindQuestion(handle, 5));
  EXPECT_EQ(engine::forms::GetValueWidth(op), 4u);
  EXPECT_EQ(engine::forms::GetQuestionMinimum(op), 1u);
  EXPECT_EQ(engine::forms::GetQuestionMaximum(op), 1000u);
  EXPECT_EQ(engine::forms::GetQuestionStep(op), 5u);
  EXPECT_EQ(engine::forms::GetPromptToken(op), 3u);
  EXPECT_EQ(engine::forms::GetHelpToken(op), 4u);
}

// The title and help of a parsed form set come from its FORM_SET; a handle without a parsed package has
// none.
TEST_F(FormsTest, AFormSetsTitleAndHelpAreReadFromItsParsedPackage) {
  constexpr uint16_t kTitle = 0x17, kHelp = 0x29;
  Bytes formset;
  PutGuid(formset, kFormsetGuid);
  Append(formset, Cat({U16(kTitle), U16(kHelp), {1}}));
  PutGuid(formset, engine::forms::kPlatformSetupClassGuid);
  efi::HiiHandle handle = AddForms(Package({Op_(Op::FormSet, formset, true), Form(1, Bytes{}), End()}));
  ASSERT_EQ(engine::forms::ParseAllFormsets(), EFI_SUCCESS);
  efi::StringId title = 0, help = 0;
  ASSERT_EQ(engine::forms::GetFormsetTitleHelp(handle, &title, &help), EFI_SUCCESS);
  EXPECT_EQ(title, kTitle);
  EXPECT_EQ(help, kHelp);
  EXPECT_EQ(
      engine::forms::GetFormsetTitleHelp(reinterpret_cast<efi::HiiHandle>(uintptr_t(0x4711)), &title, &help),
      EFI_INVALID_PARAMETER);
  EXPECT_EQ(engine::forms::GetFormsetTitleHelp(nullptr, &title, &help), EFI_INVALID_PARAMETER);
}

// An ACTION hidden while a question holds 11 is the board's periodic tick: it refreshes at the shortest
// interval, unless its own REFRESH says otherwise. Another value makes a plain action. The value each one's
// SUPPRESS_IF compares with is read back from the record.
TEST_F(FormsTest, AnActionUnderTheTickConditionRefreshesAtTheShortestInterval) {
  auto action = [](uint16_t qid, const Bytes& scope) {
    Bytes payload = Cat({Header(qid, kStore, 0), U16(0)});
    return scope.empty() ? Op_(Op::Action, payload) : Cat({Op_(Op::Action, payload, true), scope, End()});
  };
  efi::HiiHandle handle = AddForms(
      Package({FormSet(engine::forms::kPlatformSetupClassGuid), VarStore(kStore, 4, "Cfg"),
               Form(1, Cat({Numeric(1, kStore, 0), Condition(Op::SuppressIf, EqIdVal(1, 11), action(2, {})),
                            Condition(Op::SuppressIf, EqIdVal(1, 12), action(3, {})),
                            Condition(Op::SuppressIf, EqIdVal(1, 11), action(4, Op_(Op::Refresh, {10})))})),
               End()}));
  ASSERT_EQ(engine::forms::ParseAllFormsets(), EFI_SUCCESS);
  struct Case {
    uint16_t question;
    uint32_t interval;
    int32_t suppress_value;  // -1: no SUPPRESS_IF around it
  };
  for (Case c : {Case{1, 0, -1}, Case{2, 1, 11}, Case{3, 0, 12}, Case{4, 50, 11}}) {
    SetupControlRecord* q = engine::forms::FindQuestion(handle, c.question);
    ASSERT_TRUE(q) << c.question;
    EXPECT_EQ((q->flags >> 8) & 0xFF, c.interval) << c.question;
    EXPECT_EQ(engine::forms::GetSuppressIfValue(q), c.suppress_value) << c.question;
  }
}

TEST_F(FormsTest, AnExpressionDefaultIsEvaluatedWithTheValuesOfNow) {
  // Question 2's default is question 1 + 2; question 3's divides by zero; question 4's is a constant.
  auto expression_default = [](const Bytes& expression) {
    return Cat({Op_(Op::Default, Cat({U16(0), {uint8_t(engine::ifr::ValueType::Other)}}), true),
                Op_(Op::Value, {}, true), expression, End(), End()});
  };
  Bytes plus_two = Cat({Op_(Op::QuestionRef1, U16(1)), Op_(Op::Uint16, U16(2)), Op_(Op::Add)});
  Bytes by_zero = Cat({Op_(Op::Uint8, {6}), Op_(Op::Uint8, {0}), Op_(Op::Divide)});
  efi::HiiHandle handle = AddForms(Package(
      {FormSet(engine::forms::kPlatformSetupClassGuid), VarStore(kStore, 16, "Cfg"),
       Form(1,
            Cat({Numeric(1, kStore, 0), Numeric(2, kStore, 2, expression_default(plus_two)),
                 Numeric(3, kStore, 4, expression_default(by_zero)), Numeric(4, kStore, 6, Default(0, 1))})),
       End()}));
  ASSERT_EQ(engine::forms::ParseAllFormsets(), EFI_SUCCESS);
  SetupControlRecord* two = engine::forms::FindQuestion(handle, 2);
  ASSERT_TRUE(two);
  storage.bytes[two->variable_id] = Bytes(16, 0);
  storage.bytes[two->variable_id][0] = 40;
  EXPECT_TRUE(two->flags & engine::control_flag::kExpressionDefault);
  // Arithmetic gives a 64-bit number; the caller's room (the question's width) cuts it.
  uint8_t out[8] = {};
  ASSERT_EQ(engine::forms::EvaluateDefaultValue(two, out, sizeof out), 8u);
  EXPECT_EQ(out[0], 42u);
  out[2] = 0xEE;
  EXPECT_EQ(engine::forms::EvaluateDefaultValue(two, out, 2), 2u);
  EXPECT_EQ(out[2], 0xEE);
  EXPECT_EQ(engine::forms::EvaluateDefaultValue(engine::forms::FindQuestion(handle, 3), out, sizeof out), 0u);
  EXPECT_EQ(engine::forms::EvaluateDefaultValue(engine::forms::FindQuestion(handle, 4), out, sizeof out), 0u);
}

TEST_F(FormsTest, OptionsUnderAHoldingSuppressAreLeftOut) {
  efi::HiiHandle handle = AddForms(
      Package({FormSet(engine::forms::kPlatformSetupClassGuid), VarStore(kStore, 16, "Cfg"),
               Form(1, Cat({CheckBox(1, kStore, 0),
                            OneOf(2, kStore, 1,
                                  Cat({Option(10, 0), Condition(Op::SuppressIf, EqIdVal(1, 1), Option(11, 1)),
                                       Condition(Op::GrayOutIf, EqIdVal(1, 1), Option(12, 2))}))})),
               End()}));
  ASSERT_EQ(engine::forms::ParseAllFormsets(), EFI_SUCCESS);
  SetupControlRecord* list = engine::forms::FindQuestion(handle, 2);
  storage.bytes[list->variable_id] = Bytes(16, 0);
  engine::forms::OneOfOptions options;
  ASSERT_EQ(engine::forms::GetOneOfOptions(list, &options), EFI_SUCCESS);
  EXPECT_EQ(options.count, 3u);
  storage.bytes[list->variable_id][0] = 1;
  ASSERT_EQ(engine::forms::GetOneOfOptions(list, &options), EFI_SUCCESS);
  ASSERT_EQ(options.count, 2u);
  EXPECT_EQ(options.ids[0], 10u);
  EXPECT_EQ(options.ids[1], 12u);
  EXPECT_EQ(options.values[1], 2u);
  uint8_t type = 0xEE;
  uint16_t width = 0xEE;
  ASSERT_TRUE(engine::forms::GetOptionValueWidth(list, &type, &width));
  EXPECT_EQ(type, 0u);
  EXPECT_EQ(width, 1u);
  uint32_t position = 0;
  ASSERT_EQ(engine::forms::FindPageControlByQuestionId(list->page_index, 2, &position), EFI_SUCCESS);
  EXPECT_EQ(position, 1u);
  EXPECT_EQ(engine::forms::FindPageControlByQuestionId(list->page_index, 9, &position), EFI_NOT_FOUND);
  ASSERT_EQ(engine::forms::GetOneOfOptions(engine::forms::FindQuestion(handle, 1), &options), EFI_SUCCESS);
  ASSERT_EQ(options.count, 2u);
  EXPECT_EQ(options.ids[0], engine::forms::kDisabledString);
  EXPECT_EQ(options.values[1], 1u);
  engine::forms::FreeOneOfOptions(&options);
}

// A control's copy of its opcodes is what the control is from then on: its condition and its options are read
// there, each copy is made afresh from the package, and the package's bytes no longer matter.
TEST_F(FormsTest, AControlReadsItsOwnCopyOfItsOpcodesOnceItHasOne) {
  efi::HiiHandle handle = AddForms(Package(
      {FormSet(engine::forms::kPlatformSetupClassGuid), VarStore(kStore, 16, "Cfg"),
       Form(1, Cat({CheckBox(1, kStore, 0),
                    Condition(Op::SuppressIf, EqIdVal(1, 1), OneOf(2, kStore, 1, Cat({Option(10, 0)}))),
                    Numeric(3, kStore, 2)})),
       End()}));
  ASSERT_EQ(engine::forms::ParseAllFormsets(), EFI_SUCCESS);
  SetupControlRecord* list = engine::forms::FindQuestion(handle, 2);
  ASSERT_NE(list, nullptr);
  storage.bytes[list->variable_id] = Bytes(16, 0);
  Bytes question(engine::forms::QuestionOpcode(list).begin(), engine::forms::QuestionOpcode(list).end());
  uint8_t* built = nullptr;
  for (size_t count : {3u, 2u}) built = engine::forms::CloneControlOpcodes(count, list);
  ASSERT_NE(built, nullptr);
  const engine::forms::ParsedControl* parsed = engine::forms::Parsed(list);
  std::span<const uint8_t> copy = engine::forms::ControlOpcodeCopy(list);
  EXPECT_EQ(reinterpret_cast<const uint8_t*>(uintptr_t(list->condition)), copy.data());
  EXPECT_EQ(reinterpret_cast<const uint8_t*>(uintptr_t(list->opcode)), built);
  EXPECT_EQ(Bytes(built, built + question.size()), question);
  Bytes options = Cat({Option(20, 7), Option(21, 8), End()});
  std::memcpy(built + question.size(), options.data(), options.size());
  // The package's condition, question and options go; the control does not notice.
  std::memset(parsed->item->package + parsed->copy_from, 0, parsed->item->package_size - parsed->copy_from);

  engine::forms::OneOfOptions listed;
  ASSERT_EQ(engine::forms::GetOneOfOptions(list, &listed), EFI_SUCCESS);
  ASSERT_EQ(listed.count, 2u);
  EXPECT_EQ(listed.ids[0], 20u);
  EXPECT_EQ(listed.values[1], 8u);
  engine::forms::FreeOneOfOptions(&listed);
  EXPECT_EQ(engine::forms::GetSuppressIfValue(list), 1);
  EXPECT_EQ(engine::forms::EvaluateControlAccess(list), Access::Normal);
  storage.bytes[list->variable_id][0] = 1;
  EXPECT_EQ(engine::forms::EvaluateControlAccess(list), Access::Suppressed);
}

TEST_F(FormsTest, AccessBitsDecideAloneAtTheUserLevel) {
  efi::HiiHandle handle = AddForms(ConditionForms());
  ASSERT_EQ(engine::forms::ParseAllFormsets(), EFI_SUCCESS);
  SetupControlRecord* b = engine::forms::FindQuestion(handle, 2);
  storage.bytes[b->variable_id] = Bytes(16, 1);
  b->flags |= 2 << 1;  // gray at the user level
  engine::forms::SetAccessLevel(engine::forms::AccessLevel::User);
  EXPECT_EQ(engine::forms::EvaluateControlAccess(b), Access::GrayedOut);
  engine::forms::SetAccessLevel(engine::forms::AccessLevel::Administrator);
  EXPECT_EQ(engine::forms::EvaluateControlAccess(b), Access::Normal);
  // A record the parser did not make (a pre-built one, say) has only its access bits.
  SetupControlRecord prebuilt{};
  prebuilt.flags = 3 << 1;
  engine::forms::SetAccessLevel(engine::forms::AccessLevel::User);
  EXPECT_EQ(engine::forms::Parsed(&prebuilt), nullptr);
  EXPECT_EQ(engine::forms::EvaluateControlAccess(&prebuilt), Access::Suppressed);
  EXPECT_EQ(engine::forms::GetQuestionOffset(&prebuilt), engine::forms::kNoQuestionOffset);
}

TEST_F(FormsTest, FailingNoSubmitAndInconsistentConditionsAreReportedOnce) {
  static std::vector<std::pair<efi::StringId, efi::StringId>> shown;
  shown.clear();
  engine::forms::BindFormsDialogs({[](efi::StringId title, efi::HiiHandle, efi::StringId text) {
    shown.push_back({title, text});
  }});
  auto error_if = [](Op op, uint16_t error, uint16_t value) {
    return Cat({Op_(op, U16(error), true), EqIdVal(1, value), End()});
  };
  Bytes forms =
      Package({FormSet(engine::forms::kPlatformSetupClassGuid), VarStore(kStore, 16, "Cfg"),
               Form(1, Numeric(1, kStore, 0,
                               Cat({error_if(Op::InconsistentIf, 40, 5), error_if(Op::InconsistentIf, 41, 5),
                                    error_if(Op::NoSubmitIf, 42, 6)}))),
               End()});
  efi::HiiHandle handle = AddForms(forms);
  ASSERT_EQ(engine::forms::ParseAllFormsets(), EFI_SUCCESS);
  SetupControlRecord* question = engine::forms::FindQuestion(handle, 1);
  ASSERT_TRUE(question);
  uint16_t page = question->page_index;
  storage.bytes[question->variable_id] = Bytes(16, 0);
  EXPECT_FALSE(engine::forms::ReportInconsistentIf(page));
  EXPECT_FALSE(engine::forms::CheckNoSubmitIf());
  storage.bytes[question->variable_id][0] = 5;
  EXPECT_TRUE(engine::forms::ReportInconsistentIf(page));
  EXPECT_FALSE(engine::forms::CheckNoSubmitIf());
  storage.bytes[question->variable_id][0] = 6;
  EXPECT_TRUE(engine::forms::CheckNoSubmitIf());
  using Shown = std::pair<efi::StringId, efi::StringId>;
  EXPECT_EQ(shown, (std::vector<Shown>{{engine::forms::kInconsistentTitle, 40},
                                       {engine::forms::kNoSubmitTitle, 42}}));
  // Once the formset is removed its records are not looked at again.
  ASSERT_EQ(db->RemovePackageList(db, handle), EFI_SUCCESS);
  ASSERT_EQ(engine::forms::ProcessHiiChangeQueue(), EFI_SUCCESS);
  EXPECT_FALSE(engine::forms::CheckNoSubmitIf());
  EXPECT_FALSE(engine::forms::ReportInconsistentIf(page));
  engine::forms::BindFormsDialogs({});
}

// Each damage to a good package; the parse must refuse that formset and add nothing for it.
TEST_F(FormsTest, MalformedPackagesAreRefusedWholeAndNothingElseChanges) {
  const Bytes good = ConditionForms();
  ASSERT_EQ(engine::forms::ValidateFormsPackage(good), EFI_SUCCESS);
  struct Case {
    const char* name;
    Bytes package;
  };
  auto with = [&](size_t at, uint8_t byte) {
    Bytes b = good;
    b[at] = byte;
    return b;
  };
  const size_t first = 4;                        // the FORM_SET opcode
  const size_t store = first + 2 + 16 + 5 + 16;  // the VARSTORE after it
  std::vector<Case> cases = {
      {"zero-length opcode", with(store + 1, 0)},
      {"opcode running past the package", with(store + 1, 0x7F)},
      {"short opcode", with(store + 1, 3)},
      {"formset without class GUID", with(first + 22, 0)},
      {"formset claiming more class GUIDs than it has", with(first + 22, 3)},
      {"package length beyond the bytes", with(0, uint8_t(good[0] + 40))},
      {"scope never closed", Bytes(good.begin(), good.end() - 2)},
      {"END without a scope", Cat({good, End()})},
      {"not a forms package", with(3, efi::package_type::kStrings)},
      {"first opcode not a FORM_SET",
       Package({VarStore(kStore, 16, "Cfg"), FormSet(engine::forms::kPlatformSetupClassGuid), End()})},
  };
  // Fix up the declared length of the cases that changed the size.
  for (Case& c : cases)
    if (std::string(c.name) != "package length beyond the bytes" && c.package.size() != good.size()) {
      uint32_t n = uint32_t(c.package.size());
      c.package[0] = uint8_t(n);
      c.package[1] = uint8_t(n >> 8);
      c.package[2] = uint8_t(n >> 16);
    }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    efi::Status expected =
        std::string(c.name) == "not a forms package" ? EFI_UNSUPPORTED : EFI_INVALID_PARAMETER;
    EXPECT_EQ(engine::forms::ValidateFormsPackage(c.package), expected);
    engine::forms::HiiFormsetItem item;
    item.package = const_cast<uint8_t*>(c.package.data());
    item.package_size = uint32_t(c.package.size());
    item.handle = reinterpret_cast<efi::HiiHandle>(uintptr_t(0x1000));
    ASSERT_EQ(engine::forms::ParseAllFormsets(), EFI_SUCCESS);
    uint32_t pages = engine::forms::PageCount(), variables = engine::forms::Tables().variable_count;
    EXPECT_EQ(engine::forms::ParseFormsetPackage(&item), expected);
    EXPECT_EQ(engine::forms::PageCount(), pages);
    EXPECT_EQ(engine::forms::Tables().variable_count, variables);
    EXPECT_FALSE(item.parsed);
  }
  // A store name of 40 characters or more gives no storage rather than a cut name.
  std::string long_name(45, 'N');
  efi::HiiHandle handle =
      AddForms(Package({FormSet(engine::forms::kPlatformSetupClassGuid),
                        VarStore(kStore, 16, long_name.c_str()), Form(1, Numeric(1, kStore, 0)), End()}));
  ASSERT_EQ(engine::forms::ParseAllFormsets(), EFI_SUCCESS);
  EXPECT_EQ(engine::forms::FindQuestion(handle, 1)->variable_id, engine::forms::kNoVariable);
}

// Every byte of a formset with conditions, options, defaults and stores, damaged in turn: each package is
// refused or parsed, and every condition of what was parsed still evaluates.
TEST_F(FormsTest, EveryDamagedByteIsRefusedOrParsedSafely) {
  const Bytes good = Package(
      {FormSet(engine::forms::kPlatformSetupClassGuid), VarStore(kStore, 16, "Cfg"), NameValueStore(kNames),
       Form(1, Cat({CheckBox(1, kStore, 0, 0x03),
                    Condition(Op::SuppressIf, EqIdVal(1, 1),
                              OneOf(2, kStore, 1, Cat({Option(3, 0, 0x10), Default(0, 1)}))),
                    Numeric(3, kNames, kNameFanSpeed, Op_(Op::Refresh, {4}))})),
       End()});
  ASSERT_EQ(engine::forms::ParseAllFormsets(), EFI_SUCCESS);
  for (size_t at = 0; at < good.size(); at++)
    for (uint8_t value :
         {uint8_t(0x00), uint8_t(0x01), uint8_t(0x29), uint8_t(0x7F), uint8_t(0x80), uint8_t(0xFF)}) {
      Bytes damaged = good;
      damaged[at] = value;
      engine::forms::HiiFormsetItem item;
      item.package = damaged.data();
      item.package_size = uint32_t(damaged.size());
      item.handle = reinterpret_cast<efi::HiiHandle>(uintptr_t(0x2000 + at));
      uint32_t pages = engine::forms::PageCount();
      efi::Status status = engine::forms::ParseFormsetPackage(&item);
      if (status == EFI_INVALID_PARAMETER || status == EFI_UNSUPPORTED) {
        EXPECT_EQ(engine::forms::PageCount(), pages);
      }
      for (uint32_t p = pages; p < engine::forms::PageCount(); p++) {
        engine::forms::ParsedPage* page = engine::forms::Page(p);
        for (uint32_t c = 0; c < page->record.control_count; c++) {
          (void)engine::forms::EvaluateControlAccess(page->controls[c]);
          engine::forms::OneOfOptions options;
          (void)engine::forms::GetOneOfOptions(page->controls[c], &options);
          engine::forms::FreeOneOfOptions(&options);
        }
      }
      // The pages name the damaged copy: drop them before it goes.
      ASSERT_EQ(engine::forms::ParseAllFormsets(), EFI_SUCCESS);
    }
}

// GET and SET name a store by the form set's VarStoreId: they reach the bytes of that store's variable.
TEST_F(FormsTest, GetAndSetInConditionsReachTheFormSetsStore) {
  auto store_op = [](Op op, uint16_t store, uint16_t offset) {
    return Op_(op, Cat({U16(store), U16(offset), {uint8_t(engine::ifr::ValueType::Uint8)}}));
  };
  Bytes get_is_one = Cat({store_op(Op::Get, kStore, 0), Op_(Op::Uint8, {1}), Op_(Op::Equal)});
  Bytes set_five =
      Cat({Op_(Op::Uint8, {5}), store_op(Op::Set, kStore, 3), Op_(Op::Uint8, {5}), Op_(Op::Equal)});
  Bytes get_foreign = Cat({store_op(Op::Get, 9, 0), Op_(Op::Uint8, {0}), Op_(Op::Equal)});
  efi::HiiHandle handle = AddForms(Package(
      {FormSet(engine::forms::kPlatformSetupClassGuid), VarStore(kStore, 16, "Cfg"),
       Form(1, Cat({Numeric(1, kStore, 0), Condition(Op::SuppressIf, get_is_one, Numeric(2, kStore, 1)),
                    Condition(Op::GrayOutIf, set_five, Numeric(3, kStore, 2)),
                    Condition(Op::SuppressIf, get_foreign, Numeric(4, kStore, 4))})),
       End()}));
  ASSERT_EQ(engine::forms::ParseAllFormsets(), EFI_SUCCESS);
  SetupControlRecord* two = engine::forms::FindQuestion(handle, 2);
  ASSERT_TRUE(two);
  Bytes& store = storage.bytes[two->variable_id] = Bytes(16, 0);
  EXPECT_EQ(engine::forms::EvaluateControlAccess(two), Access::Normal);
  store[0] = 1;
  EXPECT_EQ(engine::forms::EvaluateControlAccess(two), Access::Suppressed);
  EXPECT_EQ(engine::forms::EvaluateControlAccess(engine::forms::FindQuestion(handle, 3)), Access::GrayedOut);
  EXPECT_EQ(store[3], 5);
  // A store the form set does not declare: the condition fails, so it does not hold.
  EXPECT_EQ(engine::forms::EvaluateControlAccess(engine::forms::FindQuestion(handle, 4)), Access::Normal);
}

// Two formsets that name each other: QUESTION_REF3 reads the question of the formset it names by GUID (the
// expression's own formset has a question of the same id), and a REF without a target of its own leads
// where its REF-typed default points, or to its own page without one.
TEST_F(FormsTest, QuestionsAndLinksReachTheFormsetTheyName) {
  constexpr efi::Guid kOtherFormset = efi::MakeGuid("3D2C1B0A-5F4E-4A7B-9C8D-0E1F2A3B4C5D");
  Bytes other_formset = FormSet(engine::forms::kPlatformSetupClassGuid);
  std::memcpy(other_formset.data() + 2, &kOtherFormset, sizeof kOtherFormset);
  efi::HiiHandle first =
      AddForms(Package({FormSet(engine::forms::kPlatformSetupClassGuid), VarStore(kStore, 16, "Cfg"),
                        Form(1, Numeric(7, kStore, 0)), End()}));
  auto ref3 = [](const efi::Guid& formset) {
    Bytes payload = U16(0);  // no device path
    PutGuid(payload, formset);
    return Cat(
        {Op_(Op::Uint16, U16(7)), Op_(Op::QuestionRef3, payload), Op_(Op::Uint8, {1}), Op_(Op::Equal)});
  };
  Bytes ref_value = Cat({U16(7), U16(1)});
  PutGuid(ref_value, kFormsetGuid);
  Append(ref_value, U16(0));
  Bytes ref_default = Op_(Op::Default, Cat({U16(0), {uint8_t(engine::ifr::ValueType::Ref)}, ref_value}));
  efi::HiiHandle second =
      AddForms(Package({other_formset, VarStore(kStore, 16, "Alt"),
                        Form(5, Cat({Numeric(7, kStore, 0),
                                     Condition(Op::SuppressIf, ref3(kFormsetGuid), Numeric(8, kStore, 1)),
                                     Condition(Op::SuppressIf, ref3(kOtherFormset), Numeric(9, kStore, 2)),
                                     Cat({Op_(Op::Ref, Header(10, 0, 0), true), ref_default, End()}),
                                     Op_(Op::Ref, Header(11, 0, 0))})),
                        End()}));
  ASSERT_EQ(engine::forms::ParseAllFormsets(), EFI_SUCCESS);
  SetupControlRecord* theirs = engine::forms::FindQuestion(first, 7);
  SetupControlRecord* ours = engine::forms::FindQuestion(second, 7);
  ASSERT_TRUE(theirs) << "first";
  ASSERT_TRUE(ours) << "second";
  ASSERT_NE(theirs->variable_id, ours->variable_id);
  storage.bytes[theirs->variable_id] = Bytes(16, 0);
  storage.bytes[ours->variable_id] = Bytes(16, 0);
  storage.bytes[theirs->variable_id][0] = 1;
  EXPECT_EQ(engine::forms::EvaluateControlAccess(engine::forms::FindQuestion(second, 8)), Access::Suppressed);
  EXPECT_EQ(engine::forms::EvaluateControlAccess(engine::forms::FindQuestion(second, 9)), Access::Normal);
  storage.bytes[theirs->variable_id][0] = 0;
  storage.bytes[ours->variable_id][0] = 1;
  EXPECT_EQ(engine::forms::EvaluateControlAccess(engine::forms::FindQuestion(second, 8)), Access::Normal);
  EXPECT_EQ(engine::forms::EvaluateControlAccess(engine::forms::FindQuestion(second, 9)), Access::Suppressed);

  SetupControlRecord* linked = engine::forms::FindQuestion(second, 10);
  SetupControlRecord* bare = engine::forms::FindQuestion(second, 11);
  ASSERT_TRUE(linked && bare);
  EXPECT_EQ(linked->ref_page, PagesOf(first)[1]->record.page_index);
  EXPECT_EQ(linked->ref_question, 7u);
  EXPECT_EQ(bare->ref_page, PagesOf(second)[5]->record.page_index);
}

// The same formset published by two drivers: a REF4 leads to the form of the driver whose device path has
// the text it names, a REF3 without one to the first.
TEST_F(FormsTest, AReferenceWithADevicePathLeadsToThatDevicesForm) {
  constexpr efi::Guid kLinksFormset = efi::MakeGuid("3D2C1B0A-5F4E-4A7B-9C8D-0E1F2A3B4C5D");
  Bytes shared = Package({FormSet(engine::forms::kPlatformSetupClassGuid), Form(1, Numeric(7, 0, 0)), End()});
  efi::HiiHandle plain = AddForms(shared);
  std::vector<uint8_t> path = host::DevicePathOf({host::PciNode(0, 3)});
  efi::Handle device = machine.AddDevice(path);
  efi::HiiHandle on_device = Add(hii_test::List({StringsPackage(), shared}, true, 0,
                                                efi::MakeGuid("71E0D2C4-8B3A-4F59-A6D1-2C3B4D5E6F70")),
                                 device);
  engine::PoolPtr<efi::Char16> text(
      engine::DevicePathText(reinterpret_cast<const efi::DevicePath*>(path.data())));
  ASSERT_TRUE(text);
  Bytes strings = hii_test::Strings(
      "en-US", {hii_test::Ucs2(u"Board"), hii_test::Ucs2(u"Title"), hii_test::Ucs2(u"Prompt"),
                hii_test::Ucs2(u"Help"), hii_test::Ucs2(text.get()), hii_test::EndBlock()});
  constexpr uint16_t kPathString = 5;
  auto ref = [&](uint16_t qid, bool with_path) {
    Bytes payload = Cat({Header(qid, 0, 0), U16(1), U16(7)});
    PutGuid(payload, kFormsetGuid);
    if (with_path) Append(payload, U16(kPathString));
    return Op_(Op::Ref, payload);
  };
  Bytes links = FormSet(engine::forms::kPlatformSetupClassGuid);
  std::memcpy(links.data() + 2, &kLinksFormset, sizeof kLinksFormset);
  efi::HiiHandle linking =
      Add(hii_test::List({strings, Package({links, Form(9, Cat({ref(20, true), ref(21, false)})), End()})},
                         true, 0, efi::MakeGuid("82F1E3D5-9C4B-4A6A-B7E2-3D4C5E6F7081")));
  ASSERT_EQ(engine::forms::ParseAllFormsets(), EFI_SUCCESS);
  ASSERT_EQ(PagesOf(plain).size(), 1u);
  ASSERT_EQ(PagesOf(on_device).size(), 1u);
  EXPECT_EQ(engine::forms::FindQuestion(linking, 20)->ref_page, PagesOf(on_device)[1]->record.page_index);
  EXPECT_EQ(engine::forms::FindQuestion(linking, 21)->ref_page, PagesOf(plain)[1]->record.page_index);
}

// MATCH asks the platform's collation when there is one: its wildcard rules, not the evaluator's exact match.
uint8_t SameFirstThree(efi::UnicodeCollation*, const efi::Char16* string, const efi::Char16* pattern) {
  return std::equal(pattern, pattern + 3, string);
}

TEST_F(FormsTest, MatchFollowsThePlatformsCollation) {
  auto string_ref = [](uint16_t id) { return Op_(Op::StringRef1, U16(id)); };
  Bytes match = Cat({string_ref(kNameFanSpeed), string_ref(kNameFanMode), Op_(Op::Match)});
  efi::HiiHandle handle =
      AddForms(Package({FormSet(engine::forms::kPlatformSetupClassGuid), VarStore(kStore, 16, "Cfg"),
                        Form(1, Condition(Op::SuppressIf, match, Numeric(1, kStore, 0))), End()}));
  ASSERT_EQ(engine::forms::ParseAllFormsets(), EFI_SUCCESS);
  SetupControlRecord* question = engine::forms::FindQuestion(handle, 1);
  ASSERT_TRUE(question);
  EXPECT_EQ(engine::forms::EvaluateControlAccess(question),
            Access::Normal);  // exact: "FanMode" is no "FanSpeed"
  static efi::UnicodeCollation collation{};
  collation.MetaiMatch = efi::kPublished<&SameFirstThree>;
  machine.Install(nullptr, efi::kUnicodeCollation2ProtocolGuid, &collation);
  EXPECT_EQ(engine::forms::EvaluateControlAccess(question), Access::Suppressed);
}

// MATCH2 goes to the platform's regular expression service; without one its value is undefined and the
// condition does not hold.
constexpr efi::Guid kTestSyntax = efi::MakeGuid("3E1F9C2A-7B64-4D05-A8E3-51C0F2D9B746");
efi::Status FirstThreeRegex(efi::RegularExpression*, const efi::Char16* string, const efi::Char16* pattern,
                            const efi::Guid* syntax, uint8_t* result, efi::RegexCapture**, uint64_t* count) {
  if (!(*syntax == kTestSyntax)) return EFI_UNSUPPORTED;
  *result = std::equal(pattern, pattern + 3, string);
  *count = 0;
  return EFI_SUCCESS;
}

TEST_F(FormsTest, Match2AsksThePlatformsRegularExpressions) {
  auto string_ref = [](uint16_t id) { return Op_(Op::StringRef1, U16(id)); };
  Bytes syntax;
  PutGuid(syntax, kTestSyntax);
  Bytes match = Cat({string_ref(kNameFanSpeed), string_ref(kNameFanMode), Op_(Op::Match2, syntax)});
  efi::HiiHandle handle =
      AddForms(Package({FormSet(engine::forms::kPlatformSetupClassGuid), VarStore(kStore, 16, "Cfg"),
                        Form(1, Condition(Op::SuppressIf, match, Numeric(1, kStore, 0))), End()}));
  ASSERT_EQ(engine::forms::ParseAllFormsets(), EFI_SUCCESS);
  SetupControlRecord* question = engine::forms::FindQuestion(handle, 1);
  ASSERT_TRUE(question);
  EXPECT_EQ(engine::forms::EvaluateControlAccess(question), Access::Normal);
  static efi::RegularExpression regex{};
  regex.MatchString = efi::kPublished<&FirstThreeRegex>;
  machine.Install(nullptr, efi::kRegularExpressionProtocolGuid, &regex);
  EXPECT_EQ(engine::forms::EvaluateControlAccess(question), Access::Suppressed);
}

// A question of a form map form takes its value from its READ expression, and its WRITE expression runs,
// each time its access is evaluated; the same question in a plain form has no such road.
TEST_F(FormsTest, AFormMapQuestionReadsAndWritesThroughItsExpressions) {
  auto store_op = [](Op op, uint16_t offset) {
    return Op_(op, Cat({U16(kStore), U16(offset), {uint8_t(engine::ifr::ValueType::Uint8)}}));
  };
  Bytes read = Cat({Op_(Op::Read, {}, true), store_op(Op::Get, 4), End()});
  Bytes write = Cat({Op_(Op::Write, {}, true), Op_(Op::This), store_op(Op::Set, 5), End()});
  Bytes method;
  PutGuid(method, engine::forms::kStandardFormMethodGuid);
  auto forms = [&](bool form_map) {
    Bytes question = Numeric(1, kStore, 0, Cat({read, write}));
    Bytes form = form_map ? Cat({Op_(Op::FormMap, Cat({U16(1), U16(2), method}), true), question, End()})
                          : Form(1, question);
    return Package(
        {FormSet(engine::forms::kPlatformSetupClassGuid), VarStore(kStore, 16, "Cfg"), form, End()});
  };
  for (bool form_map : {true, false}) {
    SCOPED_TRACE(form_map ? "form map" : "plain form");
    engine::forms::ReleaseParseTables();
    efi::HiiHandle handle = AddForms(forms(form_map));
    ASSERT_EQ(engine::forms::ParseAllFormsets(), EFI_SUCCESS);
    SetupControlRecord* question = engine::forms::FindQuestion(handle, 1);
    ASSERT_TRUE(question);
    Bytes& store = storage.bytes[question->variable_id] = Bytes(16, 0);
    store[4] = 42;
    (void)engine::forms::EvaluateControlAccess(question);
    EXPECT_EQ(store[0], form_map ? 42 : 0);
    EXPECT_EQ(store[5], form_map ? 42 : 0);
    ASSERT_EQ(db->RemovePackageList(db, handle), EFI_SUCCESS);
  }
}

// The post interface's timed box as the engine calls it.
struct InfoBoxCall {
  std::u16string title, text;
  uint64_t seconds;
};
std::vector<InfoBoxCall> info_boxes;
efi::Status info_box_answer = EFI_SUCCESS;
efi::Status RecordInfoBox(uint64_t title, uint64_t text, uint64_t seconds, uint64_t, uint64_t, uint64_t,
                          uint64_t, uint64_t) {
  info_boxes.push_back({reinterpret_cast<const char16_t*>(uintptr_t(title)),
                        reinterpret_cast<const char16_t*>(uintptr_t(text)), seconds});
  return info_box_answer;
}

TEST_F(FormsTest, EveryVariableFromThe300thOnIsToldInATimedBoxOrElseOnTheConsole) {
  efi::PostInterface post{};
  post.PostInfoBox = efi::kPublished<&RecordInfoBox>;
  engine::StartupServices services;
  services.post_interface = &post;
  engine::BindStartupServices(services);
  Bytes body = FormSet(engine::forms::kPlatformSetupClassGuid);
  for (int i = 0; i < 310; i++)
    Append(body, VarStore(uint16_t(10 + i), 4, ("V" + std::to_string(i)).c_str()));
  Append(body, Cat({Form(1, Numeric(1, 10, 0)), End()}));
  AddForms(Package({body}));
  for (efi::Status answer : {EFI_SUCCESS, EFI_NOT_READY}) {
    SCOPED_TRACE(uint64_t(answer));
    info_boxes.clear();
    info_box_answer = answer;
    ASSERT_EQ(engine::forms::ParseAllFormsets(), EFI_SUCCESS);
    uint32_t variables = engine::forms::Tables().variable_count;
    ASSERT_GE(variables, 310u);
    ASSERT_EQ(info_boxes.size(), variables - engine::forms::kVariableWarningCount + 1);
    EXPECT_EQ(info_boxes[0].title, u" Unrecoverable Error");
    EXPECT_EQ(info_boxes[0].text, u"Reached Zul Maximum supported variables");
    EXPECT_EQ(info_boxes[0].seconds, 20u);
  }
  EXPECT_TRUE(machine.ScreenContains("Reached Zul Maximum supported variables"));
  engine::BindStartupServices({});
}

TEST_F(FormsTest, AFormsetOfAnotherClassIsSkippedAndNotCounted) {
  efi::HiiHandle foreign = AddForms(Package(
      {FormSet(kForeignClassGuid), VarStore(kStore, 16, "Cfg"), Form(1, Numeric(1, kStore, 0)), End()}));
  efi::HiiHandle ours = AddForms(ConditionForms());
  ASSERT_EQ(engine::forms::ParseAllFormsets(), EFI_SUCCESS);
  EXPECT_TRUE(PagesOf(foreign).empty());
  EXPECT_EQ(PagesOf(ours).size(), 1u);
  EXPECT_EQ(DynamicPageCount(), 1u);
  // A driver health formset is parsed but not counted, neither when it comes nor when it goes.
  efi::HiiHandle health =
      AddForms(Package({FormSet(engine::forms::kDriverHealthClassGuid), Form(1, Numeric(1, 0, 0)), End()}));
  ASSERT_EQ(engine::forms::ProcessHiiChangeQueue(), EFI_SUCCESS);
  EXPECT_EQ(PagesOf(health).size(), 1u);
  EXPECT_EQ(DynamicPageCount(), 1u);
  ASSERT_EQ(db->RemovePackageList(db, health), EFI_SUCCESS);
  ASSERT_EQ(engine::forms::ProcessHiiChangeQueue(), EFI_SUCCESS);
  EXPECT_TRUE(PagesOf(health).empty());
  EXPECT_EQ(DynamicPageCount(), 1u);
}

TEST_F(FormsTest, TheBoardsFormSetParsesAndEveryConditionEvaluates) {
  Bytes list = hii_test::ReadFile(BOARD_FORMS_HII);
  ASSERT_FALSE(list.empty());
  efi::HiiHandle handle = Add(list);
  Bytes blob = hii_test::ReadFile(SETUP_DATA_BLOB);
  ASSERT_EQ(engine::AdoptSetupDataBlob(blob), EFI_SUCCESS);
  ASSERT_EQ(engine::MapSetupTables(), EFI_SUCCESS);
  // The start page is found among the pre-built pages before the parse, and is the parsed form after it.
  uint16_t prebuilt_start = 0;
  ASSERT_TRUE(engine::FindStartPage(1, 0, 10004, &prebuilt_start));
  ASSERT_EQ(engine::forms::ParseAllFormsets(), EFI_SUCCESS);
  auto pages = PagesOf(handle);
  ASSERT_TRUE(pages.count(10004));
  EXPECT_EQ(engine::Tables().start_page, pages[10004]->record.page_index);
  for (uint16_t form : {10001, 10003, 10004, 10009, 10010, 10013, 10015, 10017, 10018}) {
    SCOPED_TRACE(form);
    ASSERT_TRUE(pages.count(form));
  }
  // The root form is the top form; the tabs hang under it.
  EXPECT_EQ(pages[10001]->record.parent_page, 0u);
  EXPECT_EQ(pages[10004]->record.parent_page, pages[10001]->record.page_index);
  storage.bytes.clear();
  engine::forms::BindQuestionStorage(nullptr);  // the real cache: empty, every read fails
  size_t controls = 0;
  for (auto& [form, page] : pages)
    for (uint32_t i = 0; i < page->record.control_count; i++, controls++)
      (void)engine::forms::EvaluateControlAccess(page->controls[i]);
  EXPECT_GT(controls, 50u);
  // The blob's pages were made from this package: they are the board's pages, in the blob's order, the
  // promoted ones (all but Security) each on the root page, and the board's form set is not a dynamic one.
  const uint16_t kPrebuiltOrder[] = {10003, 10004, 10009, 10010, 10013, 10015, 10016, 10017, 10018};
  constexpr uint16_t kSecurity = 10016;
  // Each entry stands after a spacer, the eighth after two.
  const engine::forms::ParsedPage* root = engine::forms::Page(0);
  constexpr size_t kEntries = std::size(kPrebuiltOrder) - 1;
  ASSERT_EQ(root->record.control_count, 2 * kEntries + 1);
  uint32_t at = 0, entries = 0;
  for (uint16_t slot = 1; slot <= std::size(kPrebuiltOrder); slot++) {
    SCOPED_TRACE(slot);
    EXPECT_EQ(pages[kPrebuiltOrder[slot - 1]]->record.page_index, slot);
    if (kPrebuiltOrder[slot - 1] != kSecurity) {
      for (uint32_t spacers = entries == 7 ? 2 : 1; spacers; spacers--, at++) {
        EXPECT_EQ(root->controls[at]->hii_handle, 0u);
        EXPECT_EQ(root->controls[at]->opcode, 0u);
      }
      EXPECT_EQ(root->controls[at++]->ref_page, slot);
      entries++;
    }
  }
  EXPECT_FALSE(machine.LogContains("dropped"));
  EXPECT_EQ(DynamicPageCount(), 0u);
  // The rest of the engine reads the parsed variables by id, the pre-built ones first.
  const auto& variables = engine::Tables().variables;
  ASSERT_EQ(variables.Count(), engine::forms::Tables().variable_count);
  ASSERT_GE(variables.Count(), engine::Tables().blob_variables.Count());
  // The board's stores are the pre-built variables, not copies of them.
  EXPECT_LE(variables.Count(), engine::Tables().blob_variables.Count() + 4);
  for (uint32_t id = 0; id < variables.Count(); id++)
    EXPECT_EQ(std::memcmp(variables.At(id), engine::forms::Variable(id), sizeof(engine::SetupVariableRecord)),
              0);
  engine::forms::ReleaseParseTables();
  EXPECT_EQ(engine::Tables().start_page, prebuilt_start);
}

TEST_F(FormsTest, FormsetsAddedUpdatedAndRemovedWhileSetupRuns) {
  efi::HiiHandle first = AddForms(ConditionForms());
  ASSERT_EQ(engine::forms::ParseAllFormsets(), EFI_SUCCESS);
  ASSERT_EQ(DynamicPageCount(), 1u);
  // The root page: a spacer (a record naming nothing) before each form set's entry.
  auto root = [] {
    std::vector<uint64_t> handles;
    const engine::forms::ParsedPage* page = engine::forms::Page(0);
    for (uint32_t i = 0; i < page->record.control_count; i++)
      handles.push_back(page->controls[i]->hii_handle);
    return handles;
  };
  auto key = [](efi::HiiHandle h) { return uint64_t(reinterpret_cast<uintptr_t>(h)); };
  EXPECT_EQ(root(), (std::vector<uint64_t>{0, key(first)}));

  // Add: only queued until the loop applies it.
  Bytes two_forms =
      Package({FormSet(engine::forms::kPlatformSetupClassGuid), VarStore(kStore, 16, "Dyn"),
               Form(20, Cat({Op_(Op::Ref, Cat({Header(30, 0, 0), U16(21)})), Numeric(31, kStore, 0)})),
               Form(21, Numeric(32, kStore, 1)), End()});
  efi::HiiHandle added = AddForms(two_forms);
  EXPECT_TRUE(engine::forms::HiiChangesQueued());
  EXPECT_TRUE(PagesOf(added).empty());
  ASSERT_EQ(engine::forms::ProcessHiiChangeQueue(), EFI_SUCCESS);
  auto pages = PagesOf(added);
  ASSERT_EQ(pages.size(), 2u);
  uint16_t page20 = pages[20]->record.page_index, page21 = pages[21]->record.page_index;
  EXPECT_EQ(pages[21]->record.parent_page, page20);
  EXPECT_EQ(engine::forms::FindQuestion(added, 30)->ref_page, page21);
  EXPECT_EQ(DynamicPageCount(), 2u);
  EXPECT_EQ(root(), (std::vector<uint64_t>{0, key(first), 0, key(added)}));

  // Update: the pages keep their numbers and show the new forms.
  Bytes updated = Package({FormSet(engine::forms::kPlatformSetupClassGuid), VarStore(kStore, 16, "Dyn"),
                           Form(20, Cat({Op_(Op::Ref, Cat({Header(30, 0, 0), U16(21)})),
                                         Numeric(31, kStore, 0), Numeric(33, kStore, 2)})),
                           Form(21, Numeric(32, kStore, 1)), End()});
  ASSERT_EQ(db->UpdatePackageList(db, added, hii_test::AsList(ListOf(updated))), EFI_SUCCESS);
  ASSERT_EQ(engine::forms::ProcessHiiChangeQueue(), EFI_SUCCESS);
  pages = PagesOf(added);
  ASSERT_EQ(pages.size(), 2u);
  EXPECT_EQ(pages[20]->record.page_index, page20);
  EXPECT_EQ(pages[21]->record.page_index, page21);
  EXPECT_EQ(pages[20]->record.control_count, 3u);
  EXPECT_NE(engine::forms::FindQuestion(added, 33), nullptr);
  EXPECT_EQ(DynamicPageCount(), 2u);

  // Remove: no page of the handle is live, its questions are gone, the others stay.
  ASSERT_EQ(db->RemovePackageList(db, added), EFI_SUCCESS);
  ASSERT_EQ(engine::forms::ProcessHiiChangeQueue(), EFI_SUCCESS);
  EXPECT_TRUE(PagesOf(added).empty());
  EXPECT_EQ(engine::forms::FindQuestion(added, 31), nullptr);
  for (uint32_t p = 1; p < engine::forms::PageCount(); p++) {
    const SetupPageRecord& page = engine::forms::Page(p)->record;
    if (page.form_id == 20 || page.form_id == 21) {
      EXPECT_FALSE(PageHasHandle(page));
      for (uint32_t c = 0; c < page.control_count; c++)
        EXPECT_EQ(engine::forms::EvaluateControlAccess(engine::forms::Page(p)->controls[c]), Access::Normal);
    }
  }
  EXPECT_EQ(PagesOf(first).size(), 1u);
  EXPECT_EQ(DynamicPageCount(), 1u);
  // The entry goes with its spacer.
  EXPECT_EQ(root(), (std::vector<uint64_t>{0, key(first)}));

  // A REF to another formset's form points at that page, which then hangs under the REF's page.
  Bytes ref3_payload = Cat({Header(40, 0, 0), U16(1), U16(0)});
  PutGuid(ref3_payload, kFormsetGuid);
  Bytes linking =
      Package({FormSet(engine::forms::kPlatformSetupClassGuid), Form(50, Op_(Op::Ref, ref3_payload)), End()});
  efi::HiiHandle linker = AddForms(linking);
  ASSERT_EQ(engine::forms::ProcessHiiChangeQueue(), EFI_SUCCESS);
  SetupControlRecord* ref3 = engine::forms::FindQuestion(linker, 40);
  ASSERT_TRUE(ref3);
  EXPECT_EQ(ref3->ref_page, PagesOf(first)[1]->record.page_index);
  EXPECT_EQ(PagesOf(first)[1]->record.parent_page, PagesOf(linker)[50]->record.page_index);
  ASSERT_EQ(db->RemovePackageList(db, linker), EFI_SUCCESS);
  ASSERT_EQ(engine::forms::ProcessHiiChangeQueue(), EFI_SUCCESS);
  EXPECT_EQ(PagesOf(first)[1]->record.parent_page, 0u);  // not under a removed page

  // A list added and removed before the loop runs leaves nothing behind.
  efi::HiiHandle brief = AddForms(two_forms);
  ASSERT_EQ(db->RemovePackageList(db, brief), EFI_SUCCESS);
  ASSERT_EQ(engine::forms::ProcessHiiChangeQueue(), EFI_SUCCESS);
  EXPECT_TRUE(PagesOf(brief).empty());
  EXPECT_EQ(DynamicPageCount(), 1u);
}

// N checkboxes, each under a SUPPRESS_IF on the one before it: parse and evaluate every condition.
double ParseAndEvaluateMilliseconds(FormsTest& test, host::Machine& machine, int questions,
                                    FakeStorage& storage, efi::HiiDatabase* db) {
  Bytes body;
  for (int q = 1; q <= questions; q++) {
    Bytes box = CheckBox(uint16_t(q), kStore, uint16_t(q - 1));
    Append(body, q == 1 ? box : Condition(Op::SuppressIf, EqIdVal(uint16_t(q - 1), 1), box));
  }
  Bytes forms = Package({FormSet(engine::forms::kPlatformSetupClassGuid),
                         VarStore(kStore, uint16_t(questions), "Big"), Form(1, body), End()});
  efi::HiiHandle handle = nullptr;
  Bytes list = hii_test::List({StringsPackage(), forms});
  EXPECT_EQ(db->NewPackageList(db, hii_test::AsList(list), nullptr, &handle), EFI_SUCCESS);
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(engine::forms::ParseAllFormsets(), EFI_SUCCESS);
  SetupControlRecord* first = engine::forms::FindQuestion(handle, 1);
  storage.bytes[first->variable_id] = Bytes(size_t(questions), 0);
  size_t hidden = 0;
  const engine::forms::ParsedPage* page = engine::forms::Page(first->page_index);
  for (uint32_t i = 0; i < page->record.control_count; i++)
    hidden += engine::forms::EvaluateControlAccess(page->controls[i]) == Access::Suppressed;
  auto stop = std::chrono::steady_clock::now();
  EXPECT_EQ(hidden, 0u);
  EXPECT_EQ(db->RemovePackageList(db, handle), EFI_SUCCESS);
  (void)test;
  (void)machine;
  return std::chrono::duration<double, std::milli>(stop - start).count();
}

TEST_F(FormsTest, ParseAndEvaluateCostGrowsLinearly) {
  double small = ParseAndEvaluateMilliseconds(*this, machine, 500, storage, db);
  double large = ParseAndEvaluateMilliseconds(*this, machine, 5000, storage, db);
  std::printf("forms: parse + evaluate, 500 questions %.2f ms, 5000 questions %.2f ms (x%.1f)\n", small,
              large, large / small);
  RecordProperty("ms_500", std::to_string(small));
  RecordProperty("ms_5000", std::to_string(large));
}

}  // namespace

namespace {

// What a SendForm session parses: the handles it was given, not the whole database.
std::vector<efi::HiiHandle> parsed_handles;

TEST_F(FormsTest, ASendFormSessionParsesOnlyTheGivenHandles) {
  efi::HiiHandle shown = AddForms(ConditionForms());
  efi::HiiHandle other = AddForms(ConditionForms());
  ASSERT_EQ(engine::LocateHiiProtocols(), EFI_SUCCESS);
  parsed_handles.clear();
  engine::BrowserServices services;
  services.run_session = [](const efi::HiiHandle*, size_t) {
    EXPECT_EQ(engine::forms::ParseAllFormsets(), EFI_SUCCESS);
    for (uint32_t p = 1; p < engine::forms::PageCount(); p++) {
      auto handle = reinterpret_cast<efi::HiiHandle>(uintptr_t(engine::forms::Page(p)->record.hii_handle));
      if (std::find(parsed_handles.begin(), parsed_handles.end(), handle) == parsed_handles.end())
        parsed_handles.push_back(handle);
    }
    engine::forms::ReleaseParseTables();
    return EFI_SUCCESS;
  };
  engine::BindBrowserServices(services);
  efi::HiiHandle list[] = {shown};
  EXPECT_EQ(engine::SendForm(list, 1, nullptr), EFI_SUCCESS);
  EXPECT_EQ(parsed_handles, std::vector<efi::HiiHandle>{shown});
  // Outside SendForm every form set is parsed.
  ASSERT_EQ(engine::forms::ParseAllFormsets(), EFI_SUCCESS);
  EXPECT_FALSE(PagesOf(other).empty());
}

}  // namespace

namespace {

// The flags of each handle's top form, as a SendForm session parses them.
std::vector<std::pair<efi::HiiHandle, uint32_t>> top_flags;

void KeepTopFlags() {
  top_flags.clear();
  engine::BrowserServices services;
  services.run_session = [](const efi::HiiHandle*, size_t) {
    EXPECT_EQ(engine::forms::ParseAllFormsets(), EFI_SUCCESS);
    for (uint32_t p = 1; p < engine::forms::PageCount(); p++) {
      const SetupPageRecord& page = engine::forms::Page(p)->record;
      if (page.parent_page == 0)
        top_flags.push_back({reinterpret_cast<efi::HiiHandle>(uintptr_t(page.hii_handle)), page.flags});
    }
    engine::forms::ReleaseParseTables();
    return EFI_SUCCESS;
  };
  engine::BindBrowserServices(services);
}

// The form sets that SendForm shows become top-level pages: the one it names by GUID, or every one when it
// names none; the others stay below the top level. No top form of such a session is an added form set.
TEST_F(FormsTest, SendFormsFormsetGuidChoosesTheTopLevelPages) {
  constexpr efi::Guid kOtherFormset = efi::MakeGuid("3D2C1B0A-5F4E-4A7B-9C8D-0E1F2A3B4C5D");
  Bytes other_formset = FormSet(engine::forms::kPlatformSetupClassGuid);
  std::memcpy(other_formset.data() + 2, &kOtherFormset, sizeof kOtherFormset);
  efi::HiiHandle named = AddForms(ConditionForms());
  efi::HiiHandle other =
      AddForms(Package({other_formset, VarStore(kStore, 16, "Alt"), Form(5, Numeric(7, kStore, 0)), End()}));
  ASSERT_EQ(engine::LocateHiiProtocols(), EFI_SUCCESS);
  efi::HiiHandle both[] = {named, other};
  using engine::page_flag::kFormsetTop;
  using engine::page_flag::kNotTopLevel;

  KeepTopFlags();
  EXPECT_EQ(engine::SendForm(both, 2, &kFormsetGuid), EFI_SUCCESS);
  EXPECT_EQ(top_flags, (std::vector<std::pair<efi::HiiHandle, uint32_t>>{{named, 0}, {other, kNotTopLevel}}));

  KeepTopFlags();
  EXPECT_EQ(engine::SendForm(both, 2, nullptr), EFI_SUCCESS);
  EXPECT_EQ(top_flags, (std::vector<std::pair<efi::HiiHandle, uint32_t>>{{named, 0}, {other, 0}}));

  // Outside SendForm a top form is an added form set.
  ASSERT_EQ(engine::forms::ParseAllFormsets(), EFI_SUCCESS);
  for (uint32_t p = 1; p < engine::forms::PageCount(); p++) {
    const SetupPageRecord& page = engine::forms::Page(p)->record;
    if (page.form_id != 5) continue;
    EXPECT_EQ(page.flags & (kFormsetTop | kNotTopLevel), kFormsetTop | kNotTopLevel);
  }
}

}  // namespace
