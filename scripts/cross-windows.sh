#!/usr/bin/env bash
# Cross-builds the Windows programs with mingw-w64: kt9.exe always; with the
# prebuilt Windows Qt from the shared folder also kt9-assistant.exe, its
# window tests, the delivery folder and the installer.
#   KT9_WIN_BUILD_DIR  build folder (default build-windows/)
#   KT9_BUILD_DIR      the native build, which makes the demo firmware file
#   KT9_SHARED         the shared folder when it is not beside the project
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${KT9_WIN_BUILD_DIR:-$root/build-windows}
native=${KT9_BUILD_DIR:-$root/build}
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)

shared=""
for candidate in "$root/../shared" "${KT9_SHARED:-}"; do
  if [ -n "$candidate" ] && [ -d "$candidate/toolchains" ]; then shared=$(cd "$candidate" && pwd); break; fi
done
qt_archive=${shared:+$shared/toolchains/qt6.4.2-mingw64.tar.gz}
qt="$build/qt6.4.2-mingw64"
mkdir -p "$build"
source "$root/scripts/packages.sh"
bash "$root/scripts/ensure-packages.sh" "${WINDOWS_BUILD_PACKAGES[@]}"

# The prebuilt Qt, unpacked once per build folder after its checksum is checked.
gui=OFF
if [ -d "$qt/bin" ]; then
  gui=ON
elif [ -n "$qt_archive" ] && [ -f "$qt_archive" ]; then
  (cd "$(dirname "$qt_archive")" && sha256sum --quiet -c "$(basename "$qt_archive").sha256")
  tar xzf "$qt_archive" -C "$build"
  gui=ON
else
  echo "cross-windows: no Windows Qt (looked for toolchains/qt6.4.2-mingw64.tar.gz in $root/../shared" \
       "and \$KT9_SHARED): building kt9.exe only, skipping the Windows window program and installer." >&2
  echo "cross-windows: to make that Qt, run scripts/build-qt-windows.sh (about 25 minutes) and unpack" \
       "its archive into $build." >&2
fi

# CLI11 is header-only: give the cross compiler its headers alone, never the
# host's whole include folder.
mkdir -p "$build/cli11"
rm -rf "$build/cli11/CLI"
cp -r /usr/include/CLI "$build/cli11/CLI"

# The demo firmware file delivered beside the program is made by a host tool.
cmake --build "$native" --target kt9-demo-firmware >/dev/null
firmware="$native/bin/KT-9 V2.4.hex"

cmake -S "$root" -B "$build" \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" \
  -DKT9_QT_WINDOWS="$qt" \
  -DKT9_BUILD_GUI=$gui \
  -DKT9_BUILD_TESTS=ON \
  -DCLI11_INCLUDE_DIR="$build/cli11" \
  -DKT9_FIRMWARE_FILES="$firmware" \
  -DCMAKE_BUILD_TYPE=Release "${launcher[@]}" >/dev/null
cmake --build "$build" -j "$(nproc)"

# The delivery folder and, with the window program, the installer.
rm -rf "$build/KT-9 Assistant"
cmake --install "$build" --prefix "$build/KT-9 Assistant" --strip >/dev/null
echo "Windows programs: $build/KT-9 Assistant"
if [ "$gui" = ON ]; then
  bash "$root/scripts/ensure-packages.sh" nsis
  (cd "$build" && cpack -G NSIS >/dev/null)
  echo "Windows installer: $(ls "$build"/kt9-assistant-*-windows-x64.exe)"
fi
