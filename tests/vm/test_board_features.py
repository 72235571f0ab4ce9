"""The board's hardware modules in the machine: the monitor chip, the sensors, the processor and the DIMM
records come up from the board's volume, the DIMMs as the machine's SMBIOS table lists them; F7 in setup
switches to the one-page view with those readings and back to the Advanced mode; F6 opens the fan page, whose
Full Speed on the chassis fan is exactly five writes to the monitor's registers."""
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
            # The fan page: CHA1 FAN, from Standard over Silent and Turbo to Full Speed, applied.
            m.keys("f6")
            m.wait_log("Setup: Ventra page shown")
            m.keys("down", "right", "right", "right", gap=0.3)
            time.sleep(1)
            m.screenshot(SHOTS / "board_ventra_page.png")
            before = len(m.log())
            m.keys("ret")
            m.wait_log("Setup: Ventra applied profile 4 to fan 15")
            writes = re.findall(r"hwmonitor: write (bank \d 0x[0-9a-f]{2} = 0x[0-9a-f]{2})", m.log()[before:])
            self.assertEqual(writes, ["bank 0 0x68 = 0x80", "bank 0 0x6b = 0xff", "bank 2 0x21 = 0x00",
                                      "bank 2 0x25 = 0x00", "bank 2 0x29 = 0x00"])
            m.keys("esc")
            m.wait_log("Setup: Ventra page left")
            self.assertNotEqual(advanced.read_bytes(), view.read_bytes())
            self.assertEqual(advanced.read_bytes(), back.read_bytes())
            self.assertNotIn("hwmonitor: install failed", m.log())


if __name__ == "__main__":
    unittest.main()
