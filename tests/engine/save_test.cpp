// Saving, discarding, defaults and user defaults over the board's variable list on the host machine.
#include <gtest/gtest.h>

#include "boot/context.h"
#include "boot/options/boot_options.h"
#include "driver/engine_wiring.h"

#include <cstring>
#include <string>
#include <vector>

#include "engine/context.h"
#include "engine/core/firmware.h"
#include "engine/core/pool.h"
#include "engine/save/exit_commands.h"
#include "platform/uefi/system_table.h"
#include "tests/engine/fake_uefi.h"
#include "tests/host/machine.h"

namespace {

using Bytes = std::vector<uint8_t>;
namespace id = engine::variable_id;
constexpr uint32_t kEnterFlashUpdate = 29, kBoardSwitches = 26;
constexpr efi::Guid kPasswordGuid = efi::MakeGuid("C811FA38-42C8-4579-A9BB-60E94EDDFB34");
constexpr efi::Guid kResetFlagGuid = efi::MakeGuid("382DCB5F-8007-451E-866B-82A785425145");
constexpr efi::Guid kUserDefaultsGuid = efi::MakeGuid("924457DB-DB74-430C-B20A-BEDDB5958EE8");
constexpr efi::Guid kFlashUpdateGuid = efi::MakeGuid("96569704-FCF8-4D11-9972-95C0E1FF65B7");
constexpr const efi::Guid& kGlobal = efi::kGlobalVariableGuid;

// The steps announced, one letter each, in order.
std::string steps;
// The event context points at one character of the letter table, not at a string of its own, so
// exactly one character is appended.
void Note(efi::Event, void* letter) { steps += *static_cast<const char*>(letter); }

// Runs the engine on the board's real setup data, with an event behind each of five step GUIDs
// that adds its letter to steps. A test first puts variables in storage, then calls Load to fill
// the cache from them, edits the cache and runs a command. What is stored before Load is therefore
// the old value that a save or discard is measured against.
class Save : public testing::Test {
 protected:
  void SetUp() override {
    engine::ResetContext();
    ASSERT_EQ(engine::AdoptSetupDataBlob(fake::ReadFile("generated/setup_data.bin")), EFI_SUCCESS);
    ASSERT_EQ(engine::MapSetupTables(), EFI_SUCCESS);
    // The stores behind the board's Config Access need its parsed form set; without it they stay unwritten.
    const engine::SetupTables& t = engine::Tables();
    for (uint32_t i = 0; i < t.variables.Count(); i++)
      if (!engine::IsNvramVariable(i)) t.variables.At(i)->flags |= engine::variable_flag::kNeverWritten;
    steps.clear();
    // Letter i belongs to guids[i]: B before the save, A after it, O boot order changed, D
    // defaults loaded, P previous values loaded. The array is static because the events keep
    // pointers into it after SetUp has returned.
    static const char kLetters[] = "BAODP";
    const efi::Guid* guids[] = {&engine::step::kBeforeSave, &engine::step::kAfterSave,
                                &engine::step::kBootOrderChanged, &engine::step::kDefaultsLoaded,
                                &engine::step::kPreviousValuesLoaded};
    for (size_t i = 0; i < std::size(guids); i++) {
      efi::Event event = nullptr;
      void* registration = nullptr;
      ASSERT_EQ(m.boot()->CreateEvent(efi::event_type::kNotifySignal, efi::kTplCallback,
                                      &efi::EfiEntry<&Note>::Call, const_cast<char*>(&kLetters[i]), &event),
                EFI_SUCCESS);
      // UEFI signals such an event when an interface is installed under the GUID, which is how an
      // announced step becomes visible to the test.
      ASSERT_EQ(m.boot()->RegisterProtocolNotify(guids[i], event, &registration), EFI_SUCCESS);
    }
  }
  void TearDown() override { engine::ResetContext(); }

