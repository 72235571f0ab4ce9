"""The board's forms driver in QEMU: it registers its package list, the database gives it back, the routing
service reaches its Config Access, and the board variables are created once."""
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(ROOT / "tests" / "vm"))
from harness import Machine  # noqa: E402

BUILD = Path(sys.argv.pop(1)) if len(sys.argv) > 1 else ROOT / "build"
# The forms driver's firmware file, as in board.fv.
FORMS_FILE_GUID = "2E9C4B17-6D3A-4F58-B1E0-7A5C9D2F8E36"


def board_volume(out):
    efi = BUILD / "firmware" / "board_setup_forms.efi"
    subprocess.run([sys.executable, ROOT / "tools" / "mkfv.py", out,
                    f"driver:{FORMS_FILE_GUID}:depex,pe32={efi},ui=BoardSetupForms"], check=True)
    return Path(out).read_bytes()


class FormsDriverInQemu(unittest.TestCase):
    def test_registers_exports_and_routes(self):
        with tempfile.TemporaryDirectory() as d:
            files = {"EFI/BOOT/BOOTX64.EFI": (BUILD / "firmware" / "loader.efi").read_bytes(),
                     "BOARD.FV": board_volume(Path(d, "board.fv"))}
            variables = Path(d, "vars.fd")
            with Machine(disk=files, variables=variables) as vm:
                vm.wait_log("board-forms: variable created with its defaults: yes", timeout=120)
                # The database adds the driver handle's device path package; the forms come back unchanged.
                vm.wait_log("board-forms: package list registered", timeout=30)
                vm.wait_log("forms package identical", timeout=5)
                # The platform's routing reaches our Config Access by the device path, and reads the
                # standard and manufacturing defaults out of the forms.
                for _ in range(3):  # Setup, OcSetup, MonitorSetup
                    vm.wait_log("board-forms: routing extract: status 0x0,", timeout=30)
                    vm.wait_log("characters, 2 default sets", timeout=5)
                    # The platform's reading of the forms' defaults and the compiler's image agree.
                    vm.wait_log("board-forms: standard defaults agree with the generated image", timeout=5)
                    vm.wait_log("board-forms: manufacturing defaults agree with the generated image", timeout=5)
                self.assertNotIn("defaults differ", vm.log())
                vm.wait_log("loader: dispatched", timeout=60)
            # The second boot finds its variables.
            with Machine(disk=files, variables=variables) as vm:
                vm.wait_log("board-forms: package list registered", timeout=120)
                self.assertNotIn("variable created", vm.log())


if __name__ == "__main__":
    unittest.main()
