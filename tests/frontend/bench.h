// The bench of the front end's host tests: the board's setup data and forms in a host machine with a pointer
// that stays put unless a test moves it, a post interface whose operations a session swaps, and sessions
// that the user leaves with Esc.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/context.h"
#include "engine/data/setup_data.h"
#include "engine/hii/strings.h"
#include "frontend/board/favorites.h"
#include "frontend/launch.h"
#include "frontend/screens/change_log.h"
#include "platform/uefi/function.h"
#include "platform/uefi/pointer_protocol.h"
#include "platform/uefi/post_interface.h"
#include "platform/uefi/simple_text.h"
#include "refboard/setup_forms/forms_driver.h"
#include "tests/host/hii/hii.h"
#include "tests/host/machine.h"

namespace frontend::test {

// A pointer that never moves; it counts the session's calls. While `calls` is set, each call but the loop's
// polls (Sample, ReadPosition and ReadEvent after the first state was taken) appends its member number, as
// "p<n> ", to it.
struct FakePointer {
  static inline int releases = 0, areas = 0;
  static inline int32_t x = 10, y = 10;
  static inline efi::PointerEvent event = efi::PointerEvent::kMove;
  static inline std::string* calls = nullptr;
  static inline bool polling = false;
  static void Note(int member, bool poll = false) {
    if (calls && !(poll && polling)) *calls += "p" + std::to_string(member) + " ";
  }
  template <int kMember>
  static efi::Status Op(efi::PointerProtocol*) {
    Note(kMember);
    return EFI_SUCCESS;
  }
  static efi::Status Sample(efi::PointerProtocol*, void*) {
    Note(1, true);
    return EFI_SUCCESS;
  }
  static efi::Status SetArea(efi::PointerProtocol*, int32_t, int32_t, uint32_t, uint32_t) {
    areas++;
    Note(2);
    return EFI_SUCCESS;
  }
  static efi::Status ReadPosition(efi::PointerProtocol*, int32_t* x, int32_t* y, uint32_t* buttons) {
    Note(6, true);
    *x = FakePointer::x, *y = FakePointer::y, *buttons = 0;
    return EFI_SUCCESS;
  }
  static efi::Status SetMask(efi::PointerProtocol*, uint32_t) {
    Note(8);
    return EFI_SUCCESS;
  }
  static efi::Status ReadEvent(efi::PointerProtocol*, efi::PointerEvent* out) {
    Note(9, true);
    // The first state is taken: what follows are the loop's polls.
    polling = true;
    *out = FakePointer::event;
    return EFI_SUCCESS;
  }
  static efi::Status Release(efi::PointerProtocol*) {
    releases++;
    Note(12);
    return EFI_SUCCESS;
  }
  static efi::Status CursorMode(efi::PointerProtocol*, efi::PointerCursorMode) {
    Note(16);
    return EFI_SUCCESS;
  }
  // Records the calls into `log` from now on (the polls only until the session took the first state).
  static void Record(std::string& log) { calls = &log; }
  static efi::PointerProtocol Make() {
    calls = nullptr;
    polling = false;
    efi::PointerProtocol p{};
    p.Stop = efi::kPublished<&Op<0>>;
    p.Sample = efi::kPublished<&Sample>;
    p.SetArea = efi::kPublished<&SetArea>;
    p.Start = efi::kPublished<&Op<3>>;
    p.Hide = efi::kPublished<&Op<4>>;
    p.ReadPosition = efi::kPublished<&ReadPosition>;
    p.SetInputMask = efi::kPublished<&SetMask>;
    p.ReadEvent = efi::kPublished<&ReadEvent>;
    p.Release = efi::kPublished<&Release>;
    p.SetCursorMode = efi::kPublished<&CursorMode>;
    return p;
  }
};

inline efi::Status PostMessageBox(const efi::Char16*, const efi::Char16*, uint8_t, uint8_t*) {
  return EFI_SUCCESS;
}
inline efi::Status PostBarStart(uint64_t, uint64_t, uint64_t, uint64_t, uint64_t) { return EFI_SUCCESS; }
inline efi::Status PostBarStep() { return EFI_SUCCESS; }
inline efi::Status PostDialog(uint64_t, uint64_t, uint64_t, uint64_t, uint64_t, uint64_t, uint64_t,
                              uint64_t) {
  return EFI_SUCCESS;
}

inline efi::PostInterface MakePostInterface() {
  efi::PostInterface table{};
  table.PostMessageBox = efi::kPublished<&PostMessageBox>;
  table.PostProgressBarStart = efi::kPublished<&PostBarStart>;
  table.PostProgressBarStep = efi::kPublished<&PostBarStep>;
  table.PostPopupMenu = efi::kPublished<&PostDialog>;
  table.PostProgressBox = efi::kPublished<&PostDialog>;
  return table;
}

inline bool SameOperations(const efi::PostInterface& a, const efi::PostInterface& b) {
  return a.PostMessageBox.pointer == b.PostMessageBox.pointer &&
         a.PostProgressBarStart.pointer == b.PostProgressBarStart.pointer &&
         a.PostProgressBarStep.pointer == b.PostProgressBarStep.pointer &&
         a.PostPopupMenu.pointer == b.PostPopupMenu.pointer &&
         a.PostProgressBox.pointer == b.PostProgressBox.pointer;
}

inline constexpr uint64_t kSessionTimeUs = 300'000;

// Parsed: the board's setup data and its forms in the HII database; Served: the same, published by the
// board's forms driver, which creates its variables and serves them through its Config Access; Unparsed: the
// setup data and an HII database without forms; Unloaded: neither.
enum class Forms { Parsed, Served, Unparsed, Unloaded };

struct Bench {
  explicit Bench(host::Options options = {}, bool with_pointer = true, Forms forms = Forms::Parsed)
      : m(std::move(options)) {
    frontend::ForgetSetupEntry();
    frontend::ForgetEntryValues();  // a new boot: its first session takes them again
    if (with_pointer) m.Install(nullptr, efi::kPointerProtocolGuid, &pointer);
    m.Install(nullptr, efi::kPostInterfaceGuid, &post);
    if (forms == Forms::Unloaded) return;
    EXPECT_EQ(engine::AdoptSetupDataBlob(host::ReadBuildFile("generated/setup_data.bin")), EFI_SUCCESS);
    EXPECT_EQ(engine::MapSetupTables(), EFI_SUCCESS);
    host::HiiServices& hii = host::InstallHii(m);
    if (forms == Forms::Unparsed) return;
    // The program's own strings, as the driver's start-up registers them.
    EXPECT_EQ(engine::LocateHiiProtocols(), EFI_SUCCESS);
    own_strings = host::ReadBuildFile("generated/strings.hii");
    efi::HiiDatabase* db = hii.database();
    EXPECT_EQ(db->NewPackageList(db, reinterpret_cast<const efi::HiiPackageListHeader*>(own_strings.data()),
                                 nullptr, &engine::Ctx().startup.own_hii),
              EFI_SUCCESS);
    list = host::ReadBuildFile("generated/refboard/board_forms.hii");
    if (forms == Forms::Served) {
      served = true;
      host::Outcome started = m.Run([&] {
        return board_forms::Start(reinterpret_cast<const efi::HiiPackageListHeader*>(list.data()));
      });
      EXPECT_EQ(started.status, EFI_SUCCESS);
      return;
    }
    efi::HiiHandle handle = nullptr;
    EXPECT_EQ(hii.database()->NewPackageList(hii.database(),
                                             reinterpret_cast<const efi::HiiPackageListHeader*>(list.data()),
                                             nullptr, &handle),
              EFI_SUCCESS);
  }
  ~Bench() {
    // The favourites live in this machine's pool: they go with it.
    frontend::board::Favorites().Release();
    engine::ResetContext();
    if (served) board_forms::Stop();
  }
  // One session that the user leaves with Esc after a while; `during` runs while it is up.
  host::Outcome Session(std::function<void()> during = {}) {
    m.Schedule(kSessionTimeUs, [this, during] {
      if (during) during();
      m.PressKey(efi::scan::kEsc);
    });
    return m.Run([] { return frontend::LaunchGraphicalSetup(nullptr, nullptr); });
  }
  std::vector<uint8_t> own_strings;
  std::vector<uint8_t> list;
  bool served = false;
  efi::PointerProtocol pointer = FakePointer::Make();
  efi::PostInterface post = MakePostInterface();
  efi::PostInterface original = post;
  host::Machine m;
};

}  // namespace frontend::test
