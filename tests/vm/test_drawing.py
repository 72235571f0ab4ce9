"""The reference board with the drawing check in place of the setup driver: a module linked with the driver's
runtime draws Cairo shapes, Latin, Cyrillic and CJK text and a PNG in the machine, pixel for pixel as the host
program draws them; the board's modules (debug log, console control, key-code, display, pointer) behave as the
driver expects. Every drawing check line travels as a debug status code through the board's debug log."""
import os
import re
import subprocess
import tempfile
import unittest
from pathlib import Path

from PIL import Image, ImageChops

from harness import BUILD, FIRMWARE, Machine

HOST_TWIN = Path(os.environ.get("SETUP_DRAWCHECK_HOST") or BUILD / "host" / "drawcheck_host")
DISK = {"EFI/BOOT/BOOTX64.EFI": FIRMWARE / "loader.efi", "BOARD.FV": FIRMWARE / "board.fv",
        "SETUP.FV": FIRMWARE / "drawcheck.fv"}


class Drawing(unittest.TestCase):
    def setUp(self):
        missing = [str(p) for p in (*DISK.values(), HOST_TWIN) if not p.exists()]
        if missing:
            self.skipTest("not built: " + ", ".join(missing))
        self.folder = tempfile.TemporaryDirectory()
        self.addCleanup(self.folder.cleanup)

    def test_board_boots_and_frame_matches_the_host(self):
        host_png = Path(self.folder.name, "host.png")
        host = subprocess.run([HOST_TWIN, host_png], capture_output=True, text=True, timeout=120)
        self.assertEqual(host.returncode, 0, host.stderr)
        host_sum = re.search(r"drawcheck: checksum ([0-9a-f]{8})", host.stdout).group(1)
        with Machine(DISK) as m:
            for line in ("debuglog: listening (status 0)", "consolecontrol: installed (status 0)",
                         "keycode: installed (status 0)", "display: first 1024-wide mode is",
                         "pointer: installed (status 0)", "loader: connected", "(the stock menu) out of BootOrder",
                         "loader: calling the post-to-boot flow", "drawcheck: console control mode 1 graphics 1"):
                m.wait_log(line, timeout=120)
            self.assertRegex(m.wait_log("drawcheck: graphics output: first 1024-wide mode "), r"^\d+ is 1024x768$")
            vm_sum = m.wait_log("drawcheck: checksum ")
            m.wait_log("drawcheck: echoing input")
            screen = Image.open(m.screenshot()).convert("RGB")
        self.assertEqual(vm_sum, host_sum, "the firmware's frame differs from the host's")
        difference = ImageChops.difference(screen, Image.open(host_png).convert("RGB"))
        self.assertIsNone(difference.getbbox(), "the screen differs from the host's frame")

    def test_keys_and_tablet_reach_the_board_protocols(self):
        with Machine(DISK) as m:
            m.wait_log("drawcheck: echoing input", timeout=180)
            # A click: the left button reads as held (event 6) while down, as a plain move (0) once released.
            m.move(100, 200)
            m.wait_log("drawcheck: pointer 100 200 event 0 held 0")
            m.click()
            m.wait_log("drawcheck: pointer 100 200 event 6 held 1")
            m.wait_log("drawcheck: pointer 100 200 event 0 held 0")
            m.move(1023, 767)  # the far corner maps to the last pixel, not past it
            m.wait_log("drawcheck: pointer 1023 767 event 0")
            m.click(button="right")
            m.wait_log("drawcheck: pointer 1023 767 event 1 held 1")
            m.wait_log("drawcheck: pointer 1023 767 event 0 held 0")
            m.wheel(2)
            m.wheel(-1)
            for event in ("event 7", "event 0", "event 7", "event 0", "event 10", "event 0"):
                m.wait_log(event)
            # A drag: held from the press, along the way, up to the release at its end.
            m.drag((300, 300), (400, 350))
            m.wait_log("drawcheck: pointer 300 300 event 6 held 1")
            m.wait_log("drawcheck: pointer 400 350 event 6 held 1")
            m.wait_log("drawcheck: pointer 400 350 event 0 held 0")
            m.keys("a", "shift-b", "f2", "esc")
            for line in ("drawcheck: key scan 0000 char 0061", "drawcheck: key scan 0000 char 0042",
                         "drawcheck: key scan 000c char 0000", "drawcheck: key scan 0017 char 0000",
                         "drawcheck: done", "loader: the post-to-boot flow returned (status 0)", "loader: shutting down"):
                m.wait_log(line)


if __name__ == "__main__":
    unittest.main()
