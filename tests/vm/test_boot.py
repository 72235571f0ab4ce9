"""The setup driver on the stock firmware: dispatched from its volume by the board's loader, it maps its
setup data, registers its string packages and logs through the status-code protocol; without its setup
data section its entry fails and it publishes nothing."""
import unittest

from harness import Machine

# The status of a missing section, as the debug log names it.
NOT_FOUND = r"^Not Found$"


class Start(unittest.TestCase):
    def test_driver_maps_its_data_and_registers_nine_languages(self):
        with Machine() as m:
            m.wait_log("loader: start")
            # The driver's lines are debug status codes: they reach the console through the board's debug log.
            m.wait_log("debuglog: listening (status 0)")
            m.wait_log("SetupCore: entry")
            m.wait_log("SetupCore: started")
            # Between entry and start, in either order: the blob's tables and the own string packages.
            start_up = m.log().partition("SetupCore: entry")[2].partition("SetupCore: started")[0]
            self.assertRegex(start_up,
                             r"\nSetupCore: setup data mapped: [1-9]\d* pages, \d+ controls, [1-9]\d* variables\n")
            self.assertRegex(start_up, r"\nSetupCore: own strings registered in 9 languages\n")
            m.wait_log("loader: dispatched")
            self.assertNotIn("SetupCore: entry failed", m.log())
            self.assertNotIn("loader: no post interface", m.log())

    def test_without_its_data_section_the_entry_fails_and_publishes_nothing(self):
        with Machine("boot-nodata.img") as m:
            m.wait_log("SetupCore: entry")
            self.assertRegex(m.wait_log("SetupCore: entry failed: "), NOT_FOUND)
            m.wait_log("loader: no post interface")
            self.assertNotIn("SetupCore: started", m.log())


if __name__ == "__main__":
    unittest.main()
