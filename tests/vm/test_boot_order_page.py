"""The Boot page's order list on the stock firmware: one row per place of BootOrder, each naming the option
there. The board's two boot applications lead the order, so the first two places name them; the Exit page's
Boot Override rows name them too, and the first one boots its application. The front page's own Boot page
shows the same order as picture buttons, and a drag there stores a new one."""
import re
import unittest

from harness import FIRMWARE, Machine
from test_main_road import (FORM_SHOWN, POPUP_UP, TABS, click_until, enter_setup, front_tile,
                            leave_without_saving, step, to_front_page)

BOOT_TILE = 3  # the front page's tiles in table order: setup, exit, shell, Boot page, BBS page
BOOT_PAGE_SHOWN = "Setup: boot page shown with "
# The Boot page's buttons: 530 x 50 from (340, 140), 60 apart.
FIRST_BUTTON, SECOND_BUTTON_LOW = (605, 165), (605, 240)


def boot_page_places(log):
    """The options the Boot page lists, by place, without the disk sizes in their names."""
    return [re.sub(r" \(\d+MB\) $", "", name)
            for _, name in re.findall(r"^Setup: boot page place (\d+): (.*)$", log, re.M)]


def pages_at_rest(m, timeout=10):
    """Waits until every page that the log says slides in is in its place: two equal dumps of a page on its way
    (the machine draws slower than the page moves) are not a settled screen."""
    def at_rest():
        log = m.log()
        return True if log.count(" slides in\n") <= log.count("Setup: page slide over\n") else None

    m._wait("the page slides to end", at_rest, timeout)


def settled_screenshot(m, before, tries=100):
    """A screenshot once the screen no longer shows `before`, no page is on its way and two dumps in a row
    agree."""
    pages_at_rest(m)
    last = before
    for _ in range(tries):
        path = m.screenshot()
        now = path.read_bytes()
        if now == last and now != before:
            return path
        last = now
    return path


@unittest.skipUnless((FIRMWARE / "bootapp.efi").exists(), "the board's boot application is not built")
class BootOrderPage(unittest.TestCase):
    def test_the_boot_page_names_the_board_applications_at_the_first_two_places(self):
        with Machine() as m:
            m.wait_log("loader: the board's 2 boot applications lead BootOrder")
            enter_setup(m)
            for form in TABS[TABS.index(10004) + 1:TABS.index(10015)]:
                step(m, "right", FORM_SHOWN.format(form))
            before = settled_screenshot(m, b"").read_bytes()
            step(m, "right", FORM_SHOWN.format(10015))
            # The rows are built before the page is shown, and the page may be built before its first visit:
            # its last build is read.
            log = m.log()
            built = log[max(log.rfind("Setup: Boot Option #1: "), 0):]
            places = re.findall(r"^Setup: Boot Option #(\d+): (.*)$", built, re.M)
            # Each name carries the size of the disk that holds the application.
            self.assertEqual([(n, re.sub(r" \(\d+MB\) $", "", name)) for n, name in places[:2]],
                             [("1", "Board first"), ("2", "Board second")])
            self.assertRegex(places[0][1], r"^Board first \(\d+MB\) $")
            rows = re.search(r"^Setup: option list of question 7940 shown as (\d+) rows$", built, re.M)
            # The stock firmware adds options of its own behind the board's.
            self.assertEqual(int(rows.group(1)), len(places))
            boot_page = settled_screenshot(m, before)
            print("Boot page:", boot_page)

            # The Exit page's Boot Override rows name the options in the same order; the first boots the
            # board's first application, which comes back to setup.
            for form in TABS[TABS.index(10015) + 1:]:
                step(m, "right", FORM_SHOWN.format(form))
            # The Exit page may have been built before its first visit: its last build is read.
            log = m.log()
            log = log[max(log.rfind("Setup: element 0 of list question 7947 shown as row "), 0):]
            links = re.findall(r"^Setup: element \d+ of list question 7947 shown as row (\d+): (.*)$", log, re.M)
            self.assertEqual([re.sub(r" \(\d+MB\) $", "", name) for _, name in links[:2]],
                             ["Board first", "Board second"])
            self.assertEqual(len(links), len(places))
            print("Exit page:", settled_screenshot(m, boot_page.read_bytes()))
            target, row = int(links[0][0]), 0
            while row < target:
                row = int(step(m, "down", "Setup: focus on row ").split()[0])
            self.assertEqual(row, target)
            m.keys("ret")
            m.wait_log('bootapp: started as Boot0100 with load options "first"')
            m.wait_log("bootapp: returning")
            print("Exit page after the boot:", settled_screenshot(m, b""))
            leave_without_saving(m)

    def test_the_front_pages_boot_page_takes_a_new_order_by_a_drag_and_stores_it(self):
        with Machine() as m:
            m.wait_log("loader: the board's 2 boot applications lead BootOrder")
            enter_setup(m)
            to_front_page(m)
            front = settled_screenshot(m, b"")
            print("Front page:", front)
            since = len(m.log())
            click_until(m, front_tile(BOOT_TILE), BOOT_PAGE_SHOWN)
            places = boot_page_places(m.log()[since:])
            self.assertEqual(places[:2], ["Board first", "Board second"])
            boot_page = settled_screenshot(m, front.read_bytes())
            print("Boot page:", boot_page)

            # The first button dragged past the middle of the second takes its place.
            m.drag(FIRST_BUTTON, SECOND_BUTTON_LOW, steps=16)
            m.wait_log("Setup: boot page order held, Boot0101 first")
            print("Boot page after the drag:", settled_screenshot(m, boot_page.read_bytes()))
            # Leaving asks "Save configuration and exit?"; Ok stores the order and goes back to the front page.
            step(m, "esc", POPUP_UP)
            m.keys("ret")
            m.wait_log("Setup: boot order of the Boot page stored")
            m.wait_log("Setup: front page shown")
            since = len(m.log())
            click_until(m, front_tile(BOOT_TILE), BOOT_PAGE_SHOWN)
            again = boot_page_places(m.log()[since:])
            self.assertEqual(again[:2], ["Board second", "Board first"])
            self.assertEqual(sorted(again), sorted(places))
            step(m, "esc", POPUP_UP)
            m.keys("ret")
            m.wait_log("Setup: front page shown")
            click_until(m, front_tile(1), "Setup: front page tile 1 chosen")
            # The flow boots in the stored order.
            m.wait_log('bootapp: started as Boot0101 with load options "last"')


if __name__ == "__main__":
    unittest.main()
