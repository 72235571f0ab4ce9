"""More of the main road in the firmware: a password set in setup is asked at the next power-on, the language
switched takes effect at once, the stock firmware's own form sets open from the Advanced page, the Last
Modified log shows what the last save recorded, and load defaults gives the defaults.

Each step waits for the debug-log line that proves it, never for a fixed time."""
import re
import time
import unittest

from harness import FIRMWARE, Machine, MachineError
from test_main_road import (FORM_SHOWN, POPUP_UP, SETUP, START_FORM, TABS, TO_NUM_LOCK, answer_ok, click_until,
                            enter_setup, step, to_boot_tab)

PASSWORDS = ("OrlZulSetup", "c811fa38-42c8-4579-a9bb-60e94eddfb34")
CHANGE_LOG = ("BiosEventLog", "4034591c-48ea-4cdc-864f-e7cb61cfd0f2")
# The password record: the user's field, then the administrator's, 20 UCS-2 characters each.
USER_PASSWORD_OFFSET, ADMIN_PASSWORD_OFFSET, PASSWORD_FIELD = 0, 40, 40
SECURITY_FORM, ADVANCED_FORM, BOOT_FORM, EXIT_FORM = 10016, 10010, 10015, 10018
# The Hardware Monitor page, whose last row is the shutdown temperature, and where it is kept.
MONITOR_FORM = 10013
MONITOR_SETUP, SHUTDOWN_TEMPERATURE = ("MonitorSetup", "8fa825fb-c87d-49e6-bfc9-4c8e2ecf71a7"), 2
# The Exit page's row of Save Values as User Defaults; Restore User Defaults is the next one.
SAVE_USER_DEFAULTS_ROW = 5
# The reset button that loads the manufacturing defaults, the last row before the Boot Override rows.
RESET_BUTTON_ROW = 7
# The overclocking settings and the place of CPU Core Voltage (mV) in them.
OC_SETUP, CORE_VOLTAGE = ("OcSetup", "3e500872-bbd3-41fa-b5c5-923a34f1d148"), 2
# Boot: Num Lock at Boot (1 on, the default) and the five places of Boot Device Priority.
NUM_LOCK, BOOT_PRIORITY = 0xCA, 0xC0
# The bottom bar's Last Modified button and the Ok button of a change list.
LAST_MODIFIED = (518, 721)
IPV4 = "IPv4 Network Configuration"
SECURE_BOOT = "Secure Boot Configuration"
# Secure Boot Mode, a question without storage, on the form set's first form: its third row, the Custom
# Secure Boot Options link (shown only in custom mode) the fourth.
SECURE_BOOT_MODE, SECURE_BOOT_FORM, MODE_ROW, CUSTOM_OPTIONS_ROW = 4097, 1, 3, 4
# RAM Disk's Disk Memory Type, without storage too, is the first row its form focuses.
RAM_DISK, DISK_MEMORY_TYPE, RAM_DISK_FORM = "RAM Disk Configuration", 8196, 4096
LISTED = re.compile(r"(\d+) listed as row (\d+): (.*)")


def to_tab(m, form):
    """Right from the start form to the tab of `form`."""
    i = TABS.index(START_FORM)
    for shown in TABS[i + 1:TABS.index(form) + 1]:
        step(m, "right", FORM_SHOWN.format(shown))


def save_and_reset(m):
    """F10, then Ok on the Save & reset list; returns the number of changes it listed."""
    listed = step(m, "f10", "Setup: save and reset lists ")
    m.wait_log(POPUP_UP)
    m.screenshot()
    m.keys("ret")
    return int(listed.split()[0])


def to_advanced_form_sets(m):
    """Into setup and on to the Advanced tab; {title: row} of the form sets it lists."""
    enter_setup(m)
    to_tab(m, ADVANCED_FORM)
    return listed_form_sets(m.log())


def listed_form_sets(log):
    """{title: row} of the form sets that the Advanced page lists."""
    rows = {}
    for line in log.splitlines():
        found = LISTED.search(line)
        if found:
            rows[found.group(3).strip()] = int(found.group(2))
    return rows


