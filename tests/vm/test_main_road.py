"""The main road through graphical setup on the stock firmware: DEL at power-on, every tab of the board's form
set, leaving without saving, and the boot menu at power-on.

The front end writes the road it takes to the debug log ("Setup: form N shown with R rows"), so each step
waits for the line that proves it, never for a fixed time."""
import unittest

from harness import FIRMWARE, Machine, MachineError

GLOBAL = "8be4df61-93ca-11d2-aa0d-00e098032b8c"
SETUP = ("Setup", "ec87d643-eba4-4bb5-a1e5-3f3e36b20da9")
# Bytes of "Setup" that the roads change: Fast Boot and Network Boot (checkboxes), Num Lock at Boot and
# Network Stack (one-ofs) and Host Name (string, 32 UCS-2 characters).
FAST_BOOT, PXE_BOOT, NUM_LOCK, NETWORK_STACK, HOST_NAME = 0xC8, 0x50, 0xCA, 0x51, 0x60
# The board's top-level forms, in tab order; the start form is Main.
TABS = [10003, 10004, 10009, 10010, 10013, 10015, 10016, 10017, 10018]
START_FORM = 10004
FORM_SHOWN = "Setup: form {} shown with "
# From the Boot page's first row (the wait) down to Num Lock at Boot: past the device order, Fast Boot and the
# logo.
TO_NUM_LOCK = ("down",) * 4
SESSION_UP = "Setup: graphical front end at "
POPUP_UP = "Setup: popup up"  # a popup's first pass is over: it takes the keys from here on


def press_until(m, key, text, tries=40, since=0):
    """Presses `key` until the log shows `text` past its first `since` characters (the power-on screen reads
    its keys every half second; a machine that reset holds its earlier boots' lines before that)."""
    for _ in range(tries):
        if text in m.log()[since:] or not m.running():
            break
        m.keys(key, gap=0.1)
    return m.wait_log(text)


def step(m, key, text, tries=5):
    """Presses `key` and waits for `text`; presses again when the key was dropped (the front end drops keys
    that queued up behind the one it reads, such as the last power-on keys)."""
    for _ in range(tries):
        m.keys(key)
        try:
            return m.wait_log(text, timeout=5)
        except MachineError:
            if not m.running():
                raise
    return m.wait_log(text, timeout=5)


def click_until(m, place, text, tries=5):
    """Clicks at `place` until the log shows `text` (the pointer's first reports after a page change may go
    to the page that was there)."""
    for _ in range(tries):
        m.click(*place)
        try:
            return m.wait_log(text, timeout=5)
        except MachineError:
            if not m.running():
                raise
    return m.wait_log(text, timeout=5)


def enter_setup(m):
    """DEL at this power-on, also when an earlier boot of the machine was in setup; the start form's line."""
    since = len(m.log())
    m.wait_log("SetupCore: started")
    press_until(m, "delete", SESSION_UP, since=since)
    return m.wait_log(FORM_SHOWN.format(START_FORM))


# Places on the 1024 x 768 screen: the middle of a tab (120 wide, 4 apart from 48, the bar at y 81..110), the
# Fast Boot switch on the Boot page, a dialog's Ok, the Network link and PXE switch (the page from y 111).
# A switch spans 392 to 456 (the page area starts at the screen's left); one that is off turns on by a click on
# its left half, where its knob is.
def tab_place(index):
    return (48 + 124 * index + 60, 95)


BOOT_TAB = tab_place(5)
FAST_BOOT_SWITCH = (408, 252)
DIALOG_OK = (563, 611)
ADVANCED_TAB = tab_place(3)
# A form page's rows start 5 below its top, 56 under the page area's (111): 35 high with 2 between them, a
# one-of's 38; a page opened from another has its 35-high header row first. Values stand at x 550.
NETWORK_LINK = (200, 111 + 56 + 5 + 4 * 37 + 17)
PXE_SWITCH = (550 + 16, 111 + 56 + 5 + 37 + 17)


def to_boot_tab(m):
    i = TABS.index(START_FORM)
    for form in TABS[i + 1:TABS.index(10015) + 1]:
        step(m, "right", FORM_SHOWN.format(form))


FRONT_PAGE_SHOWN = "Setup: front page shown"


def front_tile(place):
    """The middle of the front page's tile at `place` (0 first): a row of 195 x 122 tiles from (24, 555)."""
    return (24 + 195 * place + 97, 105 + 450 + 61)


def answer_ok(m):
    """Ok on the confirm dialog, which comes up with nothing focused: Tab moves onto Ok, Enter presses it."""
    m.keys("tab", "ret", gap=0.3)


def to_front_page(m):
    """Esc on a tab's page and Ok on "Quit without saving?": the changes go and the front page is shown."""
    step(m, "esc", "Setup: exit question shown")
    m.wait_log(POPUP_UP)
    answer_ok(m)
    m.wait_log(FRONT_PAGE_SHOWN)


