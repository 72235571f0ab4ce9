"""The machine's QEMU command line, shared by ./run and the VM tests so that both boot the same board.

A q35 machine on the stock UEFI firmware: its code read-only, its variable store a writable copy that the
caller keeps; the boot disk (loader, board and setup volumes) from the build; USB tablet and keyboard on an
xHCI controller, because the board reads the pointer through USB I/O.
"""
import os
import re
from pathlib import Path

FIRMWARE_DIR = Path("/usr/share/OVMF")
FIRMWARE_CODE = FIRMWARE_DIR / "OVMF_CODE_4M.fd"
VARIABLES_TEMPLATE = FIRMWARE_DIR / "OVMF_VARS_4M.fd"
MEMORY_MIB = 512


def kvm_usable():
    """True when KVM can run the firmware; the machine then runs at native speed instead of under TCG.

    SETUP_ACCEL=tcg or =kvm decides outright. Otherwise /dev/kvm must open and the processor must offer
    hardware virtualisation: some nested hosts hand out a /dev/kvm that cannot run real-mode code, and the
    firmware then dies at its first instructions with an emulation failure.
    """
    choice = os.environ.get("SETUP_ACCEL", "")
    if choice in ("tcg", "kvm"):
        return choice == "kvm"
    try:
        os.close(os.open("/dev/kvm", os.O_RDWR | os.O_CLOEXEC))
        flags = Path("/proc/cpuinfo").read_text()
    except OSError:
        return False
    return re.search(r"^flags\s*:.*\b(vmx|svm)\b", flags, re.MULTILINE) is not None


def usb_stick(image, index=0):
    """A FAT image offered as a removable USB mass-storage device."""
    return ["-drive", f"if=none,id=stick{index},format=raw,file={image}",
            "-device", f"usb-storage,bus=xhci.0,drive=stick{index},removable=on"]


# QEMU's user network with restrict=on: the guest gets DHCP and talks to QEMU's own services, never to the
# outside. An empty romfile keeps the NIC's option ROM out, so the firmware's own network stack drives it.
RESTRICTED_NETWORK = ["-netdev", "user,id=net0,restrict=on", "-device", "virtio-net-pci,netdev=net0,romfile="]


def log_file(name, path):
    """A character device that writes to a file, for command()'s debug and serial arguments."""
    return ["-chardev", f"file,id={name},path={path}"]


DEBUG_PORT = 0xE9  # the board's debug console


def command(disk, variables, debug, serial, *, kvm=False, usb=(), network=False, extra=()):
    """The argument list. `debug` and `serial` name character devices that the caller defines with -chardev
    (see log_file) before or after these arguments."""
    args = [
        "qemu-system-x86_64", "-machine", "q35", "-accel", "kvm" if kvm else "tcg", "-m", str(MEMORY_MIB),
        "-vga", "std",
        "-drive", f"if=pflash,format=raw,readonly=on,file={FIRMWARE_CODE}",
        "-drive", f"if=pflash,format=raw,file={variables}",
        # snapshot=on: the guest's writes to the boot disk go to a scratch overlay, so that several machines
        # can share the build's image and a rebuild never meets a disk in use.
        "-drive", f"if=none,id=boot,format=raw,snapshot=on,file={disk}",
        "-device", "ide-hd,drive=boot,bootindex=0",
        "-device", "qemu-xhci,id=xhci", "-device", "usb-tablet", "-device", "usb-kbd",
        "-device", f"isa-debugcon,iobase={DEBUG_PORT:#x},chardev={debug}", "-serial", f"chardev:{serial}",
        "-boot", "menu=on,splash-time=0",
    ]
    for i, image in enumerate(usb):
        args += usb_stick(image, i)
    args += RESTRICTED_NETWORK if network else ["-nic", "none"]
    return args + list(extra)
