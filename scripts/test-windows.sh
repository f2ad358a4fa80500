#!/usr/bin/env bash
# Runs the Windows build (scripts/cross-windows.sh) under Wine: the file tests
# and the window tests (those that talk to the pedal against the Linux kt9-sim
# through COM6 to COM8), kt9.exe end to end against kt9-sim on COM5 with the
# results compared byte for byte to the Linux build's, the installer, and one
# Backup pressed in kt9-assistant.exe on a virtual display.
#   KT9_WIN_BUILD_DIR  the Windows build (default build-windows/)
#   KT9_BUILD_DIR      the native build, for kt9-sim and the Linux kt9
#   KT9_SHOTS          a folder: screenshots of the window program and of every
#                      view the window tests show are saved there
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${KT9_WIN_BUILD_DIR:-$root/build-windows}
native=${KT9_BUILD_DIR:-$root/build}/bin
delivery="$build/KT-9 Assistant"
gui=false
[ -f "$delivery/kt9-assistant.exe" ] && gui=true
packages=(wine wine64 fonts-wine icoutils)
$gui && packages+=(xvfb xdotool)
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
shots=${KT9_SHOTS:-}
[ -z "$shots" ] || { mkdir -p "$shots" && shots=$(cd "$shots" && pwd); }

stop() {
  local pid=$1
  [ -n "$pid" ] || return 0
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}
cleanup() {
  stop "$app_pid"
  stop "$sim_pid"
  # A window test's simulator serves while its run file exists (a test that
  # died leaves one): removing them ends every such simulator.
  rm -f "$work"/sim-com*.run
  wineserver -k >>"$log" 2>&1 || true
  stop "$xvfb_pid"
}
trap cleanup EXIT
fail() {
  echo "test-windows: FAILED: $*" >&2
  exit 1
}

started=$SECONDS
# Explorer and the Start menu show an .exe by its first icon group: each
# program, and the installer, carries the icon the build made, at every size
# it was made in.
echo "== The programs' icon resource"
programs=("$delivery/kt9.exe")
$gui && programs+=("$delivery/kt9-assistant.exe" "$build"/kt9-assistant-*-windows-x64.exe)
for program in "${programs[@]}"; do
  wrestool --extract --type=group_icon "$program" >"$work/icon.ico" 2>>"$log" || true
  [ -s "$work/icon.ico" ] || fail "$program carries no icon"
  sizes=$(icotool --list "$work/icon.ico" | sed -n 's/.*--width=\([0-9]*\).*/\1/p' | sort -n | xargs)
  [ "$sizes" = "16 32 48 256" ] || fail "the icon of $program holds the sizes '$sizes', not 16 32 48 256"
done

# The window program needs a display, and Wine's desktop process takes the one
# it finds when the prefix's server starts: Xvfb comes first.
if $gui; then
  Xvfb -displayfd 3 -screen 0 1280x900x24 -nolisten tcp 3>"$work/display" >>"$log" 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    sleep 0.05
  done
  [ -s "$work/display" ] || fail "Xvfb did not start"
  export DISPLAY=":$(cat "$work/display")"
else
  unset DISPLAY
