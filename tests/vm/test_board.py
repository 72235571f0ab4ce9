"""The reference board on the stock firmware: the loader with the board's volume and, in place of the setup
driver, the drawing check. The frame drawn in the machine equals the host program's pixel for pixel, the first
1024-wide mode is 1024 x 768, the loader takes the stock menu out of BootOrder and calls the post-to-boot flow,
and keys and tablet events reach the key-code and pointer protocols as the driver reads them. Every drawing
check line travels as a debug status code through the board's debug log, which also writes the serial port."""
import os
import re
import subprocess
import tempfile
import unittest
from pathlib import Path

from harness import BUILD, FIRMWARE, Machine

HOST_TWIN = os.environ.get("SETUP_DRAWCHECK_HOST", "")
VOLUMES = [FIRMWARE / name for name in ("loader.efi", "board.fv", "drawcheck.fv")]
APPLICATION = FIRMWARE / "drawcheck.efi"
BOOT_ORDER = ("BootOrder", "8be4df61-93ca-11d2-aa0d-00e098032b8c")
SCREENSHOT = BUILD / "vm" / "board_screen.png"  # kept for a look after the run


def board_disk():
    loader, board, drawcheck = VOLUMES
    return {"EFI/BOOT/BOOTX64.EFI": loader, "BOARD.FV": board, "SETUP.FV": drawcheck}


@unittest.skipUnless(all(p.exists() for p in (*VOLUMES, APPLICATION)) and HOST_TWIN,
                     "the board and its drawing check are not built")
class Board(unittest.TestCase):
    def setUp(self):
        self.scratch = tempfile.TemporaryDirectory()
        self.host_png = Path(self.scratch.name, "host.png")
        host = subprocess.run([HOST_TWIN, self.host_png], capture_output=True, text=True, timeout=120)
        self.assertEqual(host.returncode, 0, host.stderr)
        self.host_sum = re.search(r"checksum ([0-9a-f]{8})", host.stdout).group(1)

    def tearDown(self):
        self.scratch.cleanup()

    def test_modules_start_and_the_frame_matches_the_host(self):
        with Machine(board_disk()) as m:
            for line in ("debuglog: listening (status 0)", "consolecontrol: installed (status 0)",
                         "keycode: installed (status 0)", "pointer: tablet on endpoint", "pointer: installed (status 0)",
                         "image resource: installed (status 0)", "flash: resident installed (status 0)",
                         "loader: connected", "(the stock menu) out of BootOrder",
                         "loader: calling the post-to-boot flow"):
                m.wait_log(line, timeout=120)
            self.assertEqual(m.wait_log("drawcheck: console control mode "), "1 graphics 1 locked 0 (status 0)")
            self.assertRegex(m.wait_log("drawcheck: graphics output: first 1024-wide mode "), r"^\d+ is 1024x768$")
            self.assertRegex(m.wait_log("drawcheck: console output: first 1024-wide mode "), r"^\d+ is 1024x768$")
            self.assertEqual(m.wait_log("drawcheck: checksum "), self.host_sum)
            m.wait_log("drawcheck: echoing input")
            SCREENSHOT.parent.mkdir(parents=True, exist_ok=True)
            screen = m.screenshot(SCREENSHOT)
            self.assertIn(f"drawcheck: checksum {self.host_sum}", m.serial.text(), "the debug log skips the serial port")
            m.keys("esc")
            m.wait_log("loader: the post-to-boot flow returned (status 0)")
            m.wait_log("loader: shutting down")
            m.wait_exit()
            self.assertNotIn("loader: no post interface", m.log())
            from PIL import Image, ImageChops
            difference = ImageChops.difference(Image.open(screen).convert("RGB"),
                                               Image.open(self.host_png).convert("RGB"))
            self.assertIsNone(difference.getbbox(), "the screen differs from the host frame")
            order = m.variables()[BOOT_ORDER][1]
            self.assertTrue(order, "BootOrder is empty")

    def test_drawing_check_alone_draws_the_host_frame(self):
        # The boot application on the stock firmware, without the board: only the runtime and the kit.
        with Machine({"EFI/BOOT/BOOTX64.EFI": APPLICATION}) as m:
            self.assertEqual(m.wait_log("drawcheck: checksum ", timeout=120), self.host_sum)
            m.wait_log("drawcheck: shutting down")
            self.assertEqual(m.wait_exit(), 0)

    def test_keys_and_tablet_events_come_through_as_the_driver_reads_them(self):
        with Machine(board_disk()) as m:
            m.wait_log("drawcheck: echoing input", timeout=180)
            # A click: the left button reads as held (6) while down and as a plain move (0) once released.
            m.move(100, 200)
            m.wait_log("drawcheck: pointer 100 200 event 0 held 0")
            m.click()
            m.wait_log("drawcheck: pointer 100 200 event 6 held 1")
            m.wait_log("drawcheck: pointer 100 200 event 0 held 0")
            m.click(1023, 767, button="right")
            m.wait_log("drawcheck: pointer 1023 767 event 1 held 1")
            m.wait_log("drawcheck: pointer 1023 767 event 0 held 0")
            # The protocol has no code for the middle button: a middle click reads as a move where the pointer
            # already is, which the echo leaves out.
            m.wheel(2)
            m.wheel(-1)
            for event in (7, 0, 7, 0, 10, 0):
                m.wait_log(f"event {event} ")
            # A drag: held from the press, along the way, up to the release at its end.
            m.drag((300, 300), (400, 350))
            m.wait_log("drawcheck: pointer 300 300 event 6 held 1")
            m.wait_log("drawcheck: pointer 400 350 event 6 held 1")
            m.wait_log("drawcheck: pointer 400 350 event 0 held 0")
            m.keys("a", "shift-b", "f2")
            self.assertEqual(m.wait_log("drawcheck: key scan 0000 char "), "0061 shift 80000000 toggle c0")
            self.assertRegex(m.wait_log("drawcheck: key scan 0000 char "), r"^0042 shift 800000[0-9a-f]{2} toggle c0$")
            self.assertEqual(m.wait_log("drawcheck: key scan 000c char "), "0000 shift 80000000 toggle c0")
            m.keys("esc")
            m.wait_log("drawcheck: done")
            m.wait_log("loader: shutting down")


if __name__ == "__main__":
    unittest.main()
