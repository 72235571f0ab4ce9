"""The board's hardware modules in the machine: the monitor chip, the sensors, the processor and the DIMM
records come up from the board's volume, the DIMMs as the machine's SMBIOS table lists them; F7 in setup
switches to the one-page view with those readings and back to the Advanced mode; F6 opens the fan page, whose
Full Speed on the chassis fan is exactly five writes to the monitor's registers."""
import io
import re
import subprocess
import time
import unittest

from harness import BUILD, Machine, MachineError

SHOTS = BUILD / "vm"


def press_until(m, key, line, tries=10):
    """Presses a key until the log shows its effect: the session may still be building its screens."""
    for _ in range(tries):
        seen = m.log().count(line)
        m.keys(key)
        deadline = time.monotonic() + 3
        while time.monotonic() < deadline:
            if m.log().count(line) > seen:
                return
            time.sleep(0.1)
    raise AssertionError(f"{key} never gave {line!r}")


class BoardFeatures(unittest.TestCase):
    def test_hardware_modules_and_the_one_page_view(self):
        with Machine() as m:
            installed = m.wait_log("hwmonitor: installed, ", timeout=120)
            dimms, megabytes = map(int, re.match(r"(\d+) DIMMs, (\d+) MB", installed).groups())
            self.assertGreaterEqual(dimms, 1, installed)
            self.assertGreater(megabytes, 0, installed)
            m.wait_log("SetupCore: started")
            for _ in range(40):
                if "Setup: graphical front end at " in m.log() or not m.running():
                    break
                m.keys("delete", gap=0.1)
            self.assertEqual(m.wait_log("Setup: graphical front end at "), "1024x768")
            time.sleep(2)
            SHOTS.mkdir(parents=True, exist_ok=True)
            advanced = m.screenshot(SHOTS / "board_advanced.png")
            press_until(m, "f7", "Setup: one-page view shown")
            time.sleep(3)  # a round of readings
            view = m.screenshot(SHOTS / "board_one_page_view.png")
            m.keys("f7")
            m.wait_log("Setup: one-page view left")
            time.sleep(1)
            back = m.screenshot(SHOTS / "board_advanced_again.png")
            # The fan page: CHA1 FAN, from Standard over Silent and Turbo to Full Speed, applied.
            m.keys("f6")
            m.wait_log("Setup: Ventra page shown")
            m.keys("down", "right", "right", "right", gap=0.3)
            time.sleep(1)
            m.screenshot(SHOTS / "board_ventra_page.png")
            before = len(m.log())
            m.keys("ret")
            m.wait_log("Setup: Ventra applied profile 4 to fan 15")
            writes = re.findall(r"hwmonitor: write (bank \d 0x[0-9a-f]{2} = 0x[0-9a-f]{2})", m.log()[before:])
            self.assertEqual(writes, ["bank 0 0x68 = 0x80", "bank 0 0x6b = 0xff", "bank 2 0x21 = 0x00",
                                      "bank 2 0x25 = 0x00", "bank 2 0x29 = 0x00"])
            m.keys("esc")
            m.wait_log("Setup: Ventra page left")
            # Back from the view the Advanced screen is as it was, but for the clock row that ticks on.
            self.assertGreater(differing_pixels(advanced, view), 0.2)
            self.assertLess(differing_pixels(advanced, back), 0.01)
            self.assertNotIn("hwmonitor: install failed", m.log())


# The one-page view's boot priority column: its first two rows' middles.
BOOT_ROW_0, BOOT_ROW_1 = (880, 401), (880, 434)


def enter_setup(m):
    """DEL at power-on until this boot's session is up (a machine that reset has an earlier one in its log)."""
    sessions = m.log().count("Setup: graphical front end at ")
    m.wait_log("SetupCore: started")
    for _ in range(40):
        if m.log().count("Setup: graphical front end at ") > sessions or not m.running():
            break
        m.keys("delete", gap=0.1)
    m.wait_log("Setup: graphical front end at ")


class OnePageView(unittest.TestCase):
    def test_a_dragged_boot_priority_saved_is_what_boots_next(self):
        with Machine() as m:
            m.wait_log("loader: the board's 2 boot applications lead BootOrder")
            enter_setup(m)
            press_until(m, "f7", "Setup: one-page view shown with ")
            entries = int(re.search(r"one-page view shown with (\d+) boot entries", m.log()).group(1))
            self.assertGreaterEqual(entries, 2)
            # The memory's stored profile, chosen with "+", is put in use by the board's module.
            m.keys("kp_add")
            m.wait_log("hwmonitor: DRAM profile 1 in use")
            time.sleep(3)  # a round of readings
            SHOTS.mkdir(parents=True, exist_ok=True)
            m.screenshot(SHOTS / "one_page_view.png")
            # "Board second" dragged above "Board first".
            for _ in range(5):
                m.drag(BOOT_ROW_1, (BOOT_ROW_0[0], BOOT_ROW_0[1] - 8), steps=12)
                try:
                    first = m.wait_log("Setup: boot priority dragged, first ", timeout=5)
                    break
                except MachineError:
                    pass
            self.assertEqual(first, str(0x101))
            time.sleep(1)
            m.screenshot(SHOTS / "one_page_view_dragged.png")
            m.keys("f10")
            m.wait_log("Setup: boot priority taken into BootOrder")
            m.wait_log("Setup: popup up")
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


