// The pointer provider over the board's pointer protocol: which event codes hold a button, the repeated
// state that is no news, and the protocol's own answer whether a button is held.
#include "frontend/pointer_provider.h"

#include <gtest/gtest.h>

namespace frontend {
namespace {

using efi::PointerEvent;

struct FakePointer {
  static inline int32_t x = 0, y = 0;
  static inline PointerEvent event = PointerEvent::kMove;
  static inline bool held = false;
  static inline void* asked_by = nullptr;
  static efi::Status Sample(efi::PointerProtocol*, void*) { return EFI_SUCCESS; }
  static efi::Status ReadPosition(efi::PointerProtocol*, int32_t* px, int32_t* py, uint32_t* buttons) {
    *px = x, *py = y, *buttons = 0;
    return EFI_SUCCESS;
  }
  static efi::Status ReadEvent(efi::PointerProtocol*, PointerEvent* e) {
    *e = event;
    return EFI_SUCCESS;
  }
  static bool IsButtonHeld(void* caller, efi::PointerProtocol*) {
    asked_by = caller;
    return held;
  }
};

efi::PointerProtocol Table() {
  efi::PointerProtocol table{};
  table.Sample = efi::kPublished<&FakePointer::Sample>;
  table.ReadPosition = efi::kPublished<&FakePointer::ReadPosition>;
  table.ReadEvent = efi::kPublished<&FakePointer::ReadEvent>;
  table.IsButtonHeld = efi::kPublished<&FakePointer::IsButtonHeld>;
  return table;
}

// Code 4 is a release: it holds no button, so the press it ends is let go and no other button is seen.
TEST(PointerProvider, EventCodesAndTheButtonsTheyHold) {
  efi::PointerProtocol table = Table();
  FakePointer::x = 5, FakePointer::y = 5, FakePointer::event = PointerEvent::kMove;
  CPointerProvider provider(&table, 1024, 768);
  struct Step {
    int32_t x;
    PointerEvent event;
    efi::Status status;
    bool left, right;
  } steps[] = {
      {40, PointerEvent::kLeftHeld, EFI_SUCCESS, true, false},
      {40, PointerEvent::kReleased, EFI_SUCCESS, false, false},
      {40, PointerEvent::kReleased, EFI_NOT_READY, false, false},  // the same again is no news
      {41, PointerEvent::kRightHeld, EFI_SUCCESS, false, true},
      {41, PointerEvent::kMove, EFI_SUCCESS, false, false},
  };
  for (const Step& s : steps) {
    FakePointer::x = s.x, FakePointer::event = s.event;
    gui::PointerState state;
    SCOPED_TRACE(testing::Message() << s.x << " event " << uint32_t(s.event));
    ASSERT_EQ(provider.Poll(state), s.status);
    if (s.status != EFI_SUCCESS) continue;
    EXPECT_EQ(state.left, s.left);
    EXPECT_EQ(state.right, s.right);
    EXPECT_FALSE(state.other);
  }
}

TEST(PointerProvider, AsksTheProtocolWhetherAButtonIsHeld) {
  efi::PointerProtocol table = Table();
  CPointerProvider provider(&table, 1024, 768);
  FakePointer::held = true;
  EXPECT_TRUE(provider.ButtonHeld());
  EXPECT_EQ(FakePointer::asked_by, &provider);  // called with the caller's own object first
  FakePointer::held = false;
  EXPECT_FALSE(provider.ButtonHeld());
  table.IsButtonHeld = {};
  EXPECT_FALSE(provider.ButtonHeld());
}

}  // namespace
}  // namespace frontend
