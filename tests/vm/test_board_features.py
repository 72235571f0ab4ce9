"""The board's hardware modules in the machine: the monitor chip, the sensors, the processor and the DIMM
records come up from the board's volume, the DIMMs as the machine's SMBIOS table lists them; F7 in setup
switches to the one-page view with those readings and back to the Advanced mode."""
import re
import time
import unittest

from harness import BUILD, Machine

SHOTS = BUILD / "vm"


class BoardFeatures(unittest.TestCase):
    def test_hardware_modules_and_the_one_page_view(self):
        with Machine() as m:
            installed = m.wait_log("hwmonitor: installed, ", timeout=120)
            dimms, megabytes = map(int, re.match(r"(\d+) DIMMs, (\d+) MB", installed).groups())
            self.assertGreaterEqual(dimms, 1, installed)
            self.assertGreater(megabytes, 0, installed)
            m.wait_log("SetupCore: started")
            for _ in range(40):
                if "Setup: graphical front end at " in m.log() or not m.running():
                    break
                m.keys("delete", gap=0.1)
            self.assertEqual(m.wait_log("Setup: graphical front end at "), "1024x768")
            time.sleep(2)
            SHOTS.mkdir(parents=True, exist_ok=True)
            advanced = m.screenshot(SHOTS / "board_advanced.png")
            m.keys("f7")
            m.wait_log("Setup: one-page view shown")
            time.sleep(3)  # a round of readings
            view = m.screenshot(SHOTS / "board_one_page_view.png")
            m.keys("f7")
            m.wait_log("Setup: one-page view left")
            time.sleep(1)
            back = m.screenshot(SHOTS / "board_advanced_again.png")
            self.assertNotEqual(advanced.read_bytes(), view.read_bytes())
            self.assertEqual(advanced.read_bytes(), back.read_bytes())
            self.assertNotIn("hwmonitor: install failed", m.log())


if __name__ == "__main__":
    unittest.main()
