"""Entering setup at power-on on the stock firmware: F2 and the full stop open it as DEL does."""
import unittest

from harness import FIRMWARE, Machine
from test_main_road import FORM_SHOWN, SESSION_UP, START_FORM, press_until


@unittest.skipUnless((FIRMWARE / "bootapp.efi").exists(), "the board's boot application is not built")
class SetupKeys(unittest.TestCase):
    def test_f2_and_the_full_stop_open_setup(self):
        for key in ("f2", "dot"):
            with self.subTest(key=key), Machine() as m:
                m.wait_log("SetupCore: started")
                press_until(m, key, SESSION_UP)
                m.wait_log(FORM_SHOWN.format(START_FORM))


if __name__ == "__main__":
    unittest.main()
