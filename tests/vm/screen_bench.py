#!/usr/bin/python3
"""screen_bench.py: how fast setup answers on its own screen, measured as the user sees it.

One machine from the build's boot disk (build/ or SETUP_BUILD_DIR). For each input the display is polled
through QMP screendump from the moment the input is sent: the first changed picture and the last change
before the screen holds still are timed. What changes on an idle screen (the clock, the hardware monitor's
readings, the pointer's own picture) is masked: the fixed places below, and every cell that changed while
the screen was left alone before the repetitions.

Each figure is the median (worst) of SETUP_VMBENCH_REPEAT repetitions (default 20), beside its goal. Under
KVM a median that misses its goal by more than the spread of its own repetitions fails the run (exit 1). The
goals are for KVM: under TCG the figures are printed and not judged.
"""
import os
import re
import shutil
import statistics
import sys
import tempfile
import time
from pathlib import Path

import numpy

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE))
from harness import Machine, MachineError  # noqa: E402
import qemu  # noqa: E402  (the harness puts tools/ on the path)
from test_frontend_more import ADVANCED_FORM, focus_row, listed_form_sets  # noqa: E402
from test_main_road import (FORM_SHOWN, SESSION_UP, START_FORM, TABS, TO_NUM_LOCK, enter_setup,  # noqa: E402
                            step, tab_place)

REPEAT = max(1, int(os.environ.get("SETUP_VMBENCH_REPEAT", "20")))
# SETUP_VMBENCH_MARKS=1 turns on the driver's time marks and prints, for each input, the median time of each
# stage of its handling (writing the marks to the debug log costs a little time of its own).
MARKS = os.environ.get("SETUP_VMBENCH_MARKS", "") not in ("", "0")
TIME_MARKS = ("SetupTimeMarks", "5e0a3f7c-2b1d-4c8e-9f6a-7d3b2c1e0a94")
MARKS_LINE = re.compile(r"Setup: marks at -?\d+ us, -?\d+ us after the key: (.*) us")
# SETUP_VMBENCH_ONLY=power-on measures DEL at power-on alone, =keys the focus move and the key bursts alone.
ONLY = os.environ.get("SETUP_VMBENCH_ONLY", "")
STAGES = ("key", "dispatch", "pointer", "timers", "layout", "render", "compose", "blit", "other")
WIDTH, HEIGHT = 1024, 768
CELL = 16  # the mask's grain, in pixels
# Places that change on an idle screen whatever the page: the header's clock, the hardware monitor column.
CLOCK_BOX = (18, 39, 188, 75)
MONITOR_BOX = (846, 82, 1022, 686)
# The pointer's picture around its hot spot (14 x 22), with room for its edge.
POINTER_EXTENT = (-2, -2, 18, 26)
# Where the pointer rests between inputs: over the monitor column, which is masked.
POINTER_REST = (980, 650)
# A form page's rows (the page area from y 111, rows 35 high and 2 apart from 5 below its 56-high title).
ROW_X, FIRST_ROW_Y, ROW_STEP = 200, 111 + 56 + 5 + 17, 37
# How long the screen must hold still to count as settled, and how long an input may take at most; TCG is
# several times slower than KVM.
QUIET_S = 0.25 if qemu.kvm_usable() else 0.8
LONGEST_S = 10.0
# How long an idle screen is watched for the cells that change on their own.
IDLE_WATCH_S = 2.5 if qemu.kvm_usable() else 4.0


