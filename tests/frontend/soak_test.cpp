// A long seeded walk of random keys and pointer events through whole setup sessions: every session must end
// (no crash under the sanitizers, no hang past its virtual time), and the pool a session leaves behind must
// not grow from one session to the next. SETUP_SOAK_EVENTS sets the length (the default keeps the test short;
// the long runs use 200000) and SETUP_SOAK_SEED the seed.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "boot/context.h"
#include "engine/forms/forms.h"
#include "frontend/board/favorites.h"
#include "frontend/screens/board_screens.h"
#include "frontend/screens/dialogs.h"
#include "frontend/session.h"
#include "tests/frontend/bench.h"

namespace {

using frontend::test::Bench;
using frontend::test::Forms;

constexpr uint64_t kDefaultEvents = 600, kDefaultSeed = 20261229;
constexpr uint64_t kEventGapUs = 4'000;            // a fast typist, and timers still get their turn
constexpr uint64_t kEventsPerSession = 1500;       // then the session is left with Esc, Enter
constexpr uint64_t kSessionSlackUs = 120'000'000;  // virtual time a session may need beyond its events
constexpr size_t kPoolGrowthSlack = 64 * 1024;     // caches that settle after the first sessions
// The keys that leave a session come from a generator of their own, so that the walk's events stay what the
// seed made them however long a session takes to leave.
constexpr uint64_t kLeaveSeedMix = 0x9E3779B97F4A7C15;
// Of four leaving keys, this many are the one the screen asks for (Enter on a popup, Esc elsewhere).
constexpr int kLeaveLikelyOfFour = 3;

uint64_t Setting(const char* name, uint64_t fallback) {
  const char* text = std::getenv(name);
  return text && *text ? std::strtoull(text, nullptr, 10) : fallback;
}

// A pointer whose position, buttons and wheel the walk sets.
struct WalkPointer {
  static inline int32_t x = 512, y = 384;
  static inline uint32_t buttons = 0;
  static inline efi::PointerEvent event = efi::PointerEvent::kMove;
  static efi::Status ReadPosition(efi::PointerProtocol*, int32_t* px, int32_t* py, uint32_t* pb) {
    *px = x, *py = y, *pb = buttons;
    return EFI_SUCCESS;
  }
  static efi::Status ReadEvent(efi::PointerProtocol*, efi::PointerEvent* out) {
    *out = event;
    return EFI_SUCCESS;
  }
};

struct KeyChoice {
  uint16_t scan;
  char16_t character;
};
// Everything a user may press in setup but the keys whose job is to end the machine's run (F10's reset
// ends a walk too, and is taken below, rarely).
constexpr KeyChoice kKeys[] = {
    {efi::scan::kUp, 0},
    {efi::scan::kDown, 0},
    {efi::scan::kLeft, 0},
    {efi::scan::kRight, 0},
    {efi::scan::kPageUp, 0},
    {efi::scan::kPageDown, 0},
    {efi::scan::kHome, 0},
    {efi::scan::kEnd, 0},
    {efi::scan::kEsc, 0},
    {efi::scan::kF1, 0},
    {efi::scan::kF2, 0},
    {efi::scan::kF3, 0},
    {efi::scan::kF5, 0},
    {efi::scan::kF6, 0},
    {efi::scan::kF7, 0},
    {efi::scan::kF8, 0},
    {efi::scan::kF9, 0},
    {0, u'\r'},
    {0, u'\r'},
    {0, u'\b'},
    {0, u'\t'},
    {0, u'+'},
    {0, u'-'},
    {0, u' '},
    {0, u'0'},
    {0, u'7'},
    {0, u'9'},
    {0, u'a'},
    {0, u'Z'},
    {0, u'.'},
    {0, 0x00E9},
    {0, 0x4E2D},
};

class Walk {
 public:
  Walk(Bench& bench, uint64_t seed) : bench_(bench), rng_(seed), leave_rng_(seed ^ kLeaveSeedMix) {}

