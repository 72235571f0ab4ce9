// Questions without storage: the browser holds their values, their drivers see them, conditions read them,
// and no store takes them.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/context.h"
#include "engine/forms/callbacks.h"
#include "engine/forms/forms.h"
#include "engine/forms/held_values.h"
#include "engine/forms/ifr_layout.h"
#include "engine/ifr/expression.h"
#include "engine/vars/cache.h"
#include "frontend/pages/item_values.h"
#include "tests/engine/ifr_builder.h"

namespace {

using namespace ifr_build;
using engine::SetupControlRecord;
using engine::forms::Access;
using engine::forms::CallbackKind;

// The question flag by which a form asks the browser to call its driver; in these forms the mode
// and the refusable checkbox carry it.
constexpr uint8_t kCallbackFlag = 0x04;
// Store id 0 means that a question has no storage, and the offset is then filled with 0xFFFF,
// which points nowhere.
constexpr uint16_t kNoStore = 0, kNoOffset = 0xFFFF;
constexpr uint16_t kMode = 1, kKeys = 2, kStored = 3, kRefused = 4;
constexpr uint8_t kStandard = 0, kCustom = 1;

// One callback as the driver saw it, kept in order of arrival so that tests can check the sequence
// as well as the values.
struct Call {
  uint64_t action;
  uint16_t question;
  uint64_t value;
};

// What the fake driver saw and how it is to answer. The defaults accept every change and supply no
// value.
struct Driver {
  std::vector<Call> calls;
  efi::Status changing_status = EFI_SUCCESS;
  int retrieve_answer = -1;  // not -1: RETRIEVE of kMode answers this value
};
// The callback is a plain function, so it finds its state through this pointer. It is set only
// while a HeldValues fixture exists; a callback outside that time would dereference null.
Driver* driver = nullptr;

efi::Status DriverCallback(const efi::HiiConfigAccess*, uint64_t action, efi::QuestionId question, uint8_t,
                           efi::IfrTypeValue* value, uint64_t*) {
  // The questions are one byte wide, so only the low byte of the value union is recorded; a null
  // value is recorded as 0.
  driver->calls.push_back({action, question, value ? value->u64 & 0xFF : 0});
  // An answer of -1 leaves the value untouched though the call still succeeds. Any other answer is
  // written into the caller's value, for kMode alone.
  if (action == efi::browser_action::kRetrieve && question == kMode && driver->retrieve_answer >= 0)
    value->u8 = uint8_t(driver->retrieve_answer);
  // Just the CHANGING step can be refused, and only for kRefused; CHANGED succeeds for every
  // question.
  if (action == efi::browser_action::kChanging && question == kRefused) return driver->changing_status;
  return EFI_SUCCESS;
}
efi::Status NoConfig(const efi::HiiConfigAccess*, const efi::Char16*, efi::Char16**, efi::Char16**) {
  return EFI_UNSUPPORTED;
}
efi::Status NoRoute(const efi::HiiConfigAccess*, const efi::Char16*, efi::Char16**) {
  return EFI_UNSUPPORTED;
}
// Reading and routing configuration are both unsupported, so the driver takes part through its
// callback alone.
efi::HiiConfigAccess access{efi::kPublished<&NoConfig>, efi::kPublished<&NoRoute>,
                            efi::kPublished<&DriverCallback>};

// A mode one-of without storage (standard by default) whose custom value shows a key question; a stored
// numeric beside it; and a storage-less checkbox whose driver may refuse.
Bytes HeldForms() {
  // Flags 0 make the one-of a single byte with a range of 0 to 1 and a step of 1. Option flag 0x10
  // marks Standard as the default, which is where the starting value comes from. Texts 3 and 4 are
  // the third and fourth strings of the fixture's package.
  Bytes mode =
      Cat({Op_(Op::OneOf, Cat({Header(kMode, kNoStore, kNoOffset, kCallbackFlag), {0, 0, 1, 1}}), true),
           Option(3, kStandard, 0x10), Option(4, kCustom), End()});
  // The key question lives at offset 1 of the store, but its visibility hangs on the mode, which
  // has no store: the condition can be answered only from the held value.
  Bytes keys = Condition(Op::SuppressIf, EqIdVal(kMode, kStandard), Numeric(kKeys, kStore, 1));
  Bytes refused = Op_(Op::CheckBox, Cat({Header(kRefused, kNoStore, kNoOffset, kCallbackFlag), {0}}));
  return Package({FormSet(engine::forms::kPlatformSetupClassGuid), EfiStore(kStore, 8, u"Cfg"),
                  Form(1, Cat({mode, keys, Numeric(kStored, kStore, 0), refused})), End()});
}

// Brings the engine up to the point where questions can be read and committed. The order is fixed:
// setup tables, then the variable and the package, then parsing, then the caches that rest on the
// parsed questions.
class HeldValues : public hii_test::HiiTest {
 protected:
  HeldValues() {
    engine::ResetContext();
    driver = &state;
    EXPECT_EQ(engine::AdoptSetupDataBlob(hii_test::ReadFile(SETUP_DATA_BLOB)), EFI_SUCCESS);
    EXPECT_EQ(engine::MapSetupTables(), EFI_SUCCESS);
    // The variable is created with the 8 bytes that the form's store declares, before the cache is
    // loaded from it.
    machine.SetVariable(u"Cfg", kStoreGuid, Bytes(8, 0));
    // The package list is added on the handle that carries the config access protocol; this ties
    // the questions to DriverCallback.
    efi::Handle owner = machine.Install(nullptr, efi::kHiiConfigAccessProtocolGuid, &access);
    Bytes strings_package = hii_test::Strings(
        "en-US", {hii_test::Ucs2(u"Board"), hii_test::Ucs2(u"Title"), hii_test::Ucs2(u"Standard"),
                  hii_test::Ucs2(u"Custom"), hii_test::EndBlock()});
    package = Add(hii_test::List({strings_package, HeldForms()}), owner);
    EXPECT_EQ(engine::forms::ParseAllFormsets(), EFI_SUCCESS);
    EXPECT_EQ(engine::LoadVariableCache(nullptr), EFI_SUCCESS);
    EXPECT_EQ(engine::ApplyDefaultCachesAndOrders(), EFI_SUCCESS);
    // Cleared last, so that a later mark can only come from what the test itself does.
    engine::Ctx().variables.modified = 0;
  }
  // Parse tables and callback state go while the context still exists. The pointer is cleared
  // because state dies with the fixture.
  ~HeldValues() override {
    engine::forms::ReleaseParseTables();
    engine::forms::ResetCallbackState();
    engine::ResetContext();
    driver = nullptr;
  }

