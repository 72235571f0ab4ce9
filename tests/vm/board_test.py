#!/usr/bin/python3
"""The reference board in QEMU: board_test.py BUILD_DIR [SCREENSHOT.png]

Boots the loader with the board's volume and, in place of the setup driver, the drawing check. Checks that the
frame drawn in the firmware is pixel for pixel the host program's, that the first 1024-wide mode is 1024 x 768,
that the loader took the stock menu out of BootOrder and called the post-to-boot flow, and that keys and
tablet events come through the key-code and pointer protocols as the driver expects them. Every drawing check
line travels as a debug status code through the board's debug log.
"""
import re
import subprocess
import sys
import tempfile
from pathlib import Path

sys.path.insert(0, str(Path(__file__).parent))
from harness import Machine  # noqa: E402


def expect(vm, *lines, timeout=60):
    for line in lines:
        vm.wait_log(line, timeout)


def main(build, screenshot=None):
    build = Path(build)
    firmware = build / "firmware"
    files = {
        "EFI/BOOT/BOOTX64.EFI": (firmware / "loader.efi").read_bytes(),
        "BOARD.FV": (firmware / "board.fv").read_bytes(),
        "SETUP.FV": (firmware / "drawcheck.fv").read_bytes(),
    }
    with tempfile.TemporaryDirectory() as d:
        host_png = Path(d, "host.png")
        host = subprocess.run([build / "host" / "drawcheck_host", host_png], check=True, capture_output=True, text=True)
        host_sum = re.search(r"checksum ([0-9a-f]{8})", host.stdout).group(1)
        screen = Path(screenshot) if screenshot else Path(d, "vm.png")
        screen.parent.mkdir(parents=True, exist_ok=True)
        with Machine(disk=files) as vm:
            expect(vm, "debuglog: listening (status 0)", "consolecontrol: installed (status 0)",
                   "keycode: installed (status 0)", "display: first 1024-wide mode is", "pointer: tablet on endpoint",
                   "pointer: installed (status 0)", "loader: connected", "(the stock menu) out of BootOrder",
                   "loader: calling the post-to-boot flow", timeout=120)
            expect(vm, "drawcheck: console control mode 1 graphics 1 locked 0",
                   "drawcheck: graphics output: first 1024-wide mode", "drawcheck: set mode")
            log = vm.log()
            assert re.search(r"graphics output: first 1024-wide mode \d+ is 1024x768\n", log), log
            vm_sum = vm.wait_log("drawcheck: checksum ")[:8]
            vm.wait_log("drawcheck: echoing input")
            vm.screenshot(screen)
            # A click: the left button reads as held (6) while down and as a plain move (0) once released.
            vm.move(100, 200)
            vm.wait_log("drawcheck: pointer 100 200 event 0 held 0")
            vm.click()
            expect(vm, "drawcheck: pointer 100 200 event 6 held 1", "drawcheck: pointer 100 200 event 0 held 0")
            vm.move(1023, 767)
            vm.wait_log("drawcheck: pointer 1023 767 event 0")
            vm.click(button="right")
            expect(vm, "drawcheck: pointer 1023 767 event 1 held 1", "drawcheck: pointer 1023 767 event 0 held 0")
            vm.wheel(2)
            vm.wheel(-1)
            expect(vm, "event 7", "event 0", "event 7", "event 0", "event 10", "event 0")
            vm.keys("a", "shift-b", "f2", "esc")
            expect(vm, "drawcheck: key scan 0000 char 0061", "drawcheck: key scan 0000 char 0042",
                   "drawcheck: key scan 000c char 0000", "drawcheck: key scan 0017 char 0000", "drawcheck: done",
                   "loader: the post-to-boot flow returned (status 0)", "loader: shutting down")
        assert vm_sum == host_sum, f"firmware frame {vm_sum}, host frame {host_sum}"
        from PIL import Image, ImageChops
        difference = ImageChops.difference(Image.open(screen).convert("RGB"), Image.open(host_png).convert("RGB"))
        assert difference.getbbox() is None, f"the screen differs from the host frame in {difference.getbbox()}"
    print(f"board: checksum {vm_sum} in both, screen equal to the host frame")
    print("1 passed, 0 failed")


if __name__ == "__main__":
    main(*sys.argv[1:])
