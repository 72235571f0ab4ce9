"""The form pages in the firmware: the Overclocking tab's ratio mode is switched to Manual from the keyboard,
which shows the ratio below it, and a ratio typed there is stored; a ratio out of its range is refused with
a message, and the page comes back with the ratio focused."""
import unittest

from harness import Machine, MachineError
from test_board_features import SHOTS, settled_shot
from test_main_road import SESSION_UP, press_until


def to_overclocking_manual(test, m):
    """Up to the Overclocking tab with its ratio mode switched to Manual; the question's log line."""
    m.wait_log("SetupCore: started")
    press_until(m, "delete", SESSION_UP)
    # To the Overclocking tab, wherever the session starts; keys count from the first page on. The first key
    # after the front end came up is now and then not seen: a tab that does not come within a few seconds is
    # asked for again, and the tabs wrap round.
    # The first forms are built ahead of their first visit: a tab's page is there once it is shown.
    shown = False
    for _ in range(16):
        if shown:
            break
        m.keys("right")
        try:
            m.wait_log("Setup: form 10009 shown", timeout=5)
            shown = True
        except MachineError:
            pass
    test.assertTrue(shown)
    # Keys are taken in the order they come: the drop-down, its second option.
    m.keys("ret", "down", "ret", gap=0.3)
    mode = m.wait_log("Setup: question ")
    test.assertRegex(mode, r"^\d+ of form 10009 stored$")
    return mode


class FormPages(unittest.TestCase):
    def test_a_one_of_and_a_number_are_stored_from_the_keyboard(self):
        with Machine() as m:
            mode = to_overclocking_manual(self, m)
            # The ratio, shown now, takes the focus on Down.
            m.keys("down", gap=0.3)
            m.type("40", gap=0.3)
            m.keys("ret")
            ratio = m.wait_log("Setup: question ")
            self.assertRegex(ratio, r"^\d+ of form 10009 stored$")
            self.assertNotEqual(ratio, mode)
            m.screenshot()

    def test_a_number_out_of_range_is_refused_and_the_page_comes_back_on_it(self):
        with Machine() as m:
            to_overclocking_manual(self, m)
            # The ratio takes 8 to 60: 99 is refused when the field is left with Down.
            m.keys("down", gap=0.3)
            m.type("99", gap=0.3)
            m.keys("down")
            m.wait_log("Setup: popup up")
            SHOTS.mkdir(parents=True, exist_ok=True)
            refused = settled_shot(m, "form_number_refused.png")
            m.keys("ret")
            m.wait_log("Setup: page shown again, its item focused")
            settled_shot(m, "form_number_focused_again.png", unlike=refused)
            # Nothing was stored: the ratio keeps its value.
            self.assertNotIn("of form 10009 stored", m.log().split("Setup: popup up")[-1])


if __name__ == "__main__":
    unittest.main()
