"""Booting from inside setup: the one-page view's boot menu boots the board's first application, which comes
back to the view; a change that needs a reset (Above 4G Decoding) makes the Exit page's Boot Override rows ask
"Save configuration and reset?" in the confirm box, not list the changes, and start nothing. Screenshots:
build/vm/special_*.png (the boot menu, the view after the boot, the one-of's list, the confirm box).

Each step waits for the debug-log line that proves it, or for the screen, never for a fixed time."""
import re
import shutil
import unittest

from harness import BUILD, FIRMWARE, Machine
from test_board_features import (BOOT_MENU_BUTTON, POPUP_BAND, box_differs, press_once, press_until, screen_until,
                                 settled_shot)
from test_boot_order_page import settled_screenshot
from test_main_road import FORM_SHOWN, POPUP_UP, START_FORM, TABS, click_until, enter_setup, step

SHOTS = BUILD / "vm"
ADVANCED_FORM, CHIPSET_FORM, EXIT_FORM = 10010, 10101, 10018
FOCUS = "Setup: focus on row "
# The boot menu's first line: the board's first application.
FIRST_MENU_LINE = (400, 283)
# Under the first row's value box, where its list opens.
UNDER_BOX = (394, 234, 654, 300)


def shot(m, name, before=b""):
    """The screen once it differs from `before` and two dumps in a row agree, saved as special_<name>.png."""
    path = SHOTS / f"special_{name}.png"
    shutil.copyfile(settled_screenshot(m, before), path)
    return path


def focus_row(m, target):
    """Down until the focus is on row `target` of the page shown."""
    row = -1
    while row < target:
        row = int(step(m, "down", FOCUS).split()[0])
    return row


@unittest.skipUnless((FIRMWARE / "bootapp.efi").exists(), "the board's boot application is not built")
class BootsFromSetup(unittest.TestCase):
    def test_the_boot_menu_boots_and_comes_back_and_a_pending_reset_asks_to_save_first(self):
        from PIL import Image
        SHOTS.mkdir(parents=True, exist_ok=True)
        with Machine() as m:
            m.wait_log("loader: the board's 2 boot applications lead BootOrder")
            enter_setup(m)
            settled_screenshot(m, b"")
            press_until(m, "f7", "Setup: one-page view shown")
            view = screen_until(m, "special_view.png", lambda shot: True)
            # The boot menu's first line is the board's first application: it starts, returns, and the view
            # is back under the pointer.
            click_until(m, BOOT_MENU_BUTTON, POPUP_UP)
            menu = screen_until(m, "special_boot_menu.png", lambda shot: box_differs(view, shot, POPUP_BAND))
            m.click(*FIRST_MENU_LINE)
            m.wait_log('bootapp: started as Boot0100 with load options "first"')
            m.wait_log("bootapp: returning")
            # The view comes back in its mode once the application returned: not black, the menu gone.
            back = settled_shot(m, "special_view_after_boot.png", unlike=menu)
            self.assertEqual(Image.open(back).size, (1024, 768))
            self.assertTrue(box_differs(menu, back, POPUP_BAND))
            press_once(m, "f7", "Setup: one-page view left")

            # Above 4G Decoding, the first row of Chipset Configuration, needs a reset once changed.
            for form in TABS[TABS.index(START_FORM) + 1:TABS.index(ADVANCED_FORM) + 1]:
                step(m, "right", FORM_SHOWN.format(form))
            focus_row(m, 1)
            step(m, "ret", FORM_SHOWN.format(CHIPSET_FORM))
            page = shot(m, "chipset")
            m.keys("ret")
            # The list opens under the box: its rows readable on the list's dark box.
            listed = screen_until(m, "special_one_of_list.png", lambda shot: box_differs(page, shot, UNDER_BOX))
            self.assertTrue(box_differs(page, listed, UNDER_BOX))
            since = len(m.log())
            m.keys("down")
            m.keys("ret")
            m.wait_log(f"of form {CHIPSET_FORM} stored")
            self.assertIn("above 4G decoding takes effect after a reset", m.log()[since:])
            step(m, "esc", FORM_SHOWN.format(ADVANCED_FORM))
            for form in TABS[TABS.index(ADVANCED_FORM) + 1:]:
                step(m, "right", FORM_SHOWN.format(form))
            # The Exit page may have been built before its first visit: its rows are read from the whole log.
            rows = [int(r) for r in re.findall(r"^Setup: element \d+ of list question 7947 shown as row (\d+): ",
                                               m.log(), re.M)]
            self.assertTrue(rows, "no Boot Override rows on the Exit page")
            self.assertEqual(focus_row(m, rows[0]), rows[0])
            exit_page = settled_screenshot(m, b"").read_bytes()
            since = len(m.log())
            m.keys("ret")
            m.wait_log(POPUP_UP)
            box = shot(m, "save_and_reset_box", exit_page)
            print("Confirm box:", box)
            asked = m.log()[since:]
            self.assertNotIn("Setup: save and reset lists ", asked)
            self.assertNotIn("bootapp: started", asked)
            # Esc leaves the question unanswered: nothing boots, nothing is saved.
            m.keys("esc")
            shot(m, "exit_after_box", box.read_bytes())
            self.assertNotIn("bootapp: started", m.log()[since:])


if __name__ == "__main__":
    unittest.main()
