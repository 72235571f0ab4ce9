#!/bin/bash
# tools/fuzz.sh [SECONDS]: builds every fuzzer with Clang in build-fuzz/ and runs each for SECONDS (default 30)
# on a scratch copy of its kept inputs, several at once. Fails, naming the fuzzer and keeping its crash
# input under build-fuzz/crashes/, when one finds a fault. The kept inputs are not changed.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-30}
jobs=${SETUP_JOBS:-$(nproc)}
at_once=$(( jobs / 2 > 0 ? jobs / 2 : 1 ))
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$PWD}
cmake -G Ninja -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang -DSETUP_FIRMWARE=OFF \
  -DSETUP_FUZZ=ON >/dev/null
ninja -C build-fuzz -j "$jobs"

scratch=build-fuzz/scratch crashes=build-fuzz/crashes
rm -rf "$scratch" "$crashes"
mkdir -p "$scratch" "$crashes"
fuzzers=()
for corpus in tests/fuzz/corpus/*/; do
  name=$(basename "$corpus")
  [ -x "build-fuzz/tests/fuzz/fuzz_$name" ] || { echo "fuzz: no fuzzer for corpus/$name" >&2; exit 1; }
  mkdir -p "$scratch/$name" "$crashes/$name"
  cp -r "$corpus." "$scratch/$name/"
  fuzzers+=("$name")
done

run_one() {
  local name=$1 seconds=$2
  if "build-fuzz/tests/fuzz/fuzz_$name" "build-fuzz/scratch/$name" -max_total_time="$seconds" \
      -artifact_prefix="build-fuzz/crashes/$name/" -print_final_stats=0 >"build-fuzz/scratch/$name.log" 2>&1; then
    echo "fuzz: $name passed ($seconds s)"
    touch "build-fuzz/scratch/$name.passed"
  else
    echo "fuzz: $name FAILED; its log:"
    tail -n 40 "build-fuzz/scratch/$name.log"
    return 1
  fi
}
export -f run_one
set +e
printf '%s\n' "${fuzzers[@]}" | xargs -P "$at_once" -I{} bash -c 'run_one "$@"' _ {} "$seconds"
status=$?
set -e
passed=0
for name in "${fuzzers[@]}"; do [ -e "$scratch/$name.passed" ] && passed=$((passed + 1)); done
echo "fuzz: ${passed} passed, $(( ${#fuzzers[@]} - passed )) failed"
exit "$status"
