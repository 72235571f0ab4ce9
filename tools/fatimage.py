#!/usr/bin/python3
"""fatimage.py OUT [NAME=PATH | DIR/]...: an unpartitioned FAT image holding the given files.

NAME=PATH puts the file PATH at NAME in the image (NAME may hold folders, with "/"); DIR/ copies a folder's
contents to the image's root. The image is sized to its contents. Used by the build for the boot disk and by
./run and the VM tests for USB sticks.
"""
import os
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

MIB = 1 << 20


FAT_FORBIDDEN = set('"*:<>?\\|')


def _check_names(root):
    """Names that FAT cannot hold would make mtools stop and ask; refuse them up front instead."""
    seen = {}
    for path in sorted(Path(root).rglob("*")):
        name = str(path.relative_to(root))
        bad = FAT_FORBIDDEN & set(path.name)
        if bad:
            raise SystemExit(f"fatimage.py: {name}: a FAT name cannot hold {' '.join(sorted(bad))}")
        if name.lower() in seen:
            raise SystemExit(f"fatimage.py: {name} and {seen[name.lower()]} are one name on FAT, which ignores case")
        seen[name.lower()] = name


def _tree_size(root):
    return sum(p.stat().st_size for p in Path(root).rglob("*") if p.is_file())


def make(out, files=None, folder=None, minimum_mib=16):
    """Writes OUT from {name in the image: bytes or a path} and/or the contents of FOLDER."""
    with tempfile.TemporaryDirectory() as staging:
        staging = Path(staging)
        if folder is not None:
            shutil.copytree(folder, staging, dirs_exist_ok=True)
        for name, content in (files or {}).items():
            target = staging / name.lstrip("/")
            target.parent.mkdir(parents=True, exist_ok=True)
            if isinstance(content, (bytes, bytearray)):
                target.write_bytes(content)
            else:
                shutil.copyfile(content, target)
        _check_names(staging)
        # Room for the tables and for what the guest writes (screenshots, profiles, downloads).
        mib = max(minimum_mib, (_tree_size(staging) * 5 // 4) // MIB + 8)
        out = Path(out)
        tmp = out.with_name(out.name + ".part")
        with open(tmp, "wb") as f:
            f.truncate(mib * MIB)
        env = dict(os.environ, MTOOLS_SKIP_CHECK="1")

        def run(*args):
            # No input: on a name that FAT cannot hold, mtools would stop to ask for another.
            done = subprocess.run(args, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                  stderr=subprocess.STDOUT, text=True)
            if done.returncode != 0:
                tmp.unlink(missing_ok=True)
                raise SystemExit(f"fatimage.py: {args[0]} failed for {out}: {done.stdout.strip()}")

        run("mformat", "-i", str(tmp), "-T", str(mib * MIB // 512), "-h", "16", "-s", "32", "::")
        entries = sorted(staging.iterdir())
        if entries:
            run("mcopy", "-s", "-Q", "-D", "o", "-i", str(tmp), *map(str, entries), "::")
        tmp.replace(out)  # a half-written image never looks finished to the build
    return out


def main(argv):
    if len(argv) < 2 or argv[1] in ("-h", "--help"):
        raise SystemExit(__doc__)
    files, folder = {}, None
    for arg in argv[2:]:
        name, sep, path = arg.partition("=")
        if sep:
            if not Path(path).is_file():
                raise SystemExit(f"fatimage.py: {path}: no such file (for {name} in the image)")
            files[name] = Path(path)
        elif Path(arg).is_dir():
            folder = arg
        else:
            raise SystemExit(f"fatimage.py: {arg}: neither NAME=PATH nor a folder")
    make(argv[1], files, folder)


if __name__ == "__main__":
    main(sys.argv)
