"""What an operating system can leave in the board's variables: overclocking values outside every range, a
"Setup" of the wrong size under other attributes. The setup shows the questions' defaults in their place, F10
lists and stores them, and the save goes through."""
import struct
import unittest

from harness import Machine
from test_main_road import FORM_SHOWN, POPUP_UP, enter_setup, press_until, step

OC_SETUP = ("OcSetup", "3e500872-bbd3-41fa-b5c5-923a34f1d148")
SETUP = ("Setup", "ec87d643-eba4-4bb5-a1e5-3f3e36b20da9")
OC_FORM = 10009
SETUP_SIZE, OC_SIZE = 452, 64
CORE_VOLTAGE, CPU_RATIO, MIN_RATIO, MAX_RATIO, DRAM_VOLTAGE = 2, 1, 4, 5, 14
NON_VOLATILE_BOOT = 3  # without runtime access: not the board's attributes
BOARD_ATTRIBUTES = 7
OVERCLOCKING_TAB, MAIN_TAB = (399, 80), (245, 80)
VENTRA = ("Ventra", "ec87d643-eba4-4bb5-a1e5-3f3e36b20da9")
VENTRA_CONFIG = ("VentraConfig", "ec87d643-eba4-4bb5-a1e5-3f3e36b20da9")
VENTRA_SIZE, VENTRA_CONFIG_SIZE = 34, 56  # inside the tab's band, which the chosen tab fills in blue


def tab_chosen(shot, point):
    from PIL import Image
    with Image.open(shot) as image:
        r, g, b = image.convert("RGB").getpixel(point)
    return b > 150 and r < 120


class StoredValues(unittest.TestCase):
    def test_values_outside_their_ranges_show_and_save_as_their_defaults(self):
        preset = {OC_SETUP: (BOARD_ATTRIBUTES, bytes([0xFF]) * OC_SIZE),
                  SETUP: (NON_VOLATILE_BOOT, bytes([0x5A]) * (SETUP_SIZE + 1))}
        with Machine(preset=preset) as m:
            enter_setup(m)  # the frame, not the one-page view that byte 448 of the damaged "Setup" would ask for
            step(m, "right", FORM_SHOWN.format(OC_FORM))
            # The page is drawn after its line: wait until the screen shows its tab chosen (the voltages read
            # 1200 mV).
            for _ in range(50):
                if tab_chosen(m.screenshot(), OVERCLOCKING_TAB):
                    break
            listed = step(m, "f10", "Setup: save and reset lists ")
            m.wait_log(POPUP_UP)
            m.screenshot()
            # No refusal for a minimum ratio above the maximum: the ratios are their defaults.
            self.assertNotIn("must not exceed", m.log())
            print("F10 lists", listed)
            m.keys("ret")
            m.wait_log("loader: calling the post-to-boot flow")
            m.wait_log("bootapp: last in the order, shutting down")
            m.wait_exit()
            self.assertNotIn("values unstored", m.log())
            variables = m.variables()
        _, oc = variables[OC_SETUP]
        self.assertEqual(len(oc), OC_SIZE)
        self.assertEqual(struct.unpack_from("<H", oc, CORE_VOLTAGE)[0], 1200)
        self.assertEqual(struct.unpack_from("<H", oc, DRAM_VOLTAGE)[0], 1200)
        self.assertEqual((oc[CPU_RATIO], oc[MIN_RATIO], oc[MAX_RATIO]), (36, 8, 44))
        attributes, setup = variables[SETUP]
        self.assertEqual((attributes, len(setup)), (BOARD_ATTRIBUTES, SETUP_SIZE))
        self.assertNotEqual(setup[:16], bytes([0x5A]) * 16)

    def test_damaged_fan_bytes_draw_the_boards_own_curves(self):
        # Both fan variables all 0xFF: no setting a fan page can give. The one-page view's fan graph and the
        # fan page draw the board's default curves (Standard rising from 30 %), not a flat line at 0 %.
        preset = {VENTRA: (BOARD_ATTRIBUTES, bytes([0xFF]) * VENTRA_SIZE),
                  VENTRA_CONFIG: (BOARD_ATTRIBUTES, bytes([0xFF]) * VENTRA_CONFIG_SIZE)}
        with Machine(preset=preset) as m:
            enter_setup(m)
            press_until(m, "f7", "Setup: one-page view shown")
            for _ in range(50):  # drawn once the frame's chosen tab is gone
                if not tab_chosen(m.screenshot(), MAIN_TAB):
                    break
            m.screenshot()
            press_until(m, "f7", "Setup: one-page view left")
            step(m, "f6", "Setup: Ventra page shown")
            for _ in range(50):
                if not tab_chosen(m.screenshot(), MAIN_TAB):
                    break
            m.screenshot()
            self.assertIn("hwmonitor: no usable stored fan settings; the fans keep the reset curve", m.log())


if __name__ == "__main__":
    unittest.main()
