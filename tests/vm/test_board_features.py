"""The board's hardware modules in the machine: the monitor chip, the sensors, the processor and the DIMM
records come up from the board's volume, the DIMMs as the machine's SMBIOS table lists them; F7 in setup
switches to the one-page view with those readings and back to the Advanced mode; F6 opens the fan page, whose
Full Speed on the chassis fan is exactly five writes to the monitor's registers."""
import contextlib
import io
import re
import shutil
import subprocess
import tempfile
import time
import unittest
from pathlib import Path

from harness import BUILD, TIMEOUT_SCALE, Machine, MachineError
from test_boot_order_page import settled_screenshot
from test_main_road import SESSION_UP, click_until, step
from test_main_road import press_until as press_at_power_on

SHOTS = BUILD / "vm"


def settled_shot(m, name, unlike=None, timeout=30):
    """The screen once it differs from the shot `unlike` (when given), is not all black and two dumps in a row
    agree, saved under `name`; its path. Fails, naming the shot, when no such screen comes within `timeout`
    seconds or the machine stops."""
    from PIL import Image
    before = unlike.read_bytes() if unlike else b""
    end = time.monotonic() + timeout * TIMEOUT_SCALE
    while True:
        shot = settled_screenshot(m, before)
        if shot.read_bytes() != before and Image.open(shot).convert("L").getbbox():
            break
        if not m.running():
            raise MachineError(f"{name}: the machine stopped before the screen was drawn")
        if time.monotonic() >= end:
            what = f"still showed {unlike.name}" if shot.read_bytes() == before else "stayed black"
            raise MachineError(f"{name}: the screen {what} after {timeout * TIMEOUT_SCALE:.0f} s")
    path = SHOTS / name
    shutil.copyfile(shot, path)
    return path


def press_until(m, key, line, tries=10):
    """Presses a key until the log shows its effect: the session may still be building its screens. A key
    is pressed again only after its effect had time to show on a loaded machine: a second press of a key that
    toggles a screen would close it again."""
    for _ in range(tries):
        seen = m.log().count(line)
        m.keys(key)
        deadline = time.monotonic() + 10
        while time.monotonic() < deadline:
            if m.log().count(line) > seen:
                return
            time.sleep(0.1)
    raise AssertionError(f"{key} never gave {line!r}")


# The one-page view's "Boot Menu(F8)" button under its boot priority list; where a popup's band lies.
BOOT_MENU_BUTTON = (875, 654)
POPUP_BAND = (300, 240, 720, 320)


class _ScreenOnly:
    """A machine that only shows one picture: enough for the screenshot helpers."""

    def __init__(self, folder, colour):
        from PIL import Image
        self.picture = Path(folder) / "screen.png"
        Image.new("RGB", (64, 48), colour).save(self.picture)

    def log(self):
        return ""

    def _wait(self, what, done, timeout):
        return done()

    def running(self):
        return True

    def screenshot(self):
        return self.picture


class SettledShot(unittest.TestCase):
    def test_a_screen_that_stays_black_or_unchanged_fails_naming_the_shot(self):
        with tempfile.TemporaryDirectory() as folder:
            black = _ScreenOnly(folder, (0, 0, 0))
            with self.assertRaisesRegex(MachineError, "black.png: the screen stayed black"):
                settled_shot(black, "black.png", timeout=0.2)
            drawn = _ScreenOnly(folder, (40, 40, 40))
            with self.assertRaisesRegex(MachineError, "same.png: the screen still showed screen.png"):
                settled_shot(drawn, "same.png", unlike=drawn.picture, timeout=0.2)

    def test_a_drawn_screen_is_saved_under_its_name(self):
        with tempfile.TemporaryDirectory() as folder:
            SHOTS.mkdir(parents=True, exist_ok=True)
            path = settled_shot(_ScreenOnly(folder, (40, 40, 40)), "settled_shot_drawn.png")
            self.assertEqual(path.read_bytes(), (Path(folder) / "screen.png").read_bytes())


class BoardFeatures(unittest.TestCase):
    def test_hardware_modules_and_the_one_page_view(self):
        with Machine() as m:
            installed = m.wait_log("hwmonitor: installed, ", timeout=120)
            dimms, megabytes = map(int, re.match(r"(\d+) DIMMs, (\d+) MB", installed).groups())
            self.assertGreaterEqual(dimms, 1, installed)
            self.assertGreater(megabytes, 0, installed)
            # Main's system information names the same memory as the monitor, and the firmware's one version,
            # which the version line spells from the same numbers.
            main = m.wait_log("board-forms: main form: ")
            self.assertTrue(main.startswith("version 4801, "), main)
            self.assertIn(f", {megabytes} MB at ", main)
            m.wait_log("SetupCore: started")
            self.assertEqual(press_at_power_on(m, "delete", SESSION_UP), "1024x768")
            m.wait_log("Setup: form ")
            SHOTS.mkdir(parents=True, exist_ok=True)
            advanced = settled_shot(m, "board_advanced.png")
            press_until(m, "f7", "Setup: one-page view shown")
            # The view's fans and chart move on: the shot is taken once it is no longer the Advanced screen.
            view = screen_until(m, "board_one_page_view.png", lambda shot: differing_pixels(advanced, shot) > 0.2)
            self.assertIn('Setup: version line "Version 0.48.0001. Copyright (C) 2019"', m.log())
            # The view's "Boot Menu(F8)" button opens the boot menu; Esc closes it again.
            click_until(m, BOOT_MENU_BUTTON, "Setup: popup up")
            menu = screen_until(m, "board_one_page_boot_menu.png",
                                lambda shot: box_differs(view, shot, POPUP_BAND))
            m.keys("esc")
            screen_until(m, "board_one_page_after_menu.png", lambda shot: box_differs(menu, shot, POPUP_BAND))
            press_once(m, "f7", "Setup: one-page view left")
            # The frame is drawn again over the view's last picture once the view is gone: wait for it.
            back = screen_until(m, "board_advanced_again.png", lambda shot: differing_pixels(advanced, shot) < 0.01)
            # The fan page: back along the focus chain to CHA1 FAN, Enter; from Standard over Silent and Turbo
            # to Full Speed, applied.
            m.keys("f6")
            m.wait_log("Setup: Ventra page shown")
            focus(m, "up", "CHA1 FAN")
            press_once(m, "ret", "Setup: Ventra fan 15 chosen")
            for name in ("Silent", "Turbo", "Full Speed"):
                focus(m, "right", name)
            settled_shot(m, "board_ventra_page.png")
            before = len(m.log())
            press_once(m, "ret", "Setup: Ventra applied profile 4 to fan 15")
            writes = re.findall(r"hwmonitor: write (bank \d 0x[0-9a-f]{2} = 0x[0-9a-f]{2})", m.log()[before:])
            self.assertEqual(writes, ["bank 0 0x68 = 0x80", "bank 0 0x6b = 0xff", "bank 2 0x21 = 0x00",
                                      "bank 2 0x25 = 0x00", "bank 2 0x29 = 0x00"])
            m.keys("esc")
            m.wait_log("Setup: Ventra page left")
            # Back from the view the Advanced screen is as it was, but for the clock row that ticks on.
            self.assertGreater(differing_pixels(advanced, view), 0.2)
            self.assertLess(differing_pixels(advanced, back), 0.01)
            self.assertNotIn("hwmonitor: install failed", m.log())


