// The form parser's benchmark: one form of N checkboxes, each under a SUPPRESS_IF on the question before it,
// parsed from the HII database and every condition evaluated, for 500 and 5,000 questions. The cost must
// grow linearly: 5,000 questions within 50 ms and at most 12 times the cost of 500. Optimised when the build
// is (-DSETUP_SANITIZE=OFF); the exit status says whether both bounds held.
//
// The two sizes are measured in turns, a round of each after the other, and the growth is the median of
// the rounds' own ratios. Measured one size after the other, a move of the process to another core or a
// change of its clock between the two phases showed as growth: on a loaded 15-core host the ratio ranged
// from x8.5 to x11.7 over 15 runs (x12.8 once); in turns it ranged from x8.6 to x9.1. The first round of
// each size is a warm-up and not counted: it pays the host's first touch of the heap (four times the cost
// of the next round at 500 questions), page faults that firmware pool memory never takes.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include <malloc.h>

#include "engine/context.h"
#include "engine/forms/forms.h"
#include "engine/vars/cache.h"
#include "tests/engine/ifr_builder.h"

namespace {

using namespace ifr_build;
using Clock = std::chrono::steady_clock;
constexpr int kSmall = 500, kLarge = 5000, kRounds = 21;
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

Bytes BenchList(int questions) {
  Bytes strings = hii_test::Strings("en-US", {hii_test::Ucs2(u"Board"), hii_test::EndBlock()});
  return hii_test::List({strings, BenchForms(questions)});
}

// One round: the form's package list alone in the database, every formset parsed, then the access of every
// control evaluated; the milliseconds of parse and evaluation (the cache load between them is the
// session's, not the parser's), or a negative figure when the forms did not parse as they must.
double RoundMs(host::Machine& machine, efi::HiiDatabase* db, const Bytes& list, int questions,
               size_t* conditions) {
  efi::HiiHandle handle = nullptr;
  if (db->NewPackageList(db, hii_test::AsList(list), nullptr, &handle) != EFI_SUCCESS) return -1;
  machine.SetVariable(u"Big", kStoreGuid, Bytes(size_t(questions), 0));
  engine::ResetContext();
  auto start = Clock::now();
  efi::Status parsed_status = engine::forms::ParseAllFormsets();
  auto parsed = Clock::now();
  // The conditions read the values from the variable cache, which a session loads after the parse.
  efi::Status loaded_status =
      parsed_status == EFI_SUCCESS ? engine::LoadVariableCache(nullptr) : parsed_status;
  auto loaded = Clock::now();
  size_t evaluated = 0, hidden = 0;
  for (uint32_t p = 1; loaded_status == EFI_SUCCESS && p < engine::forms::PageCount(); p++) {
    const engine::forms::ParsedPage* page = engine::forms::Page(p);
    for (uint32_t c = 0; c < page->record.control_count; c++, evaluated++)
      hidden += engine::forms::EvaluateControlAccess(page->controls[c]) == engine::forms::Access::Suppressed;
  }
  auto done = Clock::now();
  engine::forms::ReleaseParseTables();
  (void)db->RemovePackageList(db, handle);
  *conditions = evaluated;
  // Every checkbox is 0: nothing may be hidden.
  if (loaded_status != EFI_SUCCESS || hidden) return -1;
  return std::chrono::duration<double, std::milli>((parsed - start) + (done - loaded)).count();
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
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
  const Bytes small_list = BenchList(kSmall), large_list = BenchList(kLarge);
  size_t small_count = 0, large_count = 0;
  double small = 1e9, large = 1e9;
  std::vector<double> ratios;
  for (int round = 0; round <= kRounds; round++) {
    double s = RoundMs(machine, db, small_list, kSmall, &small_count);
    double l = RoundMs(machine, db, large_list, kLarge, &large_count);
    if (s <= 0 || l <= 0) {
      engine::ResetContext();
      std::printf("forms bench: the generated forms did not parse\n");
      return 1;
    }
    if (round == 0) continue;  // the warm-up
    small = std::min(small, s);
    large = std::min(large, l);
    ratios.push_back(l / s);
  }
  engine::ResetContext();
  double growth = Median(ratios);
  bool ok = large <= kLargeBudgetMs && growth <= kGrowthLimit;
  std::printf(
      "forms bench: parse + evaluate %zu questions %.2f ms, %zu questions %.2f ms, x%.1f (%s: %.0f ms, "
      "x%.0f)\n",
      small_count, small, large_count, large, growth, ok ? "within" : "OUTSIDE", kLargeBudgetMs,
      kGrowthLimit);
  return ok ? 0 : 1;
}
