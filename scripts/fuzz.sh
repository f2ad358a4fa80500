#!/usr/bin/env bash
# Builds the libFuzzer targets (the fuzz preset: clang-16, ASan + UBSan) and
# runs each one.
#
#   bash scripts/fuzz.sh                      the short run of the test command:
#                                             a fixed number of runs per target
#                                             from a fixed seed, 20 s at most each
#   bash scripts/fuzz.sh --time 3600 [NAME]   a long run of every target (or of
#                                             fuzz_NAME), an hour each, its finds
#                                             kept in build-fuzz/corpus/NAME
#
# A failing input is kept in build-fuzz/artifacts as crash-*, leak-* or
# timeout-*; replay it with build-fuzz/bin/fuzz_NAME FILE, and put it into
# fuzz/corpus/NAME with the fix.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${KT9_FUZZ_BUILD_DIR:-$root/build-fuzz}
seconds=0
if [ "${1:-}" = "--time" ]; then
  seconds=$2
  shift 2
fi
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=(backup_file hex_file reply_frame boot_frame)

launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
(cd "$root" && cmake --preset fuzz -B "$build" "${launcher[@]}" >/dev/null)
cmake --build "$build" -j "$(nproc)"

# Runs per target in the short run: about 10 s each on a CI machine of today.
declare -A short_runs=([backup_file]=3000 [hex_file]=100000 [reply_frame]=200000 [boot_frame]=1000000)

symbolizer=$(command -v llvm-symbolizer-16 || command -v llvm-symbolizer || true)
[ -n "$symbolizer" ] && export ASAN_SYMBOLIZER_PATH=$symbolizer

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$build/artifacts"
for name in "${targets[@]}"; do
  options=(-dict="$root/fuzz/$name.dict" -artifact_prefix="$build/artifacts/" -print_final_stats=1)
  if [ "$seconds" -gt 0 ]; then
    corpus=$build/corpus/$name
    options+=(-max_total_time="$seconds")
  else
    # New inputs of a short run go to a throw-away folder, never into fuzz/.
    corpus=$work/$name
    options+=(-seed=1 -runs="${short_runs[$name]}" -max_total_time=20)
  fi
  mkdir -p "$corpus"
  log=$work/$name.log
  start=$SECONDS
  if ! "$build/bin/fuzz_$name" "${options[@]}" "$corpus" "$root/fuzz/corpus/$name" >"$log" 2>&1; then
    tail -n 60 "$log" >&2
    echo "fuzz_$name failed; the input is in $build/artifacts" >&2
    exit 1
  fi
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
  echo "fuzz_$name: $runs runs in $((SECONDS - start)) s, no failure"
done