fi
echo "== Wine: a fresh prefix in $WINEPREFIX"
# A server left running on an old prefix would outlive its deletion.
[ -d "$WINEPREFIX" ] && { wineserver -k >>"$log" 2>&1 || true; }
rm -rf "$WINEPREFIX"
wineboot --init >>"$log" 2>&1
wineserver -w
# Wine finds the fonts of fonts-wine only in the prefix's Fonts folder; without
# them every face falls back to the first one of the host's (a serif).
cp /usr/share/wine/fonts/*.ttf "$WINEPREFIX/drive_c/windows/Fonts/"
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

if $gui; then
  # The minimal platform measures text with the system's own font database
  # only when asked to (enable_fonts).
  echo "== Window tests on the minimal platform"
  run app-tests "$build/bin/app_tests.exe" -platform minimal:enable_fonts --gtest_brief=1 ||
    { cat "$work/app-tests.out"; fail "app_tests.exe"; }
  # The system menu needs real windows: the windows platform on the display.
  echo "== The about entry in the system menu, on the virtual display"
  run platform-shell "$build/bin/app_tests.exe" -platform windows --gtest_filter='PlatformShell.*' ||
    { cat "$work/platform-shell.out"; fail "app_tests.exe on the windows platform"; }

  # Each binary starts the Linux kt9-sim itself (tests/support/sim_process.h)
  # with --link at the path its own COM port leads to, so the three never
  # share a simulator, nor the one of COM5 below. $1: Qt's platform; a second
  # argument names the folder for pictures of the views.
  sim_tests=(librarian_tests backup_page_tests flash_page_tests)
  run_sim_tests() {
    local platform=$1 pictures=${2:-} pids=() i port
    for i in "${!sim_tests[@]}"; do
      port="com$((6 + i))"
      ln -sfn "$work/sim-$port" "$WINEPREFIX/dosdevices/$port"
      KT9_SIM="$native/kt9-sim" KT9_SIM_PORT=${port^^} KT9_SIM_LINK="$work/sim-$port" \
        KT9_SHOT_DIR=${pictures:+"Z:${pictures//\//\\}"} \
        run "${sim_tests[i]}" "$build/bin/${sim_tests[i]}.exe" -platform "$platform" --gtest_brief=1 &
      pids+=($!)
    done
    for i in "${!sim_tests[@]}"; do
      wait "${pids[i]}" || { cat "$work/${sim_tests[i]}.out"; fail "${sim_tests[i]}.exe on the $platform platform"; }
    done
  }
  echo "== Window tests against kt9-sim through COM6 to COM8 on the minimal platform"
  part_started=$SECONDS
  run_sim_tests minimal:enable_fonts
  echo "   in $((SECONDS - part_started)) s"
  # Pictures as the owners see the views: the windows platform draws the
  # Windows style, the minimal one does not. Real windows on a display without
  # a window manager take about 2 s each to come up, so this run is for the
  # pictures only.
  if [ -n "$shots" ]; then
    echo "== The same on the virtual display, pictures of the views in $shots"
    run_sim_tests windows "$shots"
  fi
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
# The same lines as on Linux, but for the port's name: COM5 either way.
expected="Port: COM5
$(grep -v '^Port: ' "$work/info-linux.out")"
[ "$(output info-discovered)" = "$expected" ] || fail "info differs: $(output info-discovered)"
[ "$(output info-com5)" = "$expected" ] || fail "info on COM5 differs: $(output info-com5)"

echo "== kt9.exe backup into a folder named with é, a file named with ü"
"${kt9[@]}" backup "$work/linux.kt9" >/dev/null 2>&1
stop_sim
start_sim --memory "$work/pedal-windows.bin"
run backup "$kt9exe" --port COM5 backup "$unicode/$neu.kt9" || fail "kt9.exe backup: $(output backup)"
cmp "$work/linux.kt9" "$unicode/$neu.kt9" || fail "the backup differs from the Linux build's"

echo "== kt9.exe show and convert with paths starting with / and holding ü"
run show "$kt9exe" show "$unicode/$neu.kt9" || fail "kt9.exe show /...: $(output show)"
"$native/kt9" show "$work/linux.kt9" >"$work/show-linux.out"
# The first line names the file: as given, é and ü included.
[ "$(output show | head -n 1)" = "$unicode/$neu.kt9: $(head -n 1 "$work/show-linux.out" | cut -d ' ' -f 2-)" ] ||
  fail "show names the file wrongly: $(output show | head -n 1)"
[ "$(output show | tail -n +2)" = "$(tail -n +2 "$work/show-linux.out")" ] || fail "show differs"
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

# Images a real tool chain made (lower-case digits, records out of order,
# gaps) and a whole-flash image shaped like one, from a folder named with é:
# the flash must end as the Linux build leaves it, which the native tests
# compare with an independent reader's image of each file.
samples=""
for candidate in "$root/../shared" "${KT9_SHARED:-}"; do
  [ -n "$candidate" ] && [ -d "$candidate/firmware-samples" ] && samples="$candidate/firmware-samples" && break
done
images=()
if [ -n "$samples" ]; then
  for file in "$samples"/*.hex; do
    cp "$file" "$unicode/"
    images+=("$unicode/$(basename "$file")")
  done
else
  echo "== No firmware samples (../shared/firmware-samples or \$KT9_SHARED): updating with the whole-flash image only"
fi
"$native/kt9-mkhex" --whole-flash --main-bytes 0x16000 --out "$unicode/whole-flash.hex"
images+=("$unicode/whole-flash.hex")
echo "== kt9.exe update with ${#images[@]} tool-chain-shaped images from a folder named with é"
n=0
for image in "${images[@]}"; do
  n=$((n + 1))
  start_sim --bootloader --flash "$work/flash-windows-$n.bin"
  run "update-$n" "$kt9exe" --port COM5 update "$image" --no-restart || fail "kt9.exe update $image: $(output "update-$n")"
  stop_sim
  start_sim --bootloader --flash "$work/flash-linux-$n.bin"
  "${kt9[@]}" update "$image" --no-restart >/dev/null 2>&1 || fail "kt9 update $image"
  stop_sim
  cmp "$work/flash-linux-$n.bin" "$work/flash-windows-$n.bin" || fail "the flash differs after updating with $image"
done

if ! $gui; then
  echo "== Skipped: the window program and the installer (no Windows Qt; see scripts/cross-windows.sh)"
  echo "== Windows tests passed in $((SECONDS - started)) s"
  exit 0
fi

echo "== The installer: silent install, Start-menu entry, .kt9 association, uninstall"
installer=$(ls "$build"/kt9-assistant-*-windows-x64.exe)
run install "$installer" /S || fail "the installer: $(output install)"
installed="$WINEPREFIX/drive_c/Program Files/KT-9 Assistant"
for file in kt9-assistant.exe kt9.exe Qt6Widgets.dll platforms/qwindows.dll "KT-9 V2.4.hex" Uninstall.exe; do
  [ -f "$installed/$file" ] || fail "the installer did not put $file in place"
done
shortcut=$(ls "$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/KT-9 Assistant"*/"KT-9 Assistant.lnk") ||
  fail "no Start-menu entry"
