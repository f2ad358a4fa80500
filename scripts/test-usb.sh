#!/usr/bin/env bash
# The USB stage of the test command: kt9 against kt9-sim through a real USB
# serial driver, with no hardware and nothing loaded into this machine's
# kernel. A small QEMU machine (TCG, no KVM needed) boots the kernel of the
# linux-image-amd64 package with a dummy USB controller: a USB gadget with a
# CDC ACM function is the pedal's cable, kt9-sim serves its device side
# (/dev/ttyGS0) and kt9 meets it as /dev/ttyACM0 on cdc_acm. The machine's
# root is this machine's, shared read-only under a writable layer in memory,
# so the build's programs run at their own paths.
#
# There kt9 must find the pedal by itself, pass `kt9 doctor`, and give the
# same results as against kt9-sim on a pseudo-terminal (run here first); a
# cable pulled in the middle of a restore and of an update must end the job
# with a message, and the same job must succeed once the cable is back
# (scripts/test-usb-job.sh does the work). Skips, with exit status 0, where
# the machine cannot run it. Uses the programs in ${KT9_BUILD_DIR:-build}/bin.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/scripts/packages.sh"
build=${KT9_BUILD_DIR:-$root/build}
bin=$build/bin

skip() {
  echo "USB stage skipped: $*" >&2
  exit 0
}

bash "$root/scripts/ensure-packages.sh" "${USB_PACKAGES[@]}" ||
  echo "USB stage: could not install all of ${USB_PACKAGES[*]}" >&2
command -v qemu-system-x86_64 >/dev/null || skip "qemu-system-x86_64 is missing (package qemu-system-x86)"
command -v cpio >/dev/null || skip "cpio is missing"
busybox=$(command -v busybox || true)
[ -n "$busybox" ] && ! ldd "$busybox" >/dev/null 2>&1 || skip "no static busybox (package busybox-static)"
# The kernel the linux-image-amd64 package depends on, not the one running.
kernel=$(dpkg-query -W -f='${Depends}' linux-image-amd64 2>/dev/null | grep -o 'linux-image-[^ ,]*' | head -n 1 || true)
kernel=${kernel#linux-image-}
[ -n "$kernel" ] && [ -r "/boot/vmlinuz-$kernel" ] && [ -d "/lib/modules/$kernel" ] ||
  skip "no readable /boot/vmlinuz and modules of linux-image-amd64"

if [ ! -x "$bin/kt9" ] || [ ! -x "$bin/kt9-sim" ] || [ ! -f "$bin/KT-9 V2.4.hex" ]; then
  bash "$root/scripts/ensure-packages.sh" "${BUILD_PACKAGES[@]}"
  [ -f "$build/CMakeCache.txt" ] || cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$build" -j "$(nproc)" --target kt9 kt9-sim kt9-demo-firmware
fi

started=$(date +%s)
work=$(mktemp -d "${TMPDIR:-/tmp}/kt9-usb.XXXXXX")
trap 'rm -rf "$work"' EXIT

# The initramfs: static busybox, the modules for the shared root and the USB
# pair (in load order; those built into the kernel are skipped), and an init
# that mounts the shared root and hands over to the job.
initramfs=$work/initramfs
mkdir -p "$initramfs"/{bin,modules,proc,sys,dev,host,layer,newroot}
cp "$busybox" "$initramfs/bin/busybox"
modules=/lib/modules/$kernel
for name in virtio_ring virtio virtio_pci_modern_dev virtio_pci_legacy_dev virtio_pci netfs fscache 9pnet \
  9pnet_virtio 9p overlay usb-common usbcore udc-core configfs libcomposite u_serial usb_f_acm dummy_hcd cdc-acm; do
  file=$(find "$modules/kernel" \( -name "$name.ko*" -o -name "${name//-/_}.ko*" \) -print -quit)
  if [ -z "$file" ]; then
    grep -Eq "/($name|${name//-/_})\.ko" "$modules/modules.builtin" 2>/dev/null ||
      echo "USB stage: no module $name for $kernel, going on without it" >&2
    continue
  fi
  case $file in
    *.xz) xz -dc "$file" ;;
    *.zst) zstd -qdc "$file" ;;
    *.gz) gzip -dc "$file" ;;
    *) cat "$file" ;;
  esac >"$initramfs/modules/$name.ko"
  echo "$name" >>"$initramfs/modules/order"
done
cat >"$initramfs/init" <<EOF
#!/bin/busybox sh
/bin/busybox --install -s /bin
export PATH=/bin
halt() { echo "USB stage: \$*"; echo o >/proc/sysrq-trigger; sleep 60; }
mount -t proc proc /proc
mount -t sysfs sysfs /sys
mount -t devtmpfs devtmpfs /dev
for module in \$(cat /modules/order); do insmod /modules/\$module.ko || echo "insmod \$module failed"; done
mount -t 9p -o trans=virtio,version=9p2000.L,cache=loose,ro host /host || halt "cannot mount the shared root"
mount -t tmpfs tmpfs /layer && mkdir /layer/upper /layer/work
mount -t overlay overlay -o lowerdir=/host,upperdir=/layer/upper,workdir=/layer/work /newroot ||
  halt "cannot lay the writable layer over the shared root"
