"""A module linked with the driver's runtime draws Cairo shapes, Latin, Cyrillic and CJK text and a PNG in
the machine, and its frame matches the host build's pixel for pixel (the same checksum)."""
import os
import re
import subprocess
import unittest

from harness import FIRMWARE, Machine

MODULE = FIRMWARE / "drawcheck.efi"
HOST_TWIN = os.environ.get("SETUP_DRAWCHECK_HOST", "")
CHECKSUM = re.compile(r"drawcheck: checksum ([0-9a-f]{8})")


class Drawing(unittest.TestCase):
    @unittest.skipUnless(MODULE.exists() and HOST_TWIN, "the board's drawing check and its host twin are not built yet")
    def test_frame_matches_the_host(self):
        host = subprocess.run([HOST_TWIN], capture_output=True, text=True, timeout=120)
        self.assertEqual(host.returncode, 0, host.stderr)
        expected = CHECKSUM.search(host.stdout + host.stderr)
        self.assertIsNotNone(expected, f"the host twin printed no checksum:\n{host.stdout}{host.stderr}")
        # The module runs as the boot application, on the same firmware and display as the board.
        with Machine({"EFI/BOOT/BOOTX64.EFI": MODULE}) as m:
            self.assertEqual(m.wait_log("drawcheck: checksum ", timeout=180), expected.group(1))


if __name__ == "__main__":
    unittest.main()
