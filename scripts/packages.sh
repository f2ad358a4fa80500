# The Debian packages the project builds with, sourced by the other scripts.
BUILD_PACKAGES=(cmake make g++ pkg-config libcli11-dev qt6-base-dev libxcb1-dev help2man)
# What scripts/test-package.sh checks the Debian package with.
PACKAGE_CHECK_PACKAGES=(dpkg-dev bash-completion lintian appstream desktop-file-utils)
# The Windows cross build (scripts/cross-windows.sh): the -posix compilers,
# and the tools that make the programs' icon from data/kt9-assistant.svg.
WINDOWS_BUILD_PACKAGES=(g++-mingw-w64-x86-64-posix librsvg2-bin icoutils)
# srecord's srec_cat reads the real firmware samples independently of our reader.
TEST_PACKAGES=(libgtest-dev libgmock-dev libbenchmark-dev srecord "${PACKAGE_CHECK_PACKAGES[@]}" "${WINDOWS_BUILD_PACKAGES[@]}")
# libFuzzer and the sanitizer run-times come with clang, not with g++.
FUZZ_PACKAGES=(clang-16 libclang-rt-16-dev)
# The USB stage (scripts/test-usb.sh) boots the packaged kernel in QEMU with a
# static busybox in its initramfs; the kernel's modules may come compressed.
USB_PACKAGES=(qemu-system-x86 linux-image-amd64 busybox-static cpio xz-utils)
