"""The stock firmware's own platform form set, opened from the Advanced page: its buffer store is read and
written through the configuration-string routing. The page shows the driver's value, a new resolution chosen
there is saved by F10's Ok (whose list names the board's own settings only), and the next boot shows and
keeps it.

Each step waits for the debug-log line that proves it, never for a fixed time."""
import struct
import unittest

from harness import FIRMWARE, Machine
from test_frontend_more import ADVANCED_FORM, listed_form_sets, save_and_reset, to_tab
from test_main_road import enter_setup, step

PLATFORM = "Platform Configuration"
# Where the platform driver keeps the resolution for the next boot: two 32-bit numbers, width then height.
PLATFORM_CONFIG = "PlatformConfig"


def open_platform_page(m):
    """From the start form to the platform form set's page; the page's log line."""
    enter_setup(m)
    to_tab(m, ADVANCED_FORM)
    # The Advanced page may have been built before its first visit: its rows are read from the whole log.
    rows = listed_form_sets(m.log())
    titles = [t for t in rows if PLATFORM in t]
    assert titles, f"no {PLATFORM} among {sorted(rows)}"
    m.keys(*(["down"] * rows[titles[0]]), gap=0.3)
    shown = step(m, "ret", "Setup: form ")
    while not (" shown with " in shown and not shown.startswith(str(ADVANCED_FORM))):
        shown = m.wait_log("Setup: form ")
    return shown


@unittest.skipUnless((FIRMWARE / "bootapp.efi").exists(), "the board's boot application is not built")
class PlatformFormSet(unittest.TestCase):
    def test_the_resolution_shows_a_change_saves_and_the_next_boot_keeps_it(self):
        with Machine() as m:
            open_platform_page(m)
            m.screenshot()
            # The read-only row shows the driver's value; the drop-down below has the focus, on the
            # resolution of this boot (1280x800): the next one in its list, 640x480, is chosen.
            m.keys("ret", "down", "ret", gap=0.5)
            self.assertRegex(m.wait_log("Setup: question "), r"^\d+ of form \d+ stored$")
            m.screenshot()
            since = len(m.log())
            save_and_reset(m)
            open_platform_page(m)
            # Down once the page takes keys: it is on the screen with the value stored for the next boot.
            step(m, "down", "Setup: focus on row 2 of form ")
            m.screenshot()
            saved = m.log()[since:]
            m.shutdown()
            store = {name: data for (name, _), (_, data) in m.variables().items()}
        self.assertNotIn("Setup: save not completed", saved)
        self.assertNotIn("SetupCore: saving ", saved)
        self.assertIn(PLATFORM_CONFIG, store)
        width, height = struct.unpack_from("<II", store[PLATFORM_CONFIG])
        self.assertEqual((width, height), (640, 480))


if __name__ == "__main__":
    unittest.main()
