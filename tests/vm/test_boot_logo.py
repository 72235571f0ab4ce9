"""The power-on screen on the stock firmware: the board's logo from the board's volume, scaled, with the hint
line under it while the flow waits out the time-out; then the boot applications start and find one BGRT,
whole, where the logo was. The first power-on writes the setup's defaults (the scaled logo among them), so the
logo is looked at on the power-on after it."""
import re
import unittest

from PIL import Image

from harness import FIRMWARE, Machine

GLOBAL = "8be4df61-93ca-11d2-aa0d-00e098032b8c"
PASSWORDS = "c811fa38-42c8-4579-a9bb-60e94eddfb34"
LOGO_BLUE = (0x4F, 0xB3, 0xFF)  # the top of the emblem's gradient
HINT_GREY = (152, 152, 152)


def near(pixel, colour, tolerance=40):
    return all(abs(a - b) <= tolerance for a, b in zip(pixel[:3], colour))


@unittest.skipUnless((FIRMWARE / "bootapp.efi").exists(), "the board's boot application is not built")
class PowerOnLogo(unittest.TestCase):
    def test_logo_hint_line_and_one_whole_bgrt(self):
        with Machine(keep_on_shutdown=True) as m:
            m.wait_log("loader: board time-out of 3 s written (status 0)")
            m.wait_exit()
            # The stock boot manager puts its own time-out back at every power-on, before the loader runs.
            first_timeout = m.variables()[("Timeout", GLOBAL)][1]
            m.reset()
            m.wait_log("loader: start")
            m.wait_log("loader: calling the post-to-boot flow")
            shot = Image.open(m.screenshot()).convert("RGB")
            bgrt = m.wait_log("bootapp: 1 BGRT, last whole, status 0, image at ")
            m.wait_exit()
            variables = m.variables()
        width, height = shot.size
        pixels = shot.load()
        blue = sum(near(pixels[x, y], LOGO_BLUE) for x in range(width) for y in range(0, height * 2 // 3, 2))
        self.assertGreater(blue, 200, "the logo's emblem is on the screen")
        band = range(height - 60 - 19, height - 60)
        grey = [x for x in range(width) for y in band if pixels[x, y][:3] == HINT_GREY]
        self.assertGreater(len(grey), 200, "the hint line is drawn 60 pixels above the bottom")
        self.assertLess(abs((min(grey) + max(grey)) / 2 - width / 2), 20, "the hint line is centred")
        # The table points at the logo's top-left corner: inside the screen, left of the centre.
        x, y = (int(v) for v in re.match(r"(\d+),(\d+)", bgrt).groups())
        self.assertLess(x, width // 2)
        self.assertLess(y, height // 2)
        self.assertEqual(first_timeout, bytes([3, 0]))
        self.assertEqual(len(variables[("OrlZulSetup", PASSWORDS)][1]), 81)


if __name__ == "__main__":
    unittest.main()
