// The drivers' Config Access callbacks through the host machine's HII database: a question changed through
// the front end's road, broadcasts, a password question's text, and refresh events.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "driver/engine_wiring.h"
#include "engine/context.h"
#include "engine/core/hooks.h"
#include "engine/core/pool.h"
#include "engine/forms/callbacks.h"
#include "engine/forms/config_strings.h"
#include "engine/forms/ifr_layout.h"
#include "engine/hii/strings.h"
#include "engine/ifr/expression.h"
#include "engine/save/exit_commands.h"
#include "engine/start/startup.h"
#include "engine/vars/password_field.h"
#include "tests/engine/ifr_builder.h"

namespace {

using namespace ifr_build;
using engine::SetupControlRecord;
using engine::forms::CallbackKind;

constexpr efi::Guid kPasswordStoreGuid = efi::MakeGuid("C811FA38-42C8-4579-A9BB-60E94EDDFB34");
constexpr efi::Guid kRefreshGroup = efi::MakeGuid("6B1D3A5E-8C27-4F09-B4E1-0D9A2C7F5E38");
constexpr uint16_t kPasswordStore = 2;
constexpr uint8_t kCallbackFlag = 0x04, kResetFlag = 0x10;
constexpr uint16_t kMode = 1, kLevel = 2, kPassword = 3, kWatched = 4, kOrder = 5;
constexpr size_t kPasswordOffset = 0, kPasswordChars = 20;

struct Call {
  uint64_t action;
  uint16_t question;
  uint8_t type;
  uint64_t value;
  std::u16string text;
};

// The driver behind the form set: records every call and answers as the test tells it.
struct Driver {
  std::vector<Call> calls;
  efi::Status changing_status = EFI_SUCCESS;
  uint64_t changing_replaces = 0;  // non-zero: CHANGING leaves this value
  uint64_t request = 0;            // the action request of the next call
  std::u16string retrieve_text;    // non-empty: RETRIEVE of a text question answers this text
  efi::HiiString* strings = nullptr;
  efi::HiiHandle package = nullptr;
};
Driver* driver = nullptr;

std::u16string TextOf(efi::StringId id) {
  efi::Char16 buffer[64] = {};
  uint64_t size = sizeof buffer;
  if (driver->strings->GetString(driver->strings, "en-US", driver->package, id, buffer, &size, nullptr) !=
      EFI_SUCCESS)
    return u"?";
  return buffer;
}

efi::Status DriverCallback(const efi::HiiConfigAccess*, uint64_t action, efi::QuestionId question,
                           uint8_t type, efi::IfrTypeValue* value, uint64_t* request) {
  Call call{action, question, type, 0, {}};
  if (type == uint8_t(engine::ifr::ValueType::String))
    call.text = TextOf(value->string);
  else if (type <= uint8_t(engine::ifr::ValueType::Boolean))
    call.value = value->u64 & 0xFF;
  else if (type == uint8_t(engine::ifr::ValueType::Buffer))
    call.value = value->u32;  // the first two containers
  driver->calls.push_back(call);
  *request = driver->request;
  driver->request = 0;
  if (action == efi::browser_action::kChanging) {
    if (driver->changing_replaces) value->u8 = uint8_t(driver->changing_replaces);
    return driver->changing_status;
  }
  if (action == efi::browser_action::kRetrieve && !driver->retrieve_text.empty()) {
    efi::StringId id = 0;
    EXPECT_EQ(driver->strings->NewString(driver->strings, driver->package, &id, "en-US", nullptr,
                                         driver->retrieve_text.c_str(), nullptr),
              EFI_SUCCESS);
    value->string = id;
  }
  return EFI_SUCCESS;
}

efi::Status NoConfig(const efi::HiiConfigAccess*, const efi::Char16*, efi::Char16**, efi::Char16**) {
  return EFI_UNSUPPORTED;
}
efi::Status NoRoute(const efi::HiiConfigAccess*, const efi::Char16*, efi::Char16**) {
  return EFI_UNSUPPORTED;
}
efi::HiiConfigAccess access{efi::kPublished<&NoConfig>, efi::kPublished<&NoRoute>,
                            efi::kPublished<&DriverCallback>};

// Hook 20's stand-in: every character one up, so a second conversion shows.
size_t conversions = 0;
uint64_t ShiftText(void* text, uint64_t size) {
  conversions++;
  auto* chars = static_cast<efi::Char16*>(text);
  for (size_t i = 0; i < size / 2 && chars[i]; i++) chars[i]++;
  return 0;
}

Bytes PasswordStore() {
  Bytes p;
  PutGuid(p, kPasswordStoreGuid);
  Append(p, Cat({U16(kPasswordStore), U16(81)}));
  for (const char* c = "OrlZulSetup"; *c; c++) p.push_back(uint8_t(*c));
  p.push_back(0);
  return Op_(Op::VarStore, p);
}

// A reset-required callback one-of (kMode), a plain numeric (kLevel), a core password with a callback
// (kPassword) and a numeric that watches an event group (kWatched).
Bytes CallbackForms() {
  Bytes one_of =
      Cat({Op_(Op::OneOf, Cat({Header(kMode, kStore, 0, kCallbackFlag | kResetFlag), {0, 0, 3, 1}}), true),
           Option(3, 0, 0x10), Option(4, 1), Option(5, 2), End()});
  Bytes password = Op_(Op::Password, Cat({Header(kPassword, kPasswordStore, kPasswordOffset, kCallbackFlag),
                                          U16(0), U16(kPasswordChars)}));
  Bytes refresh_id;
  PutGuid(refresh_id, kRefreshGroup);
  Bytes watched = Numeric(kWatched, kStore, 2, Op_(Op::RefreshId, refresh_id));
  watched[engine::forms::question::kFlags] |= kCallbackFlag;
  // Two 16-bit containers at offset 4.
  auto word_option = [](uint16_t text, uint16_t value) {
    return Op_(Op::OneOfOption, Cat({U16(text), {0, 1}, U16(value)}));
  };
  Bytes order = Cat({Op_(Op::OrderedList, Cat({Header(kOrder, kStore, 4, kCallbackFlag), {2, 0}}), true),
                     word_option(3, 7), word_option(4, 9), End()});
  return Package(
      {FormSet(engine::forms::kPlatformSetupClassGuid), EfiStore(kStore, 8, u"Cfg"), PasswordStore(),
       Form(1, Cat({one_of, Numeric(kLevel, kStore, 1, Default(0, 5)), password, watched, order})), End()});
}

class Callbacks : public hii_test::HiiTest {
 protected:
  Callbacks() {
    engine::ResetContext();
    state.strings = strings;
    driver = &state;
    conversions = 0;
    engine::HookTableView hooks;
    hooks.fallbacks[size_t(engine::HookId::EnteredTextConversion)] = &ShiftText;
    engine::BindHookTable(hooks);
    EXPECT_EQ(engine::AdoptSetupDataBlob(hii_test::ReadFile(SETUP_DATA_BLOB)), EFI_SUCCESS);
    EXPECT_EQ(engine::MapSetupTables(), EFI_SUCCESS);
    machine.SetVariable(u"Cfg", kStoreGuid, Bytes(8, 0));
    machine.SetVariable(u"OrlZulSetup", kPasswordStoreGuid, Bytes(81, 0));
    efi::Handle owner = machine.Install(nullptr, efi::kHiiConfigAccessProtocolGuid, &access);
    Bytes strings_package = hii_test::Strings(
        "en-US", {hii_test::Ucs2(u"Board"), hii_test::Ucs2(u"Title"), hii_test::Ucs2(u"Prompt"),
                  hii_test::Ucs2(u"Help"), hii_test::Ucs2(u"A"), hii_test::EndBlock()});
    state.package = Add(hii_test::List({strings_package, CallbackForms()}), owner);
    EXPECT_EQ(engine::forms::ParseAllFormsets(), EFI_SUCCESS);
    EXPECT_EQ(engine::LoadVariableCache(nullptr), EFI_SUCCESS);
    EXPECT_EQ(engine::ApplyDefaultCachesAndOrders(), EFI_SUCCESS);
  }
  ~Callbacks() override {
    engine::forms::ReleaseParseTables();
    engine::forms::ResetCallbackState();
    engine::ResetContext();
    driver = nullptr;
  }

