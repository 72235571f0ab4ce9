// The pre-built pages of the setup data merged with the forms of the database: a form set whose package
// the pre-built pages were made from keeps their pages in the blob's order, lists its promoted pages on the
// root page and is not counted as dynamic; the access bits of the pre-built controls reach the controls of
// the same opcode; a pre-built page made from another package (its recorded length differs) is dropped with
// a log line, its form set parsed as any other.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <optional>

#include "engine/context.h"
#include "engine/data/setup_data.h"
#include "engine/forms/forms.h"
#include "tests/engine/ifr_builder.h"
#include "tests/platform/hii_fixture.h"

namespace {

using engine::SetupControlRecord;
using engine::forms::Access;
using engine::forms::AccessLevel;
using hii_test::Bytes;
using namespace ifr_build;

constexpr uint16_t kStore = 1, kForm = 1;
constexpr uint32_t kHideAtUserLevel = 0x06, kGrayAtUserLevel = 0x04;

template <class T>
void Put(Bytes& b, size_t at, const T& value) {
  if (b.size() < at + sizeof value) b.resize(at + sizeof value);
  std::memcpy(b.data() + at, &value, sizeof value);
}

struct PrebuiltControl {
  uint16_t question_id;
  uint32_t opcode_offset;  // from the start of the forms package
  uint32_t access;
};

constexpr efi::Guid kBoardFormsetGuid = efi::MakeGuid("7B59104A-C00D-4158-87FF-F04D6396A915");
constexpr uint16_t kPromotedForm = 10003;
constexpr efi::Guid kRootFormset = efi::MakeGuid("642C57F2-1A90-4DAE-9D0E-F41DF7C066D7");

// A blob with the root page and one page of form `form` in the form set `formset`, whose controls carry
// access bits, and a page of form `bare_form` without controls when it is not 0; the form set's recorded
// package length is `recorded_length`.
Bytes Blob(uint32_t recorded_length, const std::vector<PrebuiltControl>& controls,
           const efi::Guid& formset = kFormsetGuid, uint16_t form = kForm, uint16_t bare_form = 0) {
  constexpr size_t kTitle = 72, kVariables = 88, kLengths = 92, kSpecials = 100, kClasses = 104,
                   kClassEntries = 120, kPages = 160, kRootPage = 176, kPage = 208;
  const size_t bare_page = (kPage + sizeof(engine::SetupPageRecord) + 4 * controls.size() + 7) & ~size_t(7);
  const size_t control_table = bare_page + (bare_form ? sizeof(engine::SetupPageRecord) : 0);
  Bytes b(control_table + controls.size() * sizeof(SetupControlRecord), 0);
  engine::SetupDataHeader header{};
  header.root_formset = kRootFormset;
  header.title_offset = kTitle;
  header.page_list_offset = kPages;
  header.control_table_offset = uint32_t(control_table);
  header.variable_list_offset = kVariables;
  header.formset_length_offset = kLengths;
  header.special_list_offset = kSpecials;
  header.formset_class_list_offset = kClasses;
  Put(b, 0, header);
  Put(b, kLengths, engine::FormsetLengthEntry{recorded_length, 0});
  Put(b, kClasses, uint32_t(2));
  Put(b, kClasses + 4, uint32_t(kClassEntries - kClasses));
  Put(b, kClasses + 8, uint32_t(kClassEntries - kClasses + sizeof(engine::FormsetClassEntry)));
  Put(b, kClassEntries + sizeof(engine::FormsetClassEntry), engine::FormsetClassEntry{formset, 0, 0});
  Put(b, kPages, uint32_t(bare_form ? 3 : 2));
  Put(b, kPages + 4, uint32_t(kRootPage));
  Put(b, kPages + 8, uint32_t(kPage));
  engine::SetupPageRecord page{};
  page.formset_index = 1;
  page.form_id = form;
  page.page_index = 1;
  page.control_count = uint32_t(controls.size());
  Put(b, kPage, page);
  if (bare_form) {
    Put(b, kPages + 12, uint32_t(bare_page));
    engine::SetupPageRecord bare = page;
    bare.form_id = bare_form;
    bare.page_index = 2;
    bare.control_count = 0;
    Put(b, bare_page, bare);
  }
  for (size_t i = 0; i < controls.size(); i++) {
    Put(b, kPage + sizeof page + 4 * i, uint32_t(i * sizeof(SetupControlRecord)));
    SetupControlRecord record{};
    record.question_id = controls[i].question_id;
    record.opcode = controls[i].opcode_offset;
    record.flags = engine::control_flag::kAlways | controls[i].access;
    record.control_type = uint16_t(engine::forms::ControlType::Numeric);
    Put(b, control_table + i * sizeof(SetupControlRecord), record);
  }
  return b;
}

// The package with another form set GUID than the builder's.
Bytes WithFormsetGuid(Bytes package, const efi::Guid& guid) {
  Bytes own, other;
  hii_test::PutGuid(own, kFormsetGuid);
  hii_test::PutGuid(other, guid);
  auto at = std::search(package.begin(), package.end(), own.begin(), own.end());
  std::copy(other.begin(), other.end(), at);
  return package;
}

class PrebuiltPages : public hii_test::HiiTest {
 protected:
  PrebuiltPages() { engine::ResetContext(); }
  ~PrebuiltPages() override {
    engine::forms::ReleaseParseTables();
    engine::forms::SetAccessLevel(AccessLevel::Administrator);
    engine::ResetContext();
  }

