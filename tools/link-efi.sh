#!/bin/bash
# link-efi.sh TARGET OUT OBJECTS... --archives ARCHIVES...
# Links a self-relocating static PIE and converts it into a PE32+ image (TARGET: efi-bsdrv-x86_64 or efi-app-x86_64).
set -euo pipefail
target=$1 out=$2; shift 2
objects=(); archives=()
while [ $# -gt 0 ] && [ "$1" != --archives ]; do objects+=("$1"); shift; done
[ $# -gt 0 ] && shift
archives=("$@")
here=$(cd "$(dirname "$0")/.." && pwd)
ld -static -pie --no-dynamic-linker -z text -z norelro -z noexecstack --no-warn-rwx-segments --gc-sections \
  --wrap=fwrite -T "$here/platform/runtime/firmware/image.lds" -Map "$out.map" -o "$out.elf" \
  "${objects[@]}" --start-group "${archives[@]}" --end-group
if readelf -rW "$out.elf" | grep R_X86 | grep -v R_X86_64_RELATIVE; then
  echo "$out.elf: a relocation kind that the entry cannot apply" >&2; exit 1
fi
if objdump -d "$out.elf" | grep -qP '\tsyscall'; then
  echo "$out.elf: a Linux system call was linked in" >&2; exit 1
fi
# A section header holds eight characters of its name: the relocations' section is named .rela there.
objcopy --strip-all -j .rsrc -j .text -j .rodata -j .rela.dyn -j .data -j .bss -j .reloc \
  --rename-section .rela.dyn=.rela --section-alignment 4096 --target "$target" "$out.elf" "$out.efi"
/usr/bin/python3 "$here/tools/pe_finish.py" "$out.efi"
