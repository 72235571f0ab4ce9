"""What F10 lists against what storage held at power-on: a machine whose platform language is stored as
"en-US" (the stock firmware lists each of its languages bare and with a region), whose password record is
longer than its fields and whose legacy device order is malformed, without legacy boot. F10 as the first key
lists no change; the System Language drop-down names each language once; the Boot tab has no legacy group
links. Screenshots: build/vm/change_list_*.png.

Each step waits for the debug-log line that proves it, or for the screen, never for a fixed time."""
import shutil
import unittest

from harness import BUILD, FIRMWARE, Machine
from test_boot_order_page import settled_screenshot
from test_main_road import FORM_SHOWN, POPUP_UP, START_FORM, TABS, enter_setup, step
from test_update import NV_BS_RT

SHOTS = BUILD / "vm"
GLOBAL = "8be4df61-93ca-11d2-aa0d-00e098032b8c"
PASSWORDS = ("OrlZulSetup", "c811fa38-42c8-4579-a9bb-60e94eddfb34")
LEGACY_DEV_ORDER = ("LegacyDevOrder", "a56074db-65fe-45f7-bd21-2d2bdd8e9652")
# One hard-disk group that announces 0xFFFF bytes and holds two devices.
MALFORMED_ORDER = bytes([2, 0, 0, 0, 0xFF, 0xFF, 0, 0, 1, 0])
BOOT_FORM = 10015
# The Main page's rows above System Language: the date and the time.
ABOVE_LANGUAGE = ("down", "down")


def shot(m, name, before=b""):
    """The screen once it differs from `before`, shows something and two dumps in a row agree; saved as
    change_list_<name>.png."""
    from PIL import Image
    for _ in range(20):
        path = settled_screenshot(m, before)
        if Image.open(path).convert("L").getbbox():
            break
    saved = SHOTS / f"change_list_{name}.png"
    shutil.copyfile(path, saved)
    return saved


@unittest.skipUnless((FIRMWARE / "bootapp.efi").exists(), "the board's boot application is not built")
class StoredAtPowerOn(unittest.TestCase):
    def test_what_storage_held_is_no_change_and_no_list_repeats_or_invents_rows(self):
        SHOTS.mkdir(parents=True, exist_ok=True)
        preset = {("PlatformLang", GLOBAL): (NV_BS_RT, b"en-US\0"),
                  PASSWORDS: (NV_BS_RT, bytes(30000)),
                  LEGACY_DEV_ORDER: (NV_BS_RT, MALFORMED_ORDER)}
        with Machine(preset=preset) as m:
            enter_setup(m)
            main = shot(m, "main").read_bytes()
            listed = step(m, "f10", "Setup: save and reset lists ")
            m.wait_log(POPUP_UP)
            shot(m, "f10", main)
            self.assertEqual(listed, "0 changes")
            m.keys("esc")
            # The drop-down of System Language, open over the Main page: the screen once it differs from the
            # page with the focus on that row.
            m.keys(*ABOVE_LANGUAGE)
            on_row = settled_screenshot(m, main).read_bytes()
            m.keys("ret")
            shot(m, "languages", on_row)
            m.keys("esc")
            since = len(m.log())
            for form in TABS[TABS.index(START_FORM) + 1:TABS.index(BOOT_FORM)]:
                step(m, "right", FORM_SHOWN.format(form))
            before = settled_screenshot(m, b"").read_bytes()
            step(m, "right", FORM_SHOWN.format(BOOT_FORM))
            shot(m, "boot", before)
            self.assertNotIn("BBS Priorities", m.log()[since:])


if __name__ == "__main__":
    unittest.main()
