"""Every language of setup that the machine lists, on screen: one machine, the Main page's System Language
stepped through its options in turn, and for each the Main page, the next tab, the F10 list and the one-page
view saved as PNG (build/vm/lang_<code>_<screen>.png) for a look at glyphs, untranslated words and clipped
text. The options past the platform's own languages are drawn by the host tests of the dialogs.

Each step waits for the debug-log line that proves it, never for a fixed time."""
import shutil
import unittest

from harness import BUILD, FIRMWARE, Machine
from test_frontend_more import enter_setup
from test_boot_order_page import settled_screenshot
from test_main_road import FORM_SHOWN, POPUP_UP, START_FORM, TABS, step

SHOTS = BUILD / "vm"
# The options of System Language, in the order of its drop-down.
LANGUAGES = ["en-US", "fr-FR", "zh-cht", "chs", "ja-JP", "de-DE", "es-ES", "ru-RU", "ko-KR"]
NEXT_TAB = TABS[TABS.index(START_FORM) + 1]
# The Main page's rows above System Language: the date and the time.
ABOVE_LANGUAGE = ("down", "down")


def to_main_fresh(m):
    """Away to the next tab and back: the Main page is built again with the focus on its first row."""
    step(m, "right", FORM_SHOWN.format(NEXT_TAB))
    step(m, "left", FORM_SHOWN.format(START_FORM))


def choose_next_language(m):
    """Opens System Language's drop-down (its focus on the language shown), takes the one below it and
    returns the code of the platform's language that it stands for."""
    to_main_fresh(m)
    # The drop-down writes no line of its own when it opens: the keys go with a gap that lets it come up.
    m.keys(*ABOVE_LANGUAGE, "ret", "down", "ret", gap=0.5)
    return m.wait_log("Setup: language ").split()[0]


def shoot(m, code, screen, before):
    """The screen once it has changed from `before` and holds still (the display follows the log line a
    little later); saved as lang_<code>_<screen>.png, its bytes returned."""
    path = settled_screenshot(m, before)
    shutil.copyfile(path, SHOTS / f"lang_{code}_{screen}.png")
    return path.read_bytes()


def shoot_screens(m, code):
    """The four screens in the language shown; back on the Main page at the end."""
    # Away and back, so that the Main page is built again (with its focus on the first row) in this language.
    step(m, "right", FORM_SHOWN.format(NEXT_TAB))
    away = settled_screenshot(m, b"").read_bytes()
    step(m, "left", FORM_SHOWN.format(START_FORM))
    shown = shoot(m, code, "main", away)
    step(m, "right", FORM_SHOWN.format(NEXT_TAB))
    shown = shoot(m, code, "tab", shown)
    listed = step(m, "f10", "Setup: save and reset lists ")
    m.wait_log(POPUP_UP)
    shown = shoot(m, code, "save", shown)
    m.keys("esc")
    # The list takes F7 while it is up, so the view's line also proves that Esc closed it.
    step(m, "f7", "Setup: one-page view shown with ")
    shoot(m, code, "one_page", shown)
    step(m, "f7", "Setup: one-page view left")
    step(m, "left", FORM_SHOWN.format(START_FORM))
    return int(listed.split()[0])


@unittest.skipUnless((FIRMWARE / "bootapp.efi").exists(), "the board's boot application is not built")
class Languages(unittest.TestCase):
    def test_each_language_shows_on_the_main_screens(self):
        SHOTS.mkdir(parents=True, exist_ok=True)
        with Machine() as m:
            enter_setup(m)
            for n, code in enumerate(LANGUAGES):
                shown = choose_next_language(m) if n else "en"
                # The choice stands for a place in the platform's list of languages; the stock firmware of
                # the machine lists only the languages of its own menus, and keeps that list read-only.
                if shown.split("-")[0] != code.split("-")[0]:
                    print(f"{code}: the platform lists {shown} at its place; the rest are drawn on the host")
                    break
                with self.subTest(language=code):
                    changes = shoot_screens(m, code)
                    # The language is the one change against what is stored (English).
                    if n:
                        self.assertEqual(changes, 1)
            # Both languages of the machine's list were shown.
            self.assertGreaterEqual(n, 2)


if __name__ == "__main__":
    unittest.main()