  SetupControlRecord* Question(uint16_t id) { return engine::forms::FindQuestion(state.package, id); }
  uint8_t Cached(uint32_t id, size_t offset) {
    const engine::VariableCacheEntry& e = engine::Ctx().variables.cache[id];
    return static_cast<const uint8_t*>(e.data)[offset];
  }
  std::u16string CachedText(uint32_t id, size_t offset, size_t chars) {
    const auto* data = static_cast<const uint8_t*>(engine::Ctx().variables.cache[id].data) + offset;
    std::u16string text(chars, u'\0');
    std::memcpy(text.data(), data, chars * 2);
    return text.substr(0, text.find(u'\0'));
  }
  std::vector<uint64_t> Actions() {
    std::vector<uint64_t> out;
    for (const Call& c : state.calls) out.push_back(c.action);
    return out;
  }

  Driver state;
};

using efi::browser_action::kChanged;
using efi::browser_action::kChanging;

TEST_F(Callbacks, AChangeAsksTheDriverCommitsWhatItLeftAndTellsItAfterwards) {
  SetupControlRecord* mode = Question(kMode);
  ASSERT_TRUE(mode);
  uint32_t store = mode->variable_id;
  uint8_t one = 1;
  ASSERT_EQ(engine::forms::ChangeQuestionValue(mode, &one, 1), EFI_SUCCESS);
  EXPECT_EQ(Actions(), (std::vector<uint64_t>{kChanging, kChanged}));
  EXPECT_EQ(state.calls[0].value, 1u);
  EXPECT_EQ(state.calls[1].value, 1u);
  EXPECT_EQ(Cached(store, 0), 1);
  EXPECT_EQ(engine::ResetRequiredFlag(), 1);
  EXPECT_FALSE(engine::forms::InCallback());

  // The driver corrects the value: its value is what the cache keeps, and what CHANGED carries.
  state.calls.clear();
  state.changing_replaces = 2;
  ASSERT_EQ(engine::forms::ChangeQuestionValue(mode, &one, 1), EFI_SUCCESS);
  EXPECT_EQ(Cached(store, 0), 2);
  EXPECT_EQ(state.calls[1].value, 2u);

  // A refused change (any error but EFI_NOT_FOUND and EFI_UNSUPPORTED) leaves the old value and sends no
  // CHANGED.
  state.calls.clear();
  state.changing_replaces = 0;
  uint8_t zero = 0;
  for (efi::Status refusal : {EFI_ACCESS_DENIED, EFI_INVALID_PARAMETER, EFI_DEVICE_ERROR}) {
    state.calls.clear();
    state.changing_status = refusal;
    EXPECT_EQ(engine::forms::ChangeQuestionValue(mode, &zero, 1), refusal);
    EXPECT_EQ(Actions(), (std::vector<uint64_t>{kChanging}));
    EXPECT_EQ(Cached(store, 0), 2);
  }
  // A driver that does not handle the change (EFI_UNSUPPORTED) lets it stand and hears CHANGED after it.
  state.calls.clear();
  state.changing_status = EFI_UNSUPPORTED;
  EXPECT_EQ(engine::forms::ChangeQuestionValue(mode, &one, 1), EFI_SUCCESS);
  EXPECT_EQ(Actions(), (std::vector<uint64_t>{kChanging, kChanged}));
  EXPECT_EQ(state.calls[1].value, 1u);
  EXPECT_EQ(Cached(store, 0), 1);
  state.changing_status = EFI_NOT_FOUND;  // a driver that does not know the question lets it stand
  EXPECT_EQ(engine::forms::ChangeQuestionValue(mode, &zero, 1), EFI_SUCCESS);
  EXPECT_EQ(Cached(store, 0), 0);

  // A discard requested inside the callback: the driver's value is not written back.
  state.changing_status = EFI_SUCCESS;
  state.request = engine::browser_action_request::kFormDiscard;
  EXPECT_EQ(engine::forms::ChangeQuestionValue(mode, &one, 1), EFI_SUCCESS);
  EXPECT_EQ(Cached(store, 0), 0);

  // An ordered list's driver gets every container: option width times the container count.
  state.calls.clear();
  const uint8_t order[] = {9, 0, 7, 0};
  EXPECT_EQ(engine::forms::ChangeQuestionValue(Question(kOrder), order, sizeof order), EFI_SUCCESS);
  ASSERT_EQ(Actions(), (std::vector<uint64_t>{kChanging, kChanged}));
  EXPECT_EQ(state.calls[0].type, uint8_t(engine::ifr::ValueType::Buffer));
  EXPECT_EQ(state.calls[0].value, 0x00070009u);
  EXPECT_EQ(Cached(store, 4), 9);
  EXPECT_EQ(Cached(store, 6), 7);

  // A question without the callback flag is written at once and calls nobody.
  state.calls.clear();
  uint8_t level = 7;
  EXPECT_EQ(engine::forms::ChangeQuestionValue(Question(kLevel), &level, 1), EFI_SUCCESS);
  EXPECT_EQ(Cached(store, 1), 7);
  EXPECT_TRUE(state.calls.empty());
}

TEST_F(Callbacks, BroadcastsReachEveryCallbackQuestionAndIgnoreActionRequests) {
  engine::SaveServices save;
  static int exits = 0;
  exits = 0;
  save.confirm_exit_without_saving = [] { exits++; };
  engine::BindSaveServices(save);
  state.request = engine::browser_action_request::kExit;
  engine::forms::BroadcastQuestionCallback(CallbackKind::FormOpen);
  ASSERT_EQ(state.calls.size(), 4u);
  for (const Call& c : state.calls) {
    EXPECT_EQ(c.action, efi::browser_action::kFormOpen);
    EXPECT_EQ(c.type, uint8_t(engine::ifr::ValueType::Undefined));
  }
  EXPECT_EQ(exits, 0);
  EXPECT_FALSE(engine::forms::BrowserCallbackAllowed());
  EXPECT_EQ(engine::ResetRequiredFlag(), 0);  // FORM_OPEN wrote nothing
  EXPECT_EQ(engine::Ctx().variables.modified, 0);

  // Inside a callback the store on top of the context is the question's; outside there is none.
  uint32_t id = 0;
  uint64_t handle = 0;
  EXPECT_FALSE(engine::forms::CallbackStore(&id, &handle));
}

TEST_F(Callbacks, AnEnteredPasswordIsSealedOnceAndLeavesNoStringBehind) {
  SetupControlRecord* password = Question(kPassword);
  ASSERT_TRUE(password);
  ASSERT_EQ(password->variable_id, engine::variable_id::kPasswords);
  auto sealed = [&] {
    const auto* data =
        static_cast<const uint8_t*>(engine::Ctx().variables.cache[engine::variable_id::kPasswords].data);
    return Bytes(data + kPasswordOffset, data + kPasswordOffset + 2 * kPasswordChars);
  };
  const std::u16string entered = u"abc";
  ASSERT_EQ(engine::forms::ChangeQuestionValue(password, entered.c_str(), (entered.size() + 1) * 2),
            EFI_SUCCESS);
  ASSERT_EQ(state.calls.size(), 2u);
  EXPECT_EQ(state.calls[0].text, u"abc");
  Bytes stored = sealed();
  EXPECT_TRUE(engine::SealedPasswordMatches(stored, u"ABC", kPasswordChars));
  // The password record keeps a hash: hook 20's conversion is for the drives' passwords.
  EXPECT_EQ(conversions, 0u);
  // The string that carried the text to the driver is blank again in the package.
  state.calls.clear();
  engine::forms::BroadcastQuestionCallback(CallbackKind::Retrieve);
  // RETRIEVE and FORM_CLOSE send the stored bytes; unchanged, they are not sealed again.
  engine::forms::BroadcastQuestionCallback(CallbackKind::FormClose);
  EXPECT_EQ(sealed(), stored);
  bool saw_password = false;
  for (const Call& c : state.calls)
    if (c.question == kPassword) {
      saw_password = true;
      EXPECT_NE(c.text, u"abc");
      EXPECT_NE(c.text, u"ABC");
    }
  EXPECT_TRUE(saw_password);
  // A driver that replaces the text has it sealed.
  state.retrieve_text = u"xy";
  engine::forms::BroadcastQuestionCallback(CallbackKind::Retrieve);
  EXPECT_TRUE(engine::SealedPasswordMatches(sealed(), u"XY", kPasswordChars));
}

TEST_F(Callbacks, ARefreshSignalReReadsTheValueOrAsksTheDriver) {
  SetupControlRecord* watched = Question(kWatched);
  ASSERT_TRUE(watched);
  EXPECT_EQ(engine::forms::RefreshEventCount(), 1u);
  uint32_t store = watched->variable_id;
  // Storage changed behind the cache: the signal brings the stored value in, then the driver is asked.
  Bytes stored(8, 0);
  stored[2] = 9;
  machine.SetVariable(u"Cfg", kStoreGuid, stored);
  machine.SignalGroup(kRefreshGroup);
  EXPECT_EQ(Cached(store, 2), 9);
  EXPECT_EQ(Actions(), (std::vector<uint64_t>{kChanging, kChanged}));
  // Unchanged storage: the callback question gets RETRIEVE before the change callbacks.
  state.calls.clear();
  machine.SignalGroup(kRefreshGroup);
  ASSERT_FALSE(state.calls.empty());
  EXPECT_EQ(state.calls[0].action, efi::browser_action::kRetrieve);
  // A removed formset's events are closed.
  ASSERT_EQ(db->RemovePackageList(db, state.package), EFI_SUCCESS);
  ASSERT_EQ(engine::forms::ProcessHiiChangeQueue(), EFI_SUCCESS);
  EXPECT_EQ(engine::forms::RefreshEventCount(), 0u);
}

TEST_F(Callbacks, ARefreshOnTheTextScreensPageMarksItAndTheReleaseEndsTheScreen) {
  uint32_t page = Question(kWatched)->page_index;
  engine::forms::TextScreenApplication elsewhere{page + 1, true, false}, shown{page, true, false};
  engine::forms::SetCurrentTextScreen(&elsewhere);
  machine.SignalGroup(kRefreshGroup);
  EXPECT_FALSE(elsewhere.page_changed);
  engine::forms::SetCurrentTextScreen(&shown);
  machine.SignalGroup(kRefreshGroup);
  EXPECT_TRUE(shown.page_changed);
  // Releasing the core ends the screen (its loop closes it) and leaves no current one.
  EXPECT_EQ(engine::SetupCoreRelease(EFI_SUCCESS), EFI_SUCCESS);
  EXPECT_FALSE(shown.running);
  EXPECT_EQ(engine::forms::CurrentTextScreen(), nullptr);
}

TEST_F(Callbacks, DefaultsOfAParsedSessionReachItsQuestionsAndCallbacksMayKeepTheirOwn) {
  driver::WireEngineServices();  // widths, offsets and callbacks as the driver wires them
  SetupControlRecord* mode = Question(kMode);
  uint32_t store = mode->variable_id;
  uint8_t one = 1, seven = 7;
  ASSERT_EQ(engine::forms::ChangeQuestionValue(mode, &one, 1), EFI_SUCCESS);
  ASSERT_EQ(engine::forms::ChangeQuestionValue(Question(kLevel), &seven, 1), EFI_SUCCESS);
  ASSERT_EQ(engine::ApplyDefaultCachesAndOrders(), EFI_SUCCESS);
  state.calls.clear();
  const engine::VariableCacheState& caches = engine::VariableCaches();
  engine::LoadDefaultValues(caches.std_defaults, caches.defaults_count, nullptr);
  EXPECT_EQ(Cached(store, 1), 5);  // the form's default
  // The callback one-of answered DEFAULT_STANDARD itself and keeps its value.
  EXPECT_EQ(Cached(store, 0), 1);
  ASSERT_FALSE(state.calls.empty());
  EXPECT_EQ(state.calls[0].action, efi::browser_action::kDefaultStandard);
  EXPECT_EQ(CachedText(engine::variable_id::kPasswords, kPasswordOffset, kPasswordChars), u"");

  // A save ends with SUBMITTED to every callback question, and the store holds the values.
  state.calls.clear();
  (void)engine::SaveAllChanges();
  EXPECT_EQ(Actions(), std::vector<uint64_t>(4, efi::browser_action::kSubmitted));
  EXPECT_EQ(machine.Variable(u"Cfg", kStoreGuid).value_or(Bytes{}).at(1), 5);
}

TEST_F(Callbacks, TheFirstBootWritesTheWholePasswordRecordAndTheDefaultsTakeIt) {
  // A short record with a sealed field: the first boot stores it as the full record, and both defaults
  // caches hold what storage now has, so that loading defaults later keeps the record whole.
  Bytes sealed(40, 0x11);
  machine.SetVariable(u"OrlZulSetup", kPasswordStoreGuid, sealed);
  ASSERT_EQ(engine::forms::ApplyFirstBootDefaults(), EFI_SUCCESS);
  Bytes full = sealed;
  full.resize(81, 0);
  EXPECT_EQ(machine.Variable(u"OrlZulSetup", kPasswordStoreGuid), full);
  const engine::VariableCacheState& caches = engine::VariableCaches();
  for (const engine::VariableCacheEntry* defaults : {caches.std_defaults, caches.mfg_defaults}) {
    const engine::VariableCacheEntry& record = defaults[engine::variable_id::kPasswords];
    const auto* bytes = static_cast<const uint8_t*>(record.data);
    EXPECT_EQ(Bytes(bytes, bytes + record.size), full);
  }
}

TEST_F(Callbacks, AFormSetAddedAtRunTimeKeepsWhatStorageHolds) {
  machine.SetVariable(u"Dyn", kStoreGuid, Bytes{9, 9});
  Bytes forms = Package({FormSet(engine::forms::kPlatformSetupClassGuid), EfiStore(7, 2, u"Dyn"),
                         EfiStore(8, 2, u"Fresh"),
                         Form(30, Cat({Numeric(40, 7, 0, Default(0, 5)), Numeric(41, 7, 1, Default(0, 6)),
                                       Numeric(42, 8, 0, Default(0, 3))})),
                         End()});
  efi::Guid list = hii_test::kOtherGuid;
  efi::HiiHandle added = Add(hii_test::List(
      {hii_test::Strings("en-US", {hii_test::Ucs2(u"Late"), hii_test::EndBlock()}), forms}, true, 0, list));
  ASSERT_EQ(engine::forms::ProcessHiiChangeQueue(), EFI_SUCCESS);
  SetupControlRecord* stored = engine::forms::FindQuestion(added, 40);
  SetupControlRecord* fresh = engine::forms::FindQuestion(added, 42);
  ASSERT_TRUE(stored && fresh);
  const engine::VariableCacheState& caches = engine::VariableCaches();
  ASSERT_LT(stored->variable_id, caches.cache_count);
  ASSERT_LT(fresh->variable_id, caches.cache_count);
  // Storage's values stay the working values; the forms' defaults are the defaults.
  EXPECT_EQ(Cached(stored->variable_id, 0), 9);
  EXPECT_EQ(Cached(stored->variable_id, 1), 9);
  ASSERT_LT(stored->variable_id, caches.defaults_count);
  const auto* defaults = static_cast<const uint8_t*>(caches.std_defaults[stored->variable_id].data);
  ASSERT_TRUE(defaults);
  EXPECT_EQ(defaults[0], 5);
  EXPECT_EQ(defaults[1], 6);
  // A store that storage does not have starts from its defaults.
  EXPECT_EQ(Cached(fresh->variable_id, 0), 3);
  uint8_t seven = 7;
  EXPECT_EQ(engine::forms::ChangeQuestionValue(stored, &seven, 1), EFI_SUCCESS);
  EXPECT_EQ(Cached(stored->variable_id, 0), 7);
}

// A form set whose store only its driver reaches (a buffer store, through the routing to the driver's
// Config Access): saved while its driver is there; once the driver withdraws it, it leaves the save and
// every other store is saved as before.
TEST_F(Callbacks, TheStoresOfAWithdrawnFormSetLeaveTheSaveAndTheOthersAreSaved) {
  machine.SetVariable(u"Routed", kStoreGuid, Bytes{1, 1});
  efi::Handle owner = machine.AddDevice(host::DevicePathOf({host::PciNode(0, 5)}));
  machine.Install(owner, efi::kHiiConfigAccessProtocolGuid,
                  const_cast<efi::HiiConfigAccess*>(engine::forms::VarStoreConfigAccess()));
  Bytes forms = Package({FormSet(engine::forms::kPlatformSetupClassGuid), VarStore(7, 2, "Routed"),
                         Form(30, Numeric(40, 7, 0)), End()});
  efi::HiiHandle routed = Add(
      hii_test::List({hii_test::Strings("en-US", {hii_test::Ucs2(u"Routed"), hii_test::EndBlock()}), forms},
                     true, 0, hii_test::kOtherGuid),
      owner);
  ASSERT_EQ(engine::forms::ProcessHiiChangeQueue(), EFI_SUCCESS);
  SetupControlRecord* number = engine::forms::FindQuestion(routed, 40);
  ASSERT_TRUE(number);
  uint32_t store = number->variable_id;
  uint8_t four = 4, nine = 9;
  ASSERT_EQ(engine::forms::ChangeQuestionValue(number, &four, 1), EFI_SUCCESS);
  EXPECT_EQ(engine::SaveAllChanges().status, EFI_SUCCESS);
  EXPECT_EQ(machine.Variable(u"Routed", kStoreGuid).value_or(Bytes{}), (Bytes{4, 1}));

  ASSERT_EQ(engine::forms::ChangeQuestionValue(number, &nine, 1), EFI_SUCCESS);
  ASSERT_EQ(db->RemovePackageList(db, routed), EFI_SUCCESS);
  ASSERT_EQ(engine::forms::ProcessHiiChangeQueue(), EFI_SUCCESS);
  EXPECT_TRUE(engine::GetVariableRecord(store)->flags & engine::variable_flag::kWithdrawn);
  uint8_t seven = 7;
  ASSERT_EQ(engine::forms::ChangeQuestionValue(Question(kLevel), &seven, 1), EFI_SUCCESS);
  engine::SaveOutcome outcome = engine::SaveAllChanges();
  EXPECT_EQ(outcome.status, EFI_SUCCESS);
  EXPECT_EQ(outcome.failed, 0u);
  EXPECT_EQ(machine.Variable(u"Cfg", kStoreGuid).value_or(Bytes(8)).at(1), 7);
  EXPECT_EQ(machine.Variable(u"Routed", kStoreGuid).value_or(Bytes{}), (Bytes{4, 1}));
}

// A driver that updates its forms (the database removes and adds them under the same handle) keeps its
// stores' records, and with them the values changed and not yet saved.
TEST_F(Callbacks, AnUpdatedFormSetKeepsItsStoresAndTheirUnsavedValues) {
  machine.SetVariable(u"Routed", kStoreGuid, Bytes{1, 1});
  efi::Handle owner = machine.AddDevice(host::DevicePathOf({host::PciNode(0, 6)}));
  machine.Install(owner, efi::kHiiConfigAccessProtocolGuid,
                  const_cast<efi::HiiConfigAccess*>(engine::forms::VarStoreConfigAccess()));
  Bytes forms = Package({FormSet(engine::forms::kPlatformSetupClassGuid), VarStore(7, 2, "Routed"),
                         NameValueStore(8), Form(30, Numeric(40, 7, 0)), End()});
  auto list = [&] {
    return hii_test::List(
        {hii_test::Strings("en-US", {hii_test::Ucs2(u"Routed"), hii_test::EndBlock()}), forms}, true, 0,
        hii_test::kOtherGuid);
  };
  efi::HiiHandle routed = Add(list(), owner);
  ASSERT_EQ(engine::forms::ProcessHiiChangeQueue(), EFI_SUCCESS);
  SetupControlRecord* number = engine::forms::FindQuestion(routed, 40);
  ASSERT_TRUE(number);
  uint32_t store = number->variable_id, stores = engine::forms::Tables().variable_count;
  uint8_t nine = 9;
  ASSERT_EQ(engine::forms::ChangeQuestionValue(number, &nine, 1), EFI_SUCCESS);
  ASSERT_EQ(db->UpdatePackageList(db, routed, hii_test::AsList(list())), EFI_SUCCESS);
  ASSERT_EQ(engine::forms::ProcessHiiChangeQueue(), EFI_SUCCESS);
  EXPECT_EQ(engine::forms::Tables().variable_count, stores);
  number = engine::forms::FindQuestion(routed, 40);
  ASSERT_TRUE(number);
  EXPECT_EQ(number->variable_id, store);
  EXPECT_FALSE(engine::GetVariableRecord(store)->flags & engine::variable_flag::kWithdrawn);
  engine::SaveOutcome outcome = engine::SaveAllChanges();
  EXPECT_EQ(outcome.failed, 0u);
  EXPECT_EQ(machine.Variable(u"Routed", kStoreGuid).value_or(Bytes{}), (Bytes{9, 1}));
}

// A package list's languages are read again when the database tells of a change to them: strings that the
// list has in its new languages are found, and new strings are made in each of them.
TEST_F(Callbacks, StringsFollowAListWhoseLanguagesChange) {
  auto list = [](std::initializer_list<std::pair<const char*, const char16_t*>> languages) {
    Bytes packages;
    for (auto [code, text] : languages)
      Append(packages, hii_test::Strings(code, {hii_test::Ucs2(text), hii_test::EndBlock()}));
    return hii_test::List({packages}, true, 0, hii_test::kOtherGuid);
  };
  auto text = [](efi::HiiHandle h, efi::StringId id) {
    engine::PoolPtr<efi::Char16> s(engine::GetHiiString(h, id, nullptr));
    return s ? std::u16string(s.get()) : u"<null>";
  };
  efi::HiiHandle h = Add(list({{"de-DE", u"Hallo"}}));
  EXPECT_EQ(text(h, 1), u"Hallo");
  ASSERT_EQ(db->UpdatePackageList(db, h, hii_test::AsList(list({{"fr-FR", u"Bonjour"}, {"it-IT", u"Ciao"}}))),
            EFI_SUCCESS);
  EXPECT_EQ(text(h, 1), u"Bonjour");
  efi::StringId made = engine::NewTokenAllLanguages(h, u"Neu");
  ASSERT_NE(made, engine::kNoString);
  std::u16string got;
  EXPECT_EQ(Get(h, "fr-FR", made, &got), EFI_SUCCESS);
  EXPECT_EQ(got, u"Neu");
  EXPECT_EQ(Get(h, "it-IT", made, &got), EFI_SUCCESS);
  EXPECT_EQ(got, u"Neu");
  // The handle goes; a list made afterwards is read for what it holds.
  ASSERT_EQ(db->RemovePackageList(db, h), EFI_SUCCESS);
  efi::HiiHandle next = Add(list({{"es-ES", u"Hola"}}));
  EXPECT_EQ(text(next, 1), u"Hola");
}

}  // namespace
