"""The form pages in the firmware: the Overclocking tab's ratio mode is switched to Manual from the keyboard,
which shows the ratio below it, and a ratio typed there is stored."""
import unittest

from harness import Machine, MachineError
from test_main_road import SESSION_UP, press_until


class FormPages(unittest.TestCase):
    def test_a_one_of_and_a_number_are_stored_from_the_keyboard(self):
        with Machine() as m:
            m.wait_log("SetupCore: started")
            press_until(m, "delete", SESSION_UP)
            # To the Overclocking tab, wherever the session starts; keys count from the first page on. The
            # first key after the front end came up is now and then not seen: a tab that does not come within
            # a few seconds is asked for again, and the tabs wrap round.
            shown = m.wait_log("Setup: form ").startswith("10009 built")
            for _ in range(16):
                if shown:
                    break
                m.keys("right")
                try:
                    m.wait_log("Setup: form 10009 built", timeout=5)
                    shown = True
                except MachineError:
                    pass
            self.assertTrue(shown)
            # Keys are taken in the order they come: the drop-down, its second option.
            m.keys("ret", "down", "ret", gap=0.3)
            mode = m.wait_log("Setup: question ")
            self.assertRegex(mode, r"^\d+ of form 10009 stored$")
            # The ratio, shown now, takes the focus on Down.
            m.keys("down", gap=0.3)
            m.type("40", gap=0.3)
            m.keys("ret")
            ratio = m.wait_log("Setup: question ")
            self.assertRegex(ratio, r"^\d+ of form 10009 stored$")
            self.assertNotEqual(ratio, mode)
            m.screenshot()


if __name__ == "__main__":
    unittest.main()
