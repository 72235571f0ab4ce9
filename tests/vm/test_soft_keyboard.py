"""The board's on-screen keyboard in the firmware: a click on a string box brings up all its keys, a click on a
decimal number box its digits; keys clicked on it type into the box, its OK commits and puts it away, and F10
saves what was typed.

The keyboard module writes what it is asked to the debug log ("softkeyboard: shown at X,Y", "softkeyboard:
layout N", "softkeyboard: key typed"), so each step waits for its line."""
import re
import unittest

from harness import FIRMWARE, Machine
from test_main_road import ADVANCED_TAB, DIALOG_OK, FORM_SHOWN, HOST_NAME, POPUP_UP, SETUP, click_until, \
    enter_setup, step

# The board's keyboard: keys of 36 x 30 on a pitch of 40 x 34, 4 pixels in from its top left corner.
KEY_PITCH_X, KEY_PITCH_Y, KEY_INSET, KEY_HALF_X, KEY_HALF_Y = 40, 34, 4, 18, 15
# Where the keys sit on the full layout, as (column, row).
FULL_KEYS = {"1": (0, 0), "7": (6, 0), "P": (9, 1), "C": (2, 3), "OK": (9, 3)}
DIGIT_KEYS = {"7": (0, 2), "OK": (2, 3)}
NETWORK_LINK = (200, 111 + 56 + 5 + 4 * 37 + 17)
HOST_NAME_BOX = (600, 111 + 56 + 5 + 2 * 37 + 40 + 17)  # below the header row, network boot and the stack
VLAN_ID_BOX = (600, 111 + 56 + 5 + 4 * 37 + 40 + 17)  # shown under the VLAN switch once that is on
BREADCRUMB_ROW = (200, 111 + 56 + 5 + 17)  # the header row: the way back
VLAN_ENABLE, VLAN_ID = 0x52, 0x54


def key_place(shown, layout, key):
    """The middle of a key on the screen, from the log line "shown at X,Y"."""
    x, y = (int(v) for v in re.match(r"at (\d+),(\d+)", shown).groups())
    column, row = layout[key]
    return x + KEY_INSET + column * KEY_PITCH_X + KEY_HALF_X, y + KEY_INSET + row * KEY_PITCH_Y + KEY_HALF_Y


def wait_count(m, what, text, before, timeout=10):
    """Waits until the log holds `text` more often than `before` times (_wait ends on anything but None)."""
    m._wait(what, lambda: (m.log().count(text) > before) or None, timeout=timeout)


def click_keys(m, shown, layout, keys):
    for key in keys:
        typed = m.log().count("softkeyboard: key typed")
        m.click(*key_place(shown, layout, key))
        # One line per key: the next click waits until this one was taken.
        wait_count(m, "the key", "softkeyboard: key typed", typed)


@unittest.skipUnless((FIRMWARE / "bootapp.efi").exists(), "the board's boot application is not built")
class SoftKeyboard(unittest.TestCase):
    def test_a_string_and_a_number_are_typed_on_the_keyboard_and_kept_after_the_reset(self):
        with Machine() as m:
            enter_setup(m)
            # Advanced, Network Configuration: the stack on (IPv4), so that the host name can be edited.
            click_until(m, ADVANCED_TAB, FORM_SHOWN.format(10010))
            click_until(m, NETWORK_LINK, FORM_SHOWN.format(10104))
            m.keys("down", "ret", "down", "ret", gap=0.5)
            m.wait_log("Setup: question ")
            m.click(*HOST_NAME_BOX)
            shown = m.wait_log("softkeyboard: shown ")
            self.assertIn("softkeyboard: layout 3", m.log())
            m.screenshot()
            click_keys(m, shown, FULL_KEYS, ["P", "C", "7"])
            m.screenshot()
            stored = m.log().count(" of form 10104 stored")
            click_keys(m, shown, FULL_KEYS, ["OK"])
            wait_count(m, "the host name stored", " of form 10104 stored", stored)
            m.wait_log("softkeyboard: hidden")
            m.wait_log("softkeyboard: layout 0")

            # VLAN on, then its id, a decimal number: the keyboard comes with its digits only.
            stored = m.log().count(" of form 10104 stored")
            m.keys("down", "ret", gap=0.5)
            wait_count(m, "VLAN on", " of form 10104 stored", stored)
            layouts = m.log().count("softkeyboard: layout 1")
            m.click(*VLAN_ID_BOX)
            wait_count(m, "the digits", "softkeyboard: layout 1", layouts)
            shown = m.wait_log("softkeyboard: shown ")
            m.screenshot()
            stored = m.log().count(" of form 10104 stored")
            click_keys(m, shown, DIGIT_KEYS, ["7", "OK"])
            wait_count(m, "the id stored", " of form 10104 stored", stored)
            m.wait_log("softkeyboard: hidden")
            m.wait_log("softkeyboard: layout 0")
            listed = step(m, "f10", "Setup: save and reset lists ")
            self.assertTrue(listed.startswith("4 changes"), listed)
            m.wait_log(POPUP_UP)
            m.click(*DIALOG_OK)
            m.wait_log("loader: calling the post-to-boot flow")
            m.wait_log("bootapp: last in the order, shutting down")
            m.wait_exit()
            variables = m.variables()
        self.assertEqual(variables[SETUP][1][HOST_NAME:HOST_NAME + 8], "PC7".encode("utf-16-le") + bytes(2))
        self.assertEqual(variables[SETUP][1][VLAN_ENABLE], 1)
        self.assertEqual(int.from_bytes(variables[SETUP][1][VLAN_ID:VLAN_ID + 2], "little"), 7)

    def test_a_press_elsewhere_released_away_from_the_box_puts_its_keyboard_away(self):
        with Machine() as m:
            enter_setup(m)
            click_until(m, ADVANCED_TAB, FORM_SHOWN.format(10010))
            click_until(m, NETWORK_LINK, FORM_SHOWN.format(10104))
            m.keys("down", "ret", "down", "ret", gap=0.5)
            m.wait_log("Setup: question ")
            m.click(*HOST_NAME_BOX)
            m.wait_log("softkeyboard: shown ")
            m.screenshot()
            # Pressed on the breadcrumb row and let go 60 pixels on: no click, so the box keeps the focus, but the
            # release lies outside it.
            hidden = m.log().count("softkeyboard: hidden")
            m.drag(BREADCRUMB_ROW, (BREADCRUMB_ROW[0] + 60, BREADCRUMB_ROW[1]))
            wait_count(m, "the keyboard put away", "softkeyboard: hidden", hidden)
            m.screenshot()


if __name__ == "__main__":
    unittest.main()