  // Schedules the session's events, one after the other, then the keys that leave it. A session that ends
  // before (Esc, Enter on its question) takes its left-over events with it.
  void Arm(uint64_t events) {
    left_ = events;
    generation_++;
    Next();
  }
  uint64_t Disarm() {
    generation_++;
    return left_;
  }

 private:
  void Next() {
    bench_.m.Schedule(kEventGapUs, [this, generation = generation_] {
      if (generation != generation_) return;
      if (left_ == 0) {
        const bool esc = LeaveWithEsc();
        bench_.m.PressKey(esc ? efi::scan::kEsc : 0, esc ? 0 : u'\r');
        bench_.m.Schedule(kEventGapUs * 50, [this] { Next(); });
        return;
      }
      left_--;
      Inject();
      Next();
    });
  }

  // Esc climbs out of editors, submenus, pages and popups; Enter answers the box that asks to leave. Taken in
  // a fixed Esc, Enter rhythm the keys can fall in step with the screen for good: Esc leaves the fan page,
  // Enter opens the editor of the row below it, Esc closes that editor, Enter opens it again. So each key is
  // drawn: mostly Enter while a popup is up, mostly Esc while none is.
  bool LeaveWithEsc() {
    const bool likely = std::uniform_int_distribution<int>(0, 3)(leave_rng_) < kLeaveLikelyOfFour;
    return frontend::ModalDialogActive() ? !likely : likely;
  }

  void Inject() {
    std::uniform_int_distribution<int> kind(0, 99);
    int k = kind(rng_);
    if (k < 60) {
      const KeyChoice& key = kKeys[std::uniform_int_distribution<size_t>(0, std::size(kKeys) - 1)(rng_)];
      bench_.m.PressKey(key.scan, key.character);
    } else if (k < 85) {
      WalkPointer::x = std::uniform_int_distribution<int32_t>(-20, 1044)(rng_);
      WalkPointer::y = std::uniform_int_distribution<int32_t>(-20, 788)(rng_);
      WalkPointer::event = efi::PointerEvent::kMove;
    } else if (k < 97) {
      // A click: pressed now, released a moment later where the pointer then is.
      WalkPointer::buttons = 1;
      WalkPointer::event = efi::PointerEvent::kLeftHeld;
      bench_.m.Schedule(kEventGapUs / 2, [] {
        WalkPointer::buttons = 0;
        WalkPointer::event = efi::PointerEvent::kMove;
      });
    } else {
      WalkPointer::event = k & 1 ? efi::PointerEvent::kWheelUp : efi::PointerEvent::kWheelDown;
    }
  }

