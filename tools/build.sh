#!/bin/bash
# tools/build.sh [TARGET...]: configures build/ when needed and builds the targets (default: everything).
# On failure it ends with what failed and the first error, so that the cause need not be dug out of the
# compiler's output. SETUP_JOBS limits the parallel compile jobs.
set -euo pipefail
cd "$(dirname "$0")/.."
build=build
if [ -f $build/CMakeCache.txt ] && [ ! -f $build/build.ninja ]; then
  echo "build: $build/ was configured for another generator than Ninja; remove it and run again" >&2; exit 1
fi
if [ ! -f $build/build.ninja ]; then
  cmake -G Ninja -B $build -S . || { echo "build: configuring $build/ failed (CMake's message is above)" >&2; exit 1; }
fi
jobs=()
[ -n "${SETUP_JOBS:-}" ] && jobs=(-j "$SETUP_JOBS")
log=$build/last-build.log
set +e
ninja -C $build "${jobs[@]}" "$@" 2>&1 | tee $log
status=${PIPESTATUS[0]}
set -e
if [ "$status" -ne 0 ]; then
  {
    echo
    echo "build: FAILED. What failed:"
    grep '^FAILED: ' $log | sed 's/^FAILED: /  /' | head -10
    # The first failed step's own output, without the command line that ninja prints before it.
    echo "Its first message:"
    awk '/^FAILED: /{found=1; getline; next} found && /^\[[0-9]+\/[0-9]+\]|^ninja: /{exit} found' $log \
      | grep -v '^In file included from\|^ *from ' | head -12 | sed 's/^/  /'
    echo "Full output: $log"
  } >&2
  exit "$status"
fi
