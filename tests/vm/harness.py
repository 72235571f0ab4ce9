"""Drives the board in QEMU for the VM scenarios: start, wait for log lines, keys, pointer, screenshots,
reset, and the NVRAM variables the machine left behind.

    with Machine() as m:
        m.wait_log("SetupCore: started")
        m.keys("f2")
        m.screenshot()

Each machine lives in a temporary folder of its own (variable store, logs, sticks, screenshots), so several
run side by side. The debug console and the serial port come in over sockets: waiting for a line blocks on
the data arriving, not on a polling interval, and a processor exception on the serial port ends the wait
at once.
"""
import json
import os
import queue
import shutil
import socket
import struct
import subprocess
import sys
import tempfile
import threading
import time
import uuid
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(ROOT / "tools"))
import fatimage  # noqa: E402
import qemu  # noqa: E402

BUILD = Path(os.environ.get("SETUP_BUILD_DIR", ROOT / "build"))
FIRMWARE = BUILD / "firmware"

# Generous for TCG on a loaded machine: power-on to the driver's entry takes about 4 s alone.
TIMEOUT_SCALE = float(os.environ.get("SETUP_VM_TIMEOUT_SCALE", "1"))
DEFAULT_TIMEOUT = 60

# What the firmware prints on the serial port when the processor takes an exception.
EXCEPTION_MARK = "Exception Type"

GLOBAL_VARIABLE = "8be4df61-93ca-11d2-aa0d-00e098032b8c"

SCREEN = (1024, 768)  # the board's display mode
TABLET_MAX = 32768  # usb-tablet's absolute axes run from 0 to 32767


def key_of(character):
    """The QEMU key (chord) that types `character`: letters, digits, space and a few marks."""
    names = {" ": "spc", ".": "dot", ",": "comma", "-": "minus", "/": "slash", "\n": "ret"}
    return "shift-" + character.lower() if character.isupper() else names.get(character, character)


class MachineError(AssertionError):
    """The machine did not do what the scenario waited for; the message carries the logs' tails."""


class _Stream:
    """A character device read by a thread into memory and a file; readers wait on `changed`."""

    def __init__(self, sock, path, changed):
        self.data = bytearray()
        self.closed = False  # QEMU's end closed it and everything it sent is in `data`
        self._sock, self._path, self._changed = sock, path, changed
        self._thread = threading.Thread(target=self._read, daemon=True)
        self._thread.start()

    def _read(self):
        with open(self._path, "wb") as f:
            while chunk := self._recv():
                f.write(chunk)
                f.flush()
                with self._changed:
                    self.data += chunk
                    self._changed.notify_all()
        with self._changed:
            self.closed = True
            self._changed.notify_all()

    def _recv(self):
        try:
            return self._sock.recv(65536)
        except OSError:
            return b""  # QEMU went away

    def text(self):
        return self.data.decode("utf-8", "replace")

    def join(self):
        self._thread.join(5)


class _Qmp:
    """The QEMU monitor: commands answered in order, events collected."""

    def __init__(self, sock, changed):
        self._file = sock.makefile("rw", encoding="utf-8")
        self._replies = queue.Queue()
        self._changed = changed
        self.events = []
        self._file.readline()  # greeting
        self._thread = threading.Thread(target=self._read, daemon=True)
        self._thread.start()
        self.execute("qmp_capabilities")

    def _read(self):
        try:
            for line in self._file:
                message = json.loads(line)
                if "event" in message:
                    with self._changed:
                        self.events.append(message)
                        self._changed.notify_all()
                else:
                    self._replies.put(message)
        except OSError:
            pass  # QEMU went away
        self._replies.put({"error": {"desc": "QEMU ended"}})

    def execute(self, command, **arguments):
        print(json.dumps({"execute": command, "arguments": arguments}), file=self._file, flush=True)
        reply = self._replies.get(timeout=30)
        if "error" in reply:
            raise MachineError(f"QMP {command}: {reply['error'].get('desc', reply['error'])}")
        return reply["return"]


def _socket_for_qemu(args, name):
    """A connected socket pair: ours to read, QEMU's passed to it as the character device `name`."""
    ours, theirs = socket.socketpair()
    args += ["-chardev", f"socket,id={name},fd={theirs.fileno()}"]
    return ours, theirs