  // A failed ASSERT in a helper leaves the helper alone, not the test that called it. The test
  // then runs on, so the first reported failure is the one to look at.
  void Load() { ASSERT_EQ(engine::LoadVariableCache(nullptr), EFI_SUCCESS); }
  // Goes through the engine's own setter, with its side effects: an edit of the language, for one,
  // reaches storage at once. PutCached works below that setter.
  void Edit(uint32_t variable, uint32_t offset, Bytes value) {
    ASSERT_EQ(engine::SetCachedVariableBytes(variable, offset, uint32_t(value.size()), value.data()),
              EFI_SUCCESS);
  }
  // Writes the cache entry as it is kept (orders hold option numbers and disabled markers).
  void PutCached(uint32_t variable, Bytes value) {
    engine::VariableCacheState& c = engine::Ctx().variables;
    // The old buffer is released and the entry zeroed before the copy, so that a shorter value
    // leaves no tail or size of the longer one behind. The order matters: zeroing first would lose
    // the pointer that has to be freed.
    engine::FreePool(c.cache[variable].data);
    c.cache[variable] = {};
    ASSERT_EQ(engine::CopyCachedVariableBytes(true, c.cache, c.cache_count, variable, 0,
                                              uint32_t(value.size()), value.data()),
              EFI_SUCCESS);
  }
  Bytes Cached(uint32_t variable) {
    const engine::VariableCacheEntry& e = engine::Ctx().variables.cache[variable];
    auto* p = static_cast<const uint8_t*>(e.data);
    return p ? Bytes(p, p + e.size) : Bytes{};
  }
  // A missing variable comes back as an empty vector, so a comparison with a non-empty value also
  // proves that the variable exists.
  Bytes Stored(std::u16string_view name, const efi::Guid& guid) {
    return m.Variable(name, guid).value_or(Bytes{});
  }

