"""The main road through graphical setup on the stock firmware: DEL at power-on, every tab of the board's form
set, leaving without saving, and the boot menu at power-on.

The front end writes the road it takes to the debug log ("Setup: form N shown with R rows"), so each step
waits for the line that proves it, never for a fixed time."""
import unittest

from harness import FIRMWARE, Machine

GLOBAL = "8be4df61-93ca-11d2-aa0d-00e098032b8c"
SETUP = ("Setup", "ec87d643-eba4-4bb5-a1e5-3f3e36b20da9")
# Bytes of "Setup" that the road changes: Fast Boot (checkbox), Num Lock at Boot (one-of), Network Stack
# (one-of) and Host Name (string, 32 UCS-2 characters).
FAST_BOOT, NUM_LOCK, NETWORK_STACK, HOST_NAME = 0xC8, 0xCA, 0x51, 0x60
# The board's top-level forms, in tab order; the start form is Main.
TABS = [10003, 10004, 10009, 10010, 10013, 10015, 10016, 10017, 10018]
START_FORM = 10004
FORM_SHOWN = "Setup: form {} shown with "
SESSION_UP = "Setup: graphical front end at "


def press_until(m, key, text, tries=40):
    """Presses `key` until the log shows `text` (the power-on screen reads its keys every half second)."""
    for _ in range(tries):
        if text in m.log() or not m.running():
            break
        m.keys(key, gap=0.1)
    return m.wait_log(text)


def enter_setup(m):
    m.wait_log("SetupCore: started")
    press_until(m, "delete", SESSION_UP)
    return m.wait_log(FORM_SHOWN.format(START_FORM))


# Places on the 1024 x 768 screen: the Boot tab, the Fast Boot switch on its page, the legend's F10 button.
BOOT_TAB = (16 + 5 * 154 + 75, 84)
FAST_BOOT_SWITCH = (16 + 392 + 32, 116 + 56 + 2 * 34 + 17)
LEGEND_F10 = (24 + 3 * 192 + 90, 740)


def to_boot_tab(m):
    i = TABS.index(START_FORM)
    for form in TABS[i + 1:TABS.index(10015) + 1]:
        m.keys("right")
        m.wait_log(FORM_SHOWN.format(form))


def leave_without_saving(m):
    """Esc on a tab's page: Ok on "Quit without saving?" when the front end asks it."""
    m.keys("esc")
    if m.wait_log("Setup: exit ").startswith("question"):
        m.keys("ret")


def shown_forms(log, since):
    """The forms shown after offset `since` of the log, in order."""
    forms = []
    for line in log[since:].splitlines():
        if line.startswith("Setup: form ") and " shown with " in line:
            forms.append(int(line.split()[2]))
    return forms


def session_count(log):
    return log.count(SESSION_UP)