  Bench& bench_;
  std::mt19937_64 rng_, leave_rng_;
  uint64_t left_ = 0;
  uint64_t generation_ = 0;
};

// Sessions on one machine until the walk's budget is spent or the machine is gone (a save's reset, a boot);
// checks each session's end and that the pool stays where the second session left it.
void WalkOneMachine(uint64_t seed, uint64_t budget, uint64_t& done, size_t& sessions) {
  host::Options options;
  options.time_limit_us = ~uint64_t(0);
  Bench bench(options, true, Forms::Served);
  bench.pointer.ReadPosition = efi::kPublished<&WalkPointer::ReadPosition>;
  bench.pointer.ReadEvent = efi::kPublished<&WalkPointer::ReadEvent>;
  Walk walk(bench, seed);
  std::vector<size_t> pool_after;
  // The deadline of the running session only: a session that ended early leaves its deadline behind.
  static bool timed_out;
  static size_t running;
  while (done < budget) {
    const uint64_t events = std::min(kEventsPerSession, budget - done);
    timed_out = false;
    running = ++sessions;
    walk.Arm(events);
    bench.m.Schedule(events * kEventGapUs + kSessionSlackUs, [&bench, session = sessions] {
      if (session != running || !frontend::CurrentSession()) return;
      timed_out = true;
      EXPECT_TRUE(bench.m.SavePng("frontend/soak_stuck.png"));
      // What the session logged, for the screen that did not end.
      if (FILE* log = std::fopen("frontend/soak_stuck.log", "w")) {
        const std::string text = bench.m.DebugLog();
        std::fwrite(text.data(), 1, text.size(), log);
        std::fclose(log);
      }
      frontend::CurrentSession()->gui().application().Quit();
    });
    host::Outcome outcome = bench.m.Run([] { return frontend::LaunchGraphicalSetup(nullptr, nullptr); });
    running = 0;
    const uint64_t taken = events - walk.Disarm();
    // A session that ends before its first event never ran (its forms or data are missing): the walk would
    // go round for ever.
    ASSERT_GT(taken, 0u) << "session " << sessions << " ended before its first event";
    done += taken;
    ASSERT_FALSE(timed_out) << "session " << sessions << " (seed " << seed << ") did not end";
    ASSERT_TRUE(outcome.kind == host::Outcome::Kind::Returned || outcome.kind == host::Outcome::Kind::Reset ||
                outcome.kind == host::Outcome::Kind::OsStarted)
        << host::ToString(outcome.kind) << " in session " << sessions << " (seed " << seed << ")";
    ASSERT_EQ(frontend::CurrentSession(), nullptr);
    if (outcome.kind != host::Outcome::Kind::Returned) {
      // The machine is gone (a reset starts the driver afresh): what the session left in the driver's state
      // points into this machine's memory, so it goes with it, and a new machine goes on.
      engine::forms::ReleaseParseTables();
      frontend::board::Favorites().Release();
      boot::ResetBootContext();
      return;
    }
    pool_after.push_back(bench.m.PoolInUse());
    for (size_t i = 2; i < pool_after.size(); i++)
      ASSERT_LE(pool_after[i], pool_after[1] + kPoolGrowthSlack)
          << "session " << sessions << ", seed " << seed;
  }
}

// The walk that once did not end, cut down to its last screen: the session is left while the fan page is up.
// Its Esc goes back to the Advanced mode with the date row focused, whose editor an Enter opens and an Esc
// closes; the leaving keys must still get out.
TEST(Soak, LeavingKeysEndASessionLeftOnTheFanPage) {
  constexpr uint64_t kPageKeyAtUs = 200'000, kLeaveAtUs = 600'000;
  host::Options options;
  options.time_limit_us = ~uint64_t(0);
  Bench bench(options, true, Forms::Served);
  Walk walk(bench, kDefaultSeed);
  bool page_up = false, timed_out = false;
  bench.m.Schedule(kPageKeyAtUs, [&] { bench.m.PressKey(efi::scan::kF6); });
  bench.m.Schedule(kLeaveAtUs, [&] {
    page_up = frontend::CurrentSession()->board_screens()->ventra_page().shown();
    walk.Arm(0);
  });
  bench.m.Schedule(kLeaveAtUs + kSessionSlackUs, [&] {
    if (!frontend::CurrentSession()) return;
    timed_out = true;
    frontend::CurrentSession()->gui().application().Quit();
  });
  host::Outcome outcome = bench.m.Run([] { return frontend::LaunchGraphicalSetup(nullptr, nullptr); });
  walk.Disarm();
  EXPECT_TRUE(page_up);
  EXPECT_FALSE(timed_out);
  EXPECT_EQ(outcome.kind, host::Outcome::Kind::Returned) << host::ToString(outcome.kind);
}

TEST(Soak, RandomKeysAndPointerThroughWholeSessionsEndCleanAndDoNotGrow) {
  const uint64_t total = Setting("SETUP_SOAK_EVENTS", kDefaultEvents);
  const uint64_t seed = Setting("SETUP_SOAK_SEED", kDefaultSeed);
  uint64_t done = 0;
  size_t sessions = 0, machines = 0;
  while (done < total && !testing::Test::HasFatalFailure())
    WalkOneMachine(seed + machines++, total, done, sessions);
  std::printf("soak: %llu events in %zu sessions on %zu machines (seed %llu)\n", (unsigned long long)done,
              sessions, machines, (unsigned long long)seed);
}

}  // namespace
