"""Keys at power-on on the stock firmware: F2 and the full stop open setup as DEL does; a standard Key####
hot key whose CRC matches its option starts that option, one with a stale CRC is passed over."""
import struct
import unittest
import zlib

from harness import FIRMWARE, Machine
from test_main_road import FORM_SHOWN, SESSION_UP, START_FORM, press_until

GLOBAL = "8be4df61-93ca-11d2-aa0d-00e098032b8c"
STORED = 7  # non-volatile, boot service, runtime
F5, F6 = 0x0F, 0x10
ONE_KEY = 1 << 30  # Key####'s key data: one key follows


@unittest.skipUnless((FIRMWARE / "bootapp.efi").exists(), "the board's boot application is not built")
class PowerOnKeys(unittest.TestCase):
    def test_f2_and_the_full_stop_open_setup(self):
        for key in ("f2", "dot"):
            with self.subTest(key=key), Machine() as m:
                m.wait_log("SetupCore: started")
                press_until(m, key, SESSION_UP)
                m.wait_log(FORM_SHOWN.format(START_FORM))

    def test_a_key_option_with_the_right_crc_starts_its_option(self):
        # The loader writes the board's options at every boot, the same each time; the stock firmware writes
        # key options of its own (Key0000, Key0001), so ours take higher numbers.
        with Machine() as first:
            first.wait_log("bootapp: last in the order, shutting down")
            first.wait_exit()
            variables = first.variables()
        option = variables[("Boot0101", GLOBAL)][1]
        stock_keys = sum(1 for name, guid in variables if name.startswith("Key") and guid == GLOBAL)
        good = struct.pack("<IIHHH", ONE_KEY, zlib.crc32(option), 0x0101, F5, 0)
        stale = struct.pack("<IIHHH", ONE_KEY, zlib.crc32(option) ^ 1, 0x0101, F6, 0)
        preset = {("Key0005", GLOBAL): (STORED, good), ("Key0006", GLOBAL): (STORED, stale)}
        with Machine(preset=preset) as m:
            self.assertEqual(m.wait_log("Boot: "), f"{stock_keys + 1} hot-key options")
            press_until(m, "f5", "bootapp: started as ")
            started = [line for line in m.log().splitlines() if line.startswith("bootapp: started as ")]
            self.assertEqual(started, ['bootapp: started as Boot0101 with load options "last"'])
            m.wait_exit()


if __name__ == "__main__":
    unittest.main()