  SetupControlRecord* Question(uint16_t id) { return engine::forms::FindQuestion(package, id); }
  // Starts from 0xEE, which no question here holds, so a read that wrote nothing is not taken for
  // 0 or 1.
  uint8_t Held(uint16_t id) {
    uint8_t value = 0xEE;
    EXPECT_EQ(engine::forms::ReadQuestionBytes(Question(id), 0, 1, &value), EFI_SUCCESS);
    return value;
  }
  // Copies the cached bytes of the store that holds kStored. Being a copy, it can serve as a
  // snapshot to compare with after a change.
  std::vector<uint8_t> Store() {
    const engine::VariableCacheEntry& e = engine::Ctx().variables.cache[Question(kStored)->variable_id];
    const auto* data = static_cast<const uint8_t*>(e.data);
    return {data, data + e.size};
  }
  // An option index as four little-endian bytes. Only the lowest is filled, so it serves indexes
  // up to 255.
  static std::vector<uint8_t> Index(uint32_t index) { return {uint8_t(index), 0, 0, 0}; }

  Driver state;
  efi::HiiHandle package = nullptr;
};

TEST_F(HeldValues, AChosenModeReachesItsDriverAndItsConditionsAndNoStore) {
  SetupControlRecord* mode = Question(kMode);
  ASSERT_NE(mode, nullptr);
  EXPECT_TRUE(engine::forms::IsHeldQuestion(mode));
  EXPECT_FALSE(engine::forms::IsHeldQuestion(Question(kStored)));
  // It starts at its default and shows it; the key question stays hidden.
  EXPECT_EQ(Held(kMode), kStandard);
  // For a one-of the first byte is the index of the chosen option: 0 is Standard here, and it
  // becomes 1 once Custom is committed.
  EXPECT_EQ(frontend::pages::GetItemText(*mode), std::vector<uint8_t>(8, 0));
  EXPECT_EQ(engine::forms::EvaluateControlAccess(Question(kKeys)), Access::Suppressed);
  std::vector<uint8_t> store = Store();

  // Starts as true, so the false expected below proves that the commit wrote it.
  bool refused = true;
  EXPECT_EQ(frontend::pages::CommitQuestionValue(*mode, Index(1), &refused), EFI_SUCCESS);
  EXPECT_FALSE(refused);
  // One commit makes two calls, CHANGING and then CHANGED, and both already carry the new value 1.
  ASSERT_EQ(state.calls.size(), 2u);
  EXPECT_EQ(state.calls[0].action, efi::browser_action::kChanging);
  EXPECT_EQ(state.calls[1].action, efi::browser_action::kChanged);
  for (const Call& c : state.calls) EXPECT_EQ(c.value, kCustom);
  EXPECT_EQ(Held(kMode), kCustom);
  EXPECT_EQ(frontend::pages::GetItemText(*mode)[0], 1);
  EXPECT_EQ(engine::forms::EvaluateControlAccess(Question(kKeys)), Access::Normal);
  // Nothing of it went to a store, nor marks anything to save.
  EXPECT_EQ(Store(), store);
  EXPECT_EQ(engine::Ctx().variables.modified, 0);
}

TEST_F(HeldValues, ADriversRetrieveAnswerBecomesTheHeldValue) {
  state.retrieve_answer = kCustom;
  // The driver answers 1 during RETRIEVE without any commit, and the key question appears because
  // its condition reads the value just held.
  engine::forms::BroadcastQuestionCallback(CallbackKind::Retrieve);
  EXPECT_EQ(Held(kMode), kCustom);
  EXPECT_EQ(engine::forms::EvaluateControlAccess(Question(kKeys)), Access::Normal);
}

TEST_F(HeldValues, OnlyADriversOwnRefusalIsARefusal) {
  struct Case {
    efi::Status answer;
    efi::Status result;
    bool refused;
    uint8_t held;
  } cases[] = {
      {EFI_ACCESS_DENIED, EFI_ACCESS_DENIED, true, 0},
      {EFI_UNSUPPORTED, EFI_SUCCESS, false, 1},  // not handled there: the value stands
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(uint64_t(c.answer));
    uint8_t zero = 0;
    // Puts the checkbox back to 0 directly, without a commit, so each case starts from the same
    // value.
    ASSERT_EQ(engine::forms::WriteQuestionBytes(Question(kRefused), 0, 1, &zero, true), EFI_SUCCESS);
    state.changing_status = c.answer;
    // Seeded with the opposite of the expected result, so a commit that leaves the flag alone
    // fails the case.
    bool refused = !c.refused;
    // EFI_ACCESS_DENIED comes back to the caller and the held value stays 0. EFI_UNSUPPORTED turns
    // into success and the value becomes 1.
    EXPECT_EQ(frontend::pages::CommitQuestionValue(*Question(kRefused), Index(1), &refused), c.result);
    EXPECT_EQ(refused, c.refused);
    EXPECT_EQ(Held(kRefused), c.held);
  }
}

}  // namespace
