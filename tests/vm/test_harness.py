"""The harness itself: the variable store reader on made-up stores, and machines driven for real."""
import struct
import subprocess
import tempfile
import unittest
import uuid
from pathlib import Path

import harness
from harness import FIRMWARE, GLOBAL_VARIABLE, Machine, MachineError

VENDOR = "3a1f9c4e-7b2d-4e8a-9c61-5d0b2f7e8a13"
OTHER = "0c8e5b2a-41d7-4f93-b6a8-e2d79c1f0b54"


def record(name, data, state=harness.VAR_ADDED, attributes=7, guid=VENDOR, authenticated=True):
    encoded = (name + "\0").encode("utf-16-le")
    raw = uuid.UUID(guid).bytes_le
    if authenticated:
        head = harness.AUTHENTICATED_RECORD.pack(0x55AA, state, 0, attributes, 1, bytes(16), 0, len(encoded),
                                                 len(data), raw)
    else:
        head = harness.PLAIN_RECORD.pack(0x55AA, state, 0, attributes, len(encoded), len(data), raw)
    body = head + encoded + data
    return body + b"\xff" * (-len(body) % 4)


def store(records, authenticated=True, size=0x1000):
    """A firmware volume header (as the firmware's template has it), a store header, records, erased rest."""
    header_length = 0x48
    volume = bytearray(header_length)
    volume[40:44] = b"_FVH"
    struct.pack_into("<H", volume, 48, header_length)
    kind = harness.AUTHENTICATED_STORE if authenticated else harness.PLAIN_STORE
    body = harness.STORE_HEADER.pack(kind.bytes_le, size, 0x5A, 0xFE, 0, 0) + b"".join(records)
    return bytes(volume) + body.ljust(size, b"\xff")


class VariableStore(unittest.TestCase):
    def test_live_records(self):
        cases = [
            ("added", [record("Lang", b"eng")], {("Lang", VENDOR): (7, b"eng")}),
            ("deleted ones are gone", [record("Old", b"x", state=0x3C), record("New", b"y")],
             {("New", VENDOR): (7, b"y")}),
            ("the added copy wins over the one in transition",
             [record("Boot", b"old", state=0x3E), record("Boot", b"new")], {("Boot", VENDOR): (7, b"new")}),
            ("a copy in transition holds when the new one never came",
             [record("Boot", b"old", state=0x3E), record("Boot", b"half", state=0x7F)],
             {("Boot", VENDOR): (7, b"old")}),
            ("same name, other vendor", [record("A", b"1"), record("A", b"2", guid=OTHER)],
             {("A", VENDOR): (7, b"1"), ("A", OTHER): (7, b"2")}),
            ("odd sizes keep the 4-byte alignment", [record("Ab", b"12345"), record("C", b"")],
             {("Ab", VENDOR): (7, b"12345"), ("C", VENDOR): (7, b"")}),
            ("empty store", [], {}),
        ]
        for what, records, expected in cases:
            with self.subTest(what):
                self.assertEqual(harness.read_variable_store(store(records)), expected)

    def test_plain_store_format(self):
        image = store([record("Setup", b"\x01\x02", attributes=3, authenticated=False)], authenticated=False)
        self.assertEqual(harness.read_variable_store(image), {("Setup", VENDOR): (3, b"\x01\x02")})

    def test_record_running_past_the_store_ends_the_walk(self):
        image = bytearray(store([record("Good", b"1"), record("Cut", b"2" * 200)], size=0x100))
        self.assertEqual(harness.read_variable_store(image[:0x48 + 0x100]), {("Good", VENDOR): (7, b"1")})

    def test_not_a_store(self):
        with self.assertRaises(ValueError):
            harness.read_variable_store(bytes(0x1000))

    def test_written_variables_replace_their_live_copies(self):
        for authenticated in (True, False):
            with self.subTest(authenticated=authenticated):
                image = bytearray(store([record("Boot", b"old", authenticated=authenticated),
                                         record("Keep", b"k", authenticated=authenticated)],
                                        authenticated=authenticated))
                harness.write_variable_store(image, {("Boot", VENDOR): (7, b"new"), ("Key", VENDOR): (3, b"\x01")})
                self.assertEqual(harness.read_variable_store(image), {
                    ("Boot", VENDOR): (7, b"new"), ("Keep", VENDOR): (7, b"k"), ("Key", VENDOR): (3, b"\x01")})

    def test_firmware_template_is_empty(self):
        self.assertEqual(harness.read_variable_store(harness.qemu.VARIABLES_TEMPLATE.read_bytes()), {})


