"""The firmware update utility in the machine: a signed image flashed from a USB stick, refused files, and the
internet update over real DHCP, DNS and web servers in a network namespace of the scenario's own.

The utility opens at setup entry when "EnterPimUpdate" holds 1; the scenarios put that (and the board's
update switches) into a fresh variable store before the machine starts.
"""
import contextlib
import io
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import unittest
import uuid
import zipfile
from pathlib import Path

sys.path.insert(0, str(Path(__file__).parent))
sys.path.insert(0, str(Path(__file__).parents[2] / "tools"))
import harness  # noqa: E402
import mkbios  # noqa: E402
import netpeers  # noqa: E402
import ppp_peer  # noqa: E402
import qemu  # noqa: E402
from harness import BUILD, FIRMWARE, Machine, key_of  # noqa: E402
from test_boot_order_page import settled_screenshot  # noqa: E402
from test_main_road import step  # noqa: E402

ENTER_PIM_UPDATE = ("EnterPimUpdate", "96569704-fcf8-4d11-9972-95c0e1ff65b7")
BOARD_ITEM_CONTROL = ("SIBoardItemControl", "0024fd50-3bc1-436c-bddd-2c92515c1285")
NETWORK_STACK = ("NetworkStackVar", "d1405d16-7afc-4695-bb12-41459d3695a2")
SETUP = ("Setup", "ec87d643-eba4-4bb5-a1e5-3f3e36b20da9")
BOARD_FLASH = "BoardFlashed"
# Board settings that only a scenario's store carries: the boot mode the board presents for one boot, and a
# flash part that fails to erase.
BOARD_BOOT_MODE = ("BoardBootMode", "3f0c9a7e-5b21-4c86-9d4e-71a2b8c05e19")
BOARD_ERASE_FAULT = ("BoardFlashEraseFault", "6c3e1b52-9a47-4d0e-8f21-b7d5e04a9c63")
BOOT_MODE_FLASH_UPDATE = 0x12
BOOT_MODE_RECOVERY = 0x20
INTERNET_UPDATE_BYTE = 24
NV_BS_RT = 7
IMAGE = FIRMWARE / "K770T-LYNXES-4902.CAP"
SHOTS = BUILD / "vm"
PROBE_STEP = 4096
INDEX_PATH = "pub/Vorn/mb/idx/AM4/private/K770T-LYNXES.idx"
ARCHIVE_FOLDER = "pub/Vorn/bios"
ARCHIVE = "K770T-LYNXES-4902.zip"
UTILITY_TIMEOUT = 120
FLASH_TIMEOUT = 120
RESET_TIMEOUT = 30
IDLE_KEEPALIVE = 2
PPP_PASSWORD = "S3cretPw9"
DROP_AFTER = 40000  # bytes of the archive (about 120 KB) before the concentrator cuts the session
# The method dialog's buttons, left to right.
DHCP, PPPOE, FIXED_IP = 0, 1, 2


def seed_variables(path, variables):
    """Writes {(name, guid): (attributes, bytes)} as new records after the last one of a fresh store image."""
    image = bytearray(Path(path).read_bytes())
    start = struct.unpack_from("<H", image, 48)[0]
    record = harness.AUTHENTICATED_RECORD
    at = start + harness.STORE_HEADER.size
    while struct.unpack_from("<H", image, at)[0] == harness.RECORD_START:
        fields = record.unpack_from(image, at)
        at = (at + record.size + fields[-3] + fields[-2] + 3) & ~3
    for (name, guid), (attributes, data) in variables.items():
        encoded = (name + "\0").encode("utf-16-le")
        head = record.pack(harness.RECORD_START, harness.VAR_ADDED, 0, attributes, 0, bytes(16), 0, len(encoded),
                           len(data), uuid.UUID(guid).bytes_le)
        blob = head + encoded + bytes(data)
        image[at:at + len(blob)] = blob
        at = (at + len(blob) + 3) & ~3
    Path(path).write_bytes(bytes(image))


def utility_store(folder, **extra):
    """A fresh variable store that opens the utility at setup entry, with the internet update on."""
    path = Path(folder) / "vars.fd"
    shutil.copyfile(qemu.VARIABLES_TEMPLATE, path)
    control = bytearray(29)
    control[INTERNET_UPDATE_BYTE] = 1
    variables = {ENTER_PIM_UPDATE: (NV_BS_RT, b"\x01"), BOARD_ITEM_CONTROL: (NV_BS_RT, bytes(control))}
    variables.update(extra)
    seed_variables(path, variables)
    return path


