// The form parser's benchmark: one form of N checkboxes, each under a SUPPRESS_IF on the question before it,
// parsed from the HII database and every condition evaluated, for 500 and 5,000 questions. The cost must
// grow linearly: 5,000 questions within 50 ms and at most 12 times the cost of 500. Optimised when the build
// is (-DSETUP_SANITIZE=OFF); the exit status says whether both bounds held.
#include <algorithm>
#include <chrono>
#include <cstdio>

#include <malloc.h>

#include "engine/context.h"
#include "engine/forms/forms.h"
#include "engine/vars/cache.h"
#include "tests/engine/ifr_builder.h"

namespace {

using namespace ifr_build;
using Clock = std::chrono::steady_clock;
constexpr int kSmall = 500, kLarge = 5000, kRounds = 20;
constexpr double kLargeBudgetMs = 50.0, kGrowthLimit = 12.0;
constexpr int kHeapKeptBytes = 64 << 20;

Bytes BenchForms(int questions) {
  Bytes body;
  for (int q = 1; q <= questions; q++) {
    Bytes box = CheckBox(uint16_t(q), kStore, uint16_t(q - 1));
    Append(body, q == 1 ? box : Condition(Op::SuppressIf, EqIdVal(uint16_t(q - 1), 1), box));
  }
  return Package({FormSet(engine::forms::kPlatformSetupClassGuid),
                  EfiStore(kStore, uint16_t(questions), u"Big"), Form(1, body), End()});
}

// The best of a few rounds: parse every formset, then evaluate the access of every control.
double ParseAndEvaluateMs(host::Machine& machine, efi::HiiDatabase* db, int questions, size_t* conditions) {
  Bytes strings = hii_test::Strings("en-US", {hii_test::Ucs2(u"Board"), hii_test::EndBlock()});
  Bytes list = hii_test::List({strings, BenchForms(questions)});
  efi::HiiHandle handle = nullptr;
  if (db->NewPackageList(db, hii_test::AsList(list), nullptr, &handle) != EFI_SUCCESS) return -1;
  machine.SetVariable(u"Big", kStoreGuid, Bytes(size_t(questions), 0));
  double best = 1e9;
  for (int round = 0; round < kRounds; round++) {
    engine::ResetContext();
    auto start = Clock::now();
    if (engine::forms::ParseAllFormsets() != EFI_SUCCESS) return -1;
    auto parsed = Clock::now();
    // The conditions read the values from the variable cache, which a session loads after the parse.
    if (engine::LoadVariableCache(nullptr) != EFI_SUCCESS) return -1;
    auto loaded = Clock::now();
    size_t evaluated = 0, hidden = 0;
    for (uint32_t p = 1; p < engine::forms::PageCount(); p++) {
      const engine::forms::ParsedPage* page = engine::forms::Page(p);
      for (uint32_t c = 0; c < page->record.control_count; c++, evaluated++)
        hidden +=
            engine::forms::EvaluateControlAccess(page->controls[c]) == engine::forms::Access::Suppressed;
    }
    auto done = Clock::now();
    best =
        std::min(best, std::chrono::duration<double, std::milli>((parsed - start) + (done - loaded)).count());
    *conditions = evaluated;
    engine::forms::ReleaseParseTables();
    if (hidden) return -1;  // every checkbox is 0: nothing may be hidden
  }
  (void)db->RemovePackageList(db, handle);
  return best;
}

}  // namespace

int main() {
  // Firmware pool memory stays with the firmware; glibc would hand the freed top of its heap back to the
  // kernel after every round and take page faults for it in the next, a cost that grows with the round's
  // size and that no firmware pays.
  mallopt(M_TRIM_THRESHOLD, kHeapKeptBytes);
  mallopt(M_MMAP_THRESHOLD, kHeapKeptBytes);
  host::Machine machine;
  host::HiiServices& hii = host::InstallHii(machine);
  efi::HiiDatabase* db = hii.database();
  size_t small_count = 0, large_count = 0;
  double small = ParseAndEvaluateMs(machine, db, kSmall, &small_count);
  double large = ParseAndEvaluateMs(machine, db, kLarge, &large_count);
  engine::ResetContext();
  if (small <= 0 || large <= 0) {
    std::printf("forms bench: the generated forms did not parse\n");
    return 1;
  }
  double growth = large / small;
  bool ok = large <= kLargeBudgetMs && growth <= kGrowthLimit;
  std::printf(
      "forms bench: parse + evaluate %zu questions %.2f ms, %zu questions %.2f ms, x%.1f (%s: %.0f ms, "
      "x%.0f)\n",
      small_count, small, large_count, large, growth, ok ? "within" : "OUTSIDE", kLargeBudgetMs,
      kGrowthLimit);
  return ok ? 0 : 1;
}