@unittest.skipUnless((FIRMWARE / "bootapp.efi").exists(), "the board's boot application is not built")
class FrontEndMore(unittest.TestCase):
    def test_a_user_password_set_in_setup_is_asked_at_the_next_power_on(self):
        with Machine(keep_on_shutdown=True) as m:
            enter_setup(m)
            to_tab(m, SECURITY_FORM)
            # The administrator's password has the focus; the user's is the next row.
            m.keys("down", gap=0.5)
            m.keys("ret")
            m.wait_log(POPUP_UP)
            m.type("abc12", gap=0.2)
            m.keys("tab", gap=0.3)
            m.type("abc12", gap=0.2)
            m.keys("tab", gap=0.3)
            m.screenshot()
            m.keys("ret")
            self.assertEqual(m.wait_log("Setup: password dialog of question ").split(": ")[-1], "Success")
            # The change list names the password by whether one is set, never by what it is.
            self.assertEqual(save_and_reset(m), 1)
            # The reset: the power-on asks; a wrong password is refused, the right one boots.
            m.wait_log("Password: asked")
            m.screenshot()
            m.type("wrong", gap=0.2)
            m.keys("ret")
            m.wait_log("Password: refused, 2 tries left")
            self.assertNotIn("bootapp: started as ", m.log())
            m.keys("ret", gap=0.5)  # the refusal stays until Enter
            m.type("abc12", gap=0.2)
            m.keys("ret")
            m.wait_log("Password: accepted")
            m.wait_log("bootapp: started as ")
            # The operating system does not reach the record.
            m.wait_log("bootapp: after boot services the password record is out of reach")
            m.wait_exit()
            attributes, record = m.variables()[PASSWORDS]
            log = m.variables()[CHANGE_LOG][1].decode("utf-16-le")
        self.assertIn("User Password [Not Installed]->[Installed]", log.split("\0"))
        self.assertNotIn("abc12", log.lower())
        # The user's field holds its salted hash (marker first), never the password; the administrator's stays
        # empty; the record has no runtime access.
        self.assertEqual(attributes, 3)
        user = record[USER_PASSWORD_OFFSET:USER_PASSWORD_OFFSET + PASSWORD_FIELD]
        self.assertEqual(user[:3], b"\x50\x01\x0d")
        self.assertNotIn("abc12".encode("utf-16-le"), user.lower())
        self.assertEqual(record[ADMIN_PASSWORD_OFFSET:ADMIN_PASSWORD_OFFSET + PASSWORD_FIELD], bytes(PASSWORD_FIELD))

    def test_french_chosen_on_main_shows_at_once(self):
        with Machine() as m:
            enter_setup(m)
            # Away and back, so that the keys are read from here on (the first after the start may be dropped).
            step(m, "right", FORM_SHOWN.format(TABS[TABS.index(START_FORM) + 1]))
            step(m, "left", FORM_SHOWN.format(START_FORM))
            # System Language is below the date and time rows, which take the focus first: its drop-down,
            # then Français.
            m.keys("down", "down", "ret", "down", "ret", gap=0.5)
            m.wait_log("Setup: question ")
            self.assertTrue(m.wait_log("Setup: language ").startswith("fr"))
            # The tabs and the page carry the new words: the next tab's page is built in French too.
            m.screenshot()
            step(m, "left", FORM_SHOWN.format(TABS[TABS.index(START_FORM) - 1]))
            step(m, "right", FORM_SHOWN.format(START_FORM))
            m.screenshot()

    def test_the_last_modified_log_shows_the_changes_after_f10_and_the_reset(self):
        with Machine() as m:
            enter_setup(m)
            to_boot_tab(m)
            m.keys(*TO_NUM_LOCK, "ret", "down", "ret", gap=0.5)  # Num Lock: Off
            self.assertEqual(save_and_reset(m), 1)
            start = len(m.log())
            enter_setup(m)
            click_until(m, LAST_MODIFIED, "Setup: last modified shown")
            m.wait_log(POPUP_UP)
            m.screenshot()
            self.assertNotIn("Setup: the change log was not stored", m.log()[:start])

    def test_load_defaults_then_save_stores_the_defaults(self):
        with Machine() as m:
            enter_setup(m)
            to_boot_tab(m)
            m.keys(*TO_NUM_LOCK, "ret", "down", "ret", gap=0.5)  # Num Lock: Off
            self.assertEqual(save_and_reset(m), 1)
            enter_setup(m)
            step(m, "f5", POPUP_UP)
            answer_ok(m)
            # Num Lock back on, and the wait back at its default.
            self.assertGreaterEqual(save_and_reset(m), 1)
            m.wait_log("bootapp: last in the order, shutting down")
            m.wait_exit()
            setup = m.variables()[SETUP][1]
        self.assertEqual(setup[NUM_LOCK], 1)

    def test_an_order_is_reordered_from_its_prompt_and_saved(self):
        with Machine() as m:
            enter_setup(m)
            to_tab(m, BOOT_FORM)
            # Boot Device Priority is the second row: its list, and the third entry (CD/DVD) goes first.
            m.keys("down", gap=0.5)
            step(m, "ret", POPUP_UP)
            m.screenshot()
            m.keys("down", "down", gap=0.5)
            self.assertTrue(step(m, "ret", "Setup: order of question ").endswith("entry 2 first: Success"))
            m.screenshot()
            self.assertEqual(save_and_reset(m), 1)
            m.wait_log("bootapp: last in the order, shutting down")
            m.wait_exit()
            setup = m.variables()[SETUP][1]
        self.assertEqual(list(setup[BOOT_PRIORITY:BOOT_PRIORITY + 5]), [2, 1, 3, 4, 5])

    def test_the_reset_button_loads_the_manufacturing_defaults(self):
        with Machine() as m:
            enter_setup(m)
            to_tab(m, EXIT_FORM)
            m.keys(*["down"] * RESET_BUTTON_ROW, gap=0.5)
            self.assertEqual(step(m, "ret", "Setup: defaults of store "), "1 loaded: Success")
            m.screenshot()
            self.assertGreaterEqual(save_and_reset(m), 1)
            m.wait_log("bootapp: last in the order, shutting down")
            m.wait_exit()
            overclocking = m.variables()[OC_SETUP][1]
        # The store's value of the core voltage: 1150 mV (the standard default is 1200).
        self.assertEqual(int.from_bytes(overclocking[CORE_VOLTAGE:CORE_VOLTAGE + 2], "little"), 1150)

    def test_a_shutdown_temperature_above_100_is_kept_with_a_warning(self):
        with Machine() as m:
            enter_setup(m)
            to_tab(m, MONITOR_FORM)
            m.keys("end", gap=0.5)
            m.type("105", gap=0.3)
            step(m, "ret", "Setup: warning of question ")
            m.wait_log(POPUP_UP)
            m.screenshot()
            m.keys("ret")
            m.wait_log("Setup: warning of question ")  # told: the box is closed
            self.assertGreaterEqual(save_and_reset(m), 1)
            m.wait_log("bootapp: last in the order, shutting down")
            m.wait_exit()
            monitor = m.variables()[MONITOR_SETUP][1]
        self.assertEqual(monitor[SHUTDOWN_TEMPERATURE], 105)

    def test_restore_user_defaults_brings_back_what_was_saved_as_user_defaults(self):
        with Machine() as m:
            enter_setup(m)
            # Exit tab: Save Values as User Defaults, Ok.
            to_tab(m, EXIT_FORM)
            m.keys(*["down"] * SAVE_USER_DEFAULTS_ROW, "ret", gap=0.5)
            m.wait_log(POPUP_UP)
            answer_ok(m)
            m.wait_log("Setup: exit action ")
            saved = {k: v for k, v in m.variables().items() if k[0] == "UserDefaults"}
            self.assertTrue(saved, "no UserDefaults variable")
            # Num Lock off on the Boot tab, then Restore User Defaults: it is on again.
            for shown in reversed(TABS[TABS.index(BOOT_FORM):TABS.index(EXIT_FORM)]):
                step(m, "left", FORM_SHOWN.format(shown))
            m.keys(*TO_NUM_LOCK, "ret", "down", "ret", gap=0.5)
            m.wait_log("Setup: question ")
            for shown in TABS[TABS.index(BOOT_FORM) + 1:TABS.index(EXIT_FORM) + 1]:
                step(m, "right", FORM_SHOWN.format(shown))
            # Back on the Exit tab the focus is where it was left: Restore User Defaults is the next row.
            m.keys("down", "ret", gap=0.5)
            m.wait_log(POPUP_UP)
            answer_ok(m)
            m.wait_log("Setup: exit action ")
            save_and_reset(m)
            m.wait_log("bootapp: last in the order, shutting down")
            m.wait_exit()
            setup = m.variables()[SETUP][1]
        self.assertEqual(setup[NUM_LOCK], 1)


