#!/usr/bin/python3
"""failed-areas.py BUILD: names the areas (ctest labels) of the tests that failed in ctest's last run."""
import json
import subprocess
import sys
from collections import Counter
from pathlib import Path


def main(build):
    failed_log = Path(build, "Testing", "Temporary", "LastTestsFailed.log")
    if not failed_log.exists():
        return
    failed = {line.split(":", 1)[1].strip() for line in failed_log.read_text().splitlines() if ":" in line}
    listing = json.loads(subprocess.run(["ctest", "--test-dir", build, "--show-only=json-v1"],
                                        capture_output=True, text=True, check=True).stdout)
    areas = Counter()
    for test in listing["tests"]:
        if test["name"] in failed:
            labels = [p["value"] for p in test.get("properties", []) if p["name"] == "LABELS"]
            for label in (labels[0] if labels else ["(no area)"]):
                areas[label] += 1
    if areas:
        print("Failed areas: " + ", ".join(f"{area} ({n} failed)" for area, n in sorted(areas.items())))


if __name__ == "__main__":
    main(sys.argv[1])