def box_cells(box):
    """The mask cells (rows, columns as slices) that cover a pixel box (left, top, right, bottom)."""
    left, top, right, bottom = box
    return (slice(max(0, top // CELL), min(HEIGHT // CELL, -(-bottom // CELL))),
            slice(max(0, left // CELL), min(WIDTH // CELL, -(-right // CELL))))


def pointer_box(x, y):
    return (x + POINTER_EXTENT[0], y + POINTER_EXTENT[1], x + POINTER_EXTENT[2], y + POINTER_EXTENT[3])


class Screen:
    """Screendumps of one machine, compared cell by cell outside a mask."""

    def __init__(self, m):
        self.m = m
        self.path = Path(tempfile.mkdtemp(prefix="screen-bench-", dir="/dev/shm" if Path("/dev/shm").is_dir()
                                          else None)) / "dump.ppm"
        self.fixed = numpy.zeros((HEIGHT // CELL, WIDTH // CELL), dtype=bool)
        for box in (CLOCK_BOX, MONITOR_BOX, pointer_box(*POINTER_REST)):
            self.fixed[box_cells(box)] = True

    def close(self):
        shutil.rmtree(self.path.parent, ignore_errors=True)

    def grab(self):
        """(time the dump was asked for, pixels as a height x width x 3 array)."""
        asked = time.monotonic()
        self.m.qmp.execute("screendump", filename=str(self.path))
        data = self.path.read_bytes()
        # A binary PPM: its pixels are the file's last width x height x 3 bytes, after a short text header.
        pixels = numpy.frombuffer(data, dtype=numpy.uint8, offset=len(data) - WIDTH * HEIGHT * 3)
        return asked, pixels.reshape(HEIGHT, WIDTH, 3)

    @staticmethod
    def changed_cells(a, b):
        differs = (a != b).any(axis=2)
        return differs.reshape(HEIGHT // CELL, CELL, WIDTH // CELL, CELL).any(axis=(1, 3))

    def differs(self, a, b, mask):
        return bool((self.changed_cells(a, b) & ~mask).any())

    def dump_cost(self, count=20):
        """The median time of one screendump and its read, in ms: the resolution of every figure here."""
        times = []
        for _ in range(count):
            start = time.monotonic()
            self.grab()
            times.append((time.monotonic() - start) * 1000)
        return statistics.median(times), max(times)

    def idle_cells(self, seconds=IDLE_WATCH_S):
        """The cells that change again and again while nothing is sent: in both halves of the watch, so that a
        page still being drawn once (a slide, a late paint) is not taken for a clock."""
        halves = []
        _, last = self.grab()
        for _ in range(2):
            cells = numpy.zeros_like(self.fixed)
            end = time.monotonic() + seconds / 2
            while time.monotonic() < end:
                _, now = self.grab()
                cells |= self.changed_cells(last, now)
                last = now
            halves.append(cells)
        return halves[0] & halves[1]

    def measure(self, send, mask):
        """Sends the input and polls until the screen holds still: (first change, settled) in ms after the
        send, or None for both when the screen never changed or never held still."""
        _, before = self.grab()
        start = time.monotonic()
        send()
        return self.watch(start, before, mask)

    def watch(self, start, before, mask, quiet_s=QUIET_S, longest_s=LONGEST_S):
        """(first change, settled) in ms after `start`, from the picture `before`; None for both when the
        screen did not change and hold still within `longest_s`. `unsettled` keeps the cells of the last change
        that kept it from holding still."""
        first = last_change = None
        last = before
        self.unsettled = None
        while True:
            asked, now = self.grab()
            cells = self.changed_cells(last, now) & ~mask
            if cells.any():
                last_change, last, self.unsettled = asked, now, cells
                if first is None:
                    first = asked
            elif first is not None and asked - last_change >= quiet_s:
                return (first - start) * 1000, (last_change - start) * 1000
            if asked - start > longest_s:
                return None, None

    def unsettled_box(self):
        """The pixel box of the cells whose last change kept the screen from holding still."""
        if self.unsettled is None:
            return None
        rows, columns = numpy.nonzero(self.unsettled)
        return (int(columns.min()) * CELL, int(rows.min()) * CELL, (int(columns.max()) + 1) * CELL,
                (int(rows.max()) + 1) * CELL)


class Input:
    """One row of the table: `there` and `back` are the two inputs (back is measured too where the row has a
    second figure); `ready` waits after each for the log line that proves the step."""

    def __init__(self, name, goal_ms, there, back, both=True, pointer=()):
        self.name, self.goal_ms, self.there, self.back, self.both = name, goal_ms, there, back, both
        self.pointer = pointer  # places where the pointer's picture shows during the input
        self.samples = {"there": [], "back": []}
        self.burst_lost = 0
        self.stages = {"there": [], "back": []}  # per repetition: {stage: microseconds} summed over its passes


def stage_times(log):
    """{stage: microseconds} summed over the time-mark lines of a piece of the debug log."""
    totals = dict.fromkeys(STAGES, 0)
    for found in MARKS_LINE.finditer(log):
        words = found.group(1).split()
        for name, value in zip(words[::2], words[1::2]):
            if name in totals:
                totals[name] += int(value)
    return totals


def keys(m, *chords):
    def send():
        for chord in chords:
            m.qmp.execute("send-key", keys=[{"type": "qcode", "data": k} for k in chord.split("-")],
                          **{"hold-time": 20})
    return send


def click(m, place):
    def send():
        m.click(*place)
    return send


def move(m, place):
    def send():
        m.move(*place)
    return send


def row_place(row):
    return (ROW_X, FIRST_ROW_Y + ROW_STEP * row)


def rest_pointer(m, screen):
    m.move(*POINTER_REST)
    screen.measure(lambda: None, screen.fixed)


def run_input(m, screen, item, log):
    """Learns the row's idle mask on both of its screens, then runs its repetitions."""
    mask = item.mask = screen.fixed.copy()
    for place in item.pointer:
        mask[box_cells(pointer_box(*place))] = True
    for send in (item.there, item.back):
        # A first round unmeasured: caches warm, and both screens watched for what changes on its own.
        screen.measure(send(m), mask)
        mask |= screen.idle_cells()
    for i in range(REPEAT):
        for direction, send in (("there", item.there), ("back", item.back)):
            since = len(m.debug.data)
            first, settled = screen.measure(send(m), mask)
            item.stages[direction].append(stage_times(m.debug.data[since:].decode("utf-8", "replace")))
            if settled is None:
                log(f"  {item.name} {direction} {i + 1}: the screen did not hold still within {LONGEST_S:.0f} s "
                    f"(last change in {screen.unsettled_box()})")
                continue
            item.samples[direction].append((first, settled))


def load():
    return os.getloadavg()[0]


def figure(samples, index):
    values = [s[index] for s in samples]
    return statistics.median(values), max(values)


def spread(samples):
    """The run-to-run spread of the settled times: the distance between the quartiles."""
    values = sorted(s[1] for s in samples)
    if len(values) < 4:
        return values[-1] - values[0] if values else 0.0
    q = statistics.quantiles(values, n=4)
    return q[2] - q[0]


def report(items, judged, out):
    missed = []
    out(f"{'input':<52} {'first':>13} {'settled':>13} {'goal':>6}  verdict")
    for item in items:
        for direction in ("there", "back") if item.both else ("there",):
            samples = item.samples[direction]
            label = item.name.split(" / ")[0 if direction == "there" else -1] if " / " in item.name else item.name
            if not samples:
                out(f"{label:<52} {'-':>13} {'-':>13} {item.goal_ms:>6}  no figure")
                missed.append(label)
                continue
            first, first_worst = figure(samples, 0)
            settled, settled_worst = figure(samples, 1)
            verdict = "not judged (TCG)"
            if judged:
                over = settled - item.goal_ms
                verdict = "met" if over <= 0 else "within spread" if over <= spread(samples) else "MISSED"
                if verdict == "MISSED":
                    missed.append(label)
            out(f"{label:<52} {first:>6.0f} ({first_worst:>4.0f}) {settled:>6.0f} ({settled_worst:>4.0f}) "
                f"{item.goal_ms:>6}  {verdict}  [{len(samples)} runs, spread {spread(samples):.0f}]")
            stages = item.stages[direction]
            if MARKS and stages:
                medians = "  ".join(f"{name} {statistics.median(s[name] for s in stages) / 1000:.1f}"
                                    for name in STAGES)
                out(f"{'':<4}marks, median ms: {medians}")
    return missed


BURST_KEYS, BURST_GAP_S = 10, 1 / 30
FOCUS_MOVED = re.compile(r"Setup: focus on row \d+ of form ")


def home(m, tries=20):
    """Up, one key at a time, until the focus is on the page's first row (the next burst starts there,
    whatever the last one lost)."""
    focus = re.compile(rf"Setup: focus on row (\d+) of form {ADVANCED_FORM}\n")
    for _ in range(tries):
        rows = focus.findall(m.log())
        if rows and int(rows[-1]) == 0:
            return
        m.keys("up", gap=0)
        deadline = time.monotonic() + 3
        while len(focus.findall(m.log())) == len(rows) and time.monotonic() < deadline:
            time.sleep(0.05)


def measure_burst(m, screen, mask, out):
    """Ten Downs, then ten Ups, 30 a second: how many of each burst the page took (one focus line each) and
    how long after the last key the screen held still."""
    taken, settled = [], []
    for i in range(REPEAT):
        for key in ("down", "up"):
            since = len(m.debug.data)
            _, before = screen.grab()
            start = time.monotonic()
            for k in range(BURST_KEYS):
                keys(m, key)()
                time.sleep(max(0.0, start + (k + 1) * BURST_GAP_S - time.monotonic()))
            last_key = start + (BURST_KEYS - 1) * BURST_GAP_S
            _, after = screen.watch(last_key, before, mask)
            taken.append(len(FOCUS_MOVED.findall(m.debug.data[since:].decode("utf-8", "replace"))))
            if after is not None:
                settled.append(after)
        home(m)
    lost = sum(BURST_KEYS - t for t in taken)
    out(f"  bursts of {BURST_KEYS} keys 30 a second: {lost} of {BURST_KEYS * len(taken)} keys lost "
        f"(fewest taken in a burst {min(taken)}); settled after the last key {statistics.median(settled):.0f} ms "
        f"median, {max(settled):.0f} ms worst; load {load():.1f}")
    return lost


def caught_up(m):
    """The log read so far: the next wait_log looks only at lines that come after the repetitions'."""
    m._seen = len(m.debug.data)


def measure_session(m, screen, out):
    """Every input of a running session, on the Advanced, Overclocking and Boot tabs."""
    for form in TABS[TABS.index(START_FORM) + 1:TABS.index(ADVANCED_FORM) + 1]:
        step(m, "right", FORM_SHOWN.format(form))
    rest_pointer(m, screen)
    overclocking = TABS[TABS.index(ADVANCED_FORM) - 1]
    advanced_tab, overclocking_tab = tab_place(TABS.index(ADVANCED_FORM)), tab_place(TABS.index(overclocking))
    rows = listed_form_sets(m.log())
    items = [
        Input("Down on a form page (focus move)", 16, lambda m: keys(m, "down"), lambda m: keys(m, "up"),
              both=False),
        Input("Pointer move to another row (hover)", 16, lambda m: move(m, row_place(1)),
              lambda m: move(m, row_place(2)), both=False, pointer=(row_place(1), row_place(2))),
        Input("Left (tab switch) / Right (tab switch)", 50, lambda m: keys(m, "left"), lambda m: keys(m, "right")),
        Input("Click on a tab (from the press)", 50, lambda m: click(m, overclocking_tab),
              lambda m: click(m, advanced_tab), both=False, pointer=(overclocking_tab, advanced_tab)),
        Input("F7 one-page view / F7 back", 50, lambda m: keys(m, "f7"), lambda m: keys(m, "f7")),
        Input("F6 fan page / Esc back", 50, lambda m: keys(m, "f6"), lambda m: keys(m, "esc")),
        Input("F3 tree map / Esc back", 50, lambda m: keys(m, "f3"), lambda m: keys(m, "esc")),
    ]
    if ONLY == "keys":
        del items[1:]
    for item in items:
        started = time.monotonic()
        run_input(m, screen, item, out)
        if item.pointer:
            rest_pointer(m, screen)
        out(f"  {item.name}: {time.monotonic() - started:.0f} s, load {load():.1f}")
        if item is items[0]:
            # The focus move's mask holds what changes on the page by itself.
            item.burst_lost = measure_burst(m, screen, item.mask, out)
    if ONLY == "keys":
        return items
    link = next(iter(rows.values()), None)
    if link is not None:
        focus_row(m, ADVANCED_FORM, link)
        item = Input("Enter on an Advanced link into a stock form set / Esc back", 50,
                     lambda m: keys(m, "ret"), lambda m: keys(m, "esc"))
        run_input(m, screen, item, out)
        items.append(item)
        out(f"  {item.name}: load {load():.1f}")
    else:
        out("  the Advanced page lists no stock form set: its row is left out")
    # The Boot tab's Num Lock at Boot, a one-of.
    caught_up(m)
    for form in TABS[TABS.index(ADVANCED_FORM) + 1:TABS.index(10015) + 1]:
        step(m, "right", FORM_SHOWN.format(form))
    for _ in TO_NUM_LOCK:
        step(m, "down", "Setup: focus on row ")
        caught_up(m)
    item = Input("Enter on a one-of (popup) / Esc on a one-of (popup)", 16, lambda m: keys(m, "ret"),
                 lambda m: keys(m, "esc"))
    run_input(m, screen, item, out)
    items.append(item)
    out(f"  {item.name}: load {load():.1f}")
    return items


def measure_power_on(m, screen, out):
    """DEL at power-on to the first setup frame: one DEL at a time, each given the power-on screen's key
    period to be taken, timed from the one that was."""
    item = Input("DEL at power-on to the first setup frame", 400, None, None, both=False)
    # The start page has its own idle changes (the time row): a first round, unmeasured, learns them.
    mask = screen.fixed.copy()
    notes = []
    for i in range(-1, REPEAT):
        since = len(m.log())
        m.reset()
        m._wait("SetupCore: started", lambda: True if "SetupCore: started" in m.log()[since:] else None, 120)
        _, before = screen.grab()
        start = None
        deadline = time.monotonic() + 60
        while SESSION_UP not in m.log()[since:] and time.monotonic() < deadline:
            start = time.monotonic()
            keys(m, "delete")()
            end = start + 0.7
            while time.monotonic() < end and SESSION_UP not in m.log()[since:]:
                _, now = screen.grab()
                if screen.differs(before, now, mask):
                    before = now  # the power-on screen drawing itself
        if start is None or SESSION_UP not in m.log()[since:]:
            out(f"  DEL {i + 1}: setup never started")
            continue
        if i < 0:
            m._wait("the start page", lambda: True if FORM_SHOWN.format(START_FORM) in m.log()[since:] else None, 60)
            time.sleep(2 * QUIET_S)
            mask |= screen.idle_cells()
            continue
        first, settled = screen.watch(start, before, mask, 2 * QUIET_S, 30)
        if settled is None:
            out(f"  DEL {i + 1}: the screen did not hold still (last change in {screen.unsettled_box()})")
            continue
        item.samples["there"].append((first, settled))
        notes.append(session_steps(m.log()[since:]))
        out(f"  DEL {i + 1}: first {first:.0f} ms, settled {settled:.0f} ms, load {load():.1f}")
    if MARKS and notes:
        out("  the session's start, median ms after its launch:")
        for step_name in notes[0]:
            times = [n[step_name] for n in notes if step_name in n]
            out(f"    {step_name:<28} {statistics.median(times) / 1000:>8.1f}")
    return item


NOTE_LINE = re.compile(r"Setup: mark (.*) at (\d+) us")


def session_steps(log):
    """{step: microseconds after the launch} of one session's start, and the first pass that drew."""
    steps = {found.group(1): int(found.group(2)) for found in NOTE_LINE.finditer(log)}
    drew = re.search(r"Setup: marks at (\d+) us, -?\d+ us after the key: key \d+ dispatch \d+ pointer \d+ "
                     r"timers \d+ layout \d+ render \d+ compose \d+ blit [1-9]", log)
    if drew:
        steps["first frame sent"] = int(drew.group(1))
    return steps


def main():
    def out(line):
        print(line, flush=True)

    kvm = qemu.kvm_usable()
    out(f"VM benchmark: {REPEAT} repetitions, accelerator {'KVM' if kvm else 'TCG'}, load {load():.1f}")
    if not kvm:
        out("  no usable KVM here: the goals are for KVM, so the figures below are not judged against them")
    preset = {TIME_MARKS: (7, b"\x01")} if MARKS else None
    with Machine(network=True, keep_on_shutdown=True, preset=preset) as m:
        screen = Screen(m)
        try:
            enter_setup(m)
            cost, worst = screen.dump_cost()
            out(f"  a screendump and its read: {cost:.1f} ms ({worst:.1f}), load {load():.1f}")
            items = measure_session(m, screen, out) if ONLY != "power-on" else []
            if ONLY != "keys":
                items.append(measure_power_on(m, screen, out))
        finally:
            screen.close()
        out(f"figures in ms after the input, median (worst); load {load():.1f}")
        missed = report(items, kvm, out)
        if any(item.burst_lost for item in items):
            missed.append("keys of a 30-a-second burst")
    if kvm and missed:
        out(f"missed their goals: {', '.join(missed)}")
        return 1
    return 0


if __name__ == "__main__":
    try:
        sys.exit(main())
    except MachineError as e:
        print(f"VM benchmark: {e}", file=sys.stderr)
        sys.exit(1)