  host::Machine m;
};

TEST_F(Save, EditAndSaveWritesTheStoreBetweenTheTwoAnnouncements) {
  m.SetVariable(u"Timeout", kGlobal, Bytes{5, 0});
  Load();
  Edit(id::kTimeout, 0, {10, 0});
  // With this flag set, the save also stores SetupResetFlag as a 16-bit 1, checked below.
  engine::ResetRequiredFlag() = 1;
  engine::SaveOutcome outcome = engine::SaveAllChanges();
  EXPECT_EQ(outcome.status, EFI_SUCCESS);
  EXPECT_EQ(outcome.failed, 0u);
  EXPECT_EQ(Stored(u"Timeout", kGlobal), (Bytes{10, 0}));
  EXPECT_EQ(Stored(u"SetupResetFlag", kResetFlagGuid), (Bytes{1, 0}));
  EXPECT_EQ(steps, "BA");
}

TEST_F(Save, AFailedWriteIsReportedAndTheOthersAreStillWritten) {
  m.SetVariable(u"Timeout", kGlobal, Bytes{5, 0});
  m.SetVariable(u"BootManager", efi::MakeGuid("B4909CF3-7B93-4751-9BD8-5BA8220B9BB2"), Bytes{2, 0});
  Load();
  Edit(id::kTimeout, 0, {10, 0});
  Edit(kEnterFlashUpdate, 0, {1});
  // BootManager is unchanged: storage still holds its value, and nothing is lost.
  m.FailVariableWritesWhen([](std::u16string_view name, const efi::Guid&) {
    // Both names refuse writes, but one failure is expected: Timeout goes from 5 to 10, while
    // BootManager keeps the 2 that storage already has. EnterPimUpdate must still be written, and
    // the step after the save is still announced.
    return name == u"Timeout" || name == u"BootManager";
  });
  engine::SaveOutcome outcome = engine::SaveAllChanges();
  EXPECT_EQ(outcome.status, EFI_DEVICE_ERROR);
  EXPECT_EQ(outcome.failed, 1u);
  EXPECT_EQ(Stored(u"Timeout", kGlobal), (Bytes{5, 0}));
  EXPECT_EQ(Stored(u"EnterPimUpdate", kFlashUpdateGuid), (Bytes{1}));
  EXPECT_TRUE(m.LogContains("saving Timeout failed")) << m.DebugLog();
  EXPECT_EQ(steps, "BA");
}

// The machine stops after each write of a save in turn (every later write is lost): each variable is then
// wholly old or wholly new, the save says that it did not finish, and the next boot reads a usable cache.
TEST_F(Save, APowerCutAfterAnyWriteLeavesEveryVariableOldOrNewAndReported) {
  const Bytes old_timeout{5, 0}, new_timeout{10, 0};
  size_t writes = 0, cut = 0;
  m.FailVariableWritesWhen([&](std::u16string_view, const efi::Guid&) { return ++writes > cut; });
  // cut is the number of writes that get through. It starts at 0, where everything is lost, and
  // grows by one per round until a save completes, so every possible stopping point is tried
  // without knowing their number beforehand.
  for (;; cut++) {
    m.StopFailingVariableWrites();
    m.SetVariable(u"Timeout", kGlobal, old_timeout);
    m.SetVariable(u"EnterPimUpdate", kFlashUpdateGuid, Bytes{0});
    Load();
    Edit(id::kTimeout, 0, new_timeout);
    Edit(kEnterFlashUpdate, 0, {1});
    // The preparation above writes variables too, so counting starts afresh here and covers the
    // save alone. With cut at 1, the first write counts 1 > 1 and passes, and the second counts 2
    // > 1 and fails.
    writes = 0;
    m.FailVariableWritesWhen([&](std::u16string_view, const efi::Guid&) { return ++writes > cut; });
    engine::SaveOutcome outcome = engine::SaveAllChanges();
    m.StopFailingVariableWrites();
    const Bytes timeout = Stored(u"Timeout", kGlobal), flash = Stored(u"EnterPimUpdate", kFlashUpdateGuid);
    EXPECT_TRUE(timeout == old_timeout || timeout == new_timeout) << "cut after " << cut << " writes";
    EXPECT_TRUE(flash == Bytes{0} || flash == Bytes{1}) << "cut after " << cut << " writes";
    const bool all_new = timeout == new_timeout && flash == Bytes{1};
    // This holds in both directions: success may not be reported while one variable is old, and a
    // failure may not be reported once both are new.
    EXPECT_EQ(outcome.status == EFI_SUCCESS, all_new) << "cut after " << cut << " writes";
    // The next boot: the cache comes back from what storage holds.
    engine::FreeWorkingCache();
    // The cache was freed just before, so this load can take its values from storage alone, as
    // after a restart.
    Load();
    EXPECT_EQ(Cached(id::kTimeout), timeout);
    if (outcome.status == EFI_SUCCESS) break;
    // Bounds the loop, which would otherwise run forever if the save reported a failure even with
    // no write refused.
    ASSERT_LT(cut, 64u) << "a save that never completes";
  }
  EXPECT_GT(cut, 1u);  // the save has more than one write to cut between
}

TEST_F(Save, ANoSubmitConditionStopsTheSaveBeforeAnythingIsWritten) {
  engine::SaveServices services;
  services.no_submit_holds = [] { return true; };
  engine::BindSaveServices(services);
  Load();
  Edit(id::kTimeout, 0, {10, 0});
  // Taken after the edit, so that the comparison covers the save alone. The empty steps below show
  // that the refusal comes even before the first announcement.
  size_t writes = m.variable_writes();
  EXPECT_EQ(engine::SaveAllChanges().status, EFI_ABORTED);
  EXPECT_EQ(m.variable_writes(), writes);
  EXPECT_EQ(steps, "");
}

// The boot flow's option list: number, attributes.
struct Option {
  uint16_t number;
  uint32_t attributes;
};
constexpr uint16_t kDisabled = 0xFFFE;
std::vector<Option> options;

// The callbacks capture nothing and work on the global options. A test fills that list before
// saving and can read the attributes that the save set in it afterwards.
engine::OptionListView BootList() {
  engine::OptionListView list;
  list.built = [] { return true; };
  list.count = [] { return options.size(); };
  list.at = [](size_t i, uint16_t* number, uint32_t* attributes) {
    *number = options[i].number;
    *attributes = options[i].attributes;
    return true;
  };
  list.set_attributes = [](size_t i, uint32_t attributes) { options[i].attributes = attributes; };
  list.disabled_number = [] { return kDisabled; };
  return list;
}

// The attributes are the first four bytes, and bit 0 marks a load option as active. Enabling or
// disabling an option thus changes this variable from OptionVariable(0) to OptionVariable(1) or
// back, with the remaining bytes untouched.
Bytes OptionVariable(uint32_t attributes) {
  Bytes v(4);
  std::memcpy(v.data(), &attributes, 4);
  v.insert(v.end(), {0x10, 0, 'X', 0, 0, 0, 0x7F, 0xFF, 4, 0});
  return v;
}

TEST_F(Save, BootOrderFollowsTheOptionListsAndIsLeftAloneWithoutThem) {
  // The numbers are 16-bit little-endian, so this is the order 0, 1, 3. Option 2 gets a variable
  // below but no place in the order.
  const Bytes stored_order = {0, 0, 1, 0, 3, 0};
  m.SetVariable(u"BootOrder", kGlobal, stored_order);
  for (uint16_t n = 0; n < 4; n++)
    m.SetVariable(u"Boot000" + std::u16string(1, u'0' + n), kGlobal, OptionVariable(n == 3 ? 0 : 1));
  Load();
  // The user disabled option 0; option 3 was inactive already. A session without option lists (SendForm
  // before the post flow ran) must not touch the order.
  PutCached(id::kBootOrder, {1, 0, 0xFE, 0xFF, 0xFE, 0xFF});
  EXPECT_EQ(engine::SaveAllChanges().status, EFI_SUCCESS);
  EXPECT_EQ(Stored(u"BootOrder", kGlobal), stored_order);
  EXPECT_EQ(Stored(u"Boot0000", kGlobal), OptionVariable(1));

  // The cached order is 1, disabled, disabled. Option 1 stays first, and the two markers give way
  // to the inactive options in list order, 0 and then 3. The hidden option 2 gets no place and
  // keeps its attributes 0x9.
  options = {{0, 1}, {1, 1}, {2, 0x9}, {3, 0}};  // 2 is hidden
  engine::SaveServices services;
  services.boot_options = BootList();
  engine::BindSaveServices(services);
  steps.clear();
  EXPECT_EQ(engine::SaveAllChanges().status, EFI_SUCCESS);
  EXPECT_EQ(Stored(u"BootOrder", kGlobal), (Bytes{1, 0, 0, 0, 3, 0}));
  EXPECT_EQ(Stored(u"Boot0000", kGlobal), OptionVariable(0));
  EXPECT_EQ(Stored(u"Boot0001", kGlobal), OptionVariable(1));
  EXPECT_EQ(Stored(u"Boot0003", kGlobal), OptionVariable(0));
  EXPECT_EQ(options[2].attributes, 0x9u);
  // The changed order is announced between the two save steps. The next save finds the same order
  // in storage and leaves the O out.
  EXPECT_EQ(steps, "BOA");
  // Unchanged now: no change announced. An empty cached order leaves storage as it is.
  PutCached(id::kBootOrder, {1, 0, 0, 0, 3, 0});
  steps.clear();
  EXPECT_EQ(engine::SaveAllChanges().status, EFI_SUCCESS);
  EXPECT_EQ(steps, "BA");
  engine::VariableCacheState& c = engine::Ctx().variables;
  c.cache[id::kBootOrder].size = 1;  // shorter than one entry
  EXPECT_EQ(engine::SaveAllChanges().status, EFI_SUCCESS);
  EXPECT_EQ(Stored(u"BootOrder", kGlobal), (Bytes{1, 0, 0, 0, 3, 0}));
}

TEST_F(Save, DiscardRestoresStoredValuesAndTheLanguageLastSaved) {
  std::string codes = "en-US;fr-FR";
  m.SetVariable(u"PlatformLangCodes", kGlobal, Bytes(codes.begin(), codes.end() + 1));
  m.SetVariable(u"PlatformLang", kGlobal, Bytes{'e', 'n', '-', 'U', 'S', 0});
  m.SetVariable(u"Timeout", kGlobal, Bytes{5, 0});
  // Reads the codes stored above, so it must come after them. The cached language is an index into
  // this list: 0 is en-US, 1 is fr-FR.
  engine::BuildLanguageList();
  Load();
  ASSERT_EQ(engine::ApplyDefaultCachesAndOrders(), EFI_SUCCESS);
  const Bytes english = {'e', 'n', '-', 'U', 'S', 0}, french = {'f', 'r', '-', 'F', 'R', 0};
  Edit(id::kLanguage, 0, {1, 0});
  Edit(id::kTimeout, 0, {9, 0});
  EXPECT_EQ(Stored(u"PlatformLang", kGlobal), french);  // at once
  engine::ResetRequiredFlag() = 1;
  EXPECT_EQ(engine::LoadPreviousValues(false), EFI_SUCCESS);
  // Since the edit had already changed storage, the discard has to write the language back there;
  // restoring the cache would not be enough.
  EXPECT_EQ(Stored(u"PlatformLang", kGlobal), english);
  EXPECT_EQ(Cached(id::kTimeout), (Bytes{5, 0}));
  EXPECT_EQ(engine::ResetRequiredFlag(), 0);  // nothing was saved in this session
  EXPECT_EQ(steps, "P");
  // After a save the saved language is the one brought back.
  Edit(id::kLanguage, 0, {1, 0});
  EXPECT_TRUE(engine::SaveAllChanges().Saved());
  // With this flag set, the discard below must leave the reset flag at 1, as a change already
  // saved still needs the reset. Without it, the discard above cleared the flag.
  engine::ChangesSavedFlag() = 1;
  engine::ResetRequiredFlag() = 1;
  EXPECT_EQ(engine::LoadPreviousValues(false), EFI_SUCCESS);
  EXPECT_EQ(Stored(u"PlatformLang", kGlobal), french);
  EXPECT_EQ(engine::ResetRequiredFlag(), 1);
}

// One page with three questions, each in its own variable at the offset the table gives.
struct Question {
  // The control's question_id is the index into questions, which is how the service callbacks find
  // the offset, width and callback result of a control.
  uint32_t variable, offset, width, flags;
  efi::Status callback;
};
std::vector<Question> questions;
std::vector<uint64_t> callbacks;

TEST_F(Save, DefaultsReachQuestionsAtOffsetZeroAndCallbacksMayKeepTheirOwn) {
  // The cases in order: a plain question at offset 0; one whose callback succeeds, so the driver's
  // own value stands; one whose callback answers EFI_UNSUPPORTED, so the table's default is used;
  // and one with an expression default, on the same variable as the first.
  questions = {{id::kTimeout, 0, 2, 0, EFI_SUCCESS},
               {kEnterFlashUpdate, 0, 1, engine::control_flag::kCallback, EFI_SUCCESS},
               {kBoardSwitches, 3, 1, engine::control_flag::kCallback, EFI_UNSUPPORTED},
               {id::kTimeout, 0, 2, engine::control_flag::kExpressionDefault, EFI_SUCCESS}};
  // Laid out as in the blob: a count of 1, then the page's byte offset 8, which is just past these
  // two words. The control offsets follow the page record directly, so the order of the members
  // must not change.
  struct {
    uint32_t list[2] = {1, 8};
    engine::SetupPageRecord page{};
    uint32_t offsets[4];
  } pages;
  std::vector<engine::SetupControlRecord> controls(questions.size());
  for (size_t i = 0; i < questions.size(); i++) {
    controls[i].hii_handle = 1;
    controls[i].variable_id = questions[i].variable;
    controls[i].question_id = uint16_t(i);
    controls[i].flags = questions[i].flags;
    controls[i].opcode = 1;
    pages.offsets[i] = uint32_t(i * sizeof(engine::SetupControlRecord));
  }
  pages.page.hii_handle = 1;
  pages.page.control_count = uint32_t(questions.size());
  engine::SetupTables& t = engine::MutableTables();
  engine::SetupTables kept = t;
  t.pages = {reinterpret_cast<uint8_t*>(&pages), pages.list};
  t.control_table = reinterpret_cast<uint8_t*>(controls.data());
  engine::SaveServices services;
  services.question_width = [](const engine::SetupControlRecord& c) {
    return questions[c.question_id].width;
  };
  services.question_offset = [](const engine::SetupControlRecord& c) {
    return questions[c.question_id].offset;
  };
  services.question_callback = [](const engine::SetupControlRecord& c, uint64_t action) {
    callbacks.push_back(action);
    return questions[c.question_id].callback;
  };
  engine::BindSaveServices(services);
  m.SetVariable(u"Timeout", kGlobal, Bytes{5, 0});
  m.SetVariable(u"EnterPimUpdate", kFlashUpdateGuid, Bytes{0});
  m.SetVariable(u"SIBoardItemControl", efi::MakeGuid("0024FD50-3BC1-436C-BDDD-2C92515C1285"), Bytes(29));
  Load();
  std::vector<engine::VariableCacheEntry> defaults(engine::Ctx().variables.cache_count);
  uint8_t timeout[] = {30, 0}, flash[] = {1}, switches[29] = {};
  switches[3] = 7;
  defaults[id::kTimeout] = {timeout, 2};
  defaults[kEnterFlashUpdate] = {flash, 1};
  // The question covers byte 3 and the default ends after byte 1, so the value is skipped and the
  // cached byte stays 0. With all 29 bytes given further down, the 7 arrives.
  defaults[kBoardSwitches] = {switches, 2};  // shorter than the question's offset and width
  engine::LoadDefaultValues(defaults.data(), uint32_t(defaults.size()), nullptr);
  EXPECT_EQ(Cached(id::kTimeout), (Bytes{30, 0}));
  EXPECT_EQ(Cached(kEnterFlashUpdate), (Bytes{0}));  // the driver answered the default itself
  EXPECT_EQ(Cached(kBoardSwitches)[3], 0);
  defaults[kBoardSwitches] = {switches, sizeof switches};
  engine::LoadDefaultValues(defaults.data(), uint32_t(defaults.size()), nullptr);
  EXPECT_EQ(Cached(kBoardSwitches)[3], 7);
  // Two questions have callbacks and the defaults are loaded twice, which makes four calls, all
  // with the same action. The short default does not keep its callback from being asked.
  EXPECT_EQ(callbacks, (std::vector<uint64_t>(4, 0x1000)));
  EXPECT_EQ(engine::ResetRequiredFlag(), 1);
  EXPECT_EQ(steps, "DD");
  // The tables point at locals of this test, so they are put back before those go out of scope and
  // before TearDown runs.
  t = kept;
}

TEST_F(Save, UserDefaultsComeBackWithTheCurrentPasswordsKept) {
  m.SetVariable(u"Timeout", kGlobal, Bytes{5, 0});
  m.SetVariable(u"OrlZulSetup", kPasswordGuid, Bytes(81, 'a'));
  Load();
  ASSERT_EQ(engine::SaveUserDefaults(), EFI_SUCCESS);
  Bytes blob = Stored(u"UserDefaults", kUserDefaultsGuid);
  ASSERT_GE(blob.size(), 4u);
  uint32_t count = 0;
  EXPECT_EQ(engine::ValidateUserDefaults(blob, &count), EFI_SUCCESS);
  EXPECT_GE(count, 2u);  // at least the time-out and the passwords
  // The current value differs from the saved one in all 81 bytes. The restore keeps the first 80
  // as they are now, all 'b', and takes the last byte from the user defaults, so it returns from 1
  // to 'a'.
  Bytes changed(81, 'b');
  changed[80] = 1;
  Edit(id::kTimeout, 0, {9, 0});
  Edit(id::kPasswords, 0, changed);
  EXPECT_EQ(engine::RestoreUserDefaults(), EFI_SUCCESS);
  EXPECT_EQ(Cached(id::kTimeout), (Bytes{5, 0}));
  Bytes passwords = Cached(id::kPasswords);
  ASSERT_EQ(passwords.size(), 81u);
  EXPECT_EQ(Bytes(passwords.begin(), passwords.begin() + 80), Bytes(80, 'b'));
  EXPECT_EQ(passwords[80], 'a');
  EXPECT_EQ(engine::ResetRequiredFlag(), 1);
}

// An entry: id, size, GUID, 80-byte name, value.
Bytes Entry(uint32_t variable, const efi::Guid& guid, std::u16string name, Bytes value, int size = -1) {
  Bytes e(102);
  uint16_t s = uint16_t(size < 0 ? value.size() : size);
  std::memcpy(e.data(), &variable, 4);
  std::memcpy(e.data() + 4, &s, 2);
  std::memcpy(e.data() + 6, &guid, 16);
  std::memcpy(e.data() + 22, name.data(), name.size() * 2);
  e.insert(e.end(), value.begin(), value.end());
  return e;
}
// The count is written as given and not compared with the entries, so that a test can make the two
// disagree.
Bytes Blob(uint32_t count, std::vector<Bytes> entries) {
  Bytes b(4);
  std::memcpy(b.data(), &count, 4);
  for (auto& e : entries) b.insert(b.end(), e.begin(), e.end());
  return b;
}

TEST_F(Save, UserDefaultsBlobsAreMatchedByNameAndRefusedWhenMalformed) {
  m.SetVariable(u"Timeout", kGlobal, Bytes{5, 0});
  Load();
  // An id that names another variable (or none) is matched by size, GUID and name.
  for (uint32_t wrong : {40u, 100000u}) {
    PutCached(id::kUserDefaults, Blob(1, {Entry(wrong, kGlobal, u"Timeout", {7, 0})}));
    EXPECT_EQ(engine::RestoreUserDefaults(), EFI_SUCCESS);
    EXPECT_EQ(Cached(id::kTimeout), (Bytes{7, 0}));
    // Puts the 5 back, so that the next round shows its own restore and the malformed blobs below
    // start from a known value.
    Edit(id::kTimeout, 0, {5, 0});
  }
  // The restores above set this flag. Cleared here, it shows that a refused blob does not ask for
  // a reset.
  engine::ResetRequiredFlag() = 0;
  // Complete in itself, and it would turn the time-out into 8. The last case puts it before a bad
  // entry, so a cache that still holds 5 proves that the whole blob is checked before any of it is
  // applied.
  const Bytes good = Entry(id::kTimeout, kGlobal, u"Timeout", {8, 0});
  const Bytes cases[] = {
      Bytes{1, 0},                                                             // no count
      Blob(2, {good}),                                                         // fewer entries than counted
      Blob(0xFFFFFFFF, {good}),                                                // a count that cannot be
      Blob(1, {Bytes(good.begin(), good.begin() + 50)}),                       // a cut entry header
      Blob(2, {good, Entry(id::kTimeout, kGlobal, u"Timeout", {8, 0}, 900)}),  // a value past the end
  };
  for (const Bytes& blob : cases) {
    PutCached(id::kUserDefaults, blob);
    EXPECT_EQ(engine::RestoreUserDefaults(), EFI_VOLUME_CORRUPTED);
    EXPECT_EQ(Cached(id::kTimeout), (Bytes{5, 0}));
    EXPECT_EQ(engine::ResetRequiredFlag(), 0);
  }
}

// Pages built in memory: each a list of controls (a REF leads to a page, anything else is a question).
class PageTables {
 public:
  struct Control {
    uint16_t type;
    uint32_t variable;
    uint16_t target = 0xFFFF;
  };
  // Builds everything in 8-byte words to keep the records aligned. The list of count and offsets
  // comes first, rounded up with a spare word: two pages give (1 + 2 + 1) / 2 + 1 = 3 words, so
  // page 0 starts at byte 24. After each page record come its control offsets, two to a word.
  explicit PageTables(std::vector<std::vector<Control>> pages) {
    size_t list_words = (1 + pages.size() + 1) / 2 + 1;
    size_t at = list_words;
    std::vector<size_t> page_at;
    for (auto& p : pages) {
      page_at.push_back(at);
      at += sizeof(engine::SetupPageRecord) / 8 + (p.size() + 1) / 2;
    }
    // All the space is taken at once, because list and the page pointers refer into this buffer
    // and would dangle if it grew later.
    words_.assign(at, 0);
    auto* list = reinterpret_cast<uint32_t*>(words_.data());
    list[0] = uint32_t(pages.size());
    for (auto& p : pages)
      for (auto& c : p) {
        engine::SetupControlRecord r{};
        r.hii_handle = 1;
        r.control_type = c.type;
        r.variable_id = c.variable;
        r.ref_page = c.target;
        r.opcode = 1;
        r.question_id = uint16_t(controls_.size());
        controls_.push_back(r);
      }
    // Runs on across the pages in the order in which the controls were appended, so a page's
    // offsets lead to its own controls. Question ids are counted the same way, over all pages.
    uint32_t next = 0;
    for (size_t i = 0; i < pages.size(); i++) {
      list[1 + i] = uint32_t(page_at[i] * 8);
      auto* page = reinterpret_cast<engine::SetupPageRecord*>(&words_[page_at[i]]);
      page->hii_handle = 1;
      page->page_index = uint16_t(i);
      page->control_count = uint32_t(pages[i].size());
      for (size_t c = 0; c < pages[i].size(); c++)
        page->controls()[c] = uint32_t(next++ * sizeof(engine::SetupControlRecord));
    }
    engine::SetupTables& t = engine::MutableTables();
    kept_ = t;
    t.pages = {reinterpret_cast<uint8_t*>(words_.data()), list};
    // Taken after the last control is appended, since growth of the vector could move the records.
    t.control_table = reinterpret_cast<uint8_t*>(controls_.data());
  }
  // The engine's tables point into this object's vectors, which are destroyed right after this
  // body, so the former tables have to return here.
  ~PageTables() { engine::MutableTables() = kept_; }