@unittest.skipUnless((FIRMWARE / "bootapp.efi").exists(), "the board's boot application is not built")
class StockFormSets(unittest.TestCase):
    """With a network card the stock firmware publishes its form sets; the Advanced page lists them."""

    def test_the_secure_boot_and_iscsi_forms_open_and_show_their_questions(self):
        with Machine(network=True) as m:
            rows = to_advanced_form_sets(m)
            print("listed:", rows)
            at = 0  # the focus: on the first row, then back on the row of the form set left
            for wanted in ("Secure Boot", "iSCSI"):
                titles = [t for t in rows if t.startswith(wanted)]
                self.assertTrue(titles, f"no {wanted} among {sorted(rows)}")
                m.keys(*(["down"] * (rows[titles[0]] - at)), gap=0.3)
                at = rows[titles[0]]
                before = len(m.log())
                step(m, "ret", " shown with ")
                form, count = shown_after(m.log(), before)
                m.screenshot()
                self.assertNotEqual(form, ADVANCED_FORM, wanted)
                self.assertGreater(count, 1, wanted)
                # Esc goes back to the Advanced page, which lists the form sets again.
                step(m, "esc", FORM_SHOWN.format(ADVANCED_FORM))

    def test_the_ipv4_form_opens_and_a_change_its_driver_does_not_handle_stands(self):
        # The network stack's IPv4 driver answers CHANGING with EFI_UNSUPPORTED: not handled there, so the
        # change stands (no refusal box), the driver hears CHANGED and the form shows the address rows.
        with Machine(network=True) as m:
            self.open_ipv4(m)
            m.screenshot()
            before = len(m.log())
            self.assertIn(" stored", step(m, "ret", "Setup: question "))
            self.assertIn("answered the change with Unsupported", m.log()[before:])
            m.screenshot()
            self.assertNotIn("Setup: refusal of question ", m.log())

    def test_secure_boot_custom_mode_is_taken_and_shows_the_custom_key_options(self):
        # Secure Boot Mode keeps no value in a store: the setup holds it, its driver hears the change, and the
        # link that only custom mode shows appears and opens the key options.
        with Machine(network=True) as m:
            self.open_form_set(m, SECURE_BOOT)
            self.assertIn(f"Setup: focus on row {MODE_ROW} of form {SECURE_BOOT_FORM}", m.log())
            # Enter opens the option list in place, Down and Enter take the second option.
            before = len(m.log())
            m.keys("ret", "down", "ret", gap=0.3)
            m.wait_log(f"Setup: question {SECURE_BOOT_MODE} of form {SECURE_BOOT_FORM} stored")
            log = m.log()[before:]
            self.assertNotIn("refused", log)
            self.assertNotIn("Setup: refusal of question ", log)
            step(m, "down", f"Setup: focus on row {CUSTOM_OPTIONS_ROW} of form {SECURE_BOOT_FORM}")
            m.screenshot()
            since = len(m.log())
            step(m, "ret", " shown with ")
            form, count = shown_after(m.log(), since)
            m.screenshot()
            self.assertNotEqual(form, SECURE_BOOT_FORM)
            self.assertGreater(count, 1)

    def test_ram_disk_takes_another_disk_memory_type(self):
        with Machine(network=True) as m:
            self.open_form_set(m, RAM_DISK)
            # Enter opens the option list in place, Down and Enter take the second option.
            before = len(m.log())
            m.keys("ret", "down", "ret", gap=0.3)
            m.wait_log(f"Setup: question {DISK_MEMORY_TYPE} of form {RAM_DISK_FORM} stored")
            m.screenshot()
            self.assertNotIn("Setup: refusal of question ", m.log()[before:])

    def open_ipv4(self, m):
        self.open_form_set(m, IPV4)

    def open_form_set(self, m, title):
        rows = to_advanced_form_sets(m)
        self.assertIn(title, rows)
        focus_row(m, ADVANCED_FORM, rows[title])
        step(m, "ret", " shown with ")


def focus_row(m, form, row, tries=40):
    """Down until the focus is on `row` of `form`, one key at a time: a key that comes while the page is
    busy is dropped with the keys queued behind it."""
    focus = re.compile(rf"Setup: focus on row (\d+) of form {form}\n")
    for _ in range(tries):
        rows = focus.findall(m.log())
        if rows and int(rows[-1]) == row:
            return
        m.keys("down")
        deadline = time.monotonic() + 5
        while len(focus.findall(m.log())) == len(rows) and time.monotonic() < deadline:
            time.sleep(0.05)
    raise AssertionError(f"the focus never reached row {row} of form {form}")


def shown_after(log, since):
    """(form, rows) of the first page shown after offset `since` of the log."""
    found = re.search(r"Setup: form (-?\d+) shown with (\d+) rows", log[since:])
    return (int(found.group(1)), int(found.group(2))) if found else (None, 0)


if __name__ == "__main__":
    unittest.main()
