"""Main's date and time rows in the firmware: each opens its editor on Enter, Up steps the field chosen, Enter
sets the real-time clock; the clock keeps the new date and time through a reset.

The machine's clock is read from QEMU itself (the PC's real-time clock as the guest left it), not from the
guest."""
import unittest

from harness import Machine
from test_main_road import enter_setup, step

DATE_STORED = "Setup: question 4097 of form 10004 stored"
TIME_STORED = "Setup: question 4098 of form 10004 stored"
EDITOR_OPEN = "Setup: editor of row "


def rtc(m):
    """The PC's real-time clock: a struct tm (years from 1900, months from 0)."""
    return m.qmp.execute("qom-get", path="/machine", property="rtc-time")


class DateTimeRows(unittest.TestCase):
    def test_the_date_and_time_set_on_main_are_the_clocks_after_a_reset(self):
        with Machine() as m:
            enter_setup(m)
            before = rtc(m)
            # The date row has the focus: the editor opens on the day (Enter again when the first was dropped
            # behind the power-on keys); Right twice is the year, one up.
            step(m, "ret", EDITOR_OPEN)
            m.keys("right", "right", "up", gap=0.5)
            m.screenshot()
            m.keys("ret")
            m.wait_log(DATE_STORED)
            # The time row below: the editor opens on the hour, one up.
            m.keys("down", gap=0.5)
            step(m, "ret", EDITOR_OPEN)
            m.keys("up", "ret", gap=0.5)
            m.wait_log(TIME_STORED)
            m.screenshot()
            after = rtc(m)
            self.assertEqual(after["tm_year"], before["tm_year"] + 1)
            self.assertEqual(after["tm_mon"], before["tm_mon"])
            # The hour is one on, unless the clock passed an hour meanwhile.
            self.assertIn((after["tm_hour"] - before["tm_hour"]) % 24, (1, 2))
            m.reset()
            m.wait_log("SetupCore: started")
            again = rtc(m)
            self.assertEqual(again["tm_year"], after["tm_year"])
            self.assertIn((again["tm_hour"] - after["tm_hour"]) % 24, (0, 1))


if __name__ == "__main__":
    unittest.main()
