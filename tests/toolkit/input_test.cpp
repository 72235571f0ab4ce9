// Keys and pointer through the loop: clicks, capture, hover, focus routing, and widgets destroyed by their
// own handlers (run under AddressSanitizer).
#include <gtest/gtest.h>

#include "platform/uefi/simple_text.h"
#include "tests/toolkit/fixture.h"

namespace gui::test {
namespace {

using InputTest = Session;

using Log = std::vector<std::string>;

// The second state carries both the release and the shift of 10 across and 5 up. No held state
// lies between them, so there is no drag and the click survives.
TEST_F(InputTest, PressAndReleaseWithoutMoveClicksWithinTolerance) {
  ProbeContainer* p = Probe(90, 90, 40, 40);
  pointer.Left(100, 100);
  pointer.Move(110, 95);
  Settle();
  EXPECT_EQ(p->events, (Log{"press", "release", "click", "enter"}));
}

// One held state a single pixel away is enough to make this a drag. The release then gives no
// click, although it is far closer to the press than in the test above.
TEST_F(InputTest, AMoveBetweenPressAndReleaseCancelsTheClick) {
  ProbeContainer* p = Probe(90, 90, 40, 40);
  pointer.Left(100, 100);
  pointer.Left(101, 100);
  pointer.Move(101, 100);
  Settle();
  EXPECT_EQ(p->events, (Log{"press", "drag", "release", "enter"}));
}

// The release lands on the probe, but the press didn't, so the probe hears only that the pointer
// entered it.
TEST_F(InputTest, PressOutsideEveryAcceptingWidgetSendsNothing) {
  ProbeContainer* p = Probe(90, 90, 40, 40);
  pointer.Left(10, 10);
  pointer.Move(100, 100);
  Settle();
  EXPECT_EQ(p->events, (Log{"enter"}));
}

// The press goes to b while a still has the focus. Focus changes before the click is delivered, so
// b's click handler already runs in the focused widget.
TEST_F(InputTest, ClickMovesFocusAndTheFocusedWidgetHearsReleaseElsewhere) {
  ProbeContainer* a = Probe(10, 10, 40, 40);
  ProbeContainer* b = Probe(100, 10, 40, 40);
  context->focus().Add(a->widget(), FocusState::Enabled);
  context->focus().Add(b->widget(), FocusState::Enabled);
  context->focus().FocusFirst();
  pointer.Left(110, 20);
  pointer.Move(110, 20);
  Settle();
  EXPECT_EQ(a->events, (Log{"focus-in", "elsewhere", "focus-out"}));
  EXPECT_EQ(b->events, (Log{"press", "release", "focus-in", "click", "enter"}));
  EXPECT_EQ(context->focus().current(), b->widget());
}

// The plain widget sits at 60, 60 on the screen and is the one hit, but its outer container
// handles the press. The coordinates stay those of the hit widget: 65 - 50 - 10 = 5 and 66 - 50 -
// 10 = 6, not the 15 and 16 that outer's own corner would give.
TEST_F(InputTest, PressBubblesToTheNearestHandlingAncestorWithLocalCoordinates) {
  ProbeContainer* outer = Probe(50, 50, 100, 100);
  CWidget* plain = new CWidget(outer->widget());
  plain->SetPosition(10, 10);
  plain->SetSize(20, 20);
  plain->SetAcceptsPointer(true);
  pointer.Left(65, 66);
  Settle();
  ASSERT_FALSE(outer->events.empty());
  EXPECT_EQ(outer->events.front(), "press");
  EXPECT_EQ(outer->last.x, 5);
  EXPECT_EQ(outer->last.y, 6);
}

// The second state has the other button down and the left one up, so it also ends the press. The
// other button is reported first, then the release and its click, and the capture is dropped.
TEST_F(InputTest, ThirdButtonLetsGoOfTheLeftButton) {
  ProbeContainer* p = Probe(90, 90, 40, 40);
  pointer.Left(100, 100);
  pointer.Other(100, 100);
  Settle();
  EXPECT_EQ(p->events, (Log{"press", "other", "release", "click"}));
  EXPECT_EQ(context->pointer().captured(), nullptr);
  EXPECT_FALSE(app().LeftHeld());
}

TEST_F(InputTest, WheelIsAnUnmodifiedUpOrDownKey) {
  ProbeContainer* p = Probe(90, 90, 40, 40);
  context->focus().Add(p->widget(), FocusState::Enabled);
  context->focus().FocusFirst();
  // The mapper turns a shifted key into no action, which still reaches the focused widget as "key
  // 0". Settling here puts the shift before the wheel, to show that it doesn't carry over.
  keys.Press(efi::scan::kNull, u'\t', efi::shift_state::kValid | efi::shift_state::kLeftShift);
  Settle();
  // Wheel states are placed at 0, 0, outside the probe, yet it hears them: they go to the focused
  // widget as keys 3 and 4, the codes for up and down.
  pointer.Wheel(true);
  pointer.Wheel(false);
  Settle();
  EXPECT_EQ(p->events, (Log{"focus-in", "key 0", "key 3", "key 4"}));
}

TEST_F(InputTest, OnlyTheFirstKeyOfABurstCountsWhenTheSourceDropsTheRest) {
  ProbeContainer* p = Probe(90, 90, 40, 40);
  context->focus().Add(p->widget(), FocusState::Enabled);
  context->focus().FocusFirst();
  keys.Press(efi::scan::kUp);
  keys.Press(efi::scan::kDown);
  keys.Press(efi::scan::kDown);
  // Three passes would be enough to deliver all three keys one by one, so a single entry in the
  // log proves that the two Downs were dropped with the burst.
  Passes(3);
  EXPECT_EQ(p->events, (Log{"focus-in", "key 3"}));
  // A record that only exposes the key state is no key: it ends the drain, and what follows it waits.
  keys.Press(efi::scan::kUp);
  KeyRecord state_only;
  state_only.toggle_state = 0x40;
  keys.queue.push_back(state_only);
  keys.Press(efi::scan::kDown);
  // The first pass delivers Up and stops draining at the state-only record; the second delivers
  // Down. Without that record Down would be lost as part of the burst, as above.
  Passes(2);
  EXPECT_EQ(p->events, (Log{"focus-in", "key 3", "key 3", "key 4"}));
}

TEST_F(InputTest, UnhandledKeysClimbTheAncestors) {
  ProbeContainer* outer = Probe(0, 0, 200, 200);
  ProbeContainer* middle = Probe(0, 0, 100, 100, 0, outer->widget());
  ProbeContainer* inner = Probe(0, 0, 50, 50, 0, middle->widget());
  // Only the outermost probe claims Down. The inner two log it and return false, which is what
  // passes it upwards.
  outer->handled_actions = {action::kDown};
  context->focus().Add(inner->widget(), FocusState::Enabled);
  context->focus().FocusFirst();
  keys.Press(efi::scan::kDown);
  Passes(1);
  EXPECT_EQ(inner->events.back(), "key 4");
  EXPECT_EQ(middle->events.back(), "key 4");
  EXPECT_EQ(outer->events.back(), "key 4");
}

// Nothing is added to the focus chain here, so the key has no focused widget to go to. 19 is the
// action code that the mapper gives for End.
TEST_F(InputTest, WithoutFocusKeysGoToTheDefaultKeyTarget) {
  ProbeContainer* page = Probe(0, 0, 200, 200);
  context->compositor().SetDefaultKeyTarget(page->widget());
  keys.Press(efi::scan::kEnd);
  Passes(1);
  EXPECT_EQ(page->events, (Log{"key 19"}));
}

// Focusing the focused widget again tells it twice; a redirecting widget's keys go to the entry after it;
// a chain cleared while the application quits tells the focused widget nothing.
TEST_F(InputTest, RefocusRedirectAndClearWhileQuitting) {
  ProbeContainer* a = Probe(0, 0, 40, 40);
  ProbeContainer* b = Probe(50, 0, 40, 40);
  CFocusManager& f = context->focus();
  f.Add(a->widget(), FocusState::Enabled);
  f.Add(b->widget(), FocusState::Enabled);
  f.SetFocus(a->widget());
  f.SetFocus(a->widget());
  EXPECT_EQ(a->events, (Log{"focus-in", "focus-out", "focus-in"}));
  // The focus itself stays on a; only the keys pass to b, so a's log doesn't grow.
  a->widget()->SetKeyRedirect(true);
  keys.Press(efi::scan::kDown);
  Passes(1);
  EXPECT_EQ(b->events, (Log{"key 4"}));
  EXPECT_EQ(a->events.back(), "focus-in");
  // Quitting has to come before the clear: that is what keeps a from logging a focus-out. The
  // chain is emptied all the same.
  app().Quit();
  f.Clear();
  EXPECT_EQ(a->events.back(), "focus-in");
  EXPECT_EQ(f.size(), 0u);
}

TEST_F(InputTest, NavigationAndChainEdits) {
  ProbeContainer* w[5];
  for (int i = 0; i < 5; i++) w[i] = Probe(i * 50, 0, 40, 40);
  CFocusManager& f = context->focus();
  // Disabled entries at both ends tell the two kinds of search apart: Oldest finds w[0] whatever
  // its state, while OldestEnabled, FocusFirst and Previous pass over it. Previous from w[1]
  // therefore finds nothing.
  f.Add(w[0]->widget(), FocusState::Disabled);
  for (int i = 1; i < 4; i++) f.Add(w[i]->widget(), FocusState::Enabled);
  f.Add(w[4]->widget(), FocusState::Disabled);
  f.FocusFirst();
  EXPECT_EQ(f.current(), w[1]->widget());
  EXPECT_EQ(f.Find(Navigate::Previous), nullptr);
  EXPECT_EQ(f.Find(Navigate::Next), w[2]->widget());
  EXPECT_EQ(f.Find(Navigate::Oldest), w[0]->widget());
  EXPECT_EQ(f.Find(Navigate::NewestEnabled), w[3]->widget());
  EXPECT_EQ(f.Find(Navigate::OldestEnabled), w[1]->widget());

  // Inserting after the newest entry and removing up to it keep the chain whole.
  ProbeContainer* extra[2] = {Probe(0, 100, 10, 10), Probe(20, 100, 10, 10)};
  CWidget* added[2] = {extra[0]->widget(), extra[1]->widget()};
  f.InsertAfter(w[4]->widget(), added);
  EXPECT_EQ(f.size(), 7u);
  EXPECT_EQ(f.Find(Navigate::Newest), extra[1]->widget());
  // Focus is put on an entry about to be removed; afterwards nothing has the focus, rather than
  // some neighbour.
  f.SetFocus(extra[1]->widget());
  f.RemoveAfter(w[4]->widget(), added);
  EXPECT_EQ(f.size(), 5u);
  EXPECT_EQ(f.current(), nullptr);
  EXPECT_EQ(f.Find(Navigate::Newest), w[4]->widget());

  // Reorder skips nulls and unknown widgets and loses no other entry.
  CWidget* order[4] = {w[3]->widget(), nullptr, extra[0]->widget(), w[1]->widget()};
  // Only w[3] and w[1] count, as extra[0] has already left the chain. They share out the places
  // they held, 1 and 3, in the order given: w[3] moves to 1 and w[1] to 3.
  f.Reorder(order);
  EXPECT_EQ(f.size(), 5u);
  EXPECT_EQ(f.At(1), w[3]->widget());
  EXPECT_EQ(f.At(3), w[1]->widget());
}

// A chain put aside under a screen above is held, except the above screen's own widgets that were offered
// while it was down: those stay its own and join its chain. A hold takes its widgets out of the chain at
// once.
TEST_F(InputTest, AHeldChainBelowLeavesTheScreenAboveItsOwnWidgets) {
  ProbeContainer* below = Probe(0, 0, 40, 40);
  ProbeContainer* popup = Probe(100, 0, 200, 200);
  ProbeContainer* field = Probe(10, 10, 40, 40, 0, popup->widget());
  CFocusManager& f = context->focus();
  f.Add(below->widget(), FocusState::Enabled);
  f.Add(field->widget(), FocusState::Enabled);
  f.SetFocus(field->widget());
  CSavedFocusChain saved;
  // The field lies inside the popup, so it isn't held with the rest. Of the two widgets offered
  // next, only the field gets in; giving the chain back leaves only the one below, with no focus.
  saved.Take(f, popup->widget());
  f.Add(below->widget(), FocusState::Enabled);
  f.Add(field->widget(), FocusState::Enabled);
  EXPECT_EQ(f.size(), 1u);
  EXPECT_EQ(f.At(0), field->widget());
  saved.GiveBack(f);
  EXPECT_EQ(f.size(), 1u);
  EXPECT_EQ(f.At(0), below->widget());
  EXPECT_EQ(f.current(), nullptr);

  f.SetFocus(below->widget());
  CWeakPtr<CWidget> kept[] = {below->widget()};
  // The returned number names this hold and is needed to release it. Until then the widget is out
  // of the chain and has lost the focus.
  uint32_t hold = f.Hold(kept);
  EXPECT_EQ(f.size(), 0u);
  EXPECT_EQ(f.current(), nullptr);
  f.Release(hold);
  f.Add(below->widget(), FocusState::Enabled);
  EXPECT_EQ(f.size(), 1u);
}

// --- Lifetime: a widget destroyed while the toolkit still points at it ---

TEST_F(InputTest, WidgetRemovedByItsOwnClickHandler) {
  ProbeContainer* p = Probe(90, 90, 40, 40);
  context->focus().Add(p->widget(), FocusState::Enabled);
  context->focus().FocusFirst();
  // Removal destroys the widget, so p dangles after the click. The checks below use this weak
  // pointer and the context instead.
  CWeakPtr<CWidget> gone(p->widget());
  p->on_click = [p] { p->widget()->RemoveFromParent(); };
  pointer.Left(100, 100);
  pointer.Move(100, 100);
  // This move and the key arrive after the removal, aimed at where the widget was and at the focus
  // it had. Hover falls to the content layer behind it.
  pointer.Move(105, 105);
  keys.Press(efi::scan::kDown);
  Settle();
  EXPECT_FALSE(gone);
  EXPECT_EQ(context->focus().current(), nullptr);
  EXPECT_EQ(context->pointer().hovered(), content());
}

// The probe claims no action, so Up would normally climb to outer. Having left the tree during its
// own handler, it has no ancestors for the key to reach, and outer's log stays empty.
TEST_F(InputTest, WidgetRemovedByItsOwnKeyHandlerWhileFocused) {
  ProbeContainer* outer = Probe(0, 0, 200, 200);
  ProbeContainer* p = Probe(10, 10, 40, 40, 0, outer->widget());
  context->focus().Add(p->widget(), FocusState::Enabled);
  context->focus().FocusFirst();
  p->on_key = [p] { p->widget()->RemoveFromParent(); };
  keys.Press(efi::scan::kUp);
  Passes(3);
  EXPECT_EQ(outer->events, Log{});
  EXPECT_EQ(context->focus().size(), 0u);
}

TEST_F(InputTest, CapturedAndHoveredWidgetDestroyedMidDrag) {
  ProbeContainer* p = Probe(90, 90, 40, 40);
  pointer.Left(100, 100);
  // With no further state queued the button stays held, so the widget is removed while it has the
  // capture. The held state and the release that follow must find no target left.
  Settle();
  ASSERT_EQ(context->pointer().captured(), p->widget());
  p->widget()->RemoveFromParent();
  pointer.Left(120, 120);
  pointer.Move(120, 120);
  Settle();
  EXPECT_EQ(context->pointer().captured(), nullptr);
}

// The release is delivered at once, without another pass, and no click follows although the
// pointer never moved.
TEST_F(InputTest, CancelPointerInputEndsAPressWithoutAClick) {
  ProbeContainer* p = Probe(0, 0, 40, 40);
  pointer.Left(5, 5);
  Settle();
  app().CancelPointerInput();
  EXPECT_EQ(p->events, (Log{"press", "release"}));
  // The dispatcher gets back the press point it had before the cut.
  std::optional<CPointerDispatcher::Point> kept = context->pointer().PressPoint();
  ASSERT_TRUE(kept.has_value());
  EXPECT_EQ(kept->x, 5);
  EXPECT_EQ(kept->y, 5);
}

TEST_F(InputTest, ASessionTornDownMidPressLeavesNothingBehind) {
  ProbeContainer* p = Probe(0, 0, 40, 40);
  context->focus().Add(p->widget(), FocusState::Enabled);
  context->focus().FocusFirst();
  // Together with the focus and the press below, the timer gives the toolkit several separate
  // references to the widget when the trees go.
  context->timers().AddWidgetTimer(p->widget(), 1, 7);
  pointer.Left(5, 5);
  Settle();
  context->ReleaseTrees();
  // The clock moves only by hand, so this gives the timer a chance to fall due. The test checks no
  // values: it passes if the last passes run without touching the released widgets.
  clock.now += 500;
  pointer.Move(6, 6);
  Settle();
}

TEST_F(InputTest, LaterSessionsStillTakeClicks) {
  for (int session = 0; session < 3; session++) {
    // The first round releases the screen that the fixture built. Each round then needs a new
    // probe, since the old one belonged to the released tree, and the full click log shows that no
    // press or capture was left over.
    context->ReleaseTrees();
    context->BuildScreen();
    ProbeContainer* p = Probe(0, 0, 40, 40);
    pointer.Left(5, 5);
    pointer.Move(5, 5);
    Settle();
    EXPECT_EQ(p->events, (Log{"press", "release", "click", "enter"})) << "session " << session;
  }
}

}  // namespace
}  // namespace gui::test
