"""Without a graphics device setup runs on the text screen, which the serial console carries: DEL at power-on
opens it, a value changed by keys on the Boot tab is saved with F10 and Yes, the machine resets, and the
value is there in the next session and in the variable store. The Boot tab lists the boot order as one row
per place, and an option put on the first place is the first of BootOrder after the save; the Exit tab's Boot
Override links follow that order. Where the board chooses the text screen over a display, it runs on the
display's console as well: each of its cells shows what the serial console shows, and Japanese texts, which
the display has no glyphs for, come in English."""
import re
import struct
import unittest

from PIL import Image

import terminal
from harness import BUILD, GLOBAL_VARIABLE, Machine, MachineError
from test_main_road import press_until, step

NO_DISPLAY = ["-vga", "none"]
KEY_GAP = 0.3
# Matched without its line end: nothing may follow the line while the screen waits for a key.
SESSION_LINE = "Setup: text screen"
SETUP_GUID = "ec87d643-eba4-4bb5-a1e5-3f3e36b20da9"
NUM_LOCK_OFFSET = 0xCA  # the screen reads one key per pass and drops those queued behind it
BOOT_PRIORITY_OFFSET = 0xC0
CELLS = (100, 31)  # the pointer's area on the text screen: one unit per cell
FOCUS_LINE = 'Setup: text focus on "'
BOOT_ORDER_QUESTION = 0x1F04
BOOT_LINK = "> "  # a link's arrow (the serial console's stand-in for it) and the space after it


def screen(serial):
    return terminal.render(terminal.since_last_clear(serial))


def row_with(rows, text):
    return next((row for row in rows if text in row), None)


class ScreenSteps:
    """The steps on the text screen that the scenarios share."""

    def enter(self, m):
        since = len(m.log())
        m.wait_log("SetupCore: started")
        press_until(m, "delete", SESSION_LINE, tries=60, since=since)
        return self.wait_screen(m, "the Main page",
                                lambda rows: row_with(rows, "System Date") and row_with(rows, "F10: Save & Reset"))

    def wait_screen(self, m, what, done, timeout=60):
        return m.wait_serial(what, lambda serial: screen(serial) if done(screen(serial)) else None,
                             timeout=timeout)

    def press_until(self, m, key, what, done, tries=5):
        """Presses `key` until the screen shows what `done` looks for; a key the screen dropped is pressed
        again."""
        for _ in range(tries):
            m.keys(key, gap=KEY_GAP)
            try:
                return self.wait_screen(m, what, done, timeout=15)
            except MachineError:
                if not m.running():
                    raise
        self.fail(f"no {what}")

    def save_and_reset(self, m):
        self.press_until(m, "f10", "the save question",
                         lambda rows: True if "Save configuration and reset?" in "".join(rows) else None)
        step(m, "ret", "Setup: text screen left for a reset")  # Yes

    def go_to_tab(self, m, title):
        # The title line names the page shown; Right walks the tabs.
        for _ in range(12):
            rows = screen(m.serial.text())
            if rows[0].strip() == title:
                return rows
            before = rows[0]
            # Right again when the screen dropped it (a key queued behind the last power-on keys is dropped).
            for _ in range(5):
                m.keys("right", gap=KEY_GAP)
                try:
                    m.wait_serial("the next tab", lambda serial: True if screen(serial)[0] != before else None,
                                  timeout=5)
                    break
                except MachineError:
                    if not m.running():
                        raise
        self.fail(f"no tab {title}")

    def focus_on(self, m, prompt, tries=40):
        """Moves the focus down until the row of `prompt` has it; a Down the screen dropped is pressed again."""
        def moved(seen):
            log = m.log()
            return True if log.count(FOCUS_LINE) > seen and log.endswith("\n") else None

        for _ in range(tries):
            seen = m.log().count(FOCUS_LINE)
            m.keys("down", gap=KEY_GAP)
            try:
                m._wait("a focus move", lambda: moved(seen), 5)
            except MachineError:
                if not m.running():
                    raise
                continue
            if m.log().rsplit(FOCUS_LINE, 1)[1].startswith(prompt + '"'):
                return
        self.fail(f"no focus on {prompt}")