@unittest.skipUnless((FIRMWARE / "bootapp.efi").exists(), "the board's boot application is not built")
class MainRoad(unittest.TestCase):
    def test_del_opens_main_every_tab_shows_and_leaving_boots_without_a_reset(self):
        with Machine() as m:
            rows = enter_setup(m)
            self.assertGreater(int(rows.split()[0]), 0)
            m.screenshot()
            start = len(m.log())
            # Right from Main walks every tab once and wraps back to the first; each key waits for its page,
            # since the front end drops keys that queue up behind the one it reads.
            i = TABS.index(START_FORM)
            for form in TABS[i + 1:] + TABS[:i + 1]:
                m.keys("right")
                m.wait_log(FORM_SHOWN.format(form))
            walked = shown_forms(m.log(), start)
            self.assertEqual(walked, TABS[i + 1:] + TABS[:i + 1])
            m.screenshot()
            leave_without_saving(m)
            m.wait_log("bootapp: started as ")
            self.assertEqual(session_count(m.log()), 1)
            self.assertNotIn("Setup: the front end had nothing to show", m.log())

    @unittest.skip("the Save & reset dialog is not in this build yet")
    def test_values_changed_by_keys_are_listed_by_f10_saved_and_there_after_the_reset(self):
        with Machine() as m:
            enter_setup(m)
            # Boot: the wait (a number), Fast Boot (a checkbox) and Num Lock (a one-of: On, Off).
            m.keys("right", "right", "right", "right", gap=0.3)
            m.wait_log(FORM_SHOWN.format(10015))
            m.type("3", gap=0.2)
            m.keys("ret", "down", "down", "ret", "down", "down", "ret", "down", "ret", gap=0.3)
            # Advanced, Network Configuration: the stack on (IPv4), then the host name.
            m.keys("left", gap=0.3)
            m.wait_log(FORM_SHOWN.format(10013))
            m.keys("left", gap=0.3)
            m.wait_log(FORM_SHOWN.format(10010))
            m.keys("down", "down", "down", "down", "ret", gap=0.3)
            m.wait_log(FORM_SHOWN.format(10104))
            m.keys("down", "ret", "down", "ret", "down", gap=0.3)
            m.type("pc7", gap=0.2)
            m.keys("ret", gap=0.3)
            m.screenshot()
            m.keys("f10")
            listed = m.wait_log("Setup: save and reset lists ")
            m.screenshot()
            self.assertTrue(listed.startswith("5 changes"), listed)
            m.keys("ret")
            # The reset, then the next boot goes through the board's applications to the power-off.
            m.wait_log("loader: calling the post-to-boot flow")
            m.wait_log("bootapp: last in the order, shutting down")
            m.wait_exit()
            variables = m.variables()
        setup = variables[SETUP][1]
        self.assertEqual(setup[FAST_BOOT], 1)
        self.assertEqual(setup[NUM_LOCK], 0)
        self.assertEqual(setup[NETWORK_STACK], 1)
        self.assertEqual(setup[HOST_NAME:HOST_NAME + 8], "pc7".encode("utf-16-le") + bytes(2))
        self.assertEqual(variables[("Timeout", GLOBAL)][1][:2], bytes([3, 0]))

    @unittest.skip("the exit question is not in this build yet")
    def test_leaving_without_saving_changes_nothing(self):
        with Machine() as m:
            enter_setup(m)
            to_boot_tab(m)
            m.keys("down", "down", "ret", gap=0.3)  # Fast Boot on
            leave_without_saving(m)
            m.wait_log("bootapp: last in the order, shutting down")
            m.wait_exit()
            variables = m.variables()
        if SETUP in variables:
            self.assertEqual(variables[SETUP][1][FAST_BOOT], 0)

    @unittest.skip("the Save & reset dialog is not in this build yet")
    def test_by_mouse_a_tab_a_switch_and_f10_save_and_the_defaults_come_back_with_f5(self):
        with Machine() as m:
            enter_setup(m)
            m.click(*BOOT_TAB)
            m.wait_log(FORM_SHOWN.format(10015))
            m.click(*FAST_BOOT_SWITCH)
            m.screenshot()
            m.click(*LEGEND_F10)
            m.wait_log("Setup: save and reset lists ")
            m.keys("ret")
            # The next boot: the switch was stored; F5 brings the defaults back, and they are saved too.
            m.wait_log("loader: calling the post-to-boot flow")
            enter_setup(m)
            m.keys("f5")
            m.keys("ret", gap=0.5)
            m.keys("f10")
            m.wait_log("Setup: save and reset lists ")
            m.keys("ret")
            m.wait_log("loader: calling the post-to-boot flow")
            m.wait_log("bootapp: last in the order, shutting down")
            m.wait_exit()
            variables = m.variables()
        self.assertEqual(variables[SETUP][1][FAST_BOOT], 0)

    @unittest.skip("the selection list is not in this build yet")
    def test_f8_lists_the_boot_order_and_boots_the_item_named(self):
        with Machine() as m:
            m.wait_log("SetupCore: started")
            press_until(m, "f8", "Setup: boot menu with ")
            listed = m.wait_log("Setup: boot menu with ")
            self.assertTrue(listed.startswith("3 lines"), listed)  # Boot0100, Boot0101, Enter Setup
            m.screenshot()
            # The second line is the second entry of BootOrder: Boot0101, whatever the variables' order.
            m.keys("down", gap=0.3)
            m.keys("ret")
            self.assertEqual(m.wait_log("bootapp: started as "), 'Boot0101 with load options "last"')

    @unittest.skip("the selection list is not in this build yet")
    def test_enter_setup_from_the_boot_menu_opens_main(self):
        with Machine() as m:
            m.wait_log("SetupCore: started")
            press_until(m, "f8", "Setup: boot menu with ")
            m.keys("up", gap=0.3)  # the last line: Enter Setup
            m.keys("ret")
            m.wait_log(FORM_SHOWN.format(START_FORM))
            m.screenshot()


if __name__ == "__main__":
    unittest.main()