def utility_in_driver():
    """Whether the driver links the flashing utility (its entry is kept, not discarded, in the link map)."""
    link_map = FIRMWARE / "setup.map"
    if not link_map.exists():
        return False
    text = link_map.read_text(errors="replace")
    kept = text.find("Linker script and memory map")
    return kept >= 0 and "PimFlashMain" in text[kept:]


def boot_disk(**files):
    """The build's boot disk with more files on it (such as the board's capsule, BOARD/CAPSULE.CAP)."""
    disk = {"EFI/BOOT/BOOTX64.EFI": FIRMWARE / "loader.efi", "SETUP.FV": FIRMWARE / "setup.fv",
            "BOARD.FV": FIRMWARE / "board.fv", "BOARD/FIRST.EFI": FIRMWARE / "bootapp.efi",
            "BOARD/SECOND.EFI": FIRMWARE / "bootapp.efi"}
    disk.update(files)
    return disk


def boot_mode(mode):
    return {BOARD_BOOT_MODE: (NV_BS_RT, struct.pack("<I", mode))}


def flash_record(m):
    """The board flash's record of the last image written: size and SHA-256; None before any flash."""
    for (name, _), (_, data) in m.variables().items():
        if name == BOARD_FLASH:
            return data
    return None


def image_record(data):
    import hashlib
    return struct.pack("<I", len(data)) + hashlib.sha256(data).digest()


def keep_shot(m, name):
    """The screen once it has settled, saved as SHOTS/name."""
    SHOTS.mkdir(parents=True, exist_ok=True)
    shutil.copyfile(settled_screenshot(m, b""), SHOTS / name)


class UpdateScenario(unittest.TestCase):
    def setUp(self):
        if not IMAGE.exists():
            self.skipTest(f"{IMAGE} is missing: build it first")
        if not utility_in_driver():
            self.skipTest("the driver does not open the flashing utility yet (it waits for the front end's boxes)")
        self.folder = Path(tempfile.mkdtemp(prefix="setup-update-"))
        self.addCleanup(shutil.rmtree, self.folder, ignore_errors=True)

    def open_stick(self, m, entries):
        """Storage devices on the utility's first dialog (armed by the first press, taken by the second), then
        the stick's files, `entries` of them. fs0: is the boot disk: the stick is the second drive."""
        m.wait_log("PimFlash: started", timeout=UTILITY_TIMEOUT)
        m.wait_log('PimFlash: dialog "Pim Flash 3 Update" shown')
        keep_shot(m, "update_method_dialog.png")
        # The storage button took the focus as the dialog came up, which armed it: Enter takes it.
        m.keys("ret")
        m.wait_log('PimFlash: dialog "Pim Flash 3 Update" answered 0')
        # Storage leaves the drive list with the keys.
        m.wait_log("PimFlash: choosing")
        m.keys("down", "ret")
        m.wait_log(f"PimFlash: choosing in {entries} entries")
        keep_shot(m, "flash_page.png")


