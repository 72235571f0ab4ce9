#!/usr/bin/python3
"""scenario.py --list | ID: lists the VM scenario cases (module.Class.method), or runs one.

Exits 0 when the case passed, 77 when it was skipped (ctest shows it as not run, with the reason printed),
1 when it failed.
"""
import sys
import unittest
from pathlib import Path

HERE = Path(__file__).resolve().parent
SKIPPED = 77


def cases(suite):
    for item in suite:
        if isinstance(item, unittest.TestSuite):
            yield from cases(item)
        else:
            yield item


def main(argv):
    sys.path.insert(0, str(HERE))
    loader = unittest.TestLoader()
    if argv[1:] == ["--list"]:
        suite = loader.discover(str(HERE), pattern="test_*.py", top_level_dir=str(HERE))
        if loader.errors:
            raise SystemExit("\n".join(loader.errors))
        print("\n".join(case.id() for case in cases(suite)))
        return 0
    if len(argv) != 2:
        raise SystemExit(__doc__)
    result = unittest.TextTestRunner(verbosity=2, stream=sys.stdout).run(loader.loadTestsFromName(argv[1]))
    if not result.wasSuccessful():
        return 1
    if result.skipped and len(result.skipped) == result.testsRun:
        return SKIPPED
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