 private:
  std::vector<uint64_t> words_;
  std::vector<engine::SetupControlRecord> controls_;
  engine::SetupTables kept_;
};

// Offsets and widths by question: the time-out at 0, a question without storage, one past its variable.
constexpr uint32_t kQuestionOffsets[] = {0, 0, 0xFFFF, 1, 0};
// Indexed by question id, REFs counted too. Questions 1 to 3 are the three time-out controls: the
// first is usable, the second has the offset 0xFFFF, and the third wants bytes 1 and 2 of a
// two-byte variable. Question 4 is the boot order.
constexpr uint32_t kQuestionWidths[] = {0, 2, 2, 2, 2};

TEST_F(Save, FormSubmitAndDiscardWalkRefsOnceAndLeaveSpecialStoresToTheFullSave) {
  constexpr uint16_t kRef = 1, kNumeric = 7;
  // Page 0 refers to page 1 and page 1 back to page 0, so the walk ends only because visited pages
  // are not entered again.
  PageTables pages(
      {{{kRef, 0, 1}, {kNumeric, id::kTimeout}, {kNumeric, id::kTimeout}, {kNumeric, id::kTimeout}},
       {{kNumeric, id::kBootOrder}, {kRef, 0, 0}}});
  engine::SaveServices services;
  services.question_width = [](const engine::SetupControlRecord& c) {
    return kQuestionWidths[c.question_id];
  };
  services.question_offset = [](const engine::SetupControlRecord& c) {
    return kQuestionOffsets[c.question_id];
  };
  services.current_page = [](uint32_t* page) {
    *page = 0;
    return true;
  };
  engine::BindSaveServices(services);
  m.SetVariable(u"Timeout", kGlobal, Bytes{5, 0});
  m.SetVariable(u"BootOrder", kGlobal, Bytes{1, 0});
  Load();
  Edit(id::kTimeout, 0, {7, 0});
  PutCached(id::kBootOrder, {0xFE, 0xFF});
  EXPECT_EQ(engine::HandleActionRequest(engine::browser_action_request::kFormApply), EFI_SUCCESS);
  EXPECT_EQ(Stored(u"Timeout", kGlobal), (Bytes{7, 0}));
  EXPECT_EQ(Stored(u"BootOrder", kGlobal), (Bytes{1, 0}));  // never the cached form with its marker
  // The visited marks are gone after the command; if they stayed, the discard below would skip the
  // pages.
  EXPECT_FALSE(engine::IsVisitedPage(0));
  Edit(id::kTimeout, 0, {9, 0});
  EXPECT_EQ(engine::HandleActionRequest(engine::browser_action_request::kFormDiscard), EFI_SUCCESS);
  // The value brought back is the 7 that the apply stored, not the 5 from the start. The cached
  // boot order keeps its marker, as the discard passes it over too.
  EXPECT_EQ(Cached(id::kTimeout), (Bytes{7, 0}));
  EXPECT_EQ(Cached(id::kBootOrder), (Bytes{0xFE, 0xFF}));
}

}  // namespace

