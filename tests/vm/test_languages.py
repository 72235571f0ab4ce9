"""Every language of setup on screen, saved as PNG (build/vm/lang_<code>_<screen>.png) for a look at glyphs,
untranslated words and clipped text.

The languages that the machine lists: one machine, the Main page's System Language stepped through its
options in turn, and for each the Main page, the next tab, the F10 list and the one-page view.

The others: the stock firmware lists only the languages of its own menus, so the board presents each of them
as the platform's language for one boot ("BoardLanguage" in its variable store). Each gets a machine that
walks every tab to Exit with the Save & Exit question and a message box, the F10 list, the Main page with
the hardware monitor filled, the fan page, the tree map and the one-page view; a machine with the update utility's first dialog; and a
machine without a display, whose text setup screen is saved as lang_<code>_text.txt.

Each step waits for the debug-log line that proves it, never for a fixed time."""
import shutil
import tempfile
import unittest
from pathlib import Path

import terminal
from harness import BUILD, FIRMWARE, Machine
from test_frontend_more import EXIT_FORM, enter_setup
from test_board_features import TITLE_BOX, box_differs
from test_boot_order_page import settled_screenshot
from test_main_road import FORM_SHOWN, POPUP_UP, START_FORM, TABS, press_until, step
from test_textui import NO_DISPLAY, SESSION_LINE
from test_update import NV_BS_RT, UTILITY_TIMEOUT, utility_store

SHOTS = BUILD / "vm"
# The options of System Language, in the order of its drop-down.
LANGUAGES = ["en-US", "fr-FR", "zh-cht", "chs", "ja-JP", "de-DE", "es-ES", "ru-RU", "ko-KR"]
NEXT_TAB = TABS[TABS.index(START_FORM) + 1]
# The Main page's rows above System Language: the date and the time.
ABOVE_LANGUAGE = ("down", "down")
# The languages past the stock firmware's list, each presented by the board for one boot.
BOARD_LANGUAGE = ("BoardLanguage", "3f0c9a7e-5b21-4c86-9d4e-71a2b8c05e19")
BOARD_LANGUAGES = LANGUAGES[2:]
# The tabs right of the Main page, named in the shots' file names.
TAB_NAMES = {10009: "overclocking", 10010: "advanced", 10013: "monitor", 10015: "boot", 10016: "security",
             10017: "tools", 10018: "exit"}
UTILITY_FIRST_DIALOG = 'PimFlash: dialog "'
# Places that tell the screens apart: a page's heading, and the top of a popup over the page.
HEADING = (20, 125, 700, 165)
POPUP_TOP = (200, 235, 700, 300)
# The tree map's fourth tab (the hardware monitor) and the place of a tooltip below the pointer on it.
MONITOR_TAB_IN_TREE_MAP = (60, 191)
BELOW_MONITOR_TAB = (100, 226, 400, 250)  # right of and below the cursor picture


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


def drawn_screenshot(m, tries=100):
    """A screenshot once the screen is no longer all black and two dumps in a row agree (a dialog's log line
    comes before its first frame)."""
    from PIL import Image
    last = None
    for _ in range(tries):
        path = m.screenshot()
        now = path.read_bytes()
        if now == last and Image.open(path).convert("L").getbbox():
            return path
        last = now
    return path


def shoot(m, code, screen, box, *unlike, tries=100):
    """The screen once `box` (left, top, right, bottom) shows something else than in each of the shots
    `unlike` and two dumps in a row agree: the display follows the log line a little later, and may show a
    page that it passes on the way, or one with a clock that ticked. Saved as lang_<code>_<screen>.png, whose
    path it returns."""
    for _ in range(tries):
        if all(box_differs(earlier, m.screenshot(), box) for earlier in unlike):
            break
    saved = SHOTS / f"lang_{code}_{screen}.png"
    shutil.copyfile(settled_screenshot(m, b""), saved)
    return saved


def shoot_screens(m, code):
    """The four screens in the language shown; back on the Main page at the end."""
    # Away and back, so that the Main page is built again (with its focus on the first row) in this language.
    step(m, "right", FORM_SHOWN.format(NEXT_TAB))
    away = settled_screenshot(m, b"")
    step(m, "left", FORM_SHOWN.format(START_FORM))
    main = shoot(m, code, "main", HEADING, away)
    step(m, "right", FORM_SHOWN.format(NEXT_TAB))
    tab = shoot(m, code, "tab", HEADING, main)
    listed = step(m, "f10", "Setup: save and reset lists ")
    m.wait_log(POPUP_UP)
    shoot(m, code, "save", POPUP_TOP, tab)
    m.keys("esc")
    # The list takes F7 while it is up, so the view's line also proves that Esc closed it.
    step(m, "f7", "Setup: one-page view shown with ")
    # The screen shows the tab again once the list is gone: the view's shot must differ from both.
    shoot(m, code, "one_page", TITLE_BOX, main, tab)
    step(m, "f7", "Setup: one-page view left")
    step(m, "left", FORM_SHOWN.format(START_FORM))
    shoot_fan_page_and_tree_map(m, code, main)
    return int(listed.split()[0])