# The link names the program by the folders of its path, one per entry.
strings -e l "$shortcut" | grep -qx 'kt9-assistant.exe' ||
  fail "the Start-menu entry does not start the program: $(strings -e l "$shortcut")"
wine reg query 'HKCR\KT9Assistant.Backup\shell\open\command' >"$work/association.out" 2>&1 || fail "no .kt9 association"
grep -q 'kt9-assistant.exe' "$work/association.out" || fail "the .kt9 association names another program"
wine reg query 'HKCR\KT9Assistant.Backup\DefaultIcon' >"$work/file-icon.out" 2>&1 || fail ".kt9 files have no icon"
grep -q 'kt9-assistant.exe,0' "$work/file-icon.out" || fail ".kt9 files show another icon: $(cat "$work/file-icon.out")"
# Only what Windows uses: no second copy of the programs without their DLLs,
# none of the Linux desktop's files.
for stray in bin share/applications share/icons share/mime share/metainfo share/bash-completion; do
  [ ! -e "$installed/$stray" ] || fail "the installer put $stray in place"
done
# The uninstaller copies itself away and returns at once; wait for the server.
run uninstall "$installed/Uninstall.exe" /S || fail "the uninstaller: $(output uninstall)"
for _ in $(seq 100); do
  [ -f "$installed/kt9-assistant.exe" ] || break
  sleep 0.1
done
[ ! -f "$installed/kt9-assistant.exe" ] || fail "the uninstaller left the program"
! wine reg query 'HKCR\KT9Assistant.Backup' >/dev/null 2>&1 || fail "the uninstaller left the .kt9 association"