def leave_without_saving(m):
    """Esc on a tab's page: Ok on "Quit without saving?" when the front end asks it, which leads to the front
    page; its Exit tile (the second in table order) leaves setup."""
    if step(m, "esc", "Setup: exit ").startswith("question"):
        m.wait_log(POPUP_UP)
        answer_ok(m)
        m.wait_log(FRONT_PAGE_SHOWN)
        click_until(m, front_tile(1), "Setup: front page tile 1 chosen")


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
                step(m, "right", FORM_SHOWN.format(form))
            walked = shown_forms(m.log(), start)
            self.assertEqual(walked, TABS[i + 1:] + TABS[:i + 1])
            m.screenshot()
            leave_without_saving(m)
            m.wait_log("bootapp: started as ")
            self.assertEqual(session_count(m.log()), 1)
            self.assertNotIn("Setup: the front end had nothing to show", m.log())

    def test_values_changed_by_keys_are_listed_by_f10_saved_and_there_after_the_reset(self):
        with Machine() as m:
            enter_setup(m)
            # Boot: the wait (a number) and Num Lock (a one-of: On, Off).
            to_boot_tab(m)
            m.type("5", gap=0.5)  # the board's first power-on wait is 3 s
            m.keys("ret", *TO_NUM_LOCK, "ret", "down", "ret", gap=0.5)
            m.screenshot()
            # Advanced, Network Configuration: network boot (a checkbox), the stack on (IPv4), the host name.
            step(m, "left", FORM_SHOWN.format(10013))
            step(m, "left", FORM_SHOWN.format(10010))
            m.keys("down", "down", "down", "down", gap=0.5)
            step(m, "ret", FORM_SHOWN.format(10104))
            m.keys("ret", "down", "ret", "down", "ret", "down", gap=0.5)
            m.type("pc7", gap=0.5)
            m.keys("ret", gap=0.5)
            m.screenshot()
            listed = step(m, "f10", "Setup: save and reset lists ")
            m.wait_log(POPUP_UP)
            m.screenshot()
            self.assertTrue(listed.startswith("5 changes"), listed)
            m.keys("ret")
            # The reset, then the next boot goes through the board's applications to the power-off.
            m.wait_log("loader: calling the post-to-boot flow")
            m.wait_log("bootapp: last in the order, shutting down")
            m.wait_exit()
            variables = m.variables()
        setup = variables[SETUP][1]
        self.assertEqual(setup[PXE_BOOT], 1)
        self.assertEqual(setup[NUM_LOCK], 0)
        self.assertEqual(setup[NETWORK_STACK], 1)
        self.assertEqual(setup[HOST_NAME:HOST_NAME + 8], "pc7".encode("utf-16-le") + bytes(2))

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

    def test_by_mouse_a_tab_a_link_a_switch_and_f10_save(self):
        with Machine() as m:
            enter_setup(m)
            click_until(m, ADVANCED_TAB, FORM_SHOWN.format(10010))
            click_until(m, NETWORK_LINK, FORM_SHOWN.format(10104))
            # A click on the knob's half of the switch turns it.
            # A press on a page that is still sliding in only puts it in place: click until the switch turns.
            self.assertIn(" stored", click_until(m, PXE_SWITCH, "Setup: question "))
            m.screenshot()
            m.keys("f10")
            self.assertTrue(m.wait_log("Setup: save and reset lists ").startswith("1 changes"))
            m.wait_log(POPUP_UP)
            m.screenshot()
            m.click(*DIALOG_OK)
            m.wait_log("bootapp: last in the order, shutting down")
            m.wait_exit()
            variables = m.variables()
        self.assertEqual(variables[SETUP][1][PXE_BOOT], 1)

    def test_f5_loads_the_defaults(self):
        with Machine() as m:
            enter_setup(m)
            to_boot_tab(m)
            m.keys(*TO_NUM_LOCK, "ret", "down", "ret", gap=0.5)  # Num Lock: Off
            listed = step(m, "f10", "Setup: save and reset lists ")
            self.assertTrue(listed.startswith("1 changes"), listed)
            m.wait_log(POPUP_UP)
            m.keys("esc")
            step(m, "f5", POPUP_UP)
            answer_ok(m)
            # Num Lock is back at its default; what is left is the wait, whose default (10 s) is not the board's
            # first power-on value (3 s).
            listed = step(m, "f10", "Setup: save and reset lists ")
            m.screenshot()
            self.assertTrue(listed.startswith("1 changes"), listed)

    def test_f8_lists_the_boot_order_and_boots_the_item_named(self):
        with Machine() as m:
            m.wait_log("SetupCore: started")
            lines = int(press_until(m, "f8", "Setup: boot menu with ").split()[0])
            self.assertGreaterEqual(lines, 3)  # Boot0100, Boot0101, ..., Enter Setup
            m.wait_log(POPUP_UP)
            m.screenshot()
            # The second line is the second entry of BootOrder: Boot0101, whatever the variables' order.
            m.keys("down", gap=0.5)
            m.keys("ret")
            self.assertEqual(m.wait_log("bootapp: started as "), 'Boot0101 with load options "last"')

    def test_enter_setup_from_the_boot_menu_opens_main(self):
        with Machine() as m:
            m.wait_log("SetupCore: started")
            lines = int(press_until(m, "f8", "Setup: boot menu with ").split()[0])
            m.wait_log(POPUP_UP)
            for _ in range(lines - 1):  # the last line: Enter Setup
                m.keys("down", gap=0.3)
            m.keys("ret")
            m.wait_log(FORM_SHOWN.format(START_FORM))
            m.screenshot()

if __name__ == "__main__":
    unittest.main()
