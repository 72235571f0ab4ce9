#!/bin/bash
# check-format.sh CLANG_FORMAT: fails, naming the files, when a tracked C++ source is not clang-format clean.
set -uo pipefail
format=${1:-clang-format}
bad=$(git ls-files -z '*.cpp' '*.h' '*.c' |
  xargs -0 -P "$(nproc)" -n 16 sh -c 'for f; do "$0" --dry-run --Werror "$f" >/dev/null 2>&1 || echo "$f"; done' "$format")
if [ -n "$bad" ]; then
  printf 'not clang-format clean (run clang-format -i on them):\n%s\n' "$bad" | sed '2,$s/^/  /'; exit 1
fi
echo "all sources clang-format clean"