echo "== kt9-assistant.exe on a virtual display: Backup pressed, the file saved"
# With screenshots the pedal answers at its line rate, so the progress window
# stays long enough to be seen.
pace=()
[ -n "$shots" ] && pace=(--line-rate 115200)
shot() { [ -z "$shots" ] || import -window root "$shots/$1.png"; }
: >"$work/sim.err"
start_sim --memory "$work/pedal-gui.bin" --verbose "${pace[@]}"
(cd "$delivery" && exec wine kt9-assistant.exe >"$work/app.out" 2>&1 </dev/null) &
app_pid=$!
window=$(timeout 60 xdotool search --sync --name '^KT-9 Assistant' | head -n 1) || fail "no main window"
sleep 1
shot backup-page
# Without a window manager the window has no frame; the controls are placed in
# dialog units, so they sit at the same fractions of the window whatever the font.
eval "$(xdotool getwindowgeometry --shell "$window")"
click() { xdotool mousemove $((X + WIDTH * $1 / 1000)) $((Y + HEIGHT * $2 / 1000)) click 1; }
click 443 300  # Backup...
# The version word, the system record and 99 patches: 101 reads, then the save prompt.
for _ in $(seq 600); do
  [ "$(grep -c '^kt9-sim: read' "$work/sim.err")" -ge 50 ] && break
  sleep 0.1
done
shot progress
for _ in $(seq 600); do
  [ "$(grep -c '^kt9-sim: read' "$work/sim.err")" -ge 101 ] && break
  sleep 0.1
done
sleep 2
shot save-prompt
# The prompt proposes a dated name: select it all, then type over it.
xdotool key End shift+Home
xdotool type --delay 10 "Z:${work//\//\\}\\gui.kt9"
xdotool key Return
for _ in $(seq 200); do
  [ -s "$work/gui.kt9" ] && break
  sleep 0.1
done
[ -s "$work/gui.kt9" ] || fail "kt9-assistant.exe saved no backup"
# The window says where the backup went, in a box titled with the program's
# name alone (the main window's title carries the version too). Its OK button
# sits at its bottom right; keys sent from outside do not reach it. The box's
# words are checked by the native window tests; here it only has to be closed.
# Once in several runs Wine's box was not found by its name: then the visible
# windows are listed, the screen is kept, and the run goes on.
box=$(timeout 60 xdotool search --sync --onlyvisible --name '^KT-9 Assistant$' | head -n 1) || box=""
if [ -n "$box" ]; then
  sleep 0.5
  shot saved
  eval "$(xdotool getwindowgeometry --shell "$box" | sed 's/^/BOX_/')"
  xdotool mousemove $((BOX_X + BOX_WIDTH - 50)) $((BOX_Y + BOX_HEIGHT - 23)) click 1
  for _ in $(seq 50); do
    xdotool search --onlyvisible --name '^KT-9 Assistant$' >/dev/null 2>&1 || break
    sleep 0.1
  done
  xdotool search --onlyvisible --name '^KT-9 Assistant$' >/dev/null 2>&1 && fail "the box saying where the backup went did not close"
else
  echo "test-windows: the box saying where the backup went was not found; visible windows:" >&2
  for window in $(xdotool search --onlyvisible --name '.' 2>/dev/null); do
    echo "  $window: $(xdotool getwindowname "$window" 2>/dev/null)" >&2
  done
  command -v import >/dev/null && import -window root "$work/no-saved-box.png" 2>/dev/null || true
fi
click 212 23  # the Update Firmware tab
sleep 1
shot update-page
click 909 937  # Quit
for _ in $(seq 100); do
  kill -0 "$app_pid" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$app_pid" 2>/dev/null && fail "kt9-assistant.exe did not quit"
app_pid=""
"${kt9[@]}" backup "$work/gui-linux.kt9" >/dev/null 2>&1
stop_sim
cmp "$work/gui-linux.kt9" "$work/gui.kt9" || fail "the window program's backup differs from the Linux build's"

echo "== Windows tests passed in $((SECONDS - started)) s"
