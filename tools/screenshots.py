#!/usr/bin/python3
"""Takes the README's pictures again from the board in QEMU: tools/screenshots.py [FOLDER].

One machine from the build's boot disk (build/ or SETUP_BUILD_DIR; `ninja -C build boot_disk` first), with a
network card so that the firmware's own form sets are there: DEL at power-on, the Main tab, Secure Boot
Configuration opened from the Advanced tab, Fast Boot turned on and F10's list of changes, then the one-page
view. Every step waits for the debug-log line that proves it; each picture is taken once the screen holds
still, and is saved as a palette PNG in FOLDER (default: docs/screenshots/). Nothing is saved in the machine.
"""
import sys
import time
from pathlib import Path

from PIL import Image, ImageChops

ROOT = Path(__file__).resolve().parents[1]
sys.path.insert(0, str(ROOT / "tests" / "vm"))
from harness import Machine  # noqa: E402
from test_frontend_more import ADVANCED_FORM, BOOT_FORM, listed_form_sets, to_tab  # noqa: E402
from test_main_road import FORM_SHOWN, POPUP_UP, TABS, enter_setup, step  # noqa: E402

# Where the pointer rests while the pictures are taken: over the help panel, which has nothing to hover.
POINTER_REST = (980, 650)
# From the Boot page's first row (the wait) down to Fast Boot.
TO_FAST_BOOT = ("down", "down")
# The display follows the log line a little later, and a page may be drawn in more than one frame: a picture
# is taken once much of the screen has changed from the one before and the next dumps change next to nothing
# (the header's clock ticks on).
CHANGED_SHARE, STILL_SHARE = 0.05, 0.01
STILL_DUMPS, DUMP_GAP_S, SETTLE_TIMEOUT_S = 3, 0.3, 30
# The hardware panel beside the pages reads one value a quarter second, "N/A" until then: a round of them.
READINGS_ROUND_S = 4
# A screen of fewer colours is the blank one before the first frame.
FEWEST_COLOURS = 16


def load(path):
    with Image.open(path) as image:
        return image.convert("RGB")


def share_changed(a, b):
    """The share of the pixels that differ between two screens."""
    differing = ImageChops.difference(a, b).convert("L").point(lambda v: 255 if v else 0).histogram()[255]
    return differing / (a.width * a.height)


def settled(m, before):
    """The path of a screenshot that differs much from `before` (None: any screen) and that the next dumps
    repeat but for a little."""
    deadline = time.monotonic() + SETTLE_TIMEOUT_S
    last, still = None, 0
    while time.monotonic() < deadline:
        path = m.screenshot()
        now = load(path)
        still = still + 1 if last is not None and share_changed(now, last) < STILL_SHARE else 0
        last = now
        new = before is None or share_changed(now, before) >= CHANGED_SHARE
        if new and still + 1 >= STILL_DUMPS and len(now.getcolors(maxcolors=1 << 24) or ()) >= FEWEST_COLOURS:
            return path
        time.sleep(DUMP_GAP_S)
    raise SystemExit("screenshots: the screen did not settle on a new picture")


def save(m, folder, name, before):
    """The settled screen as FOLDER/NAME, its colours cut to a palette (the screens use few, and the file is
    a fraction of the size)."""
    shot = settled(m, before)
    with Image.open(shot) as image:
        small = image.convert("RGB").quantize(colors=256, method=Image.Quantize.MEDIANCUT,
                                              dither=Image.Dither.NONE)
        small.save(folder / name, optimize=True)
    print(f"screenshots: {folder / name}")


def main(argv):
    folder = Path(argv[0]) if argv else ROOT / "docs" / "screenshots"
    folder.mkdir(parents=True, exist_ok=True)
    with Machine(network=True) as m:
        enter_setup(m)
        m.move(*POINTER_REST)
        time.sleep(READINGS_ROUND_S)
        save(m, folder, "main.png", None)

        to_tab(m, ADVANCED_FORM)
        rows = listed_form_sets(m.log())
        secure_boot = next((row for title, row in rows.items() if title.startswith("Secure Boot")), None)
        if secure_boot is None:
            raise SystemExit(f"screenshots: the Advanced page lists no Secure Boot form set: {sorted(rows)}")
        m.keys(*(["down"] * secure_boot), gap=0.3)
        before, shown = len(m.log()), load(m.screenshot())
        step(m, "ret", " shown with ")
        if FORM_SHOWN.format(ADVANCED_FORM) in m.log()[before:]:
            raise SystemExit("screenshots: Enter on the Secure Boot link left the Advanced page up")
        save(m, folder, "driver_form.png", shown)
        step(m, "esc", FORM_SHOWN.format(ADVANCED_FORM))

        for form in TABS[TABS.index(ADVANCED_FORM) + 1:TABS.index(BOOT_FORM) + 1]:
            step(m, "right", FORM_SHOWN.format(form))
        m.keys(*TO_FAST_BOOT, gap=0.5)
        step(m, "ret", "Setup: question ")
        shown = load(m.screenshot())
        step(m, "f10", "Setup: save and reset lists ")
        m.wait_log(POPUP_UP)
        save(m, folder, "save_and_reset.png", shown)
        m.keys("esc")

        shown = load(m.screenshot())
        step(m, "f7", "Setup: one-page view shown with ")
        m.move(*POINTER_REST)
        save(m, folder, "one_page_view.png", shown)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
