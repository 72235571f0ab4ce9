#!/usr/bin/python3
"""setup_data.py OUT.bin VARIABLES.yaml TABLES.yaml [PACKAGES.hii...]: the setup data blob (the pre-built
setup tables).

VARIABLES.yaml lists the setup variables by id; TABLES.yaml the root formset, the title record, the formset
classes, the pages and the special controls. The blob's layout is the one the setup engine maps: a 68-byte
header of offsets, then the title record, the formset class list, the formset length table, the special
control list, the variable list, the page list and the control table. A malformed source gives an error
with file and line. A formset class whose package_length is "forms" records the length of its formset's forms
package in the package lists given after TABLES.yaml: the engine takes the pre-built pages of a formset only
when the package in the database has the recorded length.
"""
import struct
import sys
import uuid
from pathlib import Path

import yaml

MIN_VARIABLES = 55
NAME_CHARS = 40
VARIABLE_FLAGS = {"never_written": 0x02, "memory_only": 0x04, "efi_store": 0x1000, "name_value": 0x2000}
UNUSED_FLAGS = VARIABLE_FLAGS["never_written"] | VARIABLE_FLAGS["memory_only"]
PAGE_FLAGS = {"not_top_level": 0x01, "modal": 0x10, "formset_top": 0x20, "standard_form_map": 0x40}
SPECIAL_FLAGS = {"run_function": 0x01, "boot_firmware_file": 0x02, "boot_file_path": 0x04, "announce_list": 0x08}
SPECIAL_PATH_CHARS = 40
HEADER_SIZE = 68


class SourceError(Exception):
    pass


class LineLoader(yaml.SafeLoader):
    """Keeps each mapping's line as '__line__'."""


def _mapping(loader, node):
    value = loader.construct_mapping(node, deep=True)
    value["__line__"] = node.start_mark.line + 1
    return value


LineLoader.add_constructor(yaml.resolver.BaseResolver.DEFAULT_MAPPING_TAG, _mapping)


def load(path):
    try:
        data = yaml.load(Path(path).read_text(encoding="utf-8"), Loader=LineLoader)
    except yaml.MarkedYAMLError as e:
        mark = e.problem_mark or e.context_mark
        raise SourceError(f"{path}:{mark.line + 1 if mark else 0}: {e.problem or e}")
    except OSError as e:
        raise SourceError(f"{path}:0: {e.strerror}")
    if not isinstance(data, dict):
        raise SourceError(f"{path}:1: expected a mapping at the top")
    return data


class Source:
    def __init__(self, path, entry):
        self.path, self.entry = path, entry
        self.line = entry.get("__line__", 0) if isinstance(entry, dict) else 0

    def fail(self, message):
        raise SourceError(f"{self.path}:{self.line}: {message}")

    def get(self, key, kind, default=None, required=False):
        if key not in self.entry:
            if required:
                self.fail(f"'{key}' is missing")
            return default
        value = self.entry[key]
        if not isinstance(value, kind) or isinstance(value, bool) and kind is int:
            self.fail(f"'{key}' must be {kind.__name__ if isinstance(kind, type) else 'a list'}")
        return value

    def number(self, key, bits, default=0, required=False):
        value = self.get(key, int, default, required)
        if not 0 <= value < 1 << bits:
            self.fail(f"'{key}' = {value} does not fit {bits} bits")
        return value

    def guid(self, key, required=True):
        text = self.get(key, str, None, required)
        if text is None:
            return bytes(16)
        try:
            return uuid.UUID(text).bytes_le
        except ValueError:
            self.fail(f"'{key}' is not a GUID: {text}")

    def flags(self, key, table):
        value = 0
        for name in self.get(key, list, []):
            if name not in table:
                self.fail(f"unknown flag '{name}' (known: {', '.join(table)})")
            value |= table[name]
        return value

    def unknown_keys(self, known):
        for key in self.entry:
            if key != "__line__" and key not in known:
                self.fail(f"unknown key '{key}'")


def entries(path, data, key):
    value = data.get(key)
    if not isinstance(value, list):
        raise SourceError(f"{path}:{data.get('__line__', 1)}: '{key}' must be a list")
    for entry in value:
        if not isinstance(entry, dict):
            raise SourceError(f"{path}:0: each entry of '{key}' must be a mapping")
        yield Source(path, entry)


def variable_records(path, data):
    records = []
    names = set()
    for s in entries(path, data, "variables"):
        s.unknown_keys({"id", "name", "guid", "size", "attributes", "store_id", "flags", "role"})
        vid = s.number("id", 32, required=True)
        if vid != len(records):
            s.fail(f"variable id {vid} out of order: expected {len(records)}")
        name = s.get("name", str)
        if name is None:
            records.append(bytes(96) + struct.pack("<III", 0, 0, UNUSED_FLAGS) + bytes(20))
            continue
        if len(name) >= NAME_CHARS:
            s.fail(f"name '{name}' has {len(name)} characters; at most {NAME_CHARS - 1}")
        key = (name, s.get("guid", str, "").upper())
        if key in names:
            s.fail(f"variable {name} given twice")
        names.add(key)
        record = s.guid("guid") + (name + "\0").encode("utf-16le").ljust(NAME_CHARS * 2, b"\0")
        record += struct.pack("<IIIHHQH6x", s.number("attributes", 32), s.number("store_id", 16),
                              s.flags("flags", VARIABLE_FLAGS), 0, 0, 0, s.number("size", 16))
        assert len(record) == 128
        records.append(record)
    if len(records) < MIN_VARIABLES:
        raise SourceError(f"{path}:0: {len(records)} variables; the engine needs at least {MIN_VARIABLES}")
    return records


