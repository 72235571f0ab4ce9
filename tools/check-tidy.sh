#!/bin/bash
# check-tidy.sh BUILD [CLANG_TIDY] [JOBS]: runs clang-tidy (checks in .clang-tidy) over every tracked source that
# BUILD compiles for the host, and fails, naming the findings, when there is any.
set -uo pipefail
build=${1:?usage: check-tidy.sh BUILD [CLANG_TIDY] [JOBS]}
tidy=${2:-clang-tidy}
jobs=${3:-3}
cd "$(dirname "$0")/.."
root=$(pwd)
# The host library objects name each source once (the firmware objects compile the same files again).
files=$(python3 - "$build/compile_commands.json" "$root" <<'PY'
import json, subprocess, sys
tracked = set(subprocess.run(["git", "ls-files", "*.cpp"], capture_output=True, text=True).stdout.split())
seen = []
for entry in json.load(open(sys.argv[1])):
    name = entry["file"].removeprefix(sys.argv[2] + "/")
    if name in tracked and name not in seen and "_host.dir" in entry.get("output", entry.get("command", "")):
        seen.append(name)
print("\n".join(seen))
PY
)
[ -n "$files" ] || { echo "no host sources in $build/compile_commands.json"; exit 1; }
report=$(printf '%s\n' $files | xargs -P "$jobs" -n 4 "$tidy" -p "$build" --quiet 2>/dev/null |
  grep -E '^/.*: (error|warning):' | sort -u)
if [ -n "$report" ]; then
  printf 'clang-tidy findings:\n%s\n' "$report" | sed '2,$s/^/  /'
  exit 1
fi
echo "$(printf '%s\n' $files | wc -l) sources clang-tidy clean"
