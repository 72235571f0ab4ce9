"""The setup driver on the stock firmware: dispatched from its volume by the board's loader, it maps its
setup data, registers its string packages and logs through the status-code protocol; without its setup
data section its entry fails and it publishes nothing."""
import unittest

from harness import Machine

# The engine's start-up log lines have not landed yet; these run once they do.
ENGINE_PENDING = "the setup core's start-up does not log its 'SetupCore:' lines yet"
# The board's loader does not yet look for the post interface after dispatching.
LOADER_PENDING = "the board's loader does not report the post interface yet"

STATUS_NAME = r"[A-Z][A-Za-z ]+"  # "Not Found", "Out of Resources" ...


class Start(unittest.TestCase):
    @unittest.skip(ENGINE_PENDING)
    def test_driver_maps_its_data_and_registers_nine_languages(self):
        with Machine() as m:
            m.wait_log("loader: start")
            m.wait_log("SetupCore: entry")
            mapped = m.wait_log("SetupCore: setup data mapped: ")
            self.assertRegex(mapped, r"^\d+ pages, \d+ controls, \d+ variables$")
            self.assertEqual(m.wait_log("SetupCore: own strings registered in "), "9 languages")
            m.wait_log("SetupCore: started")
            m.wait_log("loader: dispatched")
            self.assertNotIn("SetupCore: entry failed", m.log())
            self.assertNotIn("loader: no post interface", m.log())

    @unittest.skip(ENGINE_PENDING + "; " + LOADER_PENDING)
    def test_without_its_data_section_the_entry_fails_and_publishes_nothing(self):
        with Machine("boot-nodata.img") as m:
            m.wait_log("SetupCore: entry")
            self.assertRegex(m.wait_log("SetupCore: entry failed: "), f"^{STATUS_NAME}$")
            m.wait_log("loader: no post interface")
            self.assertNotIn("SetupCore: started", m.log())
            self.assertNotIn("own strings registered", m.log())


if __name__ == "__main__":
    unittest.main()