def shoot_fan_page_and_tree_map(m, code, frame):
    """From the Advanced frame: the fan page (F6) and the tree map (F3), each left again with Esc."""
    step(m, "f6", "Setup: Ventra page shown")
    fan = shoot(m, code, "fan_page", TITLE_BOX, frame)
    step(m, "esc", "Setup: Ventra page left")
    step(m, "f3", "Setup: tree map shown with ")
    shoot(m, code, "tree_map", TITLE_BOX, frame, fan)
    step(m, "esc", "Setup: tree map left")


def presented(code):
    """The variable that makes the board present `code` as the platform's language at the next power-on."""
    return {BOARD_LANGUAGE: (NV_BS_RT, code.encode() + b"\0")}


def text_main_page(serial):
    """The text screen's rows once the Main page and its key legend are drawn, else None."""
    rows = terminal.render(terminal.since_last_clear(serial))
    return rows if rows[0].strip() and any("F10" in row for row in rows) else None


def shoot_every_page(m, code):
    """Right from the Main page through every tab to Exit, its Save & Exit question, a message box (F5) and
    the F10 list; then back on the Main page, whose hardware monitor has read its values by then, and the
    one-page view."""
    pages = [settled_screenshot(m, b"")]
    for form in TABS[TABS.index(START_FORM) + 1:]:
        step(m, "right", FORM_SHOWN.format(form))
        pages.append(shoot(m, code, TAB_NAMES[form], HEADING, pages[-1]))
    exit_page = pages[-1]
    # The Exit page's focus is on its first row, Save & Exit Setup.
    step(m, "ret", POPUP_UP)
    question = shoot(m, code, "save_exit", POPUP_TOP, exit_page)
    m.keys("esc")
    step(m, "f5", POPUP_UP)
    message = shoot(m, code, "message", POPUP_TOP, exit_page, question)
    m.keys("esc")
    step(m, "f10", "Setup: save and reset lists ")
    m.wait_log(POPUP_UP)
    shoot(m, code, "save", POPUP_TOP, exit_page, message)
    m.keys("esc")
    for form in reversed(TABS[TABS.index(START_FORM):TABS.index(EXIT_FORM)]):
        step(m, "left", FORM_SHOWN.format(form))
    main = shoot(m, code, "main", HEADING, *pages[1:])
    shoot_fan_page_and_tree_map(m, code, main)
    step(m, "f7", "Setup: one-page view shown with ")
    shoot(m, code, "one_page", TITLE_BOX, main)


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

    def test_each_language_past_the_platforms_list_on_every_page(self):
        SHOTS.mkdir(parents=True, exist_ok=True)
        for code in BOARD_LANGUAGES:
            with self.subTest(language=code), Machine(preset=presented(code)) as m:
                self.assertEqual(m.wait_log("loader: platform language "), f"{code} (status 0)")
                enter_setup(m)
                shoot_every_page(m, code)

    def test_a_cut_tab_name_shows_whole_under_the_pointer(self):
        """The tree map's "Hardware Monitor" tab is too long for its row in Japanese: it ends in an ellipsis,
        and the pointer on it brings the whole name up in the tooltip below."""
        SHOTS.mkdir(parents=True, exist_ok=True)
        with Machine(preset=presented("ja-JP")) as m:
            m.wait_log("loader: platform language ")
            enter_setup(m)
            step(m, "f3", "Setup: tree map shown with ")
            before = SHOTS / "lang_ja-JP_tree_map_pointer_before.png"
            shutil.copyfile(settled_screenshot(m, b""), before)
            m.move(*MONITOR_TAB_IN_TREE_MAP)
            for _ in range(100):
                if box_differs(before, m.screenshot(), BELOW_MONITOR_TAB):
                    break
            else:
                self.fail("no tooltip came up under the cut tab name")
            shutil.copyfile(settled_screenshot(m, b""), SHOTS / "lang_ja-JP_tree_map_tooltip.png")

    def test_the_update_utilitys_first_dialog_in_each_language(self):
        SHOTS.mkdir(parents=True, exist_ok=True)
        for code in BOARD_LANGUAGES:
            with self.subTest(language=code), tempfile.TemporaryDirectory() as folder, \
                    Machine(variables=utility_store(Path(folder)), preset=presented(code)) as m:
                m.wait_log(UTILITY_FIRST_DIALOG, timeout=UTILITY_TIMEOUT)
                shutil.copyfile(drawn_screenshot(m), SHOTS / f"lang_{code}_update.png")

    def test_the_text_setup_screen_in_each_language(self):
        SHOTS.mkdir(parents=True, exist_ok=True)
        for code in BOARD_LANGUAGES:
            with self.subTest(language=code), Machine(devices=NO_DISPLAY, preset=presented(code)) as m:
                since = len(m.log())
                m.wait_log("SetupCore: started")
                press_until(m, "delete", SESSION_LINE, tries=60, since=since)
                rows = m.wait_serial("the Main page", text_main_page)
                (SHOTS / f"lang_{code}_text.txt").write_text("\n".join(rows) + "\n", encoding="utf-8")


if __name__ == "__main__":
    unittest.main()