class TreeMap(unittest.TestCase):
    def test_a_question_added_in_the_tree_map_is_a_live_row_of_my_favorite(self):
        with Machine() as m:
            m.wait_log("SetupCore: started")
            for _ in range(40):
                if "Setup: graphical front end at " in m.log() or not m.running():
                    break
                m.keys("delete", gap=0.1)
            m.wait_log("Setup: form 10004 shown with ")
            time.sleep(1)
            m.keys("f3")
            m.wait_log("Setup: tree map shown with ", timeout=60)
            shown = re.search(r"tree map shown with (\d+) tabs, (\d+) favourites", m.log())
            tabs, before = map(int, shown.groups())
            self.assertEqual(tabs, 8)  # the root's forms but My Favorite itself
            time.sleep(1)
            SHOTS.mkdir(parents=True, exist_ok=True)
            m.screenshot(SHOTS / "board_tree_map.png")
            # The start form's third question (System Language), added twice: it is listed once.
            m.keys("down", "down", "ret", "ret", gap=0.3)
            self.assertEqual(m.wait_log("Setup: favourite added, "), f"{before + 1} in the list")
            self.assertEqual(m.wait_log("Setup: favourite added, "), f"{before + 1} in the list")
            time.sleep(1)
            m.screenshot(SHOTS / "board_tree_map_added.png")
            m.keys("esc")
            m.wait_log("Setup: tree map left")
            # My Favorite is the tab left of Main: its own subtitle, then the favourites' own questions.
            m.keys("left")
            rows = m.wait_log("Setup: form 10003 shown with ")
            self.assertEqual(rows, f"{1 + before + 1} rows")
            time.sleep(1)
            m.screenshot(SHOTS / "board_my_favorite.png")


class TreeMapAcrossAReset(unittest.TestCase):
    def test_a_favourite_is_editable_and_still_there_after_a_reset(self):
        with Machine() as m:
            enter_setup(m)
            m.wait_log("Setup: form 10004 shown with ")
            time.sleep(1)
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
            time.sleep(1)
            SHOTS.mkdir(parents=True, exist_ok=True)
            m.screenshot(SHOTS / "board_my_favorite_edited.png")
            m.keys("f10")
            m.wait_log("Setup: save and reset lists ")
            m.wait_log("Setup: popup up")
            m.keys("ret")
            # After the reset the list is read back from "MyFav": the row is there again.
            enter_setup(m)
            m.wait_log("Setup: form 10004 shown with ")
            time.sleep(1)
            m.keys("left")
            self.assertEqual(m.wait_log("Setup: form 10003 shown with "), f"{2 + before} rows")
            m.screenshot(SHOTS / "board_my_favorite_after_reset.png")
            m.shutdown()
            variables = m.variables()
        favourites = variables[("MyFav", "4034591c-48ea-4cdc-864f-e7cb61cfd0f2")][1]
        self.assertEqual(len(favourites), 6 * (before + 1))
        self.assertEqual(favourites[-2:], (10004).to_bytes(2, "little"))
        self.assertEqual(variables[("PlatformLang", "8be4df61-93ca-11d2-aa0d-00e098032b8c")][1][:2], b"fr")


def differing_pixels(a, b):
    """The share of the screen's pixels that differ between two screenshots."""
    from PIL import Image, ImageChops
    first, second = Image.open(a).convert("RGB"), Image.open(b).convert("RGB")
    difference = ImageChops.difference(first, second).convert("L").point(lambda v: 255 if v else 0)
    return difference.histogram()[255] / (first.width * first.height)


if __name__ == "__main__":
    unittest.main()


class Screenshot(unittest.TestCase):
    def test_f12_writes_the_screen_to_the_stick(self):
        try:
            from PIL import Image, ImageChops
        except ImportError:
            raise unittest.SkipTest("no image library to read the screen dump")
        with Machine(usb={"README.TXT": b"the screenshot stick\n"}) as m:
            m.wait_log("SetupCore: started")
            for _ in range(40):
                if "Setup: graphical front end at " in m.log() or not m.running():
                    break
                m.keys("delete", gap=0.1)
            m.wait_log("Setup: graphical front end at ")
            press_until(m, "f7", "Setup: one-page view shown")
            time.sleep(3)
            m.keys("f7")  # back to the Advanced mode: a still screen
            m.wait_log("Setup: one-page view left")
            time.sleep(2)
            screen = m.screenshot(SHOTS / "board_before_f12.png")
            m.keys("f12")
            self.assertEqual(m.wait_log("Setup: screen capture lists "), "1 drives")
            time.sleep(1)
            m.screenshot(SHOTS / "board_f12_drive_choice.png")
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
        self.assertIsNone(ImageChops.difference(picture, dump).getbbox())
