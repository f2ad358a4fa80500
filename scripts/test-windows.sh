#!/usr/bin/env bash
# Runs the Windows build (scripts/cross-windows.sh) under Wine: the file tests
# and the window tests, kt9.exe end to end against kt9-sim on COM5 with the
# results compared byte for byte to the Linux build's, the installer, and one
# Backup pressed in kt9-assistant.exe on a virtual display.
#   KT9_WIN_BUILD_DIR  the Windows build (default build-windows/)
#   KT9_BUILD_DIR      the native build, for kt9-sim and the Linux kt9
#   KT9_SHOTS          a folder: screenshots of the window program are saved there
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${KT9_WIN_BUILD_DIR:-$root/build-windows}
native=${KT9_BUILD_DIR:-$root/build}/bin
delivery="$build/KT-9 Assistant"
packages=(wine wine64 fonts-wine)
[ -f "$delivery/kt9-assistant.exe" ] && packages+=(xvfb xdotool)
[ -n "${KT9_SHOTS:-}" ] && packages+=(imagemagick)
bash "$root/scripts/ensure-packages.sh" "${packages[@]}"

work="$build/wine-test"
rm -rf "$work"
mkdir -p "$work"
log="$work/wine.log"
# Wine's background processes keep the caller's output open: their output
# goes to a file, or a pipe reading ours never ends.
export WINEPREFIX="$build/wine" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
sim_pid="" xvfb_pid="" app_pid=""

stop() {
  local pid=$1
  [ -n "$pid" ] || return 0
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}
cleanup() {
  stop "$app_pid"
  stop "$sim_pid"
  wineserver -k >>"$log" 2>&1 || true
  stop "$xvfb_pid"
}
trap cleanup EXIT
fail() {
  echo "test-windows: FAILED: $*" >&2
  exit 1
}

started=$SECONDS
echo "== Wine: a fresh prefix in $WINEPREFIX"
rm -rf "$WINEPREFIX"
wineboot --init >>"$log" 2>&1
wineserver -w
# One server for the whole run; it rebuilds the serial-port map when it starts,
# so the pedal's entry is added after that.
wineserver -p >>"$log" 2>&1
wine reg add 'HKLM\HARDWARE\DEVICEMAP\SERIALCOMM' /v '\Device\USBSER000' /t REG_SZ /d COM5 /f >>"$log" 2>&1
ln -sfn "$work/pedal-port" "$WINEPREFIX/dosdevices/com5"

# Runs a Windows program; its output goes to $work/$name.out ($name first).
# Exit status as the program's.
run() {
  local name=$1
  shift
  wine "$@" >"$work/$name.out" 2>&1 </dev/null
}
# The output with Windows line ends made Unix ones.
output() { tr -d '\r' <"$work/$1.out"; }

# kt9-sim, reachable as COM5 under Wine and as $work/pedal-port on Linux. Wine
# does not open COM ports exclusively: never two clients on one simulator.
start_sim() {
  stop "$sim_pid"
  rm -f "$work/pedal-port"
  "$native/kt9-sim" --link "$work/pedal-port" "$@" >"$work/sim.out" 2>>"$work/sim.err" &
  sim_pid=$!
  for _ in $(seq 100); do
    [ -L "$work/pedal-port" ] && return 0
    sleep 0.05
  done
  fail "kt9-sim did not start: $(cat "$work/sim.err")"
}
stop_sim() {
  stop "$sim_pid"
  sim_pid=""
}

echo "== File tests (paths with ü and é, arguments starting with /)"
run file-tests "$build/bin/kt9-file-tests.exe" --gtest_brief=1 || { cat "$work/file-tests.out"; fail "kt9-file-tests.exe"; }

if [ -f "$build/bin/app_tests.exe" ]; then
  echo "== Window tests on the minimal platform (Windows side of the platform seam)"
  run app-tests "$build/bin/app_tests.exe" -platform minimal --gtest_brief=1 || { cat "$work/app-tests.out"; fail "app_tests.exe"; }
fi

kt9exe="$delivery/kt9.exe"
kt9=("$native/kt9" --port "$work/pedal-port")
unicode="$work/Caf$(printf '\xc3\xa9')"
mkdir -p "$unicode"
neu="Ne$(printf '\xc3\xbc')"

echo "== kt9.exe info, by discovery through the serial-port map and by --port COM5"
start_sim --memory "$work/pedal-windows.bin"
run info-discovered "$kt9exe" info || fail "kt9.exe info: $(output info-discovered)"
run info-com5 "$kt9exe" --port COM5 info || fail "kt9.exe --port COM5 info: $(output info-com5)"
stop_sim
start_sim --memory "$work/pedal-linux.bin"
"${kt9[@]}" info >"$work/info-linux.out"
[ "$(output info-discovered)" = "$(cat "$work/info-linux.out")" ] || fail "info differs: $(output info-discovered)"
[ "$(output info-com5)" = "$(cat "$work/info-linux.out")" ] || fail "info on COM5 differs: $(output info-com5)"

