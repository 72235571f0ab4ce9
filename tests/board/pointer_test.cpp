/*
 * Covers the way from raw USB bytes to pointer events. The HidReports tests decode reports and
 * descriptors, and the PointerTracker tests feed decoded reports to a tracker and read back
 * position, buttons and events. A tracker needs an area before motion means anything, and reports
 * are latched before they are read. Poll does the latch and the read for the tests about events.
 */
#include <gtest/gtest.h>

#include <vector>

#include "refboard/pointer/hid_reports.h"
#include "refboard/pointer/pointer_tracker.h"

namespace {

using board::PointerTracker;
using efi::PointerEvent;

constexpr PointerTracker::Area kScreen{0, 0, 1024, 768};

board::TabletReport Tablet(uint16_t x, uint16_t y, uint8_t buttons = 0, int8_t wheel = 0) {
  return {buttons, x, y, wheel};
}

// Latches and reads one event, as the front end's poll does.
PointerEvent Poll(PointerTracker& t) {
  t.Latch();
  return t.NextEvent();
}

TEST(HidReports, DecodesTabletAndMouseReports) {
  board::TabletReport t;
  // The bytes are buttons, x low, x high, y low, y high and wheel. 0xFF, 0x7F gives 0x7FFF, and
  // the wheel byte is signed, so 0xFF is -1.
  ASSERT_TRUE(board::DecodeTabletReport(std::vector<uint8_t>{0x01, 0xFF, 0x7F, 0x00, 0x40, 0xFF}, t));
  EXPECT_EQ(t.buttons, 1);
  EXPECT_EQ(t.x, 0x7FFF);
  EXPECT_EQ(t.y, 0x4000);
  EXPECT_EQ(t.wheel, -1);
  // The wheel byte may be missing. The report object is reused, so the -1 from the previous decode
  // has to be overwritten with 0. With four bytes the high half of y is missing, and the report is
  // refused.
  ASSERT_TRUE(board::DecodeTabletReport(std::vector<uint8_t>{0, 1, 0, 2, 0}, t));
  EXPECT_EQ(t.wheel, 0);
  EXPECT_FALSE(board::DecodeTabletReport(std::vector<uint8_t>{0, 1, 0, 2}, t));

  board::MouseReport m;
  // Mouse movement is signed: 0xFB is -5. Three bytes are enough, and the wheel then reads 0.
  ASSERT_TRUE(board::DecodeMouseReport(std::vector<uint8_t>{0x02, 0xFB, 0x03}, m));
  EXPECT_EQ(m.buttons, 2);
  EXPECT_EQ(m.dx, -5);
  EXPECT_EQ(m.dy, 3);
  EXPECT_EQ(m.wheel, 0);
  EXPECT_FALSE(board::DecodeMouseReport(std::vector<uint8_t>{0x02, 0xFB}, m));
}

TEST(HidReports, TellsPointersFromOtherInterfaces) {
  struct Case {
    std::vector<uint8_t> descriptor;
    board::PointerKind kind;
  } cases[] = {
      {{9, 4, 0, 0, 1, 3, 1, 2, 0}, board::PointerKind::kMouse},
      {{9, 4, 0, 0, 1, 3, 0, 0, 0}, board::PointerKind::kTablet},
      {{9, 4, 0, 0, 1, 3, 1, 1, 0}, board::PointerKind::kNone},     // keyboard
      {{9, 4, 0, 0, 2, 8, 6, 0x50, 0}, board::PointerKind::kNone},  // mass storage
  };
  // The sixth to eighth bytes decide: class 3 with 1 and 2 is a mouse, with 0 and 0 a tablet, with
  // 1 and 1 a keyboard.
  for (const Case& c : cases) {
    board::InterfaceInfo info;
    ASSERT_TRUE(board::ParseInterfaceDescriptor(c.descriptor, info));
    EXPECT_EQ(board::KindOf(info), c.kind);
  }
  board::InterfaceInfo info;
  // The first descriptor is a byte short. The second has the full length, but its type byte is 5,
  // an endpoint, instead of 4.
  EXPECT_FALSE(board::ParseInterfaceDescriptor(std::vector<uint8_t>{9, 4, 0, 0, 1, 3, 0}, info));
  EXPECT_FALSE(board::ParseInterfaceDescriptor(std::vector<uint8_t>{9, 5, 0, 0, 1, 3, 0, 0, 0}, info));

  board::EndpointInfo endpoint;
  // Both conditions must hold: bit 0x80 of the address for IN, and transfer type 3 in the
  // attributes. The two variants below break one each.
  ASSERT_TRUE(board::ParseEndpointDescriptor(std::vector<uint8_t>{7, 5, 0x81, 0x03, 8, 0, 10}, endpoint));
  EXPECT_TRUE(endpoint.IsInterruptIn());
  EXPECT_EQ(endpoint.max_packet, 8);
  ASSERT_TRUE(board::ParseEndpointDescriptor(std::vector<uint8_t>{7, 5, 0x02, 0x03, 8, 0, 10}, endpoint));
  EXPECT_FALSE(endpoint.IsInterruptIn());  // an OUT endpoint
  ASSERT_TRUE(board::ParseEndpointDescriptor(std::vector<uint8_t>{7, 5, 0x81, 0x02, 64, 0, 0}, endpoint));
  EXPECT_FALSE(endpoint.IsInterruptIn());  // bulk
}

// The test harness aims at pixel v with the tablet value (2v + 1) * 16384 / width; every pixel must come out.
TEST(PointerTracker, TabletValuesHitEveryPixelOfTheArea) {
  PointerTracker t;
  t.SetArea(kScreen);
  // The value aims at the middle of a pixel: v = 1 on 1024 gives 3 * 16384 / 1024 = 48, which is
  // 1.5 pixels and truncates to 1. The remainder keeps y inside the 768 rows.
  for (int32_t v = 0; v < 1024; v++) {
    t.OnTablet(Tablet(uint16_t((2 * v + 1) * 16384 / 1024), uint16_t((2 * (v % 768) + 1) * 16384 / 768)));
    t.Latch();
    ASSERT_EQ(t.x(), v);
    ASSERT_EQ(t.y(), v % 768);
  }
  // An area away from the origin adds its offset: the far edge is 50 + 100 - 1 = 149.
  t.SetArea({100, 50, 200, 100});
  t.OnTablet(Tablet(0, 0x7FFF));
  t.Latch();
  EXPECT_EQ(t.x(), 100);
  EXPECT_EQ(t.y(), 149);
}

// A release reads as a move; the middle button, which the protocol has no code for, too.
TEST(PointerTracker, ButtonsReadAsHeldCodesAndReleaseAsMove) {
  PointerTracker t;
  t.SetArea(kScreen);
  struct Step {
    uint8_t buttons;
    PointerEvent event;
    bool held;
  } steps[] = {
      {0, PointerEvent::kMove, false},
      {board::hid_button::kLeft, PointerEvent::kLeftHeld, true},
      {0, PointerEvent::kMove, false},
      {board::hid_button::kRight, PointerEvent::kRightHeld, true},
      {0, PointerEvent::kMove, false},
      {board::hid_button::kMiddle, PointerEvent::kMove, true},
      {board::hid_button::kLeft | board::hid_button::kRight, PointerEvent::kLeftHeld, true},
      {board::hid_button::kRight | board::hid_button::kMiddle, PointerEvent::kRightHeld, true},
      {0, PointerEvent::kMove, false},
  };
  // One tracker runs through the steps in order. Left wins over right, and right over middle.
  // ButtonHeld counts the middle button too, although its event is a move.
  for (const Step& s : steps) {
    t.OnTablet(Tablet(100, 100, s.buttons));
    EXPECT_EQ(Poll(t), s.event) << int(s.buttons);
    EXPECT_EQ(t.ButtonHeld(), s.held);
  }
}

TEST(PointerTracker, EachWheelNotchIsOneChangeOfEvent) {
  PointerTracker t;
  t.SetArea(kScreen);
  // The notches add up to 2 - 3 = -1, so one wheel-down comes out. After that the held left button
  // is reported.
  t.OnTablet(Tablet(10, 10, 0, 2));
  t.OnTablet(Tablet(10, 10, board::hid_button::kLeft, -3));  // notches that arrive before a read add up
  std::vector<PointerEvent> seen;
  for (int i = 0; i < 7; i++) seen.push_back(Poll(t));
  EXPECT_EQ(seen, (std::vector<PointerEvent>{PointerEvent::kWheelDown, PointerEvent::kLeftHeld,
                                             PointerEvent::kLeftHeld, PointerEvent::kLeftHeld,
                                             PointerEvent::kLeftHeld, PointerEvent::kLeftHeld,
                                             PointerEvent::kLeftHeld}));
  // Three notches up come out with a move between them, so a reader that looks for a change of
  // event counts three. Seven polls also show that nothing follows.
  t.OnTablet(Tablet(10, 10, 0, 3));
  seen.clear();
  for (int i = 0; i < 7; i++) seen.push_back(Poll(t));
  EXPECT_EQ(seen,
            (std::vector<PointerEvent>{PointerEvent::kWheelUp, PointerEvent::kMove, PointerEvent::kWheelUp,
                                       PointerEvent::kMove, PointerEvent::kWheelUp, PointerEvent::kMove,
                                       PointerEvent::kMove}));
}

TEST(PointerTracker, MouseStartsAtTheCentreAndStaysInside) {
  PointerTracker t;
  // This movement is lost, so the position after SetArea is the exact centre, 512 and 384.
  t.OnMouse({0, 5, 5, 0});  // no area yet: nothing to move in
  t.SetArea(kScreen);
  t.Latch();
  EXPECT_EQ(t.x(), 512);
  EXPECT_EQ(t.y(), 384);
  // Ten steps of 127 from 512 would reach 1782, and the position stops at 1023. Upwards it stops
  // at 0.
  for (int i = 0; i < 10; i++) t.OnMouse({0, 127, -128, 0});
  t.Latch();
  EXPECT_EQ(t.x(), 1023);
  EXPECT_EQ(t.y(), 0);
  t.SetArea({0, 0, 640, 480});  // a smaller mode pulls the position in
  t.Latch();
  EXPECT_EQ(t.x(), 639);
  // An empty area leaves the previous one in force.
  t.SetArea({0, 0, 0, 0});  // refused
  EXPECT_EQ(t.area().width, 640u);
}

TEST(PointerTracker, StoppedOrMaskedInputIsDropped) {
  PointerTracker t;
  t.SetArea(kScreen);
  t.OnTablet(Tablet(0, 0));
  t.SetEnabled(false);
  t.OnTablet(Tablet(0x7FFF, 0x7FFF, board::hid_button::kLeft));
  t.Latch();
  EXPECT_EQ(t.x(), 0);
  EXPECT_FALSE(t.ButtonHeld());
  t.SetEnabled(true);
  t.SetInputMask(efi::pointer_input::kButtons);
  // With buttons alone let through, the press counts but the far coordinates do not, so x stays 0.
  t.OnTablet(Tablet(0x7FFF, 0x7FFF, board::hid_button::kLeft));
  EXPECT_EQ(Poll(t), PointerEvent::kLeftHeld);
  EXPECT_EQ(t.x(), 0);
  t.SetInputMask(efi::pointer_input::kMotion);
  // The reverse: the position moves, but the release is masked, so the left button still reads as
  // held until Clear forgets it.
  t.OnTablet(Tablet(0x7FFF, 0x7FFF, 0));
  EXPECT_EQ(Poll(t), PointerEvent::kLeftHeld);  // the button state is not updated while masked
  EXPECT_EQ(t.x(), 1023);
  t.Clear();
  EXPECT_EQ(Poll(t), PointerEvent::kMove);
}

}  // namespace
