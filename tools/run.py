#!/usr/bin/python3
"""Starts the board in QEMU from the build's boot disk; ./run builds it first and then calls this."""
import argparse
import json
import os
import shutil
import signal
import socket
import subprocess
import sys
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import fatimage  # noqa: E402
import qemu  # noqa: E402

ROOT = Path(__file__).resolve().parents[1]

DESCRIPTION = """\
Builds the firmware and starts the board in QEMU: the stock UEFI firmware, the board's boot loader and
volume, and the setup driver. It opens a window when there is a display (DISPLAY or WAYLAND_DISPLAY),
else a VNC server on the loopback address, and prints that address. KVM is used when it can run the
firmware, else QEMU's emulation.

The machine's settings (its NVRAM variable store) persist in the state folder between runs, with the
debug console's output (debug.log) and the serial port's (serial.log)."""

EPILOG = """\
--usb copies the folder into a FAT image (state/usb.img) offered as a USB stick. What the machine
writes to the stick stays in that image: nothing is copied back to the folder.
Closing the window, Ctrl-C, or the machine powering off ends the run."""


def parse(argv):
    parser = argparse.ArgumentParser(prog="./run", description=DESCRIPTION, epilog=EPILOG,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--fresh", action="store_true", help="wipe the state folder first: factory settings")
    parser.add_argument("--usb", metavar="DIR", type=Path, help="offer the folder DIR as a USB stick")
    parser.add_argument("--network", action="store_true",
                        help="add a NIC on QEMU's restricted user network (DHCP, no outside traffic)")
    parser.add_argument("--state", metavar="DIR", type=Path, default=ROOT / "state",
                        help="the state folder (default: state/ in the source tree)")
    args = parser.parse_args(argv)
    if args.usb and not args.usb.is_dir():
        parser.error(f"--usb {args.usb}: not a folder")
    return args


def display_arguments():
    if os.environ.get("DISPLAY") or os.environ.get("WAYLAND_DISPLAY"):
        backends = subprocess.run(["qemu-system-x86_64", "-display", "help"], capture_output=True, text=True).stdout
        for backend in ("gtk", "sdl"):
            if backend in backends.split():
                return ["-display", backend], None
    # First free display from :0 (port 5900) on, on loopback only.
    return ["-display", "none", "-vnc", "127.0.0.1:0,to=99"], "vnc"


def main(argv):
    args = parse(argv)
    disk = ROOT / "build" / "firmware" / "boot.img"
    if not disk.exists():
        raise SystemExit(f"./run: {disk.relative_to(ROOT)} is missing; ./run builds it (tools/build.sh boot_disk)")
    state = args.state.resolve()
    if args.fresh and state.exists():
        shutil.rmtree(state)
        print(f"./run: wiped {state}")
    state.mkdir(parents=True, exist_ok=True)
    variables = state / "vars.fd"
    if not variables.exists():
        shutil.copyfile(qemu.VARIABLES_TEMPLATE, variables)
    sticks = [fatimage.make(state / "usb.img", folder=args.usb)] if args.usb else []

    kvm = qemu.kvm_usable()
    display, vnc = display_arguments()
    ours, theirs = socket.socketpair()
    logs = qemu.log_file("debug", state / "debug.log") + qemu.log_file("serial", state / "serial.log")
    qmp_args = ["-chardev", f"socket,id=qmp,fd={theirs.fileno()}", "-mon", "chardev=qmp,mode=control"]
    command = qemu.command(disk, variables, "debug", "serial", kvm=kvm, usb=sticks, network=args.network,
                           extra=logs + display + qmp_args)
    print(f"./run: {'KVM' if kvm else 'emulation (no usable KVM)'}; state in {state}")
    print(f"./run: debug console in {state / 'debug.log'}, serial port in {state / 'serial.log'}")
    signal.signal(signal.SIGINT, signal.SIG_IGN)  # Ctrl-C reaches QEMU too, which then ends cleanly
    process = subprocess.Popen(command, pass_fds=[theirs.fileno()], stdin=subprocess.DEVNULL)
    theirs.close()
    monitor = ours.makefile("rw", encoding="utf-8")

    def execute(name):
        print(json.dumps({"execute": name}), file=monitor, flush=True)
        for line in monitor:
            reply = json.loads(line)
            if "return" in reply or "error" in reply:
                return reply.get("return")
        return None

    if monitor.readline():
        execute("qmp_capabilities")
        if vnc:
            server = execute("query-vnc") or {}
            host, port = server.get("host", "127.0.0.1"), server.get("service", "?")
            print(f"./run: no display; VNC on {host}:{port} (for example: vncviewer {host}::{port})")
        for _ in monitor:  # events until QEMU ends
            pass
    return process.wait()


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
