// The board's pointer read over the text screen's cells: moves, the left button held at every look, and a
// click only when a button is let go where it went down.
#include "textui/screen/text_pointer.h"

#include <gtest/gtest.h>

#include "tests/textui/fixture.h"

namespace textui_test {
namespace {

// Feeds scripted pointer samples to a text pointer and checks the action each poll gives back. The
// test sets the static position and event, the protocol's read functions hand them out, and Poll
// turns them into an action or none. That state is static because the protocol table holds plain
// functions, so every FakePointer shares it.
struct FakePointer {
  static inline int32_t x = 0, y = 0;
  static inline efi::PointerEvent event = efi::PointerEvent::kMove;
  static inline uint32_t area_width = 0, area_height = 0;

  static efi::Status Ok(efi::PointerProtocol*) { return EFI_SUCCESS; }
  static efi::Status Sample(efi::PointerProtocol*, void*) { return EFI_SUCCESS; }
  // Keeps the size and drops the origin, so the test can see that the area asked for equals the
  // 100 by 31 cells given to Open; a position then reads directly as column and row.
  static efi::Status SetArea(efi::PointerProtocol*, int32_t, int32_t, uint32_t width, uint32_t height) {
    area_width = width, area_height = height;
    return EFI_SUCCESS;
  }
  // The last output is left unwritten: button state reaches the test's pointer through ReadEvent.
  static efi::Status ReadPosition(efi::PointerProtocol*, int32_t* px, int32_t* py, uint32_t*) {
    *px = x, *py = y;
    return EFI_SUCCESS;
  }
  static efi::Status SetInputMask(efi::PointerProtocol*, uint32_t) { return EFI_SUCCESS; }
  static efi::Status ReadEvent(efi::PointerProtocol*, efi::PointerEvent* e) {
    *e = event;
    return EFI_SUCCESS;
  }
  static efi::Status SetCursorMode(efi::PointerProtocol*, efi::PointerCursorMode) { return EFI_SUCCESS; }
  static void Service(void*) {}

  efi::PointerProtocol protocol{
      .Stop = efi::kPublished<&Ok>,
      .Sample = efi::kPublished<&Sample>,
      .SetArea = efi::kPublished<&SetArea>,
      .Start = efi::kPublished<&Ok>,
      .Hide = efi::kPublished<&Ok>,
      .reserved5 = efi::kPublished<&Ok>,
      .ReadPosition = efi::kPublished<&ReadPosition>,
      .reserved7 = efi::kPublished<&Ok>,
      .SetInputMask = efi::kPublished<&SetInputMask>,
      .ReadEvent = efi::kPublished<&ReadEvent>,
      .reserved10 = efi::kPublished<&Ok>,
      .reserved11 = efi::kPublished<&Ok>,
      .Release = efi::kPublished<&Ok>,
      .reserved13 = efi::kPublished<&Ok>,
      .reserved14 = efi::kPublished<&Ok>,
      .reserved15 = efi::kPublished<&Ok>,
      .SetCursorMode = efi::kPublished<&SetCursorMode>,
      .reserved17 = efi::kPublished<&Ok>,
      .reserved18 = efi::kPublished<&Ok>,
      .IsButtonHeld = {},
      .Service = efi::kPublished<&Service>,
  };
};

using TextPointerTest = DialogTest;

TEST_F(TextPointerTest, MovesHoldsAndClicksInCells) {
  // Opened before the fake is installed, so that it finds no pointer protocol.
  textui::TextPointer none;
  none.Open(100, 31);
  textui::MouseAction action{};
  EXPECT_FALSE(none.Poll(&action)) << "no pointer, no actions";

  FakePointer fake;
  efi::Handle handle = m.Install(nullptr, efi::kPointerProtocolGuid, &fake.protocol);
  textui::TextPointer pointer;
  pointer.Open(100, 31);
  EXPECT_EQ(FakePointer::area_width, 100u);
  EXPECT_EQ(FakePointer::area_height, 31u);
  using E = efi::PointerEvent;
  namespace kind = textui::mouse_event;
  // Must differ from every event kind expected in the table, since it marks the steps where Poll
  // returns false.
  constexpr uint32_t kNothing = 0xFF;
  // One pointer runs through all rows, so each result depends on the rows before it. A kMove at
  // (10, 5) gives nothing in the second row but a left click in the fifth, because the fourth held
  // the button there.
  struct {
    int32_t x, y;
    E event;
    uint32_t expected;  // kNothing: no action
  } steps[] = {
      {10, 5, E::kMove, kind::kMove},
      {10, 5, E::kMove, kNothing},
      {10, 5, E::kLeftHeld, kind::kLeftHeld},  // held: at every look, even in place
      {10, 5, E::kLeftHeld, kind::kLeftHeld},
      {10, 5, E::kMove, kind::kLeftClick},
      {12, 7, E::kLeftHeld, kind::kLeftHeld},
      {12, 9, E::kLeftHeld, kind::kLeftHeld},
      {12, 9, E::kMove, kind::kMove},  // let go elsewhere: a move, no click
      {3, 3, E::kRightHeld, kNothing},
      {3, 3, E::kMove, kind::kRightClick},
      {4, 4, E::kLeftHeld, kind::kLeftHeld},
      {4, 4, E::kReleased, kind::kLeftClick},  // a release code: let go
  };
  for (const auto& step : steps) {
    FakePointer::x = step.x, FakePointer::y = step.y, FakePointer::event = step.event;
    // Cleared so that values left from the previous step cannot satisfy the checks below.
    action = {};
    bool got = pointer.Poll(&action);
    SCOPED_TRACE(testing::Message() << step.x << "," << step.y << " event " << uint32_t(step.event));
    // Stops at the first mismatch, as later steps build on this one.
    ASSERT_EQ(got, step.expected != kNothing);
    if (!got) continue;
    EXPECT_EQ(action.event_kind, step.expected);
    // Row comes from y and column from x: the sample (12, 9) must give row 9, column 12.
    EXPECT_EQ(action.row, uint32_t(step.y));
    EXPECT_EQ(action.column, uint32_t(step.x));
  }
  // Closed while the protocol is still installed and the local fake behind it still exists.
  pointer.Close();
  m.Uninstall(handle, efi::kPointerProtocolGuid, &fake.protocol);
}

}  // namespace
}  // namespace textui_test