# The fan page's places on the screen: its parts stand at their design places.
CHASSIS_FAN_BUTTON = (197, 337)
MANUAL_BUTTON = (667, 603)
UNDO_BUTTON, APPLY_BUTTON = (368, 686), (692, 686)
OPTIMIZE_ALL_BUTTON = (197, 264)
# The curve editor's box: 0..100 degrees across 495 pixels, 0..100 % duty up 246; a point is 21 pixels.
CURVE_BOX = (325, 244)
POINT_HALF = 10
SETUP_GUID = "ec87d643-eba4-4bb5-a1e5-3f3e36b20da9"
# "Ventra", the chassis fan's bytes: mode, profile, manual T1 and D1 in percent (mode 0).
CHASSIS_MODE, CHASSIS_PROFILE, CHASSIS_T1, CHASSIS_D1 = 0x12, 0x13, 0x1D, 0x1F
MANUAL = 3


def point_on_screen(degrees, duty):
    """Where the editor draws the point of (degrees, duty 0..255), as the page places it."""
    percent = int(duty * 100.0 / 255.0 + 0.5)
    return (CURVE_BOX[0] + degrees * 495 // 100 + POINT_HALF, CURVE_BOX[1] + 246 - percent * 246 // 100 + POINT_HALF)


def manual_curve(line):
    """(T1, D1), (T2, D2), (T3, D3) of a "manual curve" log line."""
    return [tuple(map(int, p.split("/"))) for p in line.split()[-3:]]


def last_reading(log):
    """The chassis fan's last speed reading that the page logged."""
    return int(re.findall(r"Setup: Ventra fan 15 reads (\d+) RPM", log)[-1])


def enter_setup(m):
    """DEL at power-on until this boot's session is up (a machine that reset has an earlier one in its log)."""
    since = len(m.log())
    m.wait_log("SetupCore: started")
    press_at_power_on(m, "delete", SESSION_UP, since=since)
    m.wait_log("Setup: form ")
    settled_screenshot(m, b"")


class FanCurve(unittest.TestCase):
    def test_a_dragged_point_reaches_the_chip_moves_the_reading_and_survives_a_reset(self):
        folder = Path(tempfile.mkdtemp(prefix="ventra-"))
        self.addCleanup(shutil.rmtree, folder, ignore_errors=True)
        store = folder / "vars.fd"
        with Machine(variables=store) as m:
            enter_setup(m)
            press_until(m, "f6", "Setup: Ventra page shown")
            click_until(m, CHASSIS_FAN_BUTTON, "Setup: Ventra fan 15 chosen")
            standard_rpm = int(m.wait_log("Setup: Ventra fan 15 reads ").split()[0])
            click_until(m, MANUAL_BUTTON, "Setup: Ventra applied profile 3 to fan 15")
            (t1, d1), (t2, d2), _ = manual_curve(m.wait_log("Setup: Ventra fan 15 profile 3 manual curve "))
            SHOTS.mkdir(parents=True, exist_ok=True)
            manual = settled_shot(m, "board_ventra_manual.png")

            # Undo puts a dragged point back: the next Apply programs the curve as it was.
            m.drag(point_on_screen(t2, d2), (point_on_screen(t2, d2)[0], point_on_screen(t2, d2)[1] - 30))
            moved = settled_shot(m, "board_ventra_undo_drag.png", unlike=manual)
            click_until(m, UNDO_BUTTON, "Setup: Ventra undo on fan 15")
            undone = settled_shot(m, "board_ventra_undone.png", unlike=moved)

            # Point 1 (the start point) up by a fifth of the box: the fan runs faster at today's 45 degrees.
            start = point_on_screen(t1, d1)
            m.drag(start, (start[0], start[1] - 49))
            settled_shot(m, "board_ventra_dragged.png", unlike=undone)
            before = len(m.log())
            manual_rpm = last_reading(m.log())
            click_until(m, APPLY_BUTTON, "Setup: Ventra applied profile 3 to fan 15")
            (nt1, nd1), (nt2, _), (nt3, _) = manual_curve(m.wait_log("Setup: Ventra fan 15 profile 3 manual curve "))
            self.assertEqual(nt1, t1)
            self.assertGreater(nd1, d1 + 40)
            rpm = int(m.wait_log("Setup: Ventra fan 15 reads ").split()[0])
            writes = dict(re.findall(r"hwmonitor: write (bank \d 0x[0-9a-f]{2}) = 0x([0-9a-f]{2})", m.log()[before:]))
            # Fan 2's start temperature and duty, middle and full-speed temperatures.
            self.assertEqual(int(writes["bank 0 0x69"], 16), nt1)
            self.assertEqual(int(writes["bank 0 0x6b"], 16), nd1)
            self.assertEqual(int(writes["bank 2 0x20"], 16), nt2)
            self.assertEqual(int(writes["bank 0 0x6a"], 16), nt3)
            self.assertGreater(rpm, manual_rpm)
            self.assertGreater(standard_rpm, 0)
            settled_shot(m, "board_ventra_applied.png")

            # Optimize All builds the table again from the setup's values: the applied curve stays.
            click_until(m, OPTIMIZE_ALL_BUTTON, "Setup: Ventra optimized all fans")
            m.keys("esc")
            m.wait_log("Setup: Ventra page left")
            m.keys("f10")
            m.wait_log("Setup: save and reset lists ")
            m.wait_log("Setup: popup up")
            m.keys("ret")
            m.wait_log("loader: calling the post-to-boot flow")
            m.wait_log("bootapp: last in the order, shutting down")
            m.wait_exit()
            ventra = m.variables()[("Ventra", SETUP_GUID)][1]
        self.assertEqual(ventra[CHASSIS_PROFILE], MANUAL)
        self.assertEqual(ventra[CHASSIS_T1], nt1)
        self.assertEqual(ventra[CHASSIS_D1], int(nd1 * 100.0 / 255.0 + 0.5))

        # After the reset the board programs the saved curve at power-on: the chip holds what Apply wrote and
        # the fan runs as fast as it ran then. The page opens on the curve as it was applied.
        with Machine(variables=store) as m:
            programmed = m.wait_log("hwmonitor: fans programmed from the stored settings: ", timeout=120)
            self.assertIn("fan 2 profile 3", programmed)
            self.assertIn(f"(manual {nt1}/{nd1} {nt2}/", programmed)
            boot_writes = dict(re.findall(r"hwmonitor: write (bank \d 0x[0-9a-f]{2}) = 0x([0-9a-f]{2})",
                                          m.log()[:m.log().index("hwmonitor: fans programmed")]))
            for register in ("bank 0 0x69", "bank 0 0x6b", "bank 2 0x20", "bank 0 0x6a"):
                self.assertEqual(boot_writes[register], writes[register], register)
            enter_setup(m)
            press_until(m, "f6", "Setup: Ventra page shown")
            curve = manual_curve(m.wait_log("Setup: Ventra fan 15 profile 3 manual curve "))
            self.assertEqual(curve[0], (nt1, nd1))
            click_until(m, CHASSIS_FAN_BUTTON, "Setup: Ventra fan 15 chosen")
            self.assertEqual(int(m.wait_log("Setup: Ventra fan 15 reads ").split()[0]), rpm)
            settled_shot(m, "board_ventra_after_reset.png")
# The one-page view's fan panel: the CPU fan's profile value, and the graph of the fans' curves; its
# Information panel, which the fan page covers and which stays as it was.
VIEW_CPU_PROFILE = (306, 482, 476, 508)
VIEW_FAN_GRAPH = (492, 470, 728, 582)
VIEW_INFORMATION = (20, 90, 340, 220)


class FanPageUnderView(unittest.TestCase):
    def test_the_view_below_shows_the_profile_and_curve_the_fan_page_applied(self):
        SHOTS.mkdir(parents=True, exist_ok=True)
        with Machine() as m:
            enter_setup(m)
            press_until(m, "f7", "Setup: one-page view shown")
            entered = m.screenshot()
            view = screen_until(m, "board_view_before_fan_page.png",
                                lambda shot: box_differs(entered, shot, VIEW_FAN_GRAPH))
            # The fan page over the view opens on the CPU fan, its profile's button focused: on to Full Speed.
            press_until(m, "f6", "Setup: Ventra page shown")
            for name in ("Silent", "Turbo", "Full Speed"):
                focus(m, "right", name)
            # Standard is still the profile in use: its caption reads in the accent colour.
            chosen = screen_until(m, "board_ventra_before_full_speed.png",
                                  lambda shot: accent_pixels(shot, STANDARD_CAPTION) > 20)
            self.assertGreater(accent_pixels(chosen, STANDARD_CAPTION), 20, "Standard not marked in use")
            # Applied at once, and the view below refreshed with it.
            press_once(m, "ret", "Setup: Ventra refreshed the one-page view, profiles 4/")
            m.wait_log("Setup: Ventra applied profile 4 to fan 14")
            # The page as it shows Full Speed in use: Standard's caption no longer marked, another curve drawn.
            full = screen_until(m, "board_ventra_full_speed.png",
                                lambda shot: accent_pixels(shot, STANDARD_CAPTION) == 0
                                and box_differs(chosen, shot, CURVE_AREA))
            self.assertEqual(accent_pixels(full, STANDARD_CAPTION), 0, "Standard still marked in use")
            self.assertTrue(box_differs(chosen, full, CURVE_AREA), "the curve stayed")
            step(m, "esc", "Setup: Ventra page left")
            # The view is in sight again, and shows the profile's name and its curve as the page applied them.
            after = screen_until(m, "board_view_after_fan_page.png",
                                 lambda shot: not box_differs(view, shot, VIEW_INFORMATION)
                                 and box_differs(view, shot, VIEW_CPU_PROFILE)
                                 and box_differs(view, shot, VIEW_FAN_GRAPH))
            self.assertFalse(box_differs(view, after, VIEW_INFORMATION), "the fan page is still up")
            self.assertTrue(box_differs(view, after, VIEW_CPU_PROFILE), "the profile's name stayed")
            self.assertTrue(box_differs(view, after, VIEW_FAN_GRAPH), "the fan graph stayed")


# The Advanced frame's tab bar runs from 81 to 110, the selected tab's marker just above its end; the fan page's
# band, of the panel colour, covers it from 81 to 704.
TAB_MARKER_ROW, BAND_TOP, BAND_ROW, BAND_COLOUR = 108, 81, 116, (0x15, 0x1B, 0x22)
# The Standard button's caption, under its stop on the slider; the curve editor's area.
STANDARD_CAPTION = (292, 596, 366, 617)
CURVE_AREA = (325, 244, 840, 510)


def accent_pixels(shot, box):
    """How many pixels of the box (left, top, right, bottom) have the page's accent colour."""
    from PIL import Image
    image = Image.open(shot).convert("RGB").crop(box)
    return sum(1 for r, g, b in image.getdata() if r < 120 and g > 170 and b > 200)


def white_pixels(shot, box):
    """How many pixels of the box (left, top, right, bottom) are white: the tooltip's face."""
    from PIL import Image
    image = Image.open(shot).convert("RGB").crop(box)
    return sum(1 for p in image.getdata() if p == (255, 255, 255))


def press_once(m, key, line):
    """One key and its effect: pressed once, since on the fan page a second press would move on or press
    again."""
    m.keys(key)
    return m.wait_log(line, timeout=15)


def focus(m, key, name):
    """One key, and the control it gives the focus to."""
    press_once(m, key, f"Setup: Ventra focus {name}")


def accent_marker(shot):
    """The columns of the tab bar's accent marker (the selected tab) in a screenshot."""
    from PIL import Image
    image = Image.open(shot).convert("RGB")
    return [x for x in range(image.width) if image.getpixel((x, TAB_MARKER_ROW))[2] > 200]


class FanPageKeys(unittest.TestCase):
    def test_tab_walks_the_page_in_order_the_focus_shows_and_points_tell_their_values(self):
        try:
            from PIL import Image  # noqa: F401
        except ImportError:
            self.skipTest("python3-pil is not installed")
        SHOTS.mkdir(parents=True, exist_ok=True)
        with Machine() as m:
            enter_setup(m)
            # The Advanced screen once its tab bar shows the selected tab.
            advanced = screen_until(m, "board_ventra_under.png", accent_marker)
            marker = accent_marker(advanced)
            self.assertTrue(marker, "no tab marker on the Advanced screen")
            press_until(m, "f6", "Setup: Ventra page shown")
            # The band starts at its place over the tab bar's lower part: the dimmed screen above it.
            page = screen_until(m, "board_ventra_band.png",
                                lambda shot: near(pixel(shot, (50, BAND_TOP)), BAND_COLOUR, slack=0))
            self.assertEqual(pixel(page, (50, BAND_TOP)), BAND_COLOUR)
            self.assertNotEqual(pixel(page, (50, BAND_TOP - 1)), BAND_COLOUR)
            self.assertEqual(pixel(page, (marker[0] + 2, TAB_MARKER_ROW)), BAND_COLOUR)
            self.assertEqual(pixel(page, (50, BAND_ROW)), BAND_COLOUR)

            # Tab from the CPU fan's profile round the whole chain; the CPU fan has no mode switch, and Undo,
            # Apply and Fan off cannot be pressed now.
            for name in ("Silent", "Turbo", "Full Speed", "Manual", "Exit", "Optimize All", "CPU FAN"):
                focus(m, "tab", name)
            focus_lines = re.findall(r"Setup: Ventra focus ([^\n]*)", m.log())
            self.assertEqual(focus_lines[-1], "CPU FAN", focus_lines)
            # The focused button is filled with the accent colour.
            shot = screen_until(m, "board_ventra_focus_fan.png", lambda shot: pixel(shot, (140, 310))[2] > 150)
            r, g, b = pixel(shot, (140, 310))
            self.assertGreater(b, 150, (r, g, b))
            focus(m, "tab", "CHA1 FAN")
            focus(m, "tab", "Standard")

            # Manual brings the inner points into the chain; a focused point shows its values under it.
            for name in ("Silent", "Turbo", "Full Speed", "Manual"):
                focus(m, "tab", name)
            press_once(m, "ret", "Setup: Ventra applied profile 3 to fan 14")
            curve = manual_curve(m.wait_log("Setup: Ventra fan 14 profile 3 manual curve "))
            for name in ("Full Speed", "Turbo", "Silent", "Standard", "point 3"):
                focus(m, "up", name)
            x, y = point_on_screen(*curve[2])
            below = (x - 10, y + 15, x + 120, y + 45)
            shot = screen_until(m, "board_ventra_point_focus.png", lambda shot: white_pixels(shot, below) > 400)
            self.assertGreater(white_pixels(shot, below), 400)

            # The pointer resting on point 2 shows its tooltip under the pointer.
            x, y = point_on_screen(*curve[1])
            m.move(x, y)
            under = (x, y + 32, x + 120, y + 60)
            shot = screen_until(m, "board_ventra_point_hover.png", lambda shot: white_pixels(shot, under) > 400)
            self.assertGreater(white_pixels(shot, under), 400)
            step(m, "esc", "Setup: Ventra page left")


# The one-page view's boot priority column: its first two rows' middles, and the box of its first rows.
BOOT_ROW_0, BOOT_ROW_1 = (875, 401), (875, 465)
BOOT_LIST_BOX = (770, 385, 1010, 450)


class OnePageView(unittest.TestCase):
    def test_a_dragged_boot_priority_saved_is_what_boots_next(self):
        with Machine() as m:
            m.wait_log("loader: the board's 2 boot applications lead BootOrder")
            enter_setup(m)
            entered = m.screenshot()
            press_until(m, "f7", "Setup: one-page view shown with ")
            entries = int(re.search(r"one-page view shown with (\d+) boot entries", m.log()).group(1))
            self.assertGreaterEqual(entries, 2)
            # The memory's stored profile, chosen with "+", is put in use by the board's module.
            m.keys("kp_add")
            m.wait_log("hwmonitor: DRAM profile 1 in use")
            SHOTS.mkdir(parents=True, exist_ok=True)
            view = screen_until(m, "one_page_view.png", lambda shot: box_differs(entered, shot, BOOT_LIST_BOX))
            # "Board second" dragged above "Board first".
            for _ in range(5):
                m.drag(BOOT_ROW_1, (BOOT_ROW_0[0], BOOT_ROW_0[1] - 8), steps=12)
                try:
                    first = m.wait_log("Setup: boot priority dragged, first ", timeout=5)
                    break
                except MachineError:
                    pass
            self.assertEqual(first, str(0x101))
            screen_until(m, "one_page_view_dragged.png", lambda shot: box_differs(view, shot, BOOT_LIST_BOX))
            m.keys("f10")
            m.wait_log("Setup: boot priority taken into BootOrder")
            # The list names the two places that changed.
            self.assertEqual(m.wait_log("Setup: save and reset lists "), "2 changes")
            m.wait_log("Setup: popup up")
            screen_until(m, "one_page_view_changes.png", lambda shot: box_differs(view, shot, POPUP_BAND))
            m.keys("ret")
            # The next boot starts the second application first: it shuts the machine down at once.
            before = len(m.log())
            m.wait_log("loader: calling the post-to-boot flow")
            started = m.wait_log("bootapp: started as ")
            self.assertTrue(started.startswith("Boot0101"), started)
            m.wait_exit()
            self.assertNotIn("bootapp: started as Boot0100", m.log()[before:])
            variables = m.variables()
        order = variables[("BootOrder", "8be4df61-93ca-11d2-aa0d-00e098032b8c")][1]
        self.assertEqual(order[:4], bytes([0x01, 0x01, 0x00, 0x01]))


OC_PROFILE_ROW = (67, 371)  # the Tool tab's "O.C. Profile" action, the last of its rows
OC_SETUP = ("OcSetup", "3e500872-bbd3-41fa-b5c5-923a34f1d148")
CPU_RATIO_MODE, MANUAL_RATIO = 0, 1
POPUP_UP = "Setup: popup up"


def to_form(m, key, form, tries=12):
    """Presses `key` (left or right through the tabs) until the form is shown."""
    for _ in range(tries):
        m.keys(key)
        try:
            return m.wait_log(f"Setup: form {form} shown with ", timeout=4)
        except MachineError:
            if not m.running():
                raise
    return m.wait_log(f"Setup: form {form} shown with ", timeout=4)


def answer_popup(m, *keys):
    """Waits until the next popup takes keys, then presses them."""
    m.wait_log(POPUP_UP)
    m.keys(*keys, gap=0.3)


def open_profile_page(m):
    """Opens the O.C. profile page from the Tool tab; returns its first listing once it takes keys."""
    listed = click_until(m, OC_PROFILE_ROW, "Setup: O.C. profile lists ")
    m.wait_log("Setup: O.C. profile page shown")
    m.wait_log(POPUP_UP)
    return listed


class OcProfile(unittest.TestCase):
    def test_a_profile_on_the_stick_brings_the_values_back_and_the_stick_stays_clean(self):
        with Machine(usb={"README.TXT": b"the profile stick\n"}) as m:
            enter_setup(m)
            # Overclocking: the ratio mode to Manual, then save it as a profile from the Tool tab.
            to_form(m, "right", 10009)
            m.keys("ret", "down", "ret", gap=0.3)
            m.wait_log("Setup: question ")
            to_form(m, "left", 10017)
            self.assertTrue(open_profile_page(m).startswith("0 entries of fs"))
            SHOTS.mkdir(parents=True, exist_ok=True)
            page = settled_shot(m, "board_oc_profile.png")
            m.keys("f2")
            answer_popup(m)
            m.type("OC1", gap=0.3)
            m.screenshot(SHOTS / "board_oc_profile_edit_box.png")
            m.keys("ret")
            self.assertEqual(m.wait_log("Setup: O.C. profile save of "), "OC1.CMO: 0")
            m.wait_log(POPUP_UP)
            settled_shot(m, "board_oc_profile_saved.png", unlike=page)
            m.keys("ret")
            self.assertTrue(m.wait_log("Setup: O.C. profile lists ").startswith("1 entries"))
            # Ctrl+F2: the settings as text beside the profile, the changed ratio mode among them.
            m.keys("ctrl-f2")
            answer_popup(m)
            m.type("OC1", gap=0.3)
            m.keys("ret")
            self.assertTrue(m.wait_log("Setup: O.C. settings text save: ").startswith("0, "))
            answer_popup(m, "ret")
            # The page lists profiles only: the text file is not one of them.
            self.assertTrue(m.wait_log("Setup: O.C. profile lists ").startswith("1 entries"))
            m.keys("esc")
            answer_popup(m, "ret")
            m.wait_log("Setup: O.C. profile page left")

            # Another change, then the profile loaded: the ratio mode is Manual again.
            to_form(m, "right", 10009)
            m.keys("ret", "up", "ret", gap=0.3)
            m.wait_log("Setup: question ")
            to_form(m, "left", 10017)
            self.assertTrue(open_profile_page(m).startswith("1 entries"))
            settled_shot(m, "board_oc_profile_listed.png")
            m.keys("ret")
            answer_popup(m, "ret")
            m.wait_log("board-forms: profile imported")
            self.assertEqual(m.wait_log("Setup: O.C. profile load of "), "OC1.CMO: 0")
            answer_popup(m, "ret")
            m.keys("esc")
            answer_popup(m, "ret")
            m.wait_log("Setup: O.C. profile page left")
            m.keys("f10")
            m.wait_log("Setup: save and reset lists ")
            answer_popup(m, "ret")
            m.wait_log("loader: calling the post-to-boot flow")
            m.wait_log("bootapp: last in the order, shutting down")
            m.wait_exit()
            settings = m.variables()[OC_SETUP][1]
            stick = m.dir / "stick.img"
            check = subprocess.run(["fsck.fat", "-n", str(stick)], capture_output=True, text=True)
            profile = subprocess.run(["mtype", "-i", str(stick), "::/OC1.CMO"], capture_output=True).stdout
            listing = subprocess.run(["mtype", "-i", str(stick), "::/OC1_setting.txt"], capture_output=True).stdout
        self.assertEqual(settings[CPU_RATIO_MODE], MANUAL_RATIO)
        self.assertEqual(check.returncode, 0, check.stdout + check.stderr)
        self.assertEqual(len(profile), 20 + len(settings))
        self.assertEqual(profile[20:], settings)
        self.assertEqual(listing[:2], b"\xff\xfe")
        lines = listing[2:].decode("utf-16-le").splitlines()
        self.assertTrue(any("CPU Ratio Mode" in line and "Manual" in line for line in lines), lines[:20])


def tree_map_shot(m, name, timeout=30):
    """The tree map once it is on the screen: the frame's title in the header has gone (the page's header
    is one plain band)."""
    from PIL import Image
    end = time.monotonic() + timeout * TIMEOUT_SCALE
    while True:
        shot = settled_shot(m, name)
        if Image.open(shot).convert("RGB").crop((100, 15, 250, 50)).getcolors(1):
            return shot
        if time.monotonic() >= end:
            raise MachineError(f"{name}: the tree map was not drawn within {timeout * TIMEOUT_SCALE:.0f} s")


class TreeMap(unittest.TestCase):
    def test_a_question_added_in_the_tree_map_is_a_live_row_of_my_favorite(self):
        with Machine() as m:
            m.wait_log("SetupCore: started")
            press_at_power_on(m, "delete", SESSION_UP)
            m.wait_log("Setup: form 10004 shown with ")
            SHOTS.mkdir(parents=True, exist_ok=True)
            settled_shot(m, "board_tree_map_from.png")
            m.keys("f3")
            m.wait_log("Setup: tree map shown with ", timeout=60)
            shown = re.search(r"tree map shown with (\d+) tabs, (\d+) favourites", m.log())
            tabs, before = map(int, shown.groups())
            self.assertEqual(tabs, 8)  # the root's forms but My Favorite itself
            tree = tree_map_shot(m, "board_tree_map.png")
            # The note under the list shows the help of the question chosen: System Time's, then System
            # Language's, which is added twice and listed once.
            m.keys("down")
            self.assertEqual(m.wait_log("Setup: tree map note shows "), "60 characters of help")
            tree = settled_shot(m, "board_tree_map_help.png", unlike=tree)
            m.keys("down")
            self.assertEqual(m.wait_log("Setup: tree map note shows "), "32 characters of help")
            m.keys("ret", "ret", gap=0.3)
            self.assertEqual(m.wait_log("Setup: favourite added, "), f"{before + 1} in the list")
            self.assertEqual(m.wait_log("Setup: favourite added, "), f"{before + 1} in the list")
            settled_shot(m, "board_tree_map_added.png", unlike=tree)
            m.keys("esc")
            m.wait_log("Setup: tree map left")
            # My Favorite is the tab left of Main: its own subtitle, then the favourites' own questions.
            m.keys("left")
            rows = m.wait_log("Setup: form 10003 shown with ")
            self.assertEqual(rows, f"{1 + before + 1} rows")
            settled_shot(m, "board_my_favorite.png")


# The tree map's bar under the tree: the middles of its scroll-up, scroll-down and expand-all buttons.
TREE_SCROLL_UP, TREE_SCROLL_DOWN, TREE_EXPAND_ALL = (164, 641), (203, 641), (245, 641)


class TreeMapScrollButtons(unittest.TestCase):
    def test_the_bar_under_the_tree_pages_through_it_and_folds_it_open(self):
        with Machine() as m:
            m.wait_log("SetupCore: started")
            press_at_power_on(m, "delete", SESSION_UP)
            m.wait_log("Setup: form 10004 shown with ")
            SHOTS.mkdir(parents=True, exist_ok=True)
            press_until(m, "f3", "Setup: tree map shown with ")
            # The Advanced tab, every link folded open: the board's longest tree, 21 rows, in a view of 22.
            m.keys("left", "down", "down", gap=0.3)
            m.wait_log("Setup: tree map tab 10010 shows ")
            # The pointer rests on the button first: the next picture differs by what the click did.
            m.move(*TREE_EXPAND_ALL)
            shut = tree_map_shot(m, "board_tree_map_advanced.png")
            m.click(*TREE_EXPAND_ALL)
            rows = int(m.wait_log("Setup: tree map expanded all, ").split()[0])
            self.assertGreater(rows, int(shut_rows(m)))
            settled_shot(m, "board_tree_map_expanded.png", unlike=shut)
            # The whole tree is in view: a page down or up has nothing to scroll, the chosen row stays.
            m.click(*TREE_SCROLL_DOWN)
            self.assertEqual(m.wait_log("Setup: tree map scrolled to row "), "0, 0 shown first")
            m.click(*TREE_SCROLL_UP)
            self.assertEqual(m.wait_log("Setup: tree map scrolled to row "), "0, 0 shown first")
            m.click(*TREE_EXPAND_ALL)
            self.assertEqual(m.wait_log("Setup: tree map collapsed all, "), f"{shut_rows(m)} rows")


def shut_rows(m):
    """The row count the Advanced tab showed when it opened."""
    return re.search(r"tree map tab 10010 shows (\d+) rows", m.log()).group(1)


class TreeMapAcrossAReset(unittest.TestCase):
    def test_a_favourite_is_editable_and_still_there_after_a_reset(self):
        with Machine() as m:
            enter_setup(m)
            m.wait_log("Setup: form 10004 shown with ")
            SHOTS.mkdir(parents=True, exist_ok=True)
            settled_shot(m, "board_tree_map_reset_from.png")
            press_until(m, "f3", "Setup: tree map shown with ")
            before = int(re.search(r"tree map shown with \d+ tabs, (\d+) favourites", m.log()).group(1))
            m.keys("down", "down", "ret", gap=0.3)  # System Language
            self.assertEqual(m.wait_log("Setup: favourite added, "), f"{before + 1} in the list")
            m.keys("esc")
            m.wait_log("Setup: tree map left")
            m.keys("left")
            self.assertEqual(m.wait_log("Setup: form 10003 shown with "), f"{2 + before} rows")
            # The favourite is the question itself: its value changes from My Favorite.
            m.keys(*(["down"] * before), "ret", gap=0.5)
            m.keys("down", "ret", gap=0.5)  # English -> Français
            settled_shot(m, "board_my_favorite_edited.png")
            m.keys("f10")
            m.wait_log("Setup: save and reset lists ")
            m.wait_log("Setup: popup up")
            m.keys("ret")
            # After the reset the list is read back from "MyFav": the row is there again.
            enter_setup(m)
            m.wait_log("Setup: form 10004 shown with ")
            settled_shot(m, "board_my_favorite_reset_from.png")
            # The power-on keys may still be queued: the front end drops those behind the one it reads.
            press_until(m, "left", "Setup: form 10003 shown with ")
            self.assertEqual(m.log().rsplit("Setup: form 10003 shown with ", 1)[1].split()[0], str(2 + before))
            m.screenshot(SHOTS / "board_my_favorite_after_reset.png")
            m.shutdown()
            variables = m.variables()
        favourites = variables[("MyFav", "4034591c-48ea-4cdc-864f-e7cb61cfd0f2")][1]
        self.assertEqual(len(favourites), 6 * (before + 1))
        self.assertEqual(favourites[-2:], (10004).to_bytes(2, "little"))
        self.assertEqual(variables[("PlatformLang", "8be4df61-93ca-11d2-aa0d-00e098032b8c")][1][:2], b"fr")


# The one-page view: its header's language button and clock, the "Search on FAQ" button at the end of the
# bottom bar and the box it lies in; a spot inside the FAQ popup over it; the tuning pictures' box; the panel
# titles.
LANGUAGE_BUTTON, FAQ_BUTTON, CLOCK = (330, 65), (913, 721), (103, 61)
FAQ_BOX = (840, 708, 988, 734)
FAQ_POPUP_SPOT = (970, 697)
POPUP_FILL = (0xC5, 0xC6, 0xC8)
TUNING_BOX = (738, 165, 917, 245)
TITLE_BOX = (16, 88, 726, 108)
AWAY = (600, 692)


def pixel(path, place):
    from PIL import Image
    return Image.open(path).convert("RGB").getpixel(place)


def near(colour, wanted, slack=6):
    return all(abs(a - b) <= slack for a, b in zip(colour, wanted))


def screen_until(m, name, done, timeout=15):
    """Screenshots until `done(shot)` holds (the frame after an event may still be on its way); returns the
    last screenshot."""
    deadline = time.monotonic() + timeout
    while True:
        shot = m.screenshot(SHOTS / name)
        if done(shot) or time.monotonic() > deadline:
            return shot
        time.sleep(0.2)


def screen_when(m, place, wanted, name, timeout=15):
    """Screenshots until the pixel at `place` has the colour `wanted`; returns the last screenshot."""
    return screen_until(m, name, lambda shot: near(pixel(shot, place), wanted), timeout)


def wait_count_above(m, line, seen, failure, timeout=15):
    """Waits until the log holds `line` more than `seen` times; fails with `failure` when it does not."""
    deadline = time.monotonic() + timeout
    while m.log().count(line) <= seen:
        if time.monotonic() > deadline:
            raise AssertionError(failure)
        time.sleep(0.1)


@contextlib.contextmanager
def setup_pointer_away():
    """A machine in setup with the pointer parked away from every button, for the scenarios that read its
    screenshots (skipped without an image library)."""
    try:
        import PIL  # noqa: F401
    except ImportError:
        raise unittest.SkipTest("no image library to read the screen dump")
    SHOTS.mkdir(parents=True, exist_ok=True)
    with Machine() as m:
        enter_setup(m)
        m.move(*AWAY)
        yield m


def box_differs(a, b, box):
    from PIL import Image, ImageChops
    first, second = (Image.open(p).convert("RGB").crop(box) for p in (a, b))
    return ImageChops.difference(first, second).getbbox() is not None


class OnePageHeader(unittest.TestCase):
    def test_the_buttons_light_the_faq_pops_up_the_pictures_slide_and_the_language_changes(self):
        with setup_pointer_away() as m:
            press_until(m, "f7", "Setup: one-page view shown")
            first = screen_until(m, "board_one_page_header.png",
                                 lambda shot: not near(pixel(shot, FAQ_POPUP_SPOT), POPUP_FILL))
            # The view's own clock opens the date and time dialog; Esc closes it and nothing more: the view
            # behind does not take the same Esc and ask to leave setup.
            click_until(m, CLOCK, "Setup: date and time dialog")
            m.wait_log(POPUP_UP)
            m.screenshot(SHOTS / "board_one_page_clock_dialog.png")
            step(m, "esc", "Setup: date and time dialog closed")
            closed_at = len(m.log())
            m.move(*AWAY)
            # Under the pointer the button lights; the popup waits for a click.
            m.move(*FAQ_BUTTON)
            m.wait_log("Setup: one-page view FAQ button lit")
            self.assertNotIn(POPUP_UP, m.log()[closed_at:])
            lit = screen_until(m, "board_one_page_faq_lit.png", lambda shot: box_differs(first, shot, FAQ_BOX))
            self.assertTrue(box_differs(first, lit, FAQ_BOX))
            self.assertFalse(near(pixel(lit, FAQ_POPUP_SPOT), POPUP_FILL), pixel(lit, FAQ_POPUP_SPOT))
            # Clicked, the popup opens over the button; away, it goes.
            click_until(m, FAQ_BUTTON, "Setup: one-page view FAQ shown")
            popup = screen_when(m, FAQ_POPUP_SPOT, POPUP_FILL, "board_one_page_faq.png")
            self.assertTrue(near(pixel(popup, FAQ_POPUP_SPOT), POPUP_FILL), pixel(popup, FAQ_POPUP_SPOT))
            m.move(*AWAY)
            m.wait_log("Setup: one-page view FAQ hidden")
            gone = screen_until(m, "board_one_page_faq_gone.png",
                                lambda shot: not near(pixel(shot, FAQ_POPUP_SPOT), POPUP_FILL))
            self.assertFalse(near(pixel(gone, FAQ_POPUP_SPOT), POPUP_FILL), pixel(gone, FAQ_POPUP_SPOT))
            # The next tuning profile's badge and gauge come in through the two slideshows.
            before = m.screenshot(SHOTS / "board_one_page_tuning_before.png")
            step(m, "right", "Setup: tuning pictures show profile ")
            after = m.screenshot(SHOTS / "board_one_page_tuning_after.png")
            self.assertTrue(box_differs(before, after, TUNING_BOX))
            # The language button names what it does under the pointer, then lists the platform's languages;
            # the second one turns every text.
            m.move(*LANGUAGE_BUTTON)
            m.wait_log("Setup: one-page view language button lit")
            m.screenshot(SHOTS / "board_one_page_language_tooltip.png")
            click_until(m, LANGUAGE_BUTTON, "Setup: popup up")
            m.screenshot(SHOTS / "board_one_page_languages.png")
            m.keys("down", "ret", gap=0.5)
            self.assertTrue(m.wait_log("Setup: one-page view in language ").startswith("fr"))
            self.assertTrue(m.wait_log("Setup: language ").startswith("fr"))  # and the frame behind it
            m.move(*AWAY)
            french = screen_until(m, "board_one_page_french.png", lambda shot: box_differs(gone, shot, TITLE_BOX))
            self.assertTrue(box_differs(gone, french, TITLE_BOX))
            # Back in the Advanced mode the frame speaks the same language.
            m.keys("f7")
            m.wait_log("Setup: one-page view left")


# The buttons that open the fan page: the Advanced frame's in its header, the one-page view's under the fan
# rows. The tooltip hangs 32 pixels under the pointer; a spot inside its white box.
FRAME_FAN_BUTTON, VIEW_FAN_BUTTON = (690, 56), (453, 654)
TOOLTIP_BELOW, TOOLTIP_SPOT = 32, (3, 3)
WHITE = (0xFF, 0xFF, 0xFF)


class FanPageTooltip(unittest.TestCase):
    def test_the_fan_page_buttons_explain_themselves_under_the_pointer(self):
        with setup_pointer_away() as m:
            for button, name in ((FRAME_FAN_BUTTON, "board_frame_fan_tooltip.png"),
                                 (VIEW_FAN_BUTTON, "board_one_page_fan_tooltip.png")):
                if button == VIEW_FAN_BUTTON:
                    press_until(m, "f7", "Setup: one-page view shown")
                    m.move(*AWAY)
                shown = m.log().count("Setup: fan page tooltip shown at ")
                m.move(*button)
                wait_count_above(m, "Setup: fan page tooltip shown at ", shown, f"no tooltip at {button}")
                place = re.findall(r"Setup: fan page tooltip shown at (\d+),(\d+)", m.log())[-1]
                self.assertEqual(tuple(map(int, place)), (button[0], button[1] + TOOLTIP_BELOW))
                spot = (button[0] + TOOLTIP_SPOT[0], button[1] + TOOLTIP_BELOW + TOOLTIP_SPOT[1])
                shot = screen_when(m, spot, WHITE, name)
                self.assertTrue(near(pixel(shot, spot), WHITE), pixel(shot, spot))
                hidden = m.log().count("Setup: fan page tooltip hidden")
                m.move(*AWAY)
                wait_count_above(m, "Setup: fan page tooltip hidden", hidden, f"the tooltip of {button} stayed")
                gone = screen_until(m, name.replace(".png", "_gone.png"),
                                    lambda shot: not near(pixel(shot, spot), WHITE))
                self.assertFalse(near(pixel(gone, spot), WHITE), pixel(gone, spot))
            m.screenshot(SHOTS / "board_one_page_view_finished.png")
            m.keys("f7")
            m.wait_log("Setup: one-page view left")


def differing_pixels(a, b):
    """The share of the screen's pixels that differ between two screenshots."""
    from PIL import Image, ImageChops
    first, second = Image.open(a).convert("RGB"), Image.open(b).convert("RGB")
    difference = ImageChops.difference(first, second).convert("L").point(lambda v: 255 if v else 0)
    return difference.histogram()[255] / (first.width * first.height)


if __name__ == "__main__":
    unittest.main()


# The frame's hardware monitor, whose readings refresh on their own.
MONITOR_BOX = (846, 82, 1022, 686)


class Screenshot(unittest.TestCase):
    def test_f12_writes_the_screen_to_the_stick(self):
        try:
            from PIL import Image, ImageChops
        except ImportError:
            raise unittest.SkipTest("no image library to read the screen dump")
        with Machine(usb={"README.TXT": b"the screenshot stick\n"}) as m:
            m.wait_log("SetupCore: started")
            press_at_power_on(m, "delete", SESSION_UP)
            press_until(m, "f7", "Setup: one-page view shown")
            press_until(m, "f7", "Setup: one-page view left")  # back to the Advanced mode
            # A still screen: the Advanced tab has no clock row that ticks between the two pictures.
            m.keys("right", "right", gap=0.5)
            m.wait_log("Setup: form 10010 shown with ")
            # Its page slides in: on a loaded machine two dumps may agree a pixel short of its place.
            m.wait_log("Setup: page slide over")
            SHOTS.mkdir(parents=True, exist_ok=True)
            screen = settled_shot(m, "board_before_f12.png")
            m.keys("f12")
            self.assertEqual(m.wait_log("Setup: screen capture lists "), "1 drives")
            settled_shot(m, "board_f12_drive_choice.png", unlike=screen)
            m.keys("ret")
            path = m.wait_log("Setup: image saved in ")
            m.wait_log("Setup: popup up")  # "Screen Capture Successfully" with the file's path
            m.screenshot(SHOTS / "board_f12_saved.png")
            name = path.split("\\")[-1].strip()
            self.assertRegex(name, r"^\d{12}\.BMP$")
            out = m.dir / "shot.bmp"
            subprocess.run(["mcopy", "-n", "-i", str(m.dir / "stick.img"), f"::/{name}", str(out)], check=True)
            data = out.read_bytes()
        self.assertEqual(len(data), 3145782)
        # The image library's own BMP reader, not ours, takes the file apart.
        with Image.open(io.BytesIO(data)) as bmp:
            self.assertEqual(bmp.format, "BMP")
            picture = bmp.convert("RGB")
        dump = Image.open(screen).convert("RGB")
        self.assertEqual(picture.size, dump.size)
        # The hardware monitor's readings move on between the dump and the key: the rest is the same picture.
        self.assertIsNotNone(picture.crop(MONITOR_BOX).convert("L").getbbox())
        for image in (picture, dump):
            image.paste((0, 0, 0), MONITOR_BOX)
        self.assertIsNone(ImageChops.difference(picture, dump).getbbox())


MONITOR_CHANGED = "Setup: hardware monitor reading "  # "changes: N", once per round that changes the screen
# An empty part of the Main page: under its last row, inside the page.
PAGE_EMPTY = (360, 560)


def monitor_shot(m, name):
    """The monitor's box once two dumps in a row agree, also saved as a whole screen under `name`."""
    from PIL import Image
    path = SHOTS / name
    shutil.copyfile(settled_screenshot(m, b""), path)
    return Image.open(path).convert("RGB").crop(MONITOR_BOX)


def monitor_lines_over(m, seconds):
    """The monitor's change lines over the next `seconds` (a window measured against its own refresh)."""
    since = len(m.log())
    end = time.monotonic() + seconds
    while time.monotonic() < end and m.running():
        time.sleep(0.1)
    return m.log()[since:].count(MONITOR_CHANGED)


def next_monitor_change(m):
    """Waits for a change of the monitor logged from now on (so drawn after any screenshot taken before)."""
    since = len(m.log())
    m._wait(repr(MONITOR_CHANGED), lambda: True if MONITOR_CHANGED in m.log()[since:] else None, 60)


class HeldButton(unittest.TestCase):
    def test_the_monitor_stands_still_while_a_button_is_held_and_goes_on_after(self):
        try:
            from PIL import ImageChops
        except ImportError:
            raise unittest.SkipTest("no image library to read the screen dump")
        SHOTS.mkdir(parents=True, exist_ok=True)
        with Machine() as m:
            m.wait_log("SetupCore: started")
            # The button goes down over an empty part of the Main page before the session starts: the column's
            # first round of readings, drawn at the start of its second, never comes while it is held.
            m.move(*PAGE_EMPTY)
            m.hold()
            press_at_power_on(m, "delete", SESSION_UP)
            m.wait_log("Setup: form 10004 shown with ")
            m.wait_log("Setup: hardware monitor stands still")
            held = monitor_shot(m, "held_monitor_held.png")
            # Three rounds' time: nothing of the column changes.
            self.assertEqual(monitor_lines_over(m, 8), 0)
            self.assertIsNone(ImageChops.difference(held, monitor_shot(m, "held_monitor_still.png")).getbbox())
            self.assertNotIn(MONITOR_CHANGED, m.log())

            forms = m.log().count("Setup: form ")
            m.release()
            m.wait_log("Setup: hardware monitor goes on")
            next_monitor_change(m)
            # The round is drawn after the log tells of it.
            still = SHOTS / "held_monitor_still.png"
            after = screen_until(m, "held_monitor_after.png", lambda shot: box_differs(still, shot, MONITOR_BOX))
            self.assertTrue(box_differs(still, after, MONITOR_BOX))
            self.assertEqual(m.log().count("Setup: form "), forms)  # the press on the empty part did nothing


# The readings every screen shows, as the board's forms driver logs what it read from the sensors.
SENSORS_READ = re.compile(r"board-forms: sensors read: cpu (\d+) C, board (\d+) C, fans (\d+) and (\d+) RPM, "
                          r"vcore (\d+) mV, 12V (\d+) mV")


class OneMonitor(unittest.TestCase):
    def test_the_monitor_tab_the_column_the_view_and_the_fan_page_read_the_same_sensors(self):
        SHOTS.mkdir(parents=True, exist_ok=True)
        with Machine() as m:
            enter_setup(m)
            # The column's first round is drawn: all eleven values change from "N/A".
            self.assertEqual(m.wait_log("Setup: hardware monitor reading changes: "), "11")
            to_form(m, "right", 10013)
            tab = settled_shot(m, "one_monitor_tab.png")
            cpu, board, fan1, fan2, vcore, rail = map(int, SENSORS_READ.findall(m.log())[-1])
            # The board's chip at rest: 45.0 and 32.0 degrees, 1.350 V and 12.096 V; fan 1 at its curve's
            # duty for 45 degrees.
            self.assertEqual((cpu, board, vcore, rail), (45, 32, 1350, 12096))
            press_until(m, "f7", "Setup: one-page view shown")
            view = settled_shot(m, "one_monitor_view.png", unlike=tab)
            press_once(m, "f7", "Setup: one-page view left")
            m.keys("f6")
            m.wait_log("Setup: Ventra page shown")
            self.assertEqual(int(re.findall(r"Setup: Ventra fan 14 reads (\d+) RPM", m.log())[-1]), fan1)
            # The fan page covers the frame that comes back under it.
            screen_until(m, "one_monitor_fan_page.png", lambda shot: differing_pixels(tab, shot) > 0.2)
            settled_shot(m, "one_monitor_fan_page.png", unlike=view)
            # No new figures came while the four were shown.
            self.assertEqual(len(set(SENSORS_READ.findall(m.log()))), 1)


