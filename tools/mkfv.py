#!/usr/bin/python3
"""mkfv.py OUT FILE...: a firmware volume (FFS2, erase polarity 1) holding the given files.

Each FILE is  kind:GUID:section[,section...]  with kind "driver" or "application" or "freeform", and each
section  pe32=PATH | depex | freeform=GUID=PATH | raw=PATH | ui=NAME.
Example: driver:7C1D...:depex,pe32=setup.efi,freeform=5E1A...=blob.bin
"""
import struct
import sys
import uuid
from pathlib import Path

FFS2 = "8C8CE578-8A3D-4F1C-9935-896185C32DD3"
FILE_TYPES = {"driver": 0x07, "application": 0x09, "freeform": 0x02, "raw": 0x01}
DEPEX_TRUE = b"\x06\x08"  # TRUE END


def guid(text):
    return uuid.UUID(text).bytes_le


def pad(data, to, fill):
    return data + fill * (-len(data) % to)


def section(kind, data):
    if len(data) + 4 >= 1 << 24:
        raise SystemExit("section too large for the short header")
    return (len(data) + 4).to_bytes(3, "little") + bytes([kind]) + data


def parse_section(text):
    name, _, rest = text.partition("=")
    if name == "pe32":
        return section(0x10, Path(rest).read_bytes())
    if name == "depex":
        return section(0x13, DEPEX_TRUE)
    if name == "freeform":
        g, _, path = rest.partition("=")
        return section(0x18, guid(g) + Path(path).read_bytes())
    if name == "raw":
        return section(0x19, Path(rest).read_bytes())
    if name == "ui":
        return section(0x15, (rest + "\0").encode("utf-16le"))
    raise SystemExit(f"unknown section {name!r}")


def ffs_file(name, kind, sections):
    body = b""
    for s in sections:
        body = pad(body, 4, b"\0") + s
    head = bytearray(guid(name) + bytes([0, 0, kind, 0]) + (24 + len(body)).to_bytes(3, "little") + b"\0")
    head[16] = -sum(head) & 255  # header checksum over the header with state and file checksum 0
    head[17], head[23] = 0xAA, 0xF8  # no data checksum; state "valid" under erase polarity 1
    return pad(bytes(head) + body, 8, b"\xff")


def volume(files):
    size = (72 + len(files) + 24 + 4095) // 4096 * 4096
    head = bytearray(bytes(16) + guid(FFS2) + struct.pack(
        "<Q4sIHHHBB4I", size, b"_FVH", 0x0004FEFF, 72, 0, 0, 0, 2, size // 4096, 4096, 0, 0))
    struct.pack_into("<H", head, 50, -sum(struct.unpack("<36H", head)) & 0xFFFF)
    return (bytes(head) + files).ljust(size, b"\xff")


def main(out, specs):
    files = b""
    for spec in specs:
        kind, name, sections = spec.split(":", 2)
        files = pad(files, 8, b"\xff") + ffs_file(name, FILE_TYPES[kind], [parse_section(s) for s in sections.split(",")])
    Path(out).write_bytes(volume(files))


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2:])