def align(data, to):
    return data + bytes(-len(data) % to)


def record_list(records, alignment):
    """A list whose offsets count from the list itself: count, offsets, then the records."""
    head = 4 + 4 * len(records)
    offsets, body = [], b""
    at = head + (-head % alignment)
    for r in records:
        offsets.append(at + len(body))
        body = align(body + r, alignment)
    out = struct.pack(f"<I{len(records)}I", len(records), *offsets)
    return align(out, alignment) + body


def forms_package_lengths(package_lists):
    """The length of each forms package in the package list files, by the GUID of its FORM_SET."""
    lengths = {}
    for path in package_lists:
        data = Path(path).read_bytes()
        total = min(struct.unpack_from("<I", data, 16)[0], len(data))
        at = 20
        while at + 4 <= total:
            word = struct.unpack_from("<I", data, at)[0]
            length, kind = word & 0xFFFFFF, word >> 24
            if length < 4 or kind == 0xDF:
                break
            if kind == 2 and data[at + 4] == 0x0E:  # a forms package that begins with FORM_SET
                lengths[uuid.UUID(bytes_le=data[at + 6:at + 22])] = length
            at += length
    return lengths


def build(variables_path, tables_path, package_lists=()):
    variables = variable_records(variables_path, load(variables_path))
    tables = load(tables_path)
    top = Source(tables_path, tables)
    top.unknown_keys({"root_formset", "title", "formsets", "pages", "special_controls"})
    root = top.guid("root_formset")
    title = Source(tables_path, top.get("title", dict, required=True))
    title_record = bytes(8) + struct.pack("<HHHH", title.number("title_string", 16), title.number("version_string", 16),
                                          title.number("third_line_string", 16), 0)

    formsets, lengths = [], []
    forms = forms_package_lengths(package_lists)
    for i, s in enumerate(entries(tables_path, tables, "formsets")):
        s.unknown_keys({"guid", "class", "subclass", "package_length"})
        formsets.append(s.guid("guid") + struct.pack("<HH", s.number("class", 16), s.number("subclass", 16)))
        if i:
            if s.get("package_length", object) == "forms":
                guid = uuid.UUID(bytes_le=s.guid("guid"))
                if guid not in forms:
                    s.fail(f"no forms package of formset {guid} among the package lists")
                length = forms[guid]
            else:
                length = s.number("package_length", 24)
            lengths.append(struct.pack("<II", length, 0))
    if not formsets:
        top.fail("'formsets' needs the root formset first")
    class_list = struct.pack(f"<I{len(formsets)}I", len(formsets),
                             *[4 + 4 * len(formsets) + 20 * i for i in range(len(formsets))]) + b"".join(formsets)

    specials = []
    for s in entries(tables_path, tables, "special_controls"):
        s.unknown_keys({"guid", "flags", "function", "file_paths"})
        paths = s.get("file_paths", str, "")
        if len(paths) >= SPECIAL_PATH_CHARS:
            s.fail(f"file_paths has {len(paths)} characters; at most {SPECIAL_PATH_CHARS - 1}")
        specials.append(s.guid("guid") + (paths + "\0").encode("utf-16le").ljust(80, b"\0") +
                        struct.pack("<II", s.flags("flags", SPECIAL_FLAGS), s.number("function", 32, required=True)))

    pages = []
    for index, s in enumerate(entries(tables_path, tables, "pages")):
        s.unknown_keys({"formset", "form", "parent", "flags", "title_string"})
        formset = s.number("formset", 16, required=True)
        if formset >= len(formsets):
            s.fail(f"formset {formset} is not in 'formsets'")
        parent = s.number("parent", 16)
        if parent and parent >= len(tables["pages"]):
            s.fail(f"parent page {parent} does not exist")
        pages.append(struct.pack("<QHHHHHHIII", 0, formset, s.number("form", 16, required=True), 0,
                                 s.number("title_string", 16), index, parent, s.flags("flags", PAGE_FLAGS), 0, 0))

    blob = bytearray(HEADER_SIZE)
    offsets = {}

    def place(name, data, alignment):
        nonlocal blob
        blob = bytearray(align(bytes(blob), alignment))
        offsets[name] = len(blob)
        blob += data

    place("title", title_record, 8)
    place("classes", class_list, 4)
    place("lengths", b"".join(lengths), 8)
    offsets["specials"] = len(blob)  # the length table ends where the special list begins
    blob += record_list(specials, 4)
    place("variables", record_list(variables, 8), 8)
    # The page list's offsets count from the blob.
    blob = bytearray(align(bytes(blob), 8))
    offsets["pages"] = len(blob)
    head = 4 + 4 * len(pages)
    first = offsets["pages"] + head + (-head % 8)
    blob += align(struct.pack(f"<I{len(pages)}I", len(pages), *[first + 32 * i for i in range(len(pages))]), 8)
    blob += b"".join(pages)
    place("controls", b"", 8)

    struct.pack_into("<16s16s4s7I", blob, 4, b"", root, b"", offsets["title"], offsets["pages"], offsets["controls"],
                     offsets["variables"], offsets["lengths"], offsets["specials"], offsets["classes"])
    blob[0:4] = b"SDAT"  # marks the blob for people reading a dump; the engine does not read it
    return bytes(blob)


def main(out, variables, tables, *package_lists):
    Path(out).write_bytes(build(variables, tables, package_lists))


if __name__ == "__main__":
    if len(sys.argv) < 4:
        print(__doc__, file=sys.stderr)
        sys.exit(2)
    try:
        main(*sys.argv[1:])
    except SourceError as e:
        print(f"error: {e}", file=sys.stderr)
        sys.exit(1)