def read_file(image, name):
    return subprocess.run(["mtype", "-i", str(image), "::" + name], capture_output=True, check=True).stdout


class FatImages(unittest.TestCase):
    def test_folder_and_files_with_long_names_and_subfolders(self):
        with tempfile.TemporaryDirectory() as d:
            folder = Path(d, "stick")
            (folder / "Profiles").mkdir(parents=True)
            (folder / "Profiles" / "overclock profile 1.CMO").write_bytes(b"\x01" * 3000)
            (folder / "BIOS.CAP").write_bytes(b"image")
            image = harness.fatimage.make(Path(d, "stick.img"), {"EFI/BOOT/BOOTX64.EFI": b"MZ"}, folder=folder)
            self.assertEqual(read_file(image, "/Profiles/overclock profile 1.CMO"), b"\x01" * 3000)
            self.assertEqual(read_file(image, "/BIOS.CAP"), b"image")
            self.assertEqual(read_file(image, "/EFI/BOOT/BOOTX64.EFI"), b"MZ")

    def test_names_that_fat_cannot_hold_are_refused(self):
        cases = [("a forbidden character", {"what?.txt": b"1"}, "cannot hold"),
                 ("names that differ only in case", {"A.TXT": b"1", "a.txt": b"2"}, "ignores case")]
        for what, files, message in cases:
            with self.subTest(what), tempfile.TemporaryDirectory() as d:
                with self.assertRaisesRegex(SystemExit, message):
                    harness.fatimage.make(Path(d, "stick.img"), files)
                self.assertEqual(list(Path(d).iterdir()), [])  # no half-made image is left

    def test_sized_to_its_contents(self):
        with tempfile.TemporaryDirectory() as d:
            image = harness.fatimage.make(Path(d, "big.img"), {"BIG.BIN": b"\x5a" * (40 << 20)})
            self.assertEqual(read_file(image, "/BIG.BIN"), b"\x5a" * (40 << 20))


ECHO = {"EFI/BOOT/BOOTX64.EFI": FIRMWARE / "vm-echo.efi"}


class Machines(unittest.TestCase):
    def test_keys_reach_the_console(self):
        with Machine(ECHO) as m:
            m.wait_log("echo: ready")
            m.keys("a", "shift-b", "f2", "esc")
            m.type("Hi 1.")
            # scan code, character: the console's view of each key
            for expected in ("0000 0061", "0000 0042", "000c 0000", "0017 0000",
                             "0000 0048", "0000 0069", "0000 0020", "0000 0031", "0000 002e"):
                self.assertEqual(m.wait_log("echo: key ", timeout=30), expected)

    def test_processor_exception_ends_the_wait_at_once(self):
        with Machine(ECHO) as m:
            m.wait_log("echo: ready")
            m.qmp.execute("inject-nmi")
            with self.assertRaisesRegex(MachineError, r"exception(.|\n)*Exception Type - 02"):
                m.wait_log("never written", timeout=120)
            self.assertLess(m.seconds(), 60)

    def test_machine_that_ends_fails_the_wait_with_its_log(self):
        with Machine() as m:
            with self.assertRaisesRegex(MachineError, r"QEMU ended(.|\n)*bootapp: started"):
                m.wait_log("never written", timeout=120)

    def test_side_by_side_with_own_stores_and_reset(self):
        with tempfile.TemporaryDirectory() as d, Machine() as first, \
                Machine(variables=Path(d) / "vars.fd", keep_on_shutdown=True) as second:
            for m in first, second:
                m.wait_log("loader: dispatched")
                m.wait_exit()
            second.reset()
            second.wait_log("loader: start")
            second.wait_log("loader: dispatched")
            second.wait_exit()
            second.shutdown()
            # The firmware's boot manager wrote its boot options into each machine's own store.
            for m in first, second:
                self.assertIn(("BootOrder", GLOBAL_VARIABLE), m.variables())

    def test_screenshot_stick_and_network(self):
        with Machine(ECHO, usb={"PROFILE/A.CMO": b"profile"}, network=True) as m:
            m.wait_log("echo: ready")
            shot = m.screenshot()
            self.assertEqual(shot.read_bytes()[:8], b"\x89PNG\r\n\x1a\n")
            # The stick is in the machine's folder, as a FAT image with the file in it.
            listing = subprocess.run(["mdir", "-b", "-i", str(m.dir / "stick.img"), "::/PROFILE"],
                                             capture_output=True, text=True, check=True).stdout
            self.assertIn("A.CMO", listing)


if __name__ == "__main__":
    unittest.main()