namespace {

// A load option that the boot flow's lists take: "X" and an end node.
Bytes ListedOption(uint32_t attributes) {
  // The bytes 4, 0 are the length of the device path, which matches the single four-byte end node
  // 7F FF 04 00 after the name.
  Bytes v(4);
  std::memcpy(v.data(), &attributes, 4);
  v.insert(v.end(), {4, 0, 'X', 0, 0, 0, 0x7F, 0xFF, 4, 0});
  return v;
}

// The driver's own wiring over the boot flow's option lists, as a session after the post flow has them.
TEST_F(Save, TheDriversWiringSavesTheOrderOfTheBootFlowsLists) {
  m.SetVariable(u"BootOrder", kGlobal, Bytes{0, 0, 1, 0});
  m.SetVariable(u"Boot0000", kGlobal, ListedOption(1));
  m.SetVariable(u"Boot0001", kGlobal, ListedOption(1));
  driver::WireEngineServices();
  Load();
  // Before the post flow built its lists (a SendForm session), the order is left alone.
  PutCached(id::kBootOrder, {1, 0});
  EXPECT_EQ(engine::SaveAllChanges().status, EFI_SUCCESS);
  EXPECT_EQ(Stored(u"BootOrder", kGlobal), (Bytes{0, 0, 1, 0}));

  // The lists are built from the Boot#### variables in storage, so those must be set before this
  // call.
  ASSERT_EQ(boot::BuildOptionLists(), EFI_SUCCESS);
  uint16_t disabled = boot::DisabledBootOptionNumber();
  // The marker is asked from the boot flow and split into its low and high byte, as cached orders
  // are little-endian. The cache now says option 1, then a disabled one, which the save resolves
  // to option 0.
  PutCached(id::kBootOrder, {1, 0, uint8_t(disabled), uint8_t(disabled >> 8)});
  EXPECT_EQ(engine::SaveAllChanges().status, EFI_SUCCESS);
  EXPECT_EQ(Stored(u"BootOrder", kGlobal), (Bytes{1, 0, 0, 0}));
  EXPECT_EQ(Stored(u"Boot0000", kGlobal), ListedOption(0));  // the user disabled it
  EXPECT_EQ(Stored(u"Boot0001", kGlobal), ListedOption(1));
  // TearDown resets the engine's context but not the boot flow's, whose lists would otherwise
  // reach the next test.
  boot::ResetBootContext();
}

}  // namespace
