// The pre-built pages of the setup data against the forms parsed at run time: the access bits of the
// pre-built controls reach the parsed controls of the same opcode, and a pre-built page made from another
// package (its recorded length differs) is dropped with a log line, its form set parsed as it is.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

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

// A blob with the root page and one page of form kForm in the test's form set, whose controls carry access
// bits; the form set's recorded package length is `recorded_length`.
Bytes Blob(uint32_t recorded_length, const std::vector<PrebuiltControl>& controls) {
  constexpr size_t kTitle = 72, kVariables = 88, kLengths = 92, kSpecials = 100, kClasses = 104,
                   kClassEntries = 120, kPages = 160, kRootPage = 176, kPage = 208;
  const size_t control_table =
      (kPage + sizeof(engine::SetupPageRecord) + 4 * controls.size() + 7) & ~size_t(7);
  Bytes b(control_table + controls.size() * sizeof(SetupControlRecord), 0);
  engine::SetupDataHeader header{};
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
  Put(b, kClassEntries + sizeof(engine::FormsetClassEntry), engine::FormsetClassEntry{kFormsetGuid, 0, 0});
  Put(b, kPages, uint32_t(2));
  Put(b, kPages + 4, uint32_t(kRootPage));
  Put(b, kPages + 8, uint32_t(kPage));
  engine::SetupPageRecord page{};
  page.formset_index = 1;
  page.form_id = kForm;
  page.page_index = 1;
  page.control_count = uint32_t(controls.size());
  Put(b, kPage, page);
  for (size_t i = 0; i < controls.size(); i++) {
    Put(b, kPage + sizeof page + 4 * i, uint32_t(i * sizeof(SetupControlRecord)));
    SetupControlRecord record{};
    record.question_id = controls[i].question_id;
    record.opcode = controls[i].opcode_offset;
    record.flags = engine::control_flag::kAlways | controls[i].access;
    Put(b, control_table + i * sizeof(SetupControlRecord), record);
  }
  return b;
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
}

TEST_F(PrebuiltPages, AStalePageIsDroppedAndItsFormSetTakenAsParsed) {
  efi::HiiHandle handle = Parse(uint32_t(forms.size() + 8));
  EXPECT_TRUE(machine.LogContains("pre-built page 1"));
  EXPECT_TRUE(machine.LogContains("dropped"));
  ASSERT_NE(engine::forms::FindQuestion(handle, 2), nullptr);
  EXPECT_EQ(AccessAt(handle, 2, AccessLevel::User), Access::Normal);
  EXPECT_EQ(AccessAt(handle, 3, AccessLevel::User), Access::Normal);
}

}  // namespace
