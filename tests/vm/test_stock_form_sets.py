"""The stock firmware's own form sets from the Advanced page: each opens, a link on it opens the page below,
and Esc comes back to the row it left, with the form path above every page below the Advanced page. The
platform's file explorer, which some of them open from a driver callback, is refused with a box of the
graphical screen, and the page it was asked from stays as it was.

Each step waits for the debug-log line that proves it, never for a fixed time."""
import re
import unittest

from harness import FIRMWARE, Machine, MachineError
from test_frontend_more import ADVANCED_FORM, shown_after, to_advanced_form_sets
from test_main_road import FORM_SHOWN, POPUP_UP, step

RAM_DISK, TLS = "RAM Disk Configuration", "Tls Auth Configuration"
REFUSED = "SetupCore: SendForm of "


def focused(m, form):
    """The row of `form` that the log shows focused last, or None."""
    rows = re.findall(rf"Setup: focus on row (\d+) of form {form}\n", m.log())
    return int(rows[-1]) if rows else None


def focus_row(m, form, row, tries=30):
    """Moves the focus with Up and Down until the log shows it on `row` of `form`; False when it does not get
    there (a row that takes no focus)."""
    for _ in range(tries):
        now = focused(m, form)
        if now == row:
            return True
        before = len(m.log())
        m.keys("down" if now is None or now < row else "up")
        try:
            m.wait_log(f" of form {form}\n", timeout=3)
        except MachineError:
            if not m.running():
                raise
        if focused(m, form) == now and len(m.log()) == before:
            return False  # the end of the page
    return focused(m, form) == row


def links_after(log, since, form):
    """The rows of `form` that link to another page, as the page built after offset `since` lists them."""
    return [int(r) for r in re.findall(rf"Setup: row (\d+) of form {form} links to page", log[since:])]


def open_listed(m, rows, title):
    """Enter on the Advanced page's row of `title`; the form that opens and where its log begins."""
    assert focus_row(m, ADVANCED_FORM, rows[title]), title
    since = len(m.log())
    step(m, "ret", " shown with ")
    return shown_after(m.log(), since)[0], since


def explorer_refused(m):
    """Enter on a link whose driver opens the platform's file explorer: the explorer's SendForm is refused with
    the box, whose Ok goes back to the page."""
    m.keys("ret")
    assert m.wait_log(REFUSED) == "1 handles"
    m.wait_log(POPUP_UP)
    m.screenshot()
    m.keys("ret")
    m.wait_log("Setup: link ")


@unittest.skipUnless((FIRMWARE / "bootapp.efi").exists(), "the board's boot application is not built")
class StockFormSetPages(unittest.TestCase):
    def test_each_listed_form_set_opens_a_page_below_and_esc_comes_back_to_the_row_left(self):
        with Machine(network=True) as m:
            rows = to_advanced_form_sets(m)
            print("listed:", rows)
            self.assertGreater(len(rows), 5)
            deeper = {}
            for title in sorted(rows, key=rows.get):
                form, since = open_listed(m, rows, title)
                self.assertNotEqual(form, ADVANCED_FORM, title)
                path = re.search(rf"Setup: form path of form {form}: (.*)", m.log()[since:])
                self.assertEqual(path.group(1) if path else None, f"Advanced\\{title}")
                for row in links_after(m.log(), since, form):
                    if not focus_row(m, form, row, tries=12):
                        continue
                    below_since = len(m.log())
                    step(m, "ret", " shown with ")
                    below = shown_after(m.log(), below_since)[0]
                    if below in (None, form):
                        continue  # a link that its driver refused, or that runs something
                    path = re.search(rf"Setup: form path of form {below}: (.*)", m.log()[below_since:])
                    self.assertTrue(path and path.group(1).startswith(f"Advanced\\{title}\\"), (title, path))
                    deeper[title] = path.group(1)
                    m.screenshot()
                    # Back on the form set's page, the link left has the focus again.
                    step(m, "esc", FORM_SHOWN.format(form))
                    self.assertEqual(focused(m, form), row, title)
                    break
                step(m, "esc", FORM_SHOWN.format(ADVANCED_FORM))
                self.assertEqual(focused(m, ADVANCED_FORM), rows[title], title)
            print("a page below:", deeper)
            # Secure Boot's page below shows only in its custom mode, which a scenario of its own chooses.
            self.assertLessEqual({"RAM Disk Configuration", "Tls Auth Configuration", "iSCSI Configuration"},
                                 set(deeper))

    def test_the_file_explorer_of_the_ram_disk_is_refused_and_the_page_stays(self):
        with Machine(network=True) as m:
            rows = to_advanced_form_sets(m)
            form, since = open_listed(m, rows, RAM_DISK)
            # "Create raw", then "Create from file".
            links = links_after(m.log(), since, form)
            self.assertGreaterEqual(len(links), 2)
            self.assertTrue(focus_row(m, form, links[1]))
            explorer_refused(m)
            # The driver publishes its form again after the call: the page is built again, under the
            # Advanced page still, with the focus on the row it was asked from.
            m.wait_log(f"Setup: form {form} built again with ")
            self.assertEqual(focused(m, form), links[1])
            path = re.findall(rf"Setup: form path of form {form}: (.*)", m.log())
            self.assertEqual(path[-1], f"Advanced\\{RAM_DISK}")
            # The rebuilt page has been drawn once the focus has moved on from it.
            step(m, "up", f" of form {form}\n")
            m.screenshot()
            step(m, "esc", FORM_SHOWN.format(ADVANCED_FORM))
            self.assertEqual(focused(m, ADVANCED_FORM), rows[RAM_DISK])

    def test_the_file_explorer_of_a_tls_certificate_is_refused_and_every_page_back_is_whole(self):
        with Machine(network=True) as m:
            rows = to_advanced_form_sets(m)
            form, since = open_listed(m, rows, TLS)
            # Server CA Configuration, then Enroll Cert: each page's path holds every step above it.
            road = [form]
            for _ in range(2):
                links = links_after(m.log(), since, road[-1])
                self.assertTrue(links and focus_row(m, road[-1], links[0]), road)
                since = len(m.log())
                step(m, "ret", " shown with ")
                road.append(shown_after(m.log(), since)[0])
                path = re.search(rf"Setup: form path of form {road[-1]}: (.*)", m.log()[since:])
                self.assertTrue(path and path.group(1).startswith(f"Advanced\\{TLS}\\"), path)
                self.assertEqual(path.group(1).count("\\"), len(road), path.group(1))
            # Enroll Cert Using File.
            links = links_after(m.log(), since, road[-1])
            self.assertTrue(links and focus_row(m, road[-1], links[0]))
            explorer_refused(m)
            for form in reversed(road[:-1]):
                step(m, "esc", FORM_SHOWN.format(form))
                m.screenshot()
            step(m, "esc", FORM_SHOWN.format(ADVANCED_FORM))
            self.assertEqual(focused(m, ADVANCED_FORM), rows[TLS])
            m.screenshot()


if __name__ == "__main__":
    unittest.main()
