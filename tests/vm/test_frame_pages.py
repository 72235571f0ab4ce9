"""The Advanced-mode frame keeps the form page of every tab once it was shown: switching tabs shows the kept
page again (no row is built anew), with the control that had the focus when the tab was left, and the
page slides in from the right unless the board turned the page animation off.

Each step waits for the debug-log line that proves it; the figure printed is the time from a key to the
line that says its page is shown."""
import re
import statistics
import time
import unittest

from harness import FIRMWARE, Machine, MachineError
from test_boot_order_page import settled_screenshot
from test_main_road import FORM_SHOWN, START_FORM, TABS, enter_setup, step

BUILT = "Setup: form {} built with "
FOCUS = "Setup: focus on row {} of form {}"
# A row of Main's below the first one that takes the focus.
MAIN_FOCUSED_ROW = 2
# The page's rows: the first one's top, and a row's height with the gap below it; the focused row is lit
# across its whole width, the others stay dark at the page's left edge.
FIRST_ROW_TOP, ROW_STEP, PAGE_BOTTOM = 172, 37, 577
FOCUS_LIGHT = 80


def lit_rows(shot):
    """The rows of the page that are lit as the focused one, on a screenshot."""
    from PIL import Image
    with Image.open(shot) as image:
        page = image.convert("RGB")
        return sorted({(y - FIRST_ROW_TOP) // ROW_STEP for y in range(FIRST_ROW_TOP, PAGE_BOTTOM)
                       if min(page.getpixel((4, y))) >= FOCUS_LIGHT})


def timed_step(m, key, text):
    """Presses `key` and waits for `text`; the seconds between the two."""
    start = time.monotonic()
    m.keys(key)
    m.wait_log(text, timeout=10)
    return time.monotonic() - start


def round_of_tabs(m):
    """Right through every tab back to the start form's; the seconds of each switch."""
    i = TABS.index(START_FORM)
    return [timed_step(m, "right", FORM_SHOWN.format(form)) for form in TABS[i + 1:] + TABS[:i + 1]]


@unittest.skipUnless((FIRMWARE / "bootapp.efi").exists(), "the board's boot application is not built")
class FramePages(unittest.TestCase):
    def test_a_tab_shown_again_is_the_kept_page_with_its_focus(self):
        with Machine() as m:
            enter_setup(m)
            # Down until the focus is on the row (a key may be dropped behind the page's first pass).
            row = 0
            while row < MAIN_FOCUSED_ROW:
                row = int(step(m, "down", "Setup: focus on row ").split()[0])
            first = round_of_tabs(m)
            since = len(m.log())
            again = round_of_tabs(m)
            m.wait_log("Setup: page slide over", timeout=20)
            shot = settled_screenshot(m, b"")
            log = m.log()[since:]
            print(f"tab switch, key to page: first visit {statistics.median(first) * 1000:.0f} ms, "
                  f"again {statistics.median(again) * 1000:.0f} ms (median of {len(again)})")
            took = [int(t) for t in re.findall(r"Setup: tab switch took (\d+) ms", m.log())]
            print(f"tab switch in the driver: first visit {statistics.median(took[:len(first)])} ms, "
                  f"again {statistics.median(took[len(first):])} ms")
            print(f"screenshot: {shot}")
            for form in TABS:
                self.assertNotIn(BUILT.format(form), log, f"form {form} was built again")
            # Back on Main the focus is where it was: no other row took it on the way.
            self.assertNotIn(" of form {}".format(START_FORM), log.replace(
                FOCUS.format(MAIN_FOCUSED_ROW, START_FORM), ""))
            self.assertIn(f"Setup: form {START_FORM} focus kept on row {MAIN_FOCUSED_ROW}", log)
            # And the screen shows it there: the kept page comes back lit on that row alone.
            self.assertEqual(lit_rows(shot), [MAIN_FOCUSED_ROW], shot)

    def test_a_tab_chosen_by_the_user_slides_its_page_in(self):
        with Machine() as m:
            enter_setup(m)
            # The first settled dump may come before the first paint: the page left is the screen after it.
            left = settled_screenshot(m, settled_screenshot(m, b"").read_bytes())
            i = TABS.index(START_FORM)
            step(m, "right", f"Setup: form {TABS[i + 1]} slides in")
            # Dumps taken while it moves, then the page at rest.
            moving = []
            while "Setup: page slide over" not in m.log() and len(moving) < 30:
                moving.append(m.screenshot())
            m.wait_log("Setup: page slide over")
            rest = settled_screenshot(m, left.read_bytes())
            print("screenshots:", left, *moving, rest)
            between = [shot for shot in moving if shot.read_bytes() not in (left.read_bytes(), rest.read_bytes())]
            self.assertTrue(between, "no dump caught the page on its way")


if __name__ == "__main__":
    unittest.main()
