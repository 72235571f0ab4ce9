"""Without a graphics device setup runs on the text screen, which the serial console carries: DEL at power-on
opens it, a value changed by keys on the Boot tab is saved with F10 and Yes, the machine resets, and the
value is there in the next session and in the variable store."""
import unittest

import terminal
from harness import Machine, MachineError
from test_main_road import press_until

NO_DISPLAY = ["-vga", "none"]
KEY_GAP = 0.3
# Matched without its line end: nothing may follow the line while the screen waits for a key.
SESSION_LINE = "Setup: text screen"
SETUP_GUID = "ec87d643-eba4-4bb5-a1e5-3f3e36b20da9"
NUM_LOCK_OFFSET = 0xCA  # the screen reads one key per pass and drops those queued behind it
BOOT_PRIORITY_OFFSET = 0xC0
CELLS = (100, 31)  # the pointer's area on the text screen: one unit per cell


def screen(serial):
    return terminal.render(terminal.since_last_clear(serial))


def row_with(rows, text):
    return next((row for row in rows if text in row), None)


class TextSetup(unittest.TestCase):
    def enter(self, m):
        since = len(m.log())
        m.wait_log("SetupCore: started")
        press_until(m, "delete", SESSION_LINE, tries=60, since=since)
        return self.wait_screen(m, "the Main page",
                                lambda rows: row_with(rows, "System Date") and row_with(rows, "F10: Save & Reset"))

    def wait_screen(self, m, what, done):
        return m.wait_serial(what, lambda serial: screen(serial) if done(screen(serial)) else None)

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
            # End takes the focus to the last question; '+' steps its option in place.
            m.keys("end", gap=KEY_GAP)
            m.keys("kp_add", gap=KEY_GAP)
            self.wait_screen(m, "the new option", lambda rows: "[Off]" in (row_with(rows, "Num Lock at Boot") or ""))
            m.keys("f10", gap=KEY_GAP)
            m.wait_serial("the save question", lambda serial: True if "Save configuration and reset?" in
                          "".join(screen(serial)) else None)
            m.keys("ret", gap=KEY_GAP)  # Yes
            m.wait_log("Setup: text screen left for a reset")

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
            m.keys("down", gap=KEY_GAP)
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
            m.keys("f10", gap=KEY_GAP)
            m.wait_serial("the save question", lambda serial: True if "Save configuration and reset?" in
                          "".join(screen(serial)) else None)
            m.keys("ret", gap=KEY_GAP)  # Yes
            m.wait_log("Setup: text screen left for a reset")
            m.shutdown()
            _, setup = m.variables()[("Setup", SETUP_GUID)]
            self.assertEqual(list(setup[BOOT_PRIORITY_OFFSET:BOOT_PRIORITY_OFFSET + 5]), [3, 2, 1, 4, 5])


if __name__ == "__main__":
    unittest.main()
