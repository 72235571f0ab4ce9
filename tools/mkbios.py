#!/usr/bin/python3
"""mkbios.py OUT --driver FLASH_DRIVER.efi --model M --version 4902 --date 06/01/2020 [--key KEY --signer BIOS_SIGN]
[--bare] [--pad N]: a BIOS image file for the flashing utility.

The image is a firmware volume whose flash driver file holds FLASH_DRIVER as its PE32 section, padded to a
4 KB multiple. With --bare the file is that volume alone; otherwise an update capsule header comes first, the
volume starts at offset 256, and with --key the board's signing tool writes the identity record and the
signature into the bytes between (the version is split into its two 2-digit parts).
"""
import argparse
import struct
import subprocess
import sys
import uuid
from pathlib import Path

sys.path.insert(0, str(Path(__file__).parent))
import mkfv  # noqa: E402

FLASH_DRIVER_FILE = "97AF1D95-203C-42DE-8D6B-D13EB7E5A55A"
CAPSULE_GUID = "4A3CA68B-7723-48FB-803D-578CC1FEC44D"
CAPSULE_HEADER_SIZE = 32
IMAGE_OFFSET = 256
PE32_SECTION = 0x10


def image_volume(driver, pad):
    pe32 = mkfv.section(PE32_SECTION, Path(driver).read_bytes())
    data = mkfv.volume(mkfv.ffs_file(FLASH_DRIVER_FILE, mkfv.FILE_TYPES["driver"], [pe32]))
    return data + b"\xff" * pad


def capsule(volume):
    size = IMAGE_OFFSET + len(volume)
    header = uuid.UUID(CAPSULE_GUID).bytes_le + struct.pack("<IIIH", CAPSULE_HEADER_SIZE, 0, size, IMAGE_OFFSET)
    return header.ljust(IMAGE_OFFSET, b"\0") + volume


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("out")
    parser.add_argument("--driver", required=True)
    parser.add_argument("--model", default="K770T-LYNXES")
    parser.add_argument("--version", default="4902")
    parser.add_argument("--date", default="06/01/2020")
    parser.add_argument("--key")
    parser.add_argument("--signer")
    parser.add_argument("--bare", action="store_true")
    parser.add_argument("--pad", type=int, default=0)
    args = parser.parse_args()
    volume = image_volume(args.driver, args.pad)
    data = volume if args.bare else capsule(volume)
    Path(args.out).write_bytes(data)
    if args.key and not args.bare:
        major, minor = args.version[:2], args.version[2:]
        subprocess.run([args.signer, "sign", args.key, args.out, args.model, major, minor, args.date], check=True)


if __name__ == "__main__":
    main()
