#!/usr/bin/python3
"""pe_finish.py IMAGE: marks a firmware image as compatible with no-execute data pages and checks what the
firmware's loaders and signing tools expect of its layout; exits non-zero, naming the fault, when one fails.

- every section has a name of at most eight characters in its header (a longer one becomes a "/n"
  reference into a COFF string table, which an image carries no more);
- the sections follow each other in the file without overlap, and nothing lies past the last one;
- no section is both writable and executable, so that the no-execute flag holds."""
import sys

import pefile

NX_COMPAT = pefile.DLL_CHARACTERISTICS["IMAGE_DLLCHARACTERISTICS_NX_COMPAT"]
WRITE = pefile.SECTION_CHARACTERISTICS["IMAGE_SCN_MEM_WRITE"]
EXECUTE = pefile.SECTION_CHARACTERISTICS["IMAGE_SCN_MEM_EXECUTE"]


def faults(pe, size):
    found = []
    end = pe.OPTIONAL_HEADER.SizeOfHeaders
    for section in pe.sections:
        name = section.Name.rstrip(b"\0").decode("ascii", "replace")
        if name.startswith("/") or not name:
            found.append(f"section {name!r} has no short name")
        if section.Characteristics & WRITE and section.Characteristics & EXECUTE:
            found.append(f"section {name} is writable and executable")
        if section.SizeOfRawData == 0:
            continue
        if section.PointerToRawData < end:
            found.append(f"section {name} overlaps the one before it in the file")
        end = section.PointerToRawData + section.SizeOfRawData
    if size != end:
        found.append(f"{size - end} bytes lie past the last section")
    if pe.FILE_HEADER.PointerToSymbolTable or pe.FILE_HEADER.NumberOfSymbols:
        found.append("a COFF symbol table is left in the image")
    if not pe.OPTIONAL_HEADER.DllCharacteristics & NX_COMPAT:
        found.append("the no-execute compatibility flag is not set")
    return found


def main(path):
    with open(path, "rb") as f:
        data = f.read()
    pe = pefile.PE(data=data)
    pe.OPTIONAL_HEADER.DllCharacteristics |= NX_COMPAT
    if pe.OPTIONAL_HEADER.CheckSum:
        pe.OPTIONAL_HEADER.CheckSum = pe.generate_checksum()
    finished = pe.write()
    found = faults(pefile.PE(data=bytes(finished)), len(finished))
    if found:
        for fault in found:
            print(f"{path}: {fault}", file=sys.stderr)
        return 1
    with open(path, "wb") as f:
        f.write(finished)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