class TextSetup(ScreenSteps, unittest.TestCase):
    def test_a_value_changed_on_the_text_screen_is_saved_and_survives_the_reset(self):
        with Machine(devices=NO_DISPLAY) as m:
            rows = self.enter(m)
            # The tabs that fit, and the triangle that says more follow (the exit commands' tab).
            self.assertIn("Main", rows[1])
            self.assertIn("Boot", rows[1])
            self.assertTrue(rows[1].endswith(">") or rows[1].endswith("\u25ba"), rows[1])
            self.assertIsNotNone(row_with(rows, "F10: Save & Reset"))
            rows = self.go_to_tab(m, "Boot")
            self.assertIn("[On]", row_with(rows, "Num Lock at Boot"), rows)
            # '+' steps the option in place.
            self.focus_on(m, "Num Lock at Boot")
            self.press_until(m, "kp_add", "the new option",
                             lambda rows: "[Off]" in (row_with(rows, "Num Lock at Boot") or ""))
            self.save_and_reset(m)

            self.enter(m)
            rows = self.go_to_tab(m, "Boot")
            self.assertIn("[Off]", row_with(rows, "Num Lock at Boot"), rows)
            m.shutdown()
            _, setup = m.variables()[("Setup", SETUP_GUID)]
            self.assertEqual(setup[NUM_LOCK_OFFSET], 0)

    def test_an_option_of_an_ordered_list_is_dragged_with_the_pointer(self):
        with Machine(devices=NO_DISPLAY) as m:
            self.enter(m)
            self.go_to_tab(m, "Boot")
            self.focus_on(m, "Boot Device Priority")
            self.wait_screen(m, "the list's help", lambda rows: row_with(rows, "classes are tried"))
            m.keys("ret", gap=KEY_GAP)
            # Hard Disk comes first in the open list, and is highlighted.
            opened = m.wait_log("Setup: list opened, option 0 at row ").split()
            row, column = int(opened[0]), int(opened[2])
            m.move(column, row, CELLS)
            m._button("left", True)
            m.wait_log("Setup: list option 0 held")
            # Held two rows lower, the option follows one row per look of the screen.
            m.move(column, row + 2, CELLS)
            m.wait_log("Setup: list option dragged to 2")
            m._button("left", False)
            m.keys("ret", gap=KEY_GAP)
            m.wait_log("Setup: list closed")
            self.save_and_reset(m)
            m.shutdown()
            _, setup = m.variables()[("Setup", SETUP_GUID)]
            self.assertEqual(list(setup[BOOT_PRIORITY_OFFSET:BOOT_PRIORITY_OFFSET + 5]), [3, 2, 1, 4, 5])

    def test_a_click_on_exit_without_saving_asks_and_leaves(self):
        with Machine(devices=NO_DISPLAY) as m:
            rows = self.enter(m)
            # Right walks the tabs up to the exit commands' own, the last one.
            for _ in range(12):
                if row_with(rows, "Exit Without Saving") and row_with(rows, "Load Fail-Safe Defaults"):
                    break
                before = rows[0]
                m.keys("right", gap=KEY_GAP)
                try:
                    rows = m.wait_serial("the next tab", lambda serial: screen(serial)
                                         if screen(serial)[0] != before else None, timeout=5)
                except MachineError:
                    if not m.running():
                        raise
                    rows = screen(m.serial.text())
            item = row_with(rows, "Exit Without Saving")
            self.assertIsNotNone(item, rows)
            row, column = rows.index(item), item.index("Exit Without Saving") + 2
            m.click(column, row, screen=CELLS)
            self.wait_screen(m, "the question", lambda rows: True if "Quit without saving?" in "".join(rows)
                             else None)
            m.keys("ret", gap=KEY_GAP)  # Yes
            m.wait_log("Setup: text screen left\n")

    def test_the_boot_order_is_a_row_per_place_and_a_new_first_option_is_saved(self):
        with Machine(devices=NO_DISPLAY) as m:
            m.wait_log("loader: the board's 2 boot applications lead BootOrder")
            self.enter(m)
            rows = self.go_to_tab(m, "Boot")
            rows = self.wait_screen(m, "the boot order's rows", lambda rows: row_with(rows, "Boot Option #2"))
            # A name may end in its disk's size, as in "[Board first (16MB) ]".
            self.assertIn("[Board first", row_with(rows, "Boot Option #1"), rows)
            self.assertIn("[Board second", row_with(rows, "Boot Option #2"), rows)
            self.focus_on(m, "Boot Option #1")
            # '-' on the first place takes the option of the second: the two change places.
            chosen = step(m, "kp_subtract", f"Setup: row 0 of list question {BOOT_ORDER_QUESTION} took option ")
            self.assertTrue(chosen.endswith(": Success"), chosen)
            # Both rows: the serial console may show the first one redrawn before the second.
            rows = self.wait_screen(m, "the new order", lambda rows: rows if "[Board second" in (
                row_with(rows, "Boot Option #1") or "") and "[Board first" in (
                row_with(rows, "Boot Option #2") or "") else None)
            self.assertIn("[Board first", row_with(rows, "Boot Option #2"), rows)
            # The Exit page's Boot Override links follow the order as the session holds it.
            self.go_to_tab(m, "Exit")
            rows = self.wait_screen(m, "the Boot Override links", lambda rows: row_with(rows, "Board first"))
            # The links that name a board disk; a row the serial console shows half rewritten names two.
            links = [re.sub(r" \(\d+MB\)$", "", row.strip()) for row in rows
                     if row.strip().startswith(BOOT_LINK + "Board ")]
            self.assertEqual(links, [BOOT_LINK + "Board second", BOOT_LINK + "Board first"], rows)
            print("Exit page:\n" + "\n".join(rows))
            self.save_and_reset(m)
            # Read before the board's loader puts its applications back in front at the next power-on.
            m.shutdown()
            _, order = m.variables()[("BootOrder", GLOBAL_VARIABLE)]
            self.assertEqual(struct.unpack_from("<2H", order), (0x0101, 0x0100))