mount -t 9p -o trans=virtio,version=9p2000.L work "/newroot$work" || halt "cannot mount $work"
for fs in proc sys dev; do mount -o move /\$fs /newroot/\$fs; done
exec switch_root /newroot /bin/bash "$root/scripts/test-usb-job.sh" usb "$bin" "$work"
EOF
chmod +x "$initramfs/init"
(cd "$initramfs" && find . | cpio -o -H newc --quiet | gzip -1) >"$work/initramfs.gz"

# The reference: the same job on a pseudo-terminal.
bash "$root/scripts/test-usb-job.sh" pty "$bin" "$work" >"$work/pty.log" 2>&1

# A hang anywhere fails the stage in bounded time.
vm_status=0
timeout --kill-after=10 300 qemu-system-x86_64 -accel tcg -m 1024 -smp 1 -nodefaults -nographic -serial stdio \
  -monitor none -no-reboot -kernel "/boot/vmlinuz-$kernel" -initrd "$work/initramfs.gz" \
  -append "console=ttyS0 panic=-1 quiet" \
  -virtfs local,path=/,mount_tag=host,security_model=none,readonly=on,multidevs=remap \
  -virtfs "local,path=$work,mount_tag=work,security_model=none" \
  </dev/null >"$work/console.log" 2>&1 || vm_status=$?

# The judgement.
failures=()
fail() { failures+=("$*"); }
pty=$work/pty usb=$work/usb
if [ ! -e "$usb/done" ]; then
  fail "the VM did not finish its job (qemu exit status $vm_status)"
else
  grep -Eq '^\* /dev/ttyACM0 +cdc_acm +usb:1209:4b39 ' "$usb/ports.out" ||
    fail "kt9 ports does not mark /dev/ttyACM0 as the pedal on cdc_acm with usb:1209:4b39"
  [ "$(cat "$usb/doctor.rc")" = 0 ] || fail "kt9 doctor exits with $(cat "$usb/doctor.rc")"
  # What each command printed, the ports' names and the stage's folders aside.
  normalize() {
    sed -e "s|$1|DIR|g" -e 's|/dev/pts/[0-9]*|PORT|g; s|/dev/ttyACM0|PORT|g' \
      -e 's|before-restore-[0-9T:.Z-]*\.kt9|before-restore-TIME.kt9|g' "$1/$2"
  }
  for name in info backup restore boot-info update; do
    [ "$(cat "$pty/$name.rc")" = 0 ] || fail "kt9 $name exits with $(cat "$pty/$name.rc") on the pseudo-terminal"
    for part in rc out err; do
      diff <(normalize "$pty" "$name.$part") <(normalize "$usb" "$name.$part") >/dev/null ||
        fail "kt9 $name: its $part on USB differs from the pseudo-terminal's"
    done
  done
  ! cmp -s "$pty/backup.kt9" "$pty/edited.kt9" || fail "the restored file does not differ from the pedal's backup"
  for file in backup.kt9 pedal.bin flash.bin; do
    cmp -s "$pty/$file" "$usb/$file" || fail "$file on USB differs from the pseudo-terminal's"
  done
  for name in restore-cut update-cut; do
    [ ! -e "$usb/$name.ended-before-the-pull" ] || fail "$name: kt9 had ended before the cable was pulled"
    [ "$(cat "$usb/$name.rc")" != 0 ] || fail "$name: kt9 succeeded although the cable was pulled"
    [ -s "$usb/$name.err" ] || fail "$name: kt9 said nothing about the pulled cable"
  done
  for name in restore-again update-again; do
    [ "$(cat "$usb/$name.rc")" = 0 ] || fail "$name: kt9 exits with $(cat "$usb/$name.rc") once the cable is back"
  done
  cmp -s "$pty/pedal.bin" "$usb/cut-pedal.bin" || fail "the pedal's memory after the repeated restore is wrong"
  cmp -s "$pty/flash.bin" "$usb/cut-flash.bin" || fail "the flash after the repeated update is wrong"
fi

if [ -e "$usb/done" ]; then
  for name in restore-cut update-cut; do
    echo "USB stage: kt9 ${name%-cut} with the cable pulled: exit $(cat "$usb/$name.rc") after $(cat "$usb/$name.time") s:"
    sed -e '/^[A-Za-z ]*: [0-9]*%$/d' -e 's/^/    /' "$usb/$name.out" "$usb/$name.err"
  done
fi
if [ ${#failures[@]} -ne 0 ]; then
  echo "--- the reference run on a pseudo-terminal" >&2
  cat "$work/pty.log" >&2
  echo "--- the VM's console" >&2
  tail -n 60 "$work/console.log" >&2
  if [ -e "$usb/dmesg.txt" ]; then
    echo "--- the VM's kernel log" >&2
    tail -n 30 "$usb/dmesg.txt" >&2
  fi
  printf 'USB stage FAILED: %s\n' "${failures[@]}" >&2
  exit 1
fi
echo "USB stage passed in $(($(date +%s) - started)) s"
