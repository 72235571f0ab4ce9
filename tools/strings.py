#!/usr/bin/python3
"""strings.py OUT.hii OUT.h SOURCES...: the program's HII package list, one string package per language.

en-US.txt names every string:   <id> <Name> = <text>
the other languages translate:  <Name> = <text>
A line starting with '#' is a comment; "\\n" in a text is a line break. The first source must be en-US.txt.
A string missing from a language gets the English text. A translation must keep the English text's format
directives (%d, %02x, %s ...) in the same order, or the build stops.
"""
import re
import struct
import sys
import uuid
from pathlib import Path

# The package list's own GUID.
PACKAGE_LIST_GUID = uuid.UUID("2C4B0A1E-7D51-4F36-9A8E-3E1F6B2D9C70")
# Language codes in package order, and the file that holds each.
LANGUAGES = ["en-US", "fr-FR", "zh-cht", "chs", "ja-JP", "de-DE", "es-ES", "ru-RU", "ko-KR"]


class SourceError(Exception):
    pass


# The engine's formatted print: flags, width, an optional 'l', then the conversion.
DIRECTIVE = re.compile(r"%(?:%|[-0 +#]*\d*(?:\.\d+)?l?[a-zA-Z])")


def directives(text):
    return [d for d in DIRECTIVE.findall(text) if d != "%%"]


def parse(path, named):
    entries = {}
    for number, line in enumerate(Path(path).read_text(encoding="utf-8").splitlines(), 1):
        if not line.strip() or line.lstrip().startswith("#"):
            continue
        pattern = r"\s*(\d+)\s+([A-Za-z_]\w*)\s*=\s?(.*)$" if named else r"\s*([A-Za-z_]\w*)\s*=\s?(.*)$"
        m = re.match(pattern, line)
        if not m:
            raise SourceError(f"{path}:{number}: expected {'<id> <Name> = <text>' if named else '<Name> = <text>'}")
        if named:
            sid, name, text = int(m[1]), m[2], m[3]
            if not 0 < sid < 0x10000:
                raise SourceError(f"{path}:{number}: string id {sid} out of range")
            if any(v[0] == sid for v in entries.values()):
                raise SourceError(f"{path}:{number}: string id {sid} given twice")
        else:
            sid, name, text = None, m[1], m[2]
        if name in entries:
            raise SourceError(f"{path}:{number}: {name} given twice")
        entries[name] = (sid, text.replace("\\n", "\n"), number)
    return entries


def string_package(language, strings):
    """strings: {id: text}. Ids without text are skipped with SKIP blocks."""
    blocks = b""
    next_id = 1
    for sid in sorted(strings):
        gap = sid - next_id
        while gap > 0:
            step = min(gap, 0xFFFF)
            blocks += bytes([0x22, step]) if step < 256 else b"\x21" + struct.pack("<H", step)
            gap -= step
        blocks += b"\x14" + (strings[sid] + "\0").encode("utf-16le")
        next_id = sid + 1
    blocks += b"\x00"
    header_size = 46 + len(language) + 1
    body = struct.pack("<II32xH", header_size, header_size, 1) + language.encode() + b"\0" + blocks
    return struct.pack("<I", (len(body) + 4) | 0x04 << 24) + body


def main(out_hii, out_header, sources):
    by_language = {Path(s).stem: s for s in sources}
    if "en-US" not in by_language:
        raise SourceError("en-US.txt is missing")
    english = parse(by_language["en-US"], True)
    packages = b""
    for language in LANGUAGES:
        texts = {sid: text for sid, text, _ in english.values()}
        if language != "en-US" and language in by_language:
            for name, (_, text, line) in parse(by_language[language], False).items():
                if name not in english:
                    raise SourceError(f"{by_language[language]}:{line}: {name} is not a string of en-US.txt")
                if directives(text) != directives(english[name][1]):
                    raise SourceError(f"{by_language[language]}:{line}: {name} has the directives "
                                      f"{directives(text)}, the English text {directives(english[name][1])}")
                texts[english[name][0]] = text
        packages += string_package(language, texts)
    packages += struct.pack("<I", 4 | 0xDF << 24)
    Path(out_hii).write_bytes(PACKAGE_LIST_GUID.bytes_le + struct.pack("<I", 20 + len(packages)) + packages)
    lines = ["// Generated from resources/strings/en-US.txt: the ids of the program's own strings.", "#pragma once",
             "#include <cstdint>", "", "enum class StringId : uint16_t {"]
    lines += [f"  {name} = {sid}," for name, (sid, _, _) in sorted(english.items(), key=lambda e: e[1][0])]
    lines += ["};", ""]
    # The header changes only when an id does: a new text alone rebuilds no code.
    header = Path(out_header)
    text = "\n".join(lines)
    if not header.exists() or header.read_text() != text:
        header.write_text(text)


if __name__ == "__main__":
    try:
        main(sys.argv[1], sys.argv[2], sys.argv[3:])
    except SourceError as e:
        print(f"error: {e}", file=sys.stderr)
        sys.exit(1)