class TextSetupOnADisplay(ScreenSteps, unittest.TestCase):
    """A board that chooses the text screen even where graphics would run (boot-text.img): the text screen
    runs on the display's console too. Every cell of it
    shows what the serial console shows (a glyph where there is a character, a blank where there is none)
    through the tabs; in Japanese, whose glyphs the display's console lacks, the texts come in English."""

    def shows_what_it_drew(self, m, done, name):
        """Once the serial screen shows what `done` looks for, the display's cells agree with it as soon as the
        slower serial console has caught up with the display."""
        self.wait_screen(m, f"the {name} screen", done)
        shot = m.screenshot(SHOTS / f"text_display_{name}.png")
        ink = inked_cells(shot)
        try:
            m.wait_serial(f"the serial screen that the display shows ({name})",
                          lambda serial: True if not cells_differ(ink, screen(serial)) else None, timeout=20)
        except MachineError:
            rows = screen(m.serial.text())
            self.fail(f"{name}: cells unlike the serial screen (row, column, character): "
                      f"{cells_differ(ink, rows)}\n" + "\n".join(rows))

    def test_every_cell_of_the_display_shows_what_the_screen_drew(self):
        SHOTS.mkdir(parents=True, exist_ok=True)
        with Machine(disk=TEXT_DISK) as m:
            self.enter(m)
            self.shows_what_it_drew(m, lambda rows: row_with(rows, "ESC: Exit"), "main")
            for tab, row in (("Advanced", "Configuration"), ("Boot", "Num Lock at Boot")):
                self.go_to_tab(m, tab)
                self.shows_what_it_drew(m, lambda rows: row_with(rows, row) and row_with(rows, "ESC: Exit"),
                                        tab.lower())

    def test_a_one_ofs_list_opens_under_its_question_on_the_display(self):
        SHOTS.mkdir(parents=True, exist_ok=True)
        with Machine(disk=TEXT_DISK) as m:
            self.enter(m)
            self.go_to_tab(m, "Boot")
            self.wait_screen(m, "the Boot page", lambda rows: row_with(rows, "Quiet Boot Logo") and
                             row_with(rows, "ESC: Exit"))
            m.screenshot(SHOTS / "text_display_boot_page.png")
            self.focus_on(m, "Quiet Boot Logo")
            m.keys("ret", gap=KEY_GAP)
            m.wait_log("Setup: 3 options opened at option ")
            # The list's box is titled with the question's prompt, its options under it.
            rows = self.wait_screen(m, "the list", lambda rows: rows if row_with(rows, " Quiet Boot Logo ") and
                                    row_with(rows, "Full Screen") and row_with(rows, "Centred") else None)
            title = next(i for i, row in enumerate(rows) if " Quiet Boot Logo " in row and "[" not in row)
            self.assertIn("Disabled", rows[title + 1], rows)
            # The debug log shares the serial console here: the display alone shows the list's cells as drawn.
            m.screenshot(SHOTS / "text_display_list.png")

    def test_japanese_comes_in_english_where_the_display_has_no_glyphs(self):
        SHOTS.mkdir(parents=True, exist_ok=True)
        with Machine(disk=TEXT_DISK, preset={BOARD_LANGUAGE: (NV_BS_RT, b"ja-JP\0")}) as m:
            m.wait_log("loader: platform language ja-JP")
            self.enter(m)
            self.shows_what_it_drew(m, lambda rows: row_with(rows, "System Date") and row_with(rows, "ESC: Exit"),
                                    "ja")


SHOTS = BUILD / "vm"
TEXT_DISK = "boot-text.img"
CELL_PIXELS = (8, 19)  # the display console's glyph cell
BOARD_LANGUAGE = ("BoardLanguage", "3f0c9a7e-5b21-4c86-9d4e-71a2b8c05e19")
NV_BS_RT = 7


def inked_cells(png, columns=100, lines=31):
    """Which cells of the screenshot hold a glyph (more than one colour), row by row. The console's cells
    are CELL_PIXELS, centred on the screen."""
    image = Image.open(png).convert("RGB")
    width, height = image.size
    cell_w, cell_h = CELL_PIXELS
    left, top = (width - cell_w * columns) // 2, (height - cell_h * lines) // 2
    pixels = image.load()
    return [[len({pixels[left + c * cell_w + x, top + r * cell_h + y]
                  for x in range(cell_w) for y in range(cell_h)}) > 1 for c in range(columns)]
            for r in range(lines)]


def cells_differ(ink, rows):
    """The cells whose ink disagrees with the serial screen's rows: a blank with a glyph on it, or a
    character without one; the bottom-right cell, never written, aside."""
    lines, columns = len(ink), len(ink[0])
    wrong = []
    for r in range(lines):
        text = (rows[r] if r < len(rows) else "").ljust(columns)
        wrong += [(r, c, text[c]) for c in range(columns)
                  if ink[r][c] != (text[c] != " ") and (r, c) != (lines - 1, columns - 1)]
    return wrong

if __name__ == "__main__":
    unittest.main()
