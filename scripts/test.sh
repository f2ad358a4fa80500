#!/usr/bin/env bash
# Builds everything and runs every test: the native build with ctest, the USB
# stage (kt9 against kt9-sim through a real USB serial driver, in a small
# QEMU machine), a short run of every fuzz target, then the Windows build
# (kt9.exe; with the shared Windows Qt also the window program and its
# installer) run under Wine.
# KT9_SANITIZE_TESTS=1 adds the whole test suite built with AddressSanitizer
# and UndefinedBehaviorSanitizer (the sanitize preset, in build-sanitize/);
# it costs a second full build, so CI leaves it out (see DEVELOPERS.md).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/packages.sh"
bash "$root/scripts/ensure-packages.sh" "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}" "${FUZZ_PACKAGES[@]}"
# The demo builds into the same folder without the tests: switch them on
# again, or ctest would run what an older build left there.
bash "$root/scripts/build.sh" -DKT9_BUILD_TESTS=ON -DKT9_BUILD_BENCHMARKS=ON
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "${KT9_BUILD_DIR:-$root/build}" --output-on-failure -j 2 --timeout 300
bash "$root/scripts/test-usb.sh"
bash "$root/scripts/test-package.sh"
bash "$root/scripts/fuzz.sh"
if [ "${KT9_SANITIZE_TESTS:-0}" = 1 ]; then
  (cd "$root" && cmake --preset sanitize >/dev/null && cmake --build --preset sanitize -j "$(nproc)" &&
    ctest --preset sanitize)
fi
bash "$root/scripts/cross-windows.sh"
bash "$root/scripts/test-windows.sh"
