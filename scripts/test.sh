#!/usr/bin/env bash
# Builds everything and runs every test: the native build with ctest, a short
# run of every fuzz target, then the Windows cross build of the core and kt9.
# KT9_SANITIZE_TESTS=1 adds the whole test suite built with AddressSanitizer
# and UndefinedBehaviorSanitizer (the sanitize preset, in build-sanitize/);
# it costs a second full build, so CI leaves it out (see DEVELOPERS.md).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/packages.sh"
bash "$root/scripts/ensure-packages.sh" "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}" "${FUZZ_PACKAGES[@]}"
bash "$root/scripts/build.sh"
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "${KT9_BUILD_DIR:-$root/build}" --output-on-failure -j 2 --timeout 300
bash "$root/scripts/fuzz.sh"
if [ "${KT9_SANITIZE_TESTS:-0}" = 1 ]; then
  (cd "$root" && cmake --preset sanitize >/dev/null && cmake --build --preset sanitize -j "$(nproc)" &&
    ctest --preset sanitize)
fi
bash "$root/scripts/cross-windows.sh"
