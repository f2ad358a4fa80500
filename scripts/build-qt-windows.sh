#!/usr/bin/env bash
# Makes the Windows Qt the window program cross-builds against, from Debian's
# own qt6-base source, on a fresh Debian 12 (as root): QtCore, QtGui,
# QtWidgets and QtTest as DLLs, the windows and minimal platform plugins, the
# windowsvista style. About 25 minutes on 2 cores.
#
#   bash scripts/build-qt-windows.sh [WORK_FOLDER]   (default: build-qt-windows/)
#
# The result is WORK_FOLDER/qt6.4.2-mingw64.tar.gz, unpacking to
# qt6.4.2-mingw64/: put it with its .sha256 where scripts/cross-windows.sh
# looks (../shared/toolchains/ or $KT9_SHARED/toolchains/), or unpack it into
# the Windows build folder.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
work=$(mkdir -p "${1:-$root/build-qt-windows}" && cd "${1:-$root/build-qt-windows}" && pwd)
name=qt6.4.2-mingw64
prefix="$work/$name"

# The cross compiler with POSIX threads (std::thread), CMake and Ninja, and
# the Linux Qt of the same version, whose moc, rcc and uic the build runs.
bash "$root/scripts/ensure-packages.sh" cmake ninja-build dpkg-dev python3 g++-mingw-w64-x86-64-posix \
  qt6-base-dev qt6-base-dev-tools

# Debian's source package, fetched through a deb-src entry made from the deb
# one (same archive, same keyring) in an apt state of our own: the machine's
# sources stay as they are.
cd "$work"
mkdir -p apt/sources.list.d apt/lists/partial
sed -n '/^Types: deb$/,/^$/p' /etc/apt/sources.list.d/debian.sources | sed '/^$/q' |
  sed 's/^Types: deb$/Types: deb-src/' >apt/sources.list.d/debian-src.sources
apt=(-o Dir::Etc::SourceList=/dev/null -o Dir::Etc::SourceParts="$work/apt/sources.list.d"
     -o Dir::State::Lists="$work/apt/lists")
apt-get "${apt[@]}" update -qq
rm -rf src
apt-get "${apt[@]}" source --download-only qt6-base
dpkg-source -x qt6-base_6.4.2*.dsc src

# Fix 1: Debian's repacked source drops the bundled Wintab header (licence),
# so the platform plugin's Wintab tablet backend cannot compile. Without the
# header the plugin is built without that backend; pens still work through
# Windows' pointer messages, which need no header.
plugin=src/src/plugins/platforms/windows
if [ ! -f src/src/3rdparty/wintab/wintab.h ]; then
  python3 - "$plugin" <<'PATCH'
import pathlib, sys
plugin = pathlib.Path(sys.argv[1])

def patch(name, old, new, count):
    path = plugin / name
    text = path.read_text()
    if text.count(old) != count:
        sys.exit(f"build-qt-windows: {name} is not as expected ({old!r})")
    path.write_text(text.replace(old, new))

# The backend's sources only with the header.
patch("CMakeLists.txt", "CONDITION QT_FEATURE_tabletevent\n",
      "CONDITION QT_FEATURE_tabletevent AND EXISTS ${QtBase_SOURCE_DIR}/src/3rdparty/wintab/wintab.h\n", 1)
# Its users: the context owns the backend; the pointer handler only includes it.
wintab = 'QT_CONFIG(tabletevent) && __has_include("wintab.h")'
patch("qwindowscontext.cpp", "#if QT_CONFIG(tabletevent)", "#if " + wintab, 8)
patch("qwindowspointerhandler.cpp", '#if QT_CONFIG(tabletevent)\n#  include "qwindowstabletsupport.h"',
      "#if " + wintab + '\n#  include "qwindowstabletsupport.h"', 1)
PATCH
fi

# Fix 2: with Direct2D off, QWindowsDirectWriteFontDatabase is not compiled
# into QtGui, yet the plugin uses it whenever directwrite3 is on: its
# condition is made to require Direct2D as well.
sed -i 's/QT_CONFIG(directwrite3)/QT_CONFIG(directwrite3) \&\& QT_CONFIG(direct2d)/' "$plugin/qwindowsintegration.cpp"
grep -q 'QT_CONFIG(directwrite3) && QT_CONFIG(direct2d)' "$plugin/qwindowsintegration.cpp"

# The toolchain: the -posix compilers, the Windows roots only for libraries,
# headers and packages.
cat >"$work/toolchain.cmake" <<'EOF'
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
EOF

off=(pkg_config network sql dbus xml concurrent printsupport opengl vulkan direct2d freetype fontconfig
     jpeg gif zstd icu androiddeployqt)
features=()
for feature in "${off[@]}"; do features+=("-DFEATURE_$feature=OFF"); done
# The bundled copies, not the build machine's.
for lib in zlib pcre2 png harfbuzz doubleconversion; do features+=("-DFEATURE_system_$lib=OFF"); done

rm -rf build "$prefix"
cmake -S src -B build -G Ninja \
  -DCMAKE_TOOLCHAIN_FILE="$work/toolchain.cmake" \
  -DCMAKE_INSTALL_PREFIX="$prefix" \
  -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR=/usr/lib/x86_64-linux-gnu/cmake \
  -DBUILD_SHARED_LIBS=ON -DCMAKE_BUILD_TYPE=Release \
  -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF \
  -DINPUT_opengl=no "${features[@]}" \
  -DFEATURE_testlib=ON -DFEATURE_harfbuzz=ON
ninja -C build -j "$(nproc)"
cmake --install build

tar czf "$work/$name.tar.gz" -C "$work" "$name"
(cd "$work" && sha256sum "$name.tar.gz" >"$name.tar.gz.sha256")
echo "Windows Qt: $work/$name.tar.gz"
