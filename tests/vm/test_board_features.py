"""The board's hardware modules in the machine: the monitor chip, the sensors, the processor and the DIMM
records come up from the board's volume, the DIMMs as the machine's SMBIOS table lists them; and the setup
still reaches its front end with them present."""
import re
import time
import unittest

from harness import BUILD, Machine

SCREENSHOT = BUILD / "vm" / "board_features.png"


class BoardFeatures(unittest.TestCase):
    def test_hardware_modules_start_with_the_machines_dimms(self):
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
            time.sleep(3)
            SCREENSHOT.parent.mkdir(parents=True, exist_ok=True)
            m.screenshot(SCREENSHOT)
            self.assertNotIn("hwmonitor: install failed", m.log())


if __name__ == "__main__":
    unittest.main()
