"""DEL at power-on opens the graphical front end in the first 1024-wide mode with the board's tabs; Esc and
Ok on the exit question lead to the front page, whose Exit tile leaves it, and the flow goes on booting."""
import unittest

from harness import Machine
from test_boot_order_page import settled_screenshot
from test_main_road import SESSION_UP, leave_without_saving, press_until


class FrontEnd(unittest.TestCase):
    def test_del_at_power_on_reaches_the_front_end_and_esc_leaves_it(self):
        with Machine() as m:
            m.wait_log("SetupCore: started")
            self.assertEqual(press_until(m, "delete", SESSION_UP), "1024x768")
            m.wait_log("Setup: form ")
            settled_screenshot(m, b"")
            self.assertNotIn("Setup: the front end had nothing to show", m.log())
            # "Quit without saving?": Ok, then Exit on the front page. Esc is pressed again when the front end
            # dropped it behind the power-on keys.
            leave_without_saving(m)
            m.wait_log("bootapp: started as ")


if __name__ == "__main__":
    unittest.main()