echo "== kt9.exe backup into a folder named with é, a file named with ü"
"${kt9[@]}" backup "$work/linux.kt9" >/dev/null 2>&1
stop_sim
start_sim --memory "$work/pedal-windows.bin"
run backup "$kt9exe" --port COM5 backup "$unicode/$neu.kt9" || fail "kt9.exe backup: $(output backup)"
cmp "$work/linux.kt9" "$unicode/$neu.kt9" || fail "the backup differs from the Linux build's"

echo "== kt9.exe show and convert with paths starting with / and holding ü"
run show "$kt9exe" show "$unicode/$neu.kt9" || fail "kt9.exe show /...: $(output show)"
"$native/kt9" show "$work/linux.kt9" >"$work/show-linux.out"
[ "$(output show)" = "$(cat "$work/show-linux.out")" ] || fail "show differs"
run convert "$kt9exe" convert --to legacy "$unicode/$neu.kt9" "$unicode/$neu-legacy.kt9" || fail "kt9.exe convert: $(output convert)"
"$native/kt9" convert --to legacy "$work/linux.kt9" "$work/linux-legacy.kt9" >/dev/null
cmp "$work/linux-legacy.kt9" "$unicode/$neu-legacy.kt9" || fail "the converted file differs"

echo "== kt9.exe restore of a legacy file into the extended pedal"
run restore "$kt9exe" --port COM5 restore "$unicode/$neu-legacy.kt9" || fail "kt9.exe restore: $(output restore)"
stop_sim
start_sim --memory "$work/pedal-linux.bin"
"${kt9[@]}" restore "$work/linux-legacy.kt9" >/dev/null 2>&1
stop_sim
cmp "$work/pedal-linux.bin" "$work/pedal-windows.bin" || fail "the pedal's memory differs after the restore"

echo "== kt9.exe boot-info and update against the bootloader"
firmware="$delivery/KT-9 V2.4.hex"
start_sim --bootloader --flash "$work/flash-windows.bin"
run boot-info "$kt9exe" --port COM5 boot-info || fail "kt9.exe boot-info: $(output boot-info)"
run update "$kt9exe" --port COM5 update "$firmware" --restart || fail "kt9.exe update: $(output update)"
stop_sim
start_sim --bootloader --flash "$work/flash-linux.bin"
"${kt9[@]}" boot-info >"$work/boot-info-linux.out"
"${kt9[@]}" update "$firmware" --restart >/dev/null 2>&1
stop_sim
[ "$(output boot-info)" = "$(cat "$work/boot-info-linux.out")" ] || fail "boot-info differs: $(output boot-info)"
cmp "$work/flash-linux.bin" "$work/flash-windows.bin" || fail "the pedal's flash differs after the update"

if [ ! -f "$delivery/kt9-assistant.exe" ]; then
  echo "== Skipped: the window program and the installer (no Windows Qt; see scripts/cross-windows.sh)"
  echo "== Windows tests passed in $((SECONDS - started)) s"
  exit 0
fi

echo "== The installer: silent install, Start-menu entry, .kt9 association, uninstall"
installer=$(ls "$build"/kt9-assistant-*-windows-x64.exe)
run install "$installer" /S '/D=C:\KT-9 Assistant' || fail "the installer: $(output install)"
installed="$WINEPREFIX/drive_c/KT-9 Assistant"
for file in kt9-assistant.exe kt9.exe Qt6Widgets.dll platforms/qwindows.dll "KT-9 V2.4.hex" Uninstall.exe; do
  [ -f "$installed/$file" ] || fail "the installer did not put $file in place"
done
ls "$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/KT-9 Assistant/"*.lnk >/dev/null 2>&1 ||
  fail "no Start-menu entry"
wine reg query 'HKCR\KT9Assistant.Backup\shell\open\command' >"$work/association.out" 2>&1 || fail "no .kt9 association"
grep -q 'kt9-assistant.exe' "$work/association.out" || fail "the .kt9 association names another program"
# The uninstaller copies itself away and returns at once; wait for the server.
run uninstall "$installed/Uninstall.exe" /S || fail "the uninstaller: $(output uninstall)"
for _ in $(seq 100); do
  [ -f "$installed/kt9-assistant.exe" ] || break
  sleep 0.1
done
[ ! -f "$installed/kt9-assistant.exe" ] || fail "the uninstaller left the program"
! wine reg query 'HKCR\KT9Assistant.Backup' >/dev/null 2>&1 || fail "the uninstaller left the .kt9 association"

echo "== kt9-assistant.exe on a virtual display: Backup pressed, the file saved"
bash "$root/scripts/wine-backup-smoke.sh" "$delivery/kt9-assistant.exe" "$work" || fail "the Backup smoke run"

echo "== Windows tests passed in $((SECONDS - started)) s"