  const Bytes numeric2 = Numeric(2, kStore, 1), numeric3 = Numeric(3, kStore, 2);
  const Bytes forms = Package({FormSet(engine::forms::kPlatformSetupClassGuid), VarStore(kStore, 16, "Cfg"),
                               Form(kForm, Cat({numeric2, numeric3})), End()});

  uint32_t OffsetOf(const Bytes& opcode) const {
    return uint32_t(std::search(forms.begin(), forms.end(), opcode.begin(), opcode.end()) - forms.begin());
  }
  efi::HiiHandle Parse(uint32_t recorded_length) {
    Bytes blob = Blob(recorded_length, {{2, OffsetOf(numeric2), kHideAtUserLevel},
                                        {3, OffsetOf(numeric3), kGrayAtUserLevel},
                                        {4, OffsetOf(numeric3), kHideAtUserLevel}});  // no such question
    EXPECT_EQ(engine::AdoptSetupDataBlob(blob), EFI_SUCCESS);
    EXPECT_EQ(engine::MapSetupTables(), EFI_SUCCESS);
    efi::HiiHandle handle = Add(hii_test::List({hii_test::Strings("en-US", {hii_test::EndBlock()}), forms}));
    EXPECT_EQ(engine::forms::ParseAllFormsets(), EFI_SUCCESS);
    return handle;
  }
  std::optional<uint64_t> DynamicPageCount() {
    auto value = machine.Variable(engine::forms::kDynamicPageCountName, engine::forms::kDynamicPageCountGuid);
    if (!value || value->size() != sizeof(uint64_t)) return std::nullopt;
    uint64_t count = 0;
    std::memcpy(&count, value->data(), sizeof count);
    return count;
  }
  // Each package list under a GUID of its own.
  efi::HiiHandle AddForms(const Bytes& package) {
    efi::Guid guid = efi::MakeGuid("9D3A61E0-4C1B-4E27-8F35-1A2B3C4D5E00");
    guid.data4[7] = uint8_t(++lists_);
    return Add(hii_test::List({hii_test::Strings("en-US", {hii_test::EndBlock()}), package}, true, 0, guid));
  }
  uint8_t lists_ = 0;
  const engine::forms::ParsedPage* PageOf(efi::HiiHandle handle, uint16_t form) {
    for (uint32_t p = 1; p < engine::forms::PageCount(); p++) {
      const engine::forms::ParsedPage* page = engine::forms::Page(p);
      if (page->record.hii_handle == reinterpret_cast<uintptr_t>(handle) && page->record.form_id == form)
        return page;
    }
    return nullptr;
  }
  Access AccessAt(efi::HiiHandle handle, uint16_t question, AccessLevel level) {
    engine::forms::SetAccessLevel(level);
    return engine::forms::EvaluateControlAccess(engine::forms::FindQuestion(handle, question));
  }
};

TEST_F(PrebuiltPages, AccessBitsReachTheParsedControlsOfTheSameOpcode) {
  efi::HiiHandle handle = Parse(uint32_t(forms.size()));
  ASSERT_NE(engine::forms::FindQuestion(handle, 2), nullptr);
  EXPECT_EQ(AccessAt(handle, 2, AccessLevel::User), Access::Suppressed);
  EXPECT_EQ(AccessAt(handle, 3, AccessLevel::User), Access::GrayedOut);
  // The administrator sees both; the pre-built record of a question that the form lacks changed nothing.
  EXPECT_EQ(AccessAt(handle, 2, AccessLevel::Administrator), Access::Normal);
  EXPECT_EQ(AccessAt(handle, 3, AccessLevel::Administrator), Access::Normal);
  EXPECT_EQ(engine::forms::FindQuestion(handle, 4), nullptr);
  EXPECT_FALSE(machine.LogContains("dropped"));
  EXPECT_EQ(DynamicPageCount(), 0u);
}

// A pre-built page without controls adds one record, copied from the blob's first control with its two
// defaults, that names nothing and is on no page's list.
TEST_F(PrebuiltPages, APageWithoutControlsAddsACopyOfTheFirstPrebuiltControl) {
  const Bytes bare = Form(2, Numeric(5, kStore, 3));
  const Bytes two_forms =
      Package({FormSet(engine::forms::kPlatformSetupClassGuid), VarStore(kStore, 16, "Cfg"),
               Form(kForm, Cat({numeric2, numeric3})), bare, End()});
  auto offset = [&](const Bytes& opcode) {
    return uint32_t(std::search(two_forms.begin(), two_forms.end(), opcode.begin(), opcode.end()) -
                    two_forms.begin());
  };
  for (bool controls : {true, false}) {
    SCOPED_TRACE(controls ? "the blob has controls" : "the blob has none");
    std::vector<PrebuiltControl> prebuilt;
    if (controls) prebuilt = {{2, offset(numeric2), kHideAtUserLevel}, {3, offset(numeric3), 0}};
    ASSERT_EQ(engine::AdoptSetupDataBlob(Blob(uint32_t(two_forms.size()), prebuilt, kFormsetGuid, kForm, 2)),
              EFI_SUCCESS);
    ASSERT_EQ(engine::MapSetupTables(), EFI_SUCCESS);
    efi::HiiHandle handle = AddForms(two_forms);
    ASSERT_EQ(engine::forms::ParseAllFormsets(), EFI_SUCCESS);
    const engine::forms::ParsedPage* with = PageOf(handle, kForm);
    const engine::forms::ParsedPage* without = PageOf(handle, 2);
    ASSERT_TRUE(with && without);
    EXPECT_EQ(without->record.page_index, 2u);
    EXPECT_EQ(with->empty_page_record, nullptr);
    // The page itself is its form's, as parsed.
    ASSERT_EQ(without->record.control_count, 1u);
    EXPECT_NE(without->controls[0], without->empty_page_record);
    if (!controls) {
      EXPECT_EQ(without->empty_page_record, nullptr);
    } else {
      const SetupControlRecord* record = without->empty_page_record;
      ASSERT_NE(record, nullptr);
      EXPECT_EQ(record->question_id, 2u);
      EXPECT_EQ(record->control_type, uint16_t(engine::forms::ControlType::Numeric));
      EXPECT_EQ(record->flags & kHideAtUserLevel, kHideAtUserLevel);
      EXPECT_EQ(record->hii_handle, 0u);
      EXPECT_EQ(record->opcode, 0u);
    }
    EXPECT_EQ(DynamicPageCount(), 0u);
    engine::forms::ReleaseParseTables();
    EXPECT_EQ(db->RemovePackageList(db, handle), EFI_SUCCESS);
  }
}

TEST_F(PrebuiltPages, ACoveredFormSetKeepsThePrebuiltPagesAndOnlyOthersCount) {
  // A form set that the blob does not cover comes first in the database; it is parsed and counted, and its
  // pages come after the pre-built ones.
  efi::HiiHandle other =
      AddForms(Package({FormSet(engine::forms::kPlatformSetupClassGuid), VarStore(kStore, 16, "Other"),
                        Form(7, Numeric(9, kStore, 0)), End()}));
  ASSERT_EQ(engine::AdoptSetupDataBlob(Blob(uint32_t(forms.size()), {})), EFI_SUCCESS);
  ASSERT_EQ(engine::MapSetupTables(), EFI_SUCCESS);
  efi::HiiHandle covered = AddForms(forms);
  ASSERT_EQ(engine::forms::ParseAllFormsets(), EFI_SUCCESS);
  ASSERT_NE(PageOf(covered, kForm), nullptr);
  EXPECT_EQ(PageOf(covered, kForm)->record.page_index, 1u);
  ASSERT_NE(PageOf(other, 7), nullptr);
  EXPECT_GT(PageOf(other, 7)->record.page_index, 1u);
  EXPECT_NE(engine::forms::FindQuestion(covered, 3), nullptr);
  EXPECT_EQ(DynamicPageCount(), 1u);
}

TEST_F(PrebuiltPages, APromotedPageGetsTheRootEntryInPlaceOfItsFormSets) {
  Bytes board =
      WithFormsetGuid(Package({FormSet(engine::forms::kPlatformSetupClassGuid), VarStore(kStore, 16, "Cfg"),
                               Form(10001, Op_(Op::Ref, Cat({Header(40, 0, 0), U16(kPromotedForm)}))),
                               Form(kPromotedForm, numeric2), End()}),
                      kBoardFormsetGuid);
  ASSERT_EQ(engine::AdoptSetupDataBlob(Blob(uint32_t(board.size()), {}, kBoardFormsetGuid, kPromotedForm)),
            EFI_SUCCESS);
  ASSERT_EQ(engine::MapSetupTables(), EFI_SUCCESS);
  efi::HiiHandle handle = AddForms(board);
  ASSERT_EQ(engine::forms::ParseAllFormsets(), EFI_SUCCESS);
  const engine::forms::ParsedPage* page = PageOf(handle, kPromotedForm);
  ASSERT_NE(page, nullptr);
  const engine::forms::ParsedPage* root = engine::forms::Page(0);
  // The entry after its spacer, a record that names nothing.
  ASSERT_EQ(root->record.control_count, 2u);
  EXPECT_EQ(root->controls[0]->hii_handle, 0u);
  EXPECT_EQ(root->controls[0]->question_id, 0u);
  const SetupControlRecord* entry = root->controls[1];
  EXPECT_EQ(entry->ref_page, page->record.page_index);
  EXPECT_EQ(entry->prompt_string, page->record.title_string);
  EXPECT_EQ(entry->hii_handle, reinterpret_cast<uintptr_t>(handle));
  // Its opcode is a REF of the pre-built tables' item, which is never parsed: a FORM_SET of the blob's root
  // formset, the REF of the matched top page under its form set's title and help, then the entry's.
  const engine::forms::HiiFormsetItem* root_item = nullptr;
  for (uint32_t i = 0; i < engine::forms::Tables().item_count; i++)
    if (engine::forms::Tables().items[i]->prebuilt_root) root_item = engine::forms::Tables().items[i];
  ASSERT_NE(root_item, nullptr);
  EXPECT_EQ(root_item->handle, handle);
  EXPECT_FALSE(root_item->parsed);
  Bytes top_ref = Op_(Op::Ref, Cat({U16(1), U16(1), U16(0), U16(0), U16(0), {0}, U16(kPromotedForm)}));
  Bytes entry_ref =
      Op_(Op::Ref,
          Cat({U16(page->record.title_string), U16(0), U16(0), U16(0), U16(0), {0}, U16(kPromotedForm)}));
  Bytes root_guid;
  hii_test::PutGuid(root_guid, kRootFormset);
  Bytes root_formset = Op_(Op::FormSet, Cat({root_guid, U16(0), U16(0), {0}}), true);
  Bytes expected = hii_test::Forms({root_formset, top_ref, entry_ref, End()});
  EXPECT_EQ(Bytes(root_item->package, root_item->package + root_item->package_size), expected);
  std::span<const uint8_t> entry_opcode = engine::forms::QuestionOpcode(entry);
  EXPECT_EQ(Bytes(entry_opcode.begin(), entry_opcode.end()), entry_ref);
  // The form set's other forms are parsed as ever, under it.
  ASSERT_NE(PageOf(handle, 10001), nullptr);
  EXPECT_EQ(page->record.parent_page, PageOf(handle, 10001)->record.page_index);
}

// While a session runs, a page number is the session's: a modal form is modal under its parsed number, which
// the blob's pages do not reach.
TEST_F(PrebuiltPages, AModalPageIsKnownByItsSessionNumber) {
  ASSERT_EQ(engine::AdoptSetupDataBlob(Blob(uint32_t(forms.size()), {})), EFI_SUCCESS);
  ASSERT_EQ(engine::MapSetupTables(), EFI_SUCCESS);
  efi::HiiHandle covered = AddForms(forms);
  efi::HiiHandle modal =
      AddForms(Package({FormSet(engine::forms::kPlatformSetupClassGuid), VarStore(kStore, 16, "Other"),
                        Form(7, Cat({Op_(Op::ModalTag), Numeric(9, kStore, 0)})), End()}));
  ASSERT_EQ(engine::forms::ParseAllFormsets(), EFI_SUCCESS);
  ASSERT_TRUE(PageOf(covered, kForm) && PageOf(modal, 7));
  EXPECT_FALSE(engine::IsModalPage(PageOf(covered, kForm)->record.page_index));
  EXPECT_TRUE(engine::IsModalPage(PageOf(modal, 7)->record.page_index));
}

TEST_F(PrebuiltPages, AStalePageIsDroppedAndItsFormSetTakenAsParsed) {
  efi::HiiHandle handle = Parse(uint32_t(forms.size() + 8));
  EXPECT_TRUE(machine.LogContains("pre-built page 1"));
  EXPECT_TRUE(machine.LogContains("dropped"));
  ASSERT_NE(engine::forms::FindQuestion(handle, 2), nullptr);
  EXPECT_EQ(AccessAt(handle, 2, AccessLevel::User), Access::Normal);
  EXPECT_EQ(AccessAt(handle, 3, AccessLevel::User), Access::Normal);
  EXPECT_EQ(DynamicPageCount(), 1u);
}

}  // namespace