class UsbFlash(UpdateScenario):
    def test_signed_image_flashes_and_resets(self):
        image = IMAGE.read_bytes()
        store = utility_store(self.folder)
        with Machine(variables=store, usb={"K770T.CAP": image}) as m:
            self.open_stick(m, 1)
            m.keys("ret")
            m.wait_log("PimFlash: box PimFlash|Do you want to read this file?")
            m.keys("ret")
            m.wait_log("PimFlash: box Do you really want to update BIOS?|BIOS information:/  Model: K770T-LYNXES/"
                       "  Ver. 4902/  Date: 06/01/2020")
            m.keys("ret")
            m.wait_log("PimFlash: flashing")
            m.wait_log("PimFlash: box |Update successfully! System will be reset!", timeout=FLASH_TIMEOUT)
            # The reset comes by itself; the next boot does not open the utility again and ends in the board's
            # last boot application, which powers off.
            m.wait_log("loader: start", timeout=RESET_TIMEOUT)
            m.wait_exit()
        self.assertEqual(flash_record(m), image_record(image))
        self.assertEqual(m.variables()[ENTER_PIM_UPDATE][1], b"\x00")


    def test_bad_files_are_refused_and_a_good_one_still_flashes(self):
        image = IMAGE.read_bytes()
        altered = bytearray(image)
        altered[len(altered) // 2] ^= 1
        store = utility_store(self.folder)
        stick = {"A-EMPTY.CAP": b"", "B-JUNK.CAP": bytes(range(256)) * 64, "C-ALTER.CAP": bytes(altered),
                 "D-GOOD.CAP": image}
        refusals = ["Reading failed!", "Selected file is not a UEFI BIOS!", "Selected file is not a proper BIOS!"]
        with Machine(variables=store, usb=stick) as m:
            self.open_stick(m, 4)
            for row, refusal in enumerate(refusals):
                m.keys(*(["down"] * row), "ret")
                m.wait_log("PimFlash: box PimFlash|Do you want to read this file?")
                m.keys("ret")
                m.wait_log(f"PimFlash: box PimFlash|{refusal}")
                m.keys("ret")
                m.wait_log("PimFlash: choosing in 4 entries")
                m.keys("home")
            # The altered image's own driver never ran: the running firmware refused it first.
            self.assertNotIn("flash: image installed", m.log())
            m.keys("end", "ret")
            m.wait_log("PimFlash: box PimFlash|Do you want to read this file?")
            m.keys("ret")
            m.wait_log("PimFlash: box Do you really want to update BIOS?")
            m.keys("ret")
            m.wait_log("PimFlash: box |Update successfully! System will be reset!", timeout=FLASH_TIMEOUT)
            m.wait_log("loader: start", timeout=RESET_TIMEOUT)
            m.wait_exit()
        self.assertEqual(flash_record(m), image_record(image))


    def refusal_shown(self, m, refusal, shot):
        """Yes to "Do you want to read this file?", then the refusal's box, saved as SHOTS/shot once drawn."""
        m.wait_log("PimFlash: box PimFlash|Do you want to read this file?")
        question = settled_screenshot(m, b"").read_bytes()
        m.keys("ret")
        m.wait_log(f"PimFlash: box PimFlash|{refusal}")
        SHOTS.mkdir(parents=True, exist_ok=True)
        shutil.copyfile(settled_screenshot(m, question), SHOTS / shot)

    def test_a_volume_appended_past_the_signed_bytes_is_refused_before_it_loads(self):
        # The signed file, zeros to the next 4 KB, then a volume with a flash driver of its own: the signature
        # still holds for the file's own bytes, and a search of the whole file would find the volume first.
        image = IMAGE.read_bytes()
        appended = image + bytes(-len(image) % PROBE_STEP) + mkbios.image_volume(FIRMWARE / "flash_image.efi", 0)
        store = utility_store(self.folder)
        with Machine(variables=store, usb={"APPENDED.CAP": appended}) as m:
            self.open_stick(m, 1)
            m.keys("ret")
            self.refusal_shown(m, "Selected file is not a proper BIOS!", "update_appended_refused.png")
            m.keys("ret")
            m.wait_log("PimFlash: choosing in 1 entries")
            # No flash driver of the file was loaded or started.
            self.assertNotIn("flash: image installed", m.log())
        self.assertIsNone(flash_record(m))

    def test_a_file_that_cannot_be_opened_says_so(self):
        # The stick lists the name with its leading space; the file system opens it without.
        store = utility_store(self.folder)
        with Machine(variables=store, usb={" SPACE.CAP": b"not opened"}) as m:
            self.open_stick(m, 1)
            m.keys("ret")
            self.refusal_shown(m, "Reading failed!", "update_open_failed.png")
            m.keys("ret")
            m.wait_log("PimFlash: choosing in 1 entries")


class LongFolder(UpdateScenario):
    def test_a_folder_of_more_files_than_a_screen_lists_every_one(self):
        # 600 files in one folder (a FAT root holds at most 512 entries, so they are one level down) and the
        # folder "..": every one is offered, and the last can be reached and chosen.
        store = utility_store(self.folder)
        stick = {f"MANY/F{i:03d}.CAP": bytes([i % 256]) * 16 for i in range(600)}
        with Machine(variables=store, usb=stick) as m:
            self.open_stick(m, 1)
            m.keys("ret")
            m.wait_log("PimFlash: choosing in 601 entries")
            # One above the last, so that the shot shows the list moved to its end with a row below the mark.
            m.keys("end", "up")
            keep_shot(m, "update_long_folder_end.png")
            m.keys("down")
            m.keys("ret")
            m.wait_log("PimFlash: box PimFlash|Do you want to read this file?")


class BootModes(UpdateScenario):
    def test_flash_update_mode_flashes_the_capsule_and_resets_with_no_input(self):
        image = IMAGE.read_bytes()
        store = utility_store(self.folder)
        seed_variables(store, boot_mode(BOOT_MODE_FLASH_UPDATE))
        with Machine(disk=boot_disk(**{"BOARD/CAPSULE.CAP": image}), variables=store) as m:
            m.wait_log("loader: boot mode 12, a capsule", timeout=UTILITY_TIMEOUT)
            m.wait_log("PimFlash: started", timeout=UTILITY_TIMEOUT)
            m.wait_log("PimFlash: box |Update successfully! System will be reset!", timeout=FLASH_TIMEOUT)
            m.wait_log("loader: start", timeout=RESET_TIMEOUT)
            # The mode lasted one boot: the next one neither flashes again nor opens the utility.
            m.wait_exit()
        self.assertEqual(m.log().count("PimFlash: started"), 1)
        self.assertNotIn("Do you really want to update BIOS?", m.log())
        self.assertEqual(flash_record(m), image_record(image))

    def test_flash_update_mode_without_a_capsule_fails_and_the_page_stays(self):
        store = utility_store(self.folder)
        seed_variables(store, boot_mode(BOOT_MODE_FLASH_UPDATE))
        with Machine(disk=boot_disk(), variables=store) as m:
            m.wait_log("PimFlash: started", timeout=UTILITY_TIMEOUT)
            m.wait_log("PimFlash: box |Update failed!")
            m.keys("ret")
            m.wait_log("PimFlash: choosing in")
            self.assertNotIn("loader: start", m.log()[m.log().index("PimFlash: started"):])
            # Leaving has no saved page to go back to in this mode: Yes resets.
            m.keys("esc")
            m.wait_log("PimFlash: box PimFlash|Do you want to leave Pim Flash 3?")
            m.keys("ret")
            m.wait_log("loader: start", timeout=RESET_TIMEOUT)
            m.wait_exit()
        self.assertIsNone(flash_record(m))

    def test_recovery_mode_leaves_by_a_reset(self):
        store = utility_store(self.folder)
        seed_variables(store, boot_mode(BOOT_MODE_RECOVERY))
        with Machine(disk=boot_disk(), variables=store) as m:
            m.wait_log("loader: boot mode 20, no capsule", timeout=UTILITY_TIMEOUT)
            m.wait_log("PimFlash: choosing in", timeout=UTILITY_TIMEOUT)
            # No update-method dialog in this mode: the page takes the keys at once.
            self.assertNotIn('dialog "Pim Flash 3 Update" shown', m.log())
            m.keys("esc")
            m.wait_log("PimFlash: box PimFlash|Do you want to leave Pim Flash 3?")
            m.keys("ret")
            m.wait_log("loader: start", timeout=RESET_TIMEOUT)
            m.wait_exit()


class RunCount(UpdateScenario):
    def test_a_save_after_the_utility_does_not_open_it_again(self):
        # The setup keeps the request among its own values; a save must not write it back.
        path = self.folder / "vars.fd"
        shutil.copyfile(qemu.VARIABLES_TEMPLATE, path)
        seed_variables(path, {ENTER_PIM_UPDATE: (NV_BS_RT, b"\x01")})
        with Machine(variables=path, keep_on_shutdown=True) as m:
            m.wait_log("PimFlash: choosing in", timeout=UTILITY_TIMEOUT)
            m.keys("esc")
            m.wait_log("PimFlash: box PimFlash|Do you want to leave Pim Flash 3?")
            m.keys("ret")
            m.wait_log("PimFlash: left")
            m.keys("f10")
            m.wait_log("Setup: save and reset lists ")
            m.wait_log("Setup: popup up")
            m.keys("ret")
            m.wait_log("loader: calling the post-to-boot flow")
            m.wait_log("bootapp: last in the order, shutting down")
            m.wait_exit()
        self.assertEqual(m.log().count("PimFlash: started"), 1)
        self.assertEqual(m.variables()[ENTER_PIM_UPDATE][1], b"\x00")


class EraseError(UpdateScenario):
    def test_erase_error_keeps_the_machine_running_and_the_page_usable(self):
        image = IMAGE.read_bytes()
        store = utility_store(self.folder)
        seed_variables(store, {BOARD_ERASE_FAULT: (NV_BS_RT, b"\x01")})
        with Machine(variables=store, usb={"K770T.CAP": image}) as m:
            self.open_stick(m, 1)
            m.keys("ret")
            m.wait_log("PimFlash: box PimFlash|Do you want to read this file?")
            m.keys("ret")
            m.wait_log("PimFlash: box Do you really want to update BIOS?")
            m.keys("ret")
            m.wait_log("PimFlash: flashing")
            m.wait_log("PimFlash: box BIOS update failed!|Erase error", timeout=FLASH_TIMEOUT)
            m.keys("ret")
            # No reset, and the page takes keys again: the file is offered once more.
            m.wait_log("PimFlash: choosing in 1 entries")
            m.keys("ret")
            m.wait_log("PimFlash: box PimFlash|Do you want to read this file?")
            after = m.log()[m.log().index("PimFlash: started"):]
            self.assertNotIn("loader: start", after)
            self.assertNotIn("Update successfully!", after)
        self.assertIsNone(flash_record(m))


class NetworkStack(UpdateScenario):
    def test_switching_the_stack_on_writes_two_bytes_and_reopens_the_utility(self):
        stack = bytes(8)
        store = utility_store(self.folder)
        seed_variables(store, {NETWORK_STACK: (NV_BS_RT, stack)})
        with Machine(variables=store, keep_on_shutdown=True) as m:
            m.wait_log("PimFlash: started", timeout=UTILITY_TIMEOUT)
            m.wait_log('PimFlash: dialog "Pim Flash 3 Update" shown')
            m.keys("right")
            m.wait_log('PimFlash: dialog "Pim Flash 3 Update" focus 1')
            m.keys("ret")
            m.wait_log('PimFlash: dialog "Pim Flash 3 Update" answered 1')
            m.wait_log("PimFlash: box Pim Flash 3 Update|Updating the BIOS via the Internet enables the "
                       "network-related items, then reboots the system automatically. Continue?")
            m.keys("ret")
            m.wait_log("loader: start", timeout=RESET_TIMEOUT)
            m.wait_log("PimFlash: started", timeout=UTILITY_TIMEOUT)
            m.wait_log('PimFlash: dialog "Pim Flash 3 Update" shown')
        variables = m.variables()
        self.assertEqual(variables[NETWORK_STACK][1], b"\x01" + stack[1:])
        setup = variables[SETUP][1]
        self.assertEqual(setup[441], 6)
        self.assertEqual(variables[ENTER_PIM_UPDATE][1], b"\x00")


class InternetUpdate(UpdateScenario):
    def setUp(self):
        super().setUp()
        why = netpeers.available()
        if why:
            self.skipTest(why)
        netpeers.enter_private_network()
        web = self.folder / "web"
        (web / ARCHIVE_FOLDER).mkdir(parents=True)
        (web / INDEX_PATH).parent.mkdir(parents=True)
        self.web = web
        self.peers = netpeers.Peers(self.folder, web)
        # Through self: a scenario may start the peers again with other settings.
        self.addCleanup(lambda: self.peers.stop())

    def store(self):
        """The utility's store with the platform's network stack on."""
        stack = bytearray(8)
        stack[0] = 1
        store = utility_store(self.folder)
        seed_variables(store, {NETWORK_STACK: (NV_BS_RT, bytes(stack))})
        return store

    def publish(self, version, image=None):
        index = (f"<version> {version}\r\n<release-date> 06/01/2020\r\n"
                 f"<path>  \\pub\\Vorn\\bios\\{ARCHIVE}\r\n")
        (self.web / INDEX_PATH).write_text(index)
        if image is not None:
            buffer = io.BytesIO()
            with zipfile.ZipFile(buffer, "w", zipfile.ZIP_DEFLATED) as archive:
                archive.writestr("K770T-LYNXES-4902.CAP", image)
            (self.web / ARCHIVE_FOLDER / ARCHIVE).write_bytes(buffer.getvalue())

    def choose_method(self, m, method):
        """Internet update on the utility's first dialog, then the button `method` (DHCP, PPPOE or FIXED_IP) of
        the method dialog."""
        m.wait_log("PimFlash: started", timeout=UTILITY_TIMEOUT)
        m.wait_log('PimFlash: dialog "Pim Flash 3 Update" shown')
        # The internet button is armed as it takes the focus; Enter takes it.
        m.keys("right")
        m.wait_log('PimFlash: dialog "Pim Flash 3 Update" focus 1')
        m.keys("ret")
        m.wait_log('PimFlash: dialog "Pim Flash 3 Update" answered 1')
        m.wait_log('PimFlash: dialog "Network Connection" shown')
        keep_shot(m, "network_connection.png")
        for button in range(1, method + 1):
            m.keys("right")
            m.wait_log(f'PimFlash: dialog "Network Connection" focus {button}')
        # The first Enter arms the button, the second takes it.
        m.keys("ret")
        m.wait_log(f'PimFlash: dialog "Network Connection" pressed {method}')
        m.keys("ret")
        m.wait_log(f'PimFlash: dialog "Network Connection" answered {method}')

    def download_and_flash(self, m, on_note=None, after_note=None):
        """From the index request on: the note answered (after `on_note()`, and `after_note` then logged), the
        archive fetched, the flash confirmed, and the reset's power-off."""
        self.peers.wait(self.peers.requests, INDEX_PATH, 60)
        m.wait_log('PimFlash: dialog "Note" shown', timeout=60)
        keep_shot(m, "network_latest_file.png")
        if on_note:
            on_note()
        m.keys("ret")
        if after_note:
            m.wait_log(after_note, timeout=60)
        self.peers.wait(self.peers.requests, ARCHIVE, 60)
        m.wait_log("PimFlash: box Do you really want to update BIOS?|Download successfully!/BIOS information:",
                   timeout=FLASH_TIMEOUT)
        m.keys("ret")
        m.wait_log("PimFlash: box |Update successfully! System will be reset!", timeout=FLASH_TIMEOUT)
        m.wait_exit()

    def wait_idle_connection_closed(self):
        """The user waits on the note until the server has dropped the connection the index came over."""
        end = time.monotonic() + 60
        while self.peers.web_connections():
            self.assertLess(time.monotonic(), end, "nginx kept the idle connection")
            time.sleep(0.1)

    def test_dhcp_road_downloads_checks_and_flashes(self):
        image = IMAGE.read_bytes()
        self.publish(4902, image)
        store = self.store()
        with Machine(variables=store, devices=netpeers.devices(), usb={"README.TXT": b"stick"}) as m:
            self.choose_method(m, DHCP)
            self.peers.wait(self.peers.log, "DHCPACK", 60)
            self.peers.wait(self.peers.log, "query[A] bios.update.invalid", 60)
            self.download_and_flash(m)
        self.assertEqual(flash_record(m), image_record(image))
        # The copy on the stick was made only after the running firmware had accepted the image and its driver
        # had started.
        log = m.log()
        self.assertLess(log.index("flash: image installed"), log.index("CopyFileToUSB\n"))


    def test_download_connects_again_after_the_server_closed_the_idle_connection(self):
        image = IMAGE.read_bytes()
        self.publish(4902, image)
        self.peers.stop()
        self.peers = netpeers.Peers(self.folder, self.web, keepalive=IDLE_KEEPALIVE)
        store = self.store()
        with Machine(variables=store, devices=netpeers.devices(), usb={"README.TXT": b"stick"}) as m:
            self.choose_method(m, DHCP)
            self.download_and_flash(m, on_note=self.wait_idle_connection_closed,
                                    after_note="HTTP: connection closed by the server, connecting again")
        self.assertEqual(flash_record(m), image_record(image))

    def connect_fixed(self, m):
        """Method dialog, then the fixed-address page with 192.0.2.77/24, gateway and resolver on the tap."""
        self.choose_method(m, FIXED_IP)
        m.wait_log('PimFlash: dialog "Fixed IP" shown')
        octets = "192.0.2.77 255.255.255.0 192.0.2.1 192.0.2.53".replace(" ", ".").split(".")
        box = 'PimFlash: dialog "Fixed IP" '
        for field, octet in enumerate(octets):
            # Each box holds "0" at first. Every digit waits for the box's new text: the front end drops a key
            # that queued up behind the one it reads.
            step(m, "backspace", f'{box}field {field} ""')
            for typed in range(1, len(octet) + 1):
                step(m, octet[typed - 1], f'{box}field {field} "{octet[:typed]}"')
            step(m, "tab", f"{box}focus {field + 1}")
        keep_shot(m, "network_fixed_ip.png")
        step(m, "tab", f"{box}focus 17")
        step(m, "ret", f"{box}answered 17")

    def test_fixed_address_up_to_date(self):
        self.publish(4801)
        store = self.store()
        with Machine(variables=store, devices=netpeers.devices()) as m:
            self.connect_fixed(m)
            self.peers.wait(self.peers.requests, INDEX_PATH, 60)
            m.wait_log('PimFlash: internet button "Internet (Online)"', timeout=60)
            m.wait_log('PimFlash: dialog ":)" shown')
        self.assertNotIn("DHCPDISCOVER", self.peers.log())

    def test_fixed_address_missing_index(self):
        store = self.store()
        with Machine(variables=store, devices=netpeers.devices()) as m:
            self.connect_fixed(m)
            self.peers.wait(self.peers.requests, '" 404 ', 60)
            m.wait_log('PimFlash: internet button "Internet (Offline)"', timeout=60)
            m.wait_log('PimFlash: dialog "File not found!" shown')

    def test_bad_archive_writes_nothing(self):
        image = IMAGE.read_bytes()
        self.publish(4902, image)
        archive = self.web / ARCHIVE_FOLDER / ARCHIVE
        data = bytearray(archive.read_bytes())
        data[14] ^= 0xFF  # the entry's CRC-32
        archive.write_bytes(bytes(data))
        store = self.store()
        with Machine(variables=store, devices=netpeers.devices(), usb={"README.TXT": b"stick"}) as m:
            self.connect_fixed(m)
            m.wait_log('PimFlash: dialog "Note" shown', timeout=60)
            m.keys("ret")
            self.peers.wait(self.peers.requests, ARCHIVE, 60)
            m.wait_log('PimFlash: internet button "Internet (Offline)"', timeout=60)
            m.wait_log('PimFlash: dialog "File not found!" shown')
        self.assertNotIn("CopyFileToUSB\n", m.log())
        self.assertIsNone(flash_record(m))


    def log_in_by_pppoe(self, m, user, password):
        """Method dialog, then the PPPoE page with the account and password typed, OK."""
        self.choose_method(m, PPPOE)
        m.wait_log('PimFlash: dialog "PPPoE" shown')
        box = 'PimFlash: dialog "PPPoE" '
        # Every character waits for the box to show it: the front end drops a key that queued up behind the one
        # it reads. The password box tells only how many characters it holds.
        for typed in range(1, len(user) + 1):
            step(m, key_of(user[typed - 1]), f'{box}field 0 "{user[:typed]}"')
        step(m, "tab", f"{box}focus 1")
        for typed in range(1, len(password) + 1):
            step(m, key_of(password[typed - 1]), f"{box}field 1 holds {typed} characters")
        step(m, "tab", f"{box}focus 2")
        step(m, "tab", f"{box}focus 3")
        keep_shot(m, "network_pppoe.png")
        step(m, "ret", f"{box}answered 3")

    def assert_password_not_logged(self, log, password):
        self.assertNotIn(password, log)
        self.assertNotIn(password.encode().hex().upper(), log.upper().replace(" ", ""))

    @contextlib.contextmanager
    def pppoe_login(self, typed, auth=None, password=PPP_PASSWORD, drop_after=0, **machine):
        """The concentrator (with `auth`, its scripted PPP side knowing `password`), a machine on the tap, and the
        PPPoE page filled in with the account and `typed`, up to the client's PADR. The password typed never
        reaches the log."""
        self.peers.start_pppoe(auth=auth, password=password, drop_after=drop_after)
        with Machine(variables=self.store(), devices=netpeers.devices(), **machine) as m:
            self.log_in_by_pppoe(m, "vornuser", typed)
            m.wait_log("PPPOE PADR", timeout=60)
            yield m
        self.assert_password_not_logged(m.log(), typed)

    def wait_session(self, m, auth):
        """Authentication and IPCP done on both sides; the client published the session."""
        self.peers.wait(self.peers.ppp_log, f"{auth} accepted", 60)
        self.peers.wait(self.peers.ppp_log, "ipcp opened", 60)
        m.wait_log("IPCP Current State = OPENED", timeout=60)
        m.wait_log("VornPppoeData InstallProtocolInterface Status=0", timeout=10)
        m.wait_log(f"PPPoE session: address {ppp_peer.POOL_ADDRESS}, resolver {ppp_peer.RESOLVER}", timeout=10)

    def dissect(self, display_filter):
        run = subprocess.run(["tshark", "-r", str(self.peers.ppp_capture), "-Y", display_filter],
                             capture_output=True, text=True)
        self.assertEqual(run.returncode, 0, run.stderr)
        return run.stdout

    def test_pppoe_discovery_with_a_real_concentrator_and_no_password_in_the_log(self):
        with self.pppoe_login(PPP_PASSWORD) as m:
            # The concentrator answered the PADR with a session: it started its PPP program for it.
            self.peers.wait(lambda: self.peers._text("pppd-args"), "pppoe", 60)
            m.wait_log('PimFlash: dialog "Connection Failed." shown', timeout=FLASH_TIMEOUT)

    def session_with(self, auth, typed):
        """One login against a concentrator whose PPP side asks for `auth`. The session's frames must dissect
        without a fault. Returns the machine's log."""
        with self.pppoe_login(typed, auth=auth) as m:
            if typed == PPP_PASSWORD:
                self.wait_session(m, auth)
            else:
                self.peers.wait(self.peers.ppp_log, f"{auth} refused", 60)
                m.wait_log(f"{auth.upper()}_FAIL", timeout=60)
                m.wait_log('PimFlash: dialog "Connection Failed." shown', timeout=FLASH_TIMEOUT)
        self.assertEqual(self.dissect("_ws.malformed || _ws.expert.severity >= error"), "")
        frames = self.dissect("ppp")
        self.assertIn("IPCP" if typed == PPP_PASSWORD else "PAP" if auth == "pap" else "CHAP", frames)
        return m.log()

    def test_pppoe_session_with_pap_reaches_an_address(self):
        self.assertIn("Authentication Success", self.session_with("pap", PPP_PASSWORD))

    def test_pppoe_session_with_chap_reaches_an_address(self):
        self.assertIn("CHAP Send Response", self.session_with("chap", PPP_PASSWORD))

    def test_pppoe_wrong_password_is_refused(self):
        self.assertNotIn("IPCP Current State = OPENED", self.session_with("pap", "Wr0ngPass"))

    def test_pppoe_road_downloads_through_the_session_and_flashes(self):
        image = IMAGE.read_bytes()
        self.publish(4902, image)
        with self.pppoe_login(PPP_PASSWORD, auth="chap", usb={"README.TXT": b"stick"}) as m:
            self.wait_session(m, "chap")
            # Resolver and web server answer the session's address, through the concentrator.
            self.peers.wait(self.peers.log, "query[A] bios.update.invalid from " + ppp_peer.POOL_ADDRESS, 60)
            self.download_and_flash(m)
        self.assertEqual(flash_record(m), image_record(image))
        self.assertTrue(all(line.startswith(ppp_peer.POOL_ADDRESS) for line in self.peers.requests().splitlines()))
        self.assertIn("pppoe_ip: carrying IPv4 over session", m.log())
        # The session's IP frames dissect too, and none is larger than the session's MTU allows.
        self.assertEqual(self.dissect("_ws.malformed || _ws.expert.severity >= error || ip.len > 1492 || "
                                      "tcp.options.mss_val > 1452"), "")
        self.assertIn("HTTP", self.dissect("http"))

    def test_pppoe_session_lost_mid_download_ends_in_failure(self):
        image = IMAGE.read_bytes()
        self.publish(4902, image)
        with self.pppoe_login(PPP_PASSWORD, auth="pap", drop_after=DROP_AFTER, usb={"README.TXT": b"stick"}) as m:
            self.wait_session(m, "pap")
            m.wait_log('PimFlash: dialog "Note" shown', timeout=60)
            m.keys("ret")
            self.peers.wait(self.peers.ppp_log, "session dropped after", 60)
            m.wait_log('PimFlash: internet button "Internet (Offline)"', timeout=60)
            m.wait_log('PimFlash: dialog "File not found!" shown')
        log = m.log()
        self.assertNotIn("Download successfully!", log)
        self.assertNotIn("CopyFileToUSB\n", log)
        self.assertIsNone(flash_record(m))


if __name__ == "__main__":
    unittest.main()
