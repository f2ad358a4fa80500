#!/usr/bin/env bash
# The USB stage's job (scripts/test-usb.sh runs it): kt9 against kt9-sim,
# recording in WORK/LINK/ what each command printed and its exit status, for
# the stage to judge.
#   pty  kt9-sim on a pseudo-terminal: the reference, run on the build machine.
#   usb  inside the stage's VM, as its first process: a USB gadget with a CDC
#        ACM function plays the cable, kt9-sim serves its /dev/ttyGS0 and kt9
#        finds the pedal by itself on cdc_acm. Then the cable is pulled in the
#        middle of a restore and of an update, and each job runs again once
#        it is plugged back in. The machine powers off at the end.
# Usage: test-usb-job.sh pty|usb BIN WORK
set -uo pipefail
link=$1 bin=$2 work=$3
out=$work/$link
mkdir -p "$out"
cd "$out" || exit 1
# The restores' safety backups stay with the stage's files.
export XDG_DATA_HOME=$out/data
unset KT9_PORT
hex="$bin/KT-9 V2.4.hex"
gadget=/sys/kernel/config/usb_gadget/kt9
udc=""
sim_pid=""

say() { echo "usb stage ($link, ${SECONDS} s): $*"; }

# Up to $2 tenths of a second for the test $1 to hold.
wait_until() {
  local test=$1 tenths=$2
  for _ in $(seq "$tenths"); do
    eval "$test" && return 0
    sleep 0.1
  done
  eval "$test"
}

stop_sim() {
  [ -n "$sim_pid" ] || return 0
  kill "$sim_pid" 2>/dev/null
  wait "$sim_pid" 2>/dev/null
  sim_pid=""
}

# A fresh kt9-sim with these options (the one before stopped first, which
# saves its memory or flash file). On the pty, kt9 is pointed at it; on USB
# it must find it.
start_sim() {
  stop_sim
  local line=()
  [ "$link" = usb ] && line=(--device /dev/ttyGS0)
  : >sim.out
  "$bin/kt9-sim" "${line[@]}" "$@" >sim.out 2>>sim.err &
  sim_pid=$!
  wait_until '[ -s sim.out ]' 100 || say "kt9-sim did not start: $(cat sim.err)"
  if [ "$link" = pty ]; then
    KT9_PORT=$(head -n 1 sim.out)
    export KT9_PORT
  fi
}

# kt9 with these arguments as step NAME: NAME.out, NAME.err and NAME.rc.
step() {
  local name=$1
  shift
  "$bin/kt9" "$@" </dev/null >"$name.out" 2>"$name.err"
  echo $? >"$name.rc"
  say "kt9 $* -> exit $(cat "$name.rc")"
}

# The main job, the same on both lines: progress is left out (-q), as its
# plain lines also come by the clock.
main_job() {
  start_sim --memory pedal.bin
  step info -q info
  step backup -q backup backup.kt9
  # A restore that changes something: the system settings' main mode.
  sed 's|<bMainMode>126</bMainMode>|<bMainMode>1</bMainMode>|' backup.kt9 >edited.kt9
  step restore -q restore edited.kt9
  stop_sim
  start_sim --bootloader --flash flash.bin
  step boot-info -q boot-info
  step update -q update "$hex" --no-restart
  stop_sim
}

plug() {
  echo "$udc" >"$gadget/UDC"
  wait_until '[ -e /dev/ttyACM0 ] && [ -e /dev/ttyGS0 ]' 200 || say "no /dev/ttyACM0 after plugging in"
}

pull() { echo "" >"$gadget/UDC"; }

# The pedal: a full-speed USB device with one CDC ACM function, on the dummy
# controller that connects the machine's gadget side to its host side.
make_gadget() {
  mountpoint -q /sys/kernel/config || mount -t configfs configfs /sys/kernel/config
  mkdir -p "$gadget/strings/0x409" "$gadget/configs/c.1" "$gadget/functions/acm.usb0"
  echo 0x1209 >"$gadget/idVendor"
  echo 0x4b39 >"$gadget/idProduct"
  echo Maker >"$gadget/strings/0x409/manufacturer"
  echo KT-9 >"$gadget/strings/0x409/product"
  echo 0042 >"$gadget/strings/0x409/serialnumber"
  echo full-speed >"$gadget/max_speed"
  ln -s "$gadget/functions/acm.usb0" "$gadget/configs/c.1/"
  udc=$(ls /sys/class/udc | head -n 1)
  plug
}

# kt9 with these arguments as step NAME in the background; once MARK shows in
# its progress the cable is pulled, and kt9 has a minute to end. NAME.time
# holds the seconds from the pull to its end; the cable goes back in after.
cut_step() {
  local name=$1 mark=$2
  shift 2
  "$bin/kt9" "$@" </dev/null >"$name.out" 2>"$name.err" &
  local pid=$!
  wait_until "grep -q '$mark' $name.err || ! kill -0 $pid 2>/dev/null" 600
  kill -0 "$pid" 2>/dev/null || touch "$name.ended-before-the-pull"
  local pulled
  pulled=$(date +%s%N)
  pull
  if ! wait_until "! kill -0 $pid 2>/dev/null" 600; then
    kill -9 "$pid"
    echo "still running a minute after the pull" >>"$name.err"
  fi
  wait "$pid"
  echo $? >"$name.rc"
  local ms=$((($(date +%s%N) - pulled) / 1000000))
  printf '%d.%d\n' $((ms / 1000)) $((ms % 1000 / 100)) >"$name.time"
  say "kt9 $* with the cable pulled -> exit $(cat "$name.rc") after $(cat "$name.time") s"
  plug
}

usb_job() {
  make_gadget
  step ports ports
  step doctor doctor
  main_job
  # The line paced like the pedal's, so the jobs last long enough to be cut.
  start_sim --memory cut-pedal.bin --line-rate 115200
  # Pulled while the patches go in; the safety backup is behind it.
  cut_step restore-cut 'Writing PATCH' restore edited.kt9
  step restore-again -q restore edited.kt9
  stop_sim
  start_sim --bootloader --flash cut-flash.bin --line-rate 115200
  cut_step update-cut 'Writing the firmware: [1-9]' update "$hex" --no-restart
  # The pedal stays in programming mode with its flash half written.
  step update-again -q update "$hex" --no-restart
  stop_sim
}

if [ "$link" = pty ]; then
  main_job
  exit 0
fi
usb_job
dmesg >dmesg.txt
touch done
sync
echo o >/proc/sysrq-trigger
sleep 60