class Machine:
    """One board in QEMU.

    disk       the boot disk: a name in the build's firmware folder ("boot.img", "boot-nodata.img"), a path,
               or a dict {name in the image: bytes or path} for a disk made just for this machine
    variables  the variable store to use and keep (made from the firmware's template when missing);
               None gives a fresh one in the machine's folder
    usb        a USB stick: a folder, or a dict {name: bytes or path}
    network    QEMU's restricted user network on a virtio NIC without option ROM
    devices    further QEMU arguments
    keep_on_shutdown  the guest's power-off stops the machine instead of ending QEMU, so reset() can
               start it again
    preset     variables written into the store before power-on: {(name, guid): (attributes, bytes)}
    """

    def __init__(self, disk="boot.img", variables=None, usb=None, network=False, devices=(),
                 keep_on_shutdown=False, preset=None):
        self.dir = Path(tempfile.mkdtemp(prefix="setup-vm-"))
        self._changed = threading.Condition()
        self._seen = 0
        self._shots = 0
        self._off_from = 0  # QMP events before this one belong to an earlier power cycle
        self.qmp = None
        self.keep_on_shutdown = keep_on_shutdown
        self.variables_path = Path(variables) if variables else self.dir / "vars.fd"
        try:
            if not self.variables_path.exists():
                shutil.copyfile(qemu.VARIABLES_TEMPLATE, self.variables_path)
            if preset:
                image = bytearray(self.variables_path.read_bytes())
                write_variable_store(image, preset)
                self.variables_path.write_bytes(bytes(image))
            sticks = [self._stick(usb)] if usb is not None else []
            boot_disk = self._disk(disk)
        except BaseException:
            shutil.rmtree(self.dir, ignore_errors=True)
            raise
        args = qemu.command(boot_disk, self.variables_path, "debug", "serial",
                            kvm=qemu.kvm_usable(), usb=sticks, network=network, extra=devices)
        args += ["-display", "none"]
        if keep_on_shutdown:
            args += ["-no-shutdown"]
        sockets = [_socket_for_qemu(args, n) for n in ("debug", "serial", "qmp")]
        args += ["-mon", "chardev=qmp,mode=control"]
        # QEMU dies with the test process, even when a time-out kills that without a chance to clean up.
        args = ["setpriv", "--pdeathsig", "KILL", "--", *args]
        with open(self.dir / "qemu.err", "wb") as errors:
            self.process = subprocess.Popen(args, pass_fds=[theirs.fileno() for _, theirs in sockets],
                                            stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=errors)
        self.started = time.monotonic()
        for _, theirs in sockets:
            theirs.close()
        (debug, _), (serial, _), (monitor, _) = sockets
        self.debug = _Stream(debug, self.dir / "debug.log", self._changed)
        self.serial = _Stream(serial, self.dir / "serial.log", self._changed)
        threading.Thread(target=self._watch_exit, daemon=True).start()
        try:
            self.qmp = _Qmp(monitor, self._changed)
        except (MachineError, OSError, queue.Empty) as e:
            self.process.kill()
            self.process.wait()
            failure = MachineError(f"QEMU did not start: {e!r}\n{self._tail()}")
            self.close()
            raise failure

    def _disk(self, disk):
        if isinstance(disk, dict):
            return fatimage.make(self.dir / "boot.img", disk)
        path = Path(disk) if os.sep in str(disk) else FIRMWARE / disk
        if not path.exists():
            raise MachineError(f"{path} is missing: build it first (ninja -C {BUILD})")
        return path

    def _stick(self, usb):
        if isinstance(usb, dict):
            return fatimage.make(self.dir / "stick.img", usb)
        return fatimage.make(self.dir / "stick.img", folder=usb)

    def _watch_exit(self):
        self.process.wait()
        with self._changed:
            self._changed.notify_all()

    # Lifetime

    def __enter__(self):
        return self

    def __exit__(self, *_):
        self.close()

    def close(self):
        """Ends QEMU if it still runs and removes the machine's folder (kept when SETUP_VM_KEEP is set)."""
        if self.process.poll() is None:
            self.process.kill()
        self.process.wait()
        self.debug.join()
        self.serial.join()
        if os.environ.get("SETUP_VM_KEEP"):
            print(f"machine folder kept: {self.dir}", file=sys.stderr)
        else:
            shutil.rmtree(self.dir, ignore_errors=True)

    def running(self):
        return self.process.poll() is None and not self._powered_off()

    def _ended(self):
        """QEMU has ended and all it wrote has been read."""
        return self.process.poll() is not None and self.debug.closed and self.serial.closed

    def _powered_off(self):
        return (self.keep_on_shutdown and self.qmp is not None
                and any(e["event"] == "SHUTDOWN" for e in self.qmp.events[self._off_from:]))

    # Waiting

    def log(self):
        """Everything the debug console received."""
        return self.debug.text()

    def _tail(self, lines=40):
        log = "\n".join(self.log().splitlines()[-lines:])
        serial = self.serial.text()
        at = serial.find(EXCEPTION_MARK)
        crash = serial[serial.rfind("\n", 0, at) + 1:][:1500] if at >= 0 else ""
        errors = (self.dir / "qemu.err").read_text(errors="replace").strip()
        return (f"--- debug console, last {lines} lines:\n{log}\n"
                + (f"--- processor exception:\n{crash}\n" if crash else "")
                + (f"--- QEMU:\n{errors}\n" if errors else ""))

    def _wait(self, what, done, timeout, ending_fails=True):
        """Blocks until done() returns something; fails at once when the processor faults or, unless
        ending_fails is false, when the machine stops."""
        end = time.monotonic() + timeout * TIMEOUT_SCALE
        with self._changed:
            while True:
                result = done()
                if result is not None:
                    return result
                reason = None
                if EXCEPTION_MARK in self.serial.text():
                    self._let_report_finish()
                    reason = "the processor took an exception"
                elif ending_fails and self._ended():
                    reason = f"QEMU ended with status {self.process.returncode}"
                elif ending_fails and self._powered_off():
                    reason = "the machine powered off"
                elif time.monotonic() >= end:
                    reason = f"timed out after {timeout * TIMEOUT_SCALE:.0f} s"
                if reason:
                    raise MachineError(f"waiting for {what}: {reason}\n{self._tail()}")
                self._changed.wait(min(1.0, max(0.01, end - time.monotonic())))

    def _let_report_finish(self, quiet=0.5, longest=5.0):
        """The exception report arrives over several lines: wait until the serial port falls quiet."""
        end = time.monotonic() + longest
        while time.monotonic() < end:
            size = len(self.serial.data)
            self._changed.wait(quiet)
            if len(self.serial.data) == size:
                return

    def wait_log(self, text, timeout=DEFAULT_TIMEOUT):
        """Waits for `text` on the debug console after the previous match; returns the rest of its line."""
        data = text.encode()

        def found():
            at = self.debug.data.find(data, self._seen)
            if at < 0:
                return None
            end = self.debug.data.find(b"\n", at + len(data))
            if end < 0 and not self.debug.closed:
                return None  # the line is still being written
            end = len(self.debug.data) if end < 0 else end
            self._seen = at + len(data)
            return self.debug.data[self._seen:end].decode("utf-8", "replace").rstrip("\r")

        return self._wait(repr(text), found, timeout)

    def wait_serial(self, what, done, timeout=DEFAULT_TIMEOUT):
        """Waits until done(serial text) returns something other than None, and returns that (the text
        screen of a machine without a display is read this way)."""
        return self._wait(what, lambda: done(self.serial.text()), timeout)

    def wait_exit(self, timeout=DEFAULT_TIMEOUT):
        """Waits for the guest to power off; returns QEMU's exit status (0 while keep_on_shutdown holds it)."""
        def off():
            if self._ended():
                return self.process.returncode
            return 0 if self._powered_off() else None

        return self._wait("power-off", off, timeout, ending_fails=False)

    def seconds(self):
        return time.monotonic() - self.started

    # Control

    def reset(self):
        """A hardware reset; a machine that powered off (keep_on_shutdown) starts again."""
        stopped = self.qmp.execute("query-status")["status"] != "running"
        before = len(self.qmp.events)
        self.qmp.execute("system_reset")
        # A machine that powered off refuses to continue until the reset has really happened.
        self._wait("the reset", lambda: True if any(e["event"] == "RESET" for e in self.qmp.events[before:]) else None,
                   DEFAULT_TIMEOUT, ending_fails=False)
        self._off_from = len(self.qmp.events)
        if stopped:
            self.qmp.execute("cont")

    def shutdown(self, timeout=30):
        """Ends QEMU at once, as pulling the plug would; the variable store keeps what was written."""
        try:
            self.qmp.execute("quit")
        except (MachineError, OSError, queue.Empty):
            pass
        try:
            self.process.wait(timeout)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()

    def keys(self, *chords, gap=0.1, hold_ms=30):
        """keys("f2", "ctrl-alt-delete", "a"): QEMU key names, "-" joins a chord.

        The gap paces the keys: the front end reads one key per pass and drops those queued behind it."""
        for chord in chords:
            self.qmp.execute("send-key", keys=[{"type": "qcode", "data": k} for k in chord.split("-")],
                             **{"hold-time": hold_ms})
            time.sleep(gap)

    def type(self, text, gap=0.1):
        """Types plain text (letters, digits, space and a few marks)."""
        self.keys(*(key_of(c) for c in text), gap=gap)

    def _input(self, *events, gap=0.05):
        self.qmp.execute("input-send-event", events=list(events))
        time.sleep(gap)  # lets the tablet's report go out before the next one replaces it

    @staticmethod
    def _axis(axis, value, size):
        # The middle of the pixel, so that the guest's scaling lands on it exactly.
        return {"type": "abs", "data": {"axis": axis, "value": (2 * value + 1) * TABLET_MAX // (2 * size)}}

    def move(self, x, y, screen=SCREEN):
        """Moves the pointer to pixel (x, y) through usb-tablet's absolute coordinates."""
        self._input(self._axis("x", x, screen[0]), self._axis("y", y, screen[1]))

    def _button(self, button, down):
        self._input({"type": "btn", "data": {"button": button, "down": down}})

    def hold(self, x=None, y=None, button="left", screen=SCREEN):
        """Presses a button at (x, y), or where the pointer is, and keeps it down until release()."""
        if x is not None:
            self.move(x, y, screen)
        self._button(button, True)

    def release(self, button="left"):
        self._button(button, False)

    def click(self, x=None, y=None, button="left", screen=SCREEN):
        """Clicks at (x, y), or where the pointer is. Buttons: left, right, middle."""
        self.hold(x, y, button, screen)
        self.release(button)

    def drag(self, start, end, steps=8, button="left", screen=SCREEN):
        """Presses at start, moves in steps to end, releases there."""
        self.move(*start, screen)
        self._button(button, True)
        for i in range(1, steps + 1):
            self.move(start[0] + (end[0] - start[0]) * i // steps, start[1] + (end[1] - start[1]) * i // steps,
                      screen)
        self._button(button, False)

    def wheel(self, clicks):
        """Turns the wheel: positive clicks up, negative down."""
        for _ in range(abs(clicks)):
            self.click(button="wheel-up" if clicks > 0 else "wheel-down")

    def screenshot(self, path=None):
        """Saves the screen as PNG (default: the machine's folder) and returns the path."""
        if path is None:
            self._shots += 1
            path = self.dir / f"screen-{self._shots}.png"
        path = Path(path).resolve()
        self.qmp.execute("screendump", filename=str(path), format="png")
        return path

    def variables(self):
        """The NVRAM variables in the machine's store: {(name, vendor guid): (attributes, data)}.

        Read it after the machine stopped: while it runs, a variable may be half written."""
        return read_variable_store(self.variables_path.read_bytes())


# The variable store in the firmware's pflash image: a firmware volume whose header is followed by a variable
# store header and then by variable records, each 4-byte aligned, until a record lacks the start mark.
FV_SIGNATURE = b"_FVH"
AUTHENTICATED_STORE = uuid.UUID("aaf32c78-947b-439a-a180-2e144ec37792")
PLAIN_STORE = uuid.UUID("ddcf3616-3275-4164-98b6-fe85707ffe7d")
STORE_HEADER = struct.Struct("<16sIBBHI")  # signature, size, format, state, reserved
# start id, state, reserved, attributes, [monotonic count, time stamp, public key index,] name size, data size, guid
AUTHENTICATED_RECORD = struct.Struct("<HBBIQ16sIII16s")
PLAIN_RECORD = struct.Struct("<HBBIII16s")
RECORD_START = 0x55AA
VAR_ADDED = 0x3F
VAR_ADDED_IN_DELETED_TRANSITION = 0x3E  # a newer copy is being written; this one holds until it is done
VAR_DELETED = 0x3C  # a copy that a newer one replaced


def _store_layout(image):
    """The variable store's start, end and record layout in a pflash image."""
    if image[40:44] != FV_SIGNATURE:
        raise ValueError("not a firmware volume")
    start = struct.unpack_from("<H", image, 48)[0]
    signature, size, _, _, _, _ = STORE_HEADER.unpack_from(image, start)
    kind = uuid.UUID(bytes_le=signature)
    if kind not in (AUTHENTICATED_STORE, PLAIN_STORE):
        raise ValueError(f"unknown variable store {kind}")
    record = AUTHENTICATED_RECORD if kind == AUTHENTICATED_STORE else PLAIN_RECORD
    return start, min(start + size, len(image)), record


def write_variable_store(image, variables):
    """Writes {(name, guid): (attributes, bytes)} into a variable store image (a bytearray) as the firmware
    does: the live copy of each name is marked deleted and a new record follows the last one."""
    start, end, record = _store_layout(image)
    at = start + STORE_HEADER.size
    wanted = {(name, str(uuid.UUID(guid))) for name, guid in variables}
    while at + record.size <= end:
        fields = record.unpack_from(image, at)
        if fields[0] != RECORD_START:
            break
        name_size, data_size, guid = fields[-3], fields[-2], fields[-1]
        name_at = at + record.size
        key = (image[name_at:name_at + name_size].decode("utf-16-le", "replace").rstrip("\0"),
               str(uuid.UUID(bytes_le=guid)))
        if key in wanted and fields[1] in (VAR_ADDED, VAR_ADDED_IN_DELETED_TRANSITION):
            image[at + 2] = VAR_DELETED
        at = (name_at + name_size + data_size + 3) & ~3
    for (name, guid), (attributes, data) in variables.items():
        encoded = (name + "\0").encode("utf-16-le")
        guid_bytes = uuid.UUID(guid).bytes_le
        if record is AUTHENTICATED_RECORD:
            header = record.pack(RECORD_START, VAR_ADDED, 0, attributes, 0, bytes(16), 0, len(encoded),
                                 len(data), guid_bytes)
        else:
            header = record.pack(RECORD_START, VAR_ADDED, 0, attributes, len(encoded), len(data), guid_bytes)
        blob = header + encoded + bytes(data)
        if at + len(blob) > end:
            raise ValueError("the variable store is full")
        image[at:at + len(blob)] = blob
        at = (at + len(blob) + 3) & ~3


def read_variable_store(image):
    """{(name, guid): (attributes, bytes)} for the live variables of a variable store image."""
    start, end, record = _store_layout(image)
    live, fading = {}, {}
    at = start + STORE_HEADER.size
    while at + record.size <= end:
        fields = record.unpack_from(image, at)
        start_id, state, attributes = fields[0], fields[1], fields[3]
        name_size, data_size, guid = fields[-3], fields[-2], fields[-1]
        if start_id != RECORD_START:
            break
        name_at = at + record.size
        data_at = name_at + name_size
        if data_at + data_size > end:
            break  # a record cut short by an interrupted write
        key = (image[name_at:data_at].decode("utf-16-le", "replace").rstrip("\0"), str(uuid.UUID(bytes_le=guid)))
        value = (attributes, bytes(image[data_at:data_at + data_size]))
        if state == VAR_ADDED:
            live[key] = value
        elif state == VAR_ADDED_IN_DELETED_TRANSITION:
            fading[key] = value
        at = (data_at + data_size + 3) & ~3
    return {**fading, **live}
