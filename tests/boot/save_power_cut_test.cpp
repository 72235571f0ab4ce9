// A save cut short by a power loss: the machine stops after each variable write of a save in turn (every
// later write is lost), and a new machine starts from what the store then holds. That boot must still reach
// setup with a readable cache and boot from its order, and every variable the save touched is wholly old
// or wholly new.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "boot/context.h"
#include "boot/options/boot_options.h"
#include "boot/post/flow.h"
#include "boot/services.h"
#include "driver/engine_wiring.h"
#include "driver/wiring.h"
#include "engine/context.h"
#include "engine/core/pool.h"
#include "engine/data/setup_data.h"
#include "engine/save/exit_commands.h"
#include "engine/vars/cache.h"
#include "platform/uefi/simple_text.h"
#include "tests/host/machine.h"

namespace {

using Bytes = std::vector<uint8_t>;
namespace id = engine::variable_id;
constexpr const efi::Guid& kGlobal = efi::kGlobalVariableGuid;
constexpr uint32_t kActive = 1, kInactive = 0;
constexpr size_t kMostWritesOfASave = 64;
constexpr uint64_t kDeletePressUs = 1'000'000;

const Bytes kEnd{0x7F, 0xFF, 4, 0};

// A load option: attributes, path length, "X", a file path node and the end node.
Bytes Option(uint32_t attributes, const std::u16string& file) {
  Bytes path = host::FilePathNode(file);
  path.insert(path.end(), kEnd.begin(), kEnd.end());
  Bytes b{uint8_t(attributes),
          uint8_t(attributes >> 8),
          uint8_t(attributes >> 16),
          uint8_t(attributes >> 24),
          uint8_t(path.size()),
          uint8_t(path.size() >> 8),
          'X',
          0,
          0,
          0};
  b.insert(b.end(), path.begin(), path.end());
  return b;
}

struct Value {
  std::u16string name;
  Bytes old_bytes, new_bytes;
};
// The save below changes the time-out, moves option 2 first and disables option 1.
const Value kTouched[] = {
    {u"Timeout", {5, 0}, {10, 0}},
    {u"BootOrder", {1, 0, 2, 0}, {2, 0, 1, 0}},
    {u"Boot0001", Option(kActive, u"\\one.efi"), Option(kInactive, u"\\one.efi")},
    {u"Boot0002", Option(kActive, u"\\two.efi"), Option(kActive, u"\\two.efi")},
};

std::vector<host::VariableRecord> FirstStore() {
  std::vector<host::VariableRecord> store;
  constexpr uint32_t kNvBsRt = 7;
  for (const Value& v : kTouched) store.push_back({v.name, kGlobal, kNvBsRt, v.old_bytes});
  return store;
}

// The driver's state for one boot of a machine: its setup tables mapped and its subsystems wired.
void StartDriver() {
  engine::ResetContext();
  boot::ResetBootContext();
  driver::WireSubsystems();
  ASSERT_EQ(engine::AdoptSetupDataBlob(host::ReadBuildFile("generated/setup_data.bin")), EFI_SUCCESS);
  ASSERT_EQ(engine::MapSetupTables(), EFI_SUCCESS);
  // The stores behind the board's Config Access need its parsed form set; without it they stay unwritten.
  const engine::SetupTables& t = engine::Tables();
  for (uint32_t i = 0; i < t.variables.Count(); i++)
    if (!engine::IsNvramVariable(i)) t.variables.At(i)->flags |= engine::variable_flag::kNeverWritten;
}
void StopDriver() {
  boot::ResetBootContext();
  engine::ResetContext();
}

void PutCached(uint32_t variable, Bytes value) {
  engine::VariableCacheState& c = engine::Ctx().variables;
  engine::FreePool(c.cache[variable].data);
  c.cache[variable] = {};
  ASSERT_EQ(engine::CopyCachedVariableBytes(true, c.cache, c.cache_count, variable, 0, uint32_t(value.size()),
                                            value.data()),
            EFI_SUCCESS);
}

// Boot one: the user's changes saved, with the power lost after `cut` writes. Returns whether the save
// reported success, and leaves the store in `store`.
bool SaveWithPowerCut(size_t cut, std::vector<host::VariableRecord>* store) {
  host::Options options;
  options.nvram = *store;
  host::Machine m(options);
  StartDriver();
  size_t writes = 0;
  bool saved = false;
  host::Outcome outcome = m.Run([&] {
    EFI_TRY(engine::LoadVariableCache(nullptr));
    EFI_TRY(boot::BuildOptionLists());
    const Bytes timeout = kTouched[0].new_bytes;
    EFI_TRY(engine::SetCachedVariableBytes(id::kTimeout, 0, uint32_t(timeout.size()), timeout.data()));
    uint16_t disabled = boot::DisabledBootOptionNumber();
    PutCached(id::kBootOrder, {2, 0, uint8_t(disabled), uint8_t(disabled >> 8)});
    m.FailVariableWritesWhen([&](std::u16string_view, const efi::Guid&) { return ++writes > cut; });
    saved = engine::SaveAllChanges().status == EFI_SUCCESS;
    m.StopFailingVariableWrites();
    return EFI_SUCCESS;
  });
  EXPECT_EQ(outcome.kind, host::Outcome::Kind::Returned);
  EXPECT_EQ(outcome.status, EFI_SUCCESS);
  *store = m.NonVolatileVariables();
  StopDriver();
  return saved;
}

efi::Status setup_cache_status = EFI_NOT_STARTED;
int setup_sessions = 0;
// Setup's session as far as the store matters: its cache is loaded from what the variables hold.
efi::Status EnterSetup() {
  setup_sessions++;
  setup_cache_status = engine::LoadVariableCache(nullptr);
  engine::FreeWorkingCache();
  return EFI_SUCCESS;
}

TEST(SavePowerCut, EveryCutLeavesABootThatReachesSetupAndBootsAndNoVariableHalfWritten) {
  size_t cut = 0;
  for (;; cut++) {
    SCOPED_TRACE("power lost after write " + std::to_string(cut));
    std::vector<host::VariableRecord> store = FirstStore();
    bool saved = SaveWithPowerCut(cut, &store);

    // Boot two, from that store: Delete during the wait opens setup, then the order boots.
    host::Options options;
    options.nvram = store;
    host::Machine m(options);
    StartDriver();
    boot::BindBootFlowServices({.run_setup = &EnterSetup});
    std::map<std::u16string, int> runs;
    for (const char16_t* file : {u"\\one.efi", u"\\two.efi"}) {
      Bytes path = host::FilePathNode(file);
      path.insert(path.end(), kEnd.begin(), kEnd.end());
      m.RegisterImage(path, [&m, &runs, file](efi::Handle, efi::SystemTable*) {
        runs[file]++;
        m.Halt();
        return EFI_SUCCESS;
      });
    }
    bool all_new = true;
    for (const Value& v : kTouched) {
      std::optional<Bytes> now = m.Variable(v.name, kGlobal);
      ASSERT_TRUE(now.has_value()) << std::string(v.name.begin(), v.name.end()) << " is gone";
      EXPECT_TRUE(*now == v.old_bytes || *now == v.new_bytes) << std::string(v.name.begin(), v.name.end());
      all_new &= *now == v.new_bytes;
    }
    EXPECT_EQ(saved, all_new);
    setup_sessions = 0;
    setup_cache_status = EFI_NOT_STARTED;
    m.Schedule(kDeletePressUs, [&] { m.PressKey(efi::scan::kDelete); });
    host::Outcome outcome = m.Run([] { return boot::PostToBootFlow(); });
    boot::BindBootFlowServices({});
    EXPECT_EQ(outcome.kind, host::Outcome::Kind::Halted);
    EXPECT_EQ(setup_sessions, 1);
    EXPECT_EQ(setup_cache_status, EFI_SUCCESS);
    EXPECT_EQ(runs[u"\\one.efi"] + runs[u"\\two.efi"], 1);
    StopDriver();
    if (saved) break;
    ASSERT_LT(cut, kMostWritesOfASave) << "a save that never completes";
  }
  EXPECT_GT(cut, 1u);  // there was more than one write to cut between
}

}  // namespace
