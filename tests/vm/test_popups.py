"""The popups in the firmware, each looked at as it comes up: the language list, the Save & reset list, the exit
question and the password dialog as it sets, changes and clears a password. Each screenshot is taken as soon as the log says
that the popup's first pass is over, and its band (where it has one) must already lie behind it.

Each step waits for the debug-log line that proves it, never for a fixed time."""
import time
import unittest

from harness import FIRMWARE
from test_board_features import (AWAY, LANGUAGE_BUTTON, SHOTS, near, pixel, press_until, setup_pointer_away,
                                 wait_count_above)
from test_frontend_more import SECURITY_FORM, to_tab
from test_main_road import FORM_SHOWN, POPUP_UP, click_until, step

BAND = (0x2B, 0x2C, 0x2D)
# Left of every popup's column, inside the band (from y 229, 350 high) of the exit question and the password
# dialog; the password dialog's third row lies at the band's lower part.
BAND_SPOT, LOW_BAND_SPOT = (20, 240), (20, 560)
# Where a selection list's band would lie, left of its column and level with its buttons.
LIST_BUTTONS_SPOT = (20, 599)
PASSWORD_LINE = "Setup: password dialog of question "


def wait_after(m, mark, text, timeout=30):
    """Waits until `text` stands in the log after the last `mark` line."""
    deadline = time.monotonic() + timeout
    while text not in m.log()[m.log().rfind(mark):]:
        if time.monotonic() > deadline:
            raise AssertionError(f"no {text!r} after {mark!r}")
        time.sleep(0.1)


def popup_shot(m, name, seen):
    """Waits for the next popup's first pass (the log's popup line after `seen` of them) and screenshots it."""
    wait_count_above(m, POPUP_UP, seen, f"no popup came up for {name}")
    return m.screenshot(SHOTS / name)


@unittest.skipUnless((FIRMWARE / "bootapp.efi").exists(), "the board's boot application is not built")
class PopupsWhole(unittest.TestCase):
    def test_each_popup_comes_up_with_its_band_behind_it(self):
        with setup_pointer_away() as m:
            # The one-page view's language list hangs under its button, on no band; Esc leaves it unchosen.
            press_until(m, "f7", "Setup: one-page view shown")
            click_until(m, LANGUAGE_BUTTON, POPUP_UP)
            shot = m.screenshot(SHOTS / "popup_language_list.png")
            self.assertFalse(near(pixel(shot, LIST_BUTTONS_SPOT), BAND), pixel(shot, LIST_BUTTONS_SPOT))
            m.move(*AWAY)
            m.keys("esc")
            step(m, "f7", "Setup: one-page view left")
            # F10's list of changes, closed again.
            seen = m.log().count(POPUP_UP)
            step(m, "f10", "Setup: save and reset lists ")
            popup_shot(m, "popup_f10_list.png", seen)
            m.keys("esc")
            # Esc's question.
            seen = m.log().count(POPUP_UP)
            step(m, "esc", "Setup: exit question shown")
            shot = popup_shot(m, "popup_exit_question.png", seen)
            self.assertTrue(near(pixel(shot, BAND_SPOT), BAND), pixel(shot, BAND_SPOT))
            m.keys("esc")
            # The administrator's password (the Security page's first row): set, changed, then cleared.
            to_tab(m, SECURITY_FORM)
            # Keys typed while the page slides in may go to the page that leaves.
            wait_after(m, FORM_SHOWN.format(SECURITY_FORM), "Setup: page slide over")
            seen = m.log().count(POPUP_UP)
            m.keys("ret")
            shot = popup_shot(m, "popup_password_set.png", seen)
            self.assertTrue(near(pixel(shot, BAND_SPOT), BAND), pixel(shot, BAND_SPOT))
            m.type("abc12", gap=0.2)
            m.keys("tab", gap=0.3)
            m.type("abc12", gap=0.2)
            m.keys("tab", gap=0.3)
            m.keys("ret")
            self.assertEqual(m.wait_log(PASSWORD_LINE).split(": ")[-1], "Success")
            passwords = m.log().count(PASSWORD_LINE)
            seen = m.log().count(POPUP_UP)
            m.keys("ret")
            # Three rows now: the current password first.
            shot = popup_shot(m, "popup_password_change.png", seen)
            self.assertTrue(near(pixel(shot, LOW_BAND_SPOT), BAND), pixel(shot, LOW_BAND_SPOT))
            m.type("abc12", gap=0.2)
            seen = m.log().count(POPUP_UP)
            m.keys("tab", "tab", "tab", "ret", gap=0.3)
            # Right current password, no new one: "Clear Old Password. Continue?", and Yes clears it.
            shot = popup_shot(m, "popup_password_clear.png", seen)
            self.assertTrue(near(pixel(shot, BAND_SPOT), BAND), pixel(shot, BAND_SPOT))
            m.keys("ret")
            wait_count_above(m, PASSWORD_LINE, passwords, "the clear did not end the password dialog")


if __name__ == "__main__":
    unittest.main()
