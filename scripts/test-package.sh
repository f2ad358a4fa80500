#!/usr/bin/env bash
# Builds the Debian package from the build folder and checks it as a user
# would meet it: what it holds, what it depends on, and, unpacked into a
# temporary root, that the programs find what the package put in place.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${KT9_BUILD_DIR:-$root/build}

cmake --build "$build" -j 2 --target kt9 kt9-assistant kt9-man
rm -f "$build"/kt9-assistant_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls "$build"/kt9-assistant_*.deb)

fail() { echo "test-package: $*" >&2; exit 1; }

contents=$(dpkg-deb --contents "$deb" | awk '{print $NF}')
for path in ./usr/bin/kt9 ./usr/bin/kt9-assistant \
    ./usr/share/applications/kt9-assistant.desktop \
    ./usr/share/icons/hicolor/scalable/apps/kt9-assistant.svg \
    ./usr/share/mime/packages/kt9-assistant.xml \
    ./usr/share/man/man1/kt9.1.gz \
    ./usr/share/bash-completion/completions/kt9 \
    ./usr/share/kt9-assistant/firmware/; do
  grep -qxF "$path" <<<"$contents" || fail "$path is not in the package"
done
# The build's synthetic firmware must never reach a real pedal.
! grep -q '\.hex$' <<<"$contents" || fail "the package holds a firmware file"

depends=$(dpkg-deb --field "$deb" Depends)
for library in libqt6widgets6 libstdc++6 libc6; do
  grep -q "$library" <<<"$depends" || fail "Depends lacks $library: $depends"
done

temp=$(mktemp -d)
trap 'rm -rf "$temp"' EXIT
dpkg -x "$deb" "$temp"
usr=$temp/usr

# The desktop entry starts the installed program by name with its icon.
grep -qx 'Exec=kt9-assistant %f' "$usr/share/applications/kt9-assistant.desktop" || fail "desktop Exec"
grep -qx 'Icon=kt9-assistant' "$usr/share/applications/kt9-assistant.desktop" || fail "desktop Icon"
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$usr/share/applications/kt9-assistant.desktop"
fi

# Both programs run from where the package puts them.
"$usr/bin/kt9" --version | grep -qx "kt9 [0-9.]*" || fail "kt9 --version"
"$usr/bin/kt9-assistant" --version | grep -q "KT-9 Assistant" || fail "kt9-assistant --version"

# A firmware file in the package's firmware folder is one kt9 offers.
touch "$usr/share/kt9-assistant/firmware/KT-9 Test.hex"
"$usr/bin/kt9" update --list | grep -qxF "$usr/share/kt9-assistant/firmware/KT-9 Test.hex" ||
  fail "kt9 does not look in the package's firmware folder"

# The man page holds the commands and the exit statuses.
page=$(zcat "$usr/share/man/man1/kt9.1.gz")
for word in doctor diff ports 'EXIT STATUS'; do
  grep -q "$word" <<<"$page" || fail "the man page lacks $word"
done

# Bash completion completes the subcommands and their options.
completion() {
  bash -c 'source /usr/share/bash-completion/bash_completion
           source "$1"; shift
           COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); COMP_LINE="$*"; COMP_POINT=${#COMP_LINE}
           _kt9; echo "${COMPREPLY[*]}"' _ "$usr/share/bash-completion/completions/kt9" "$@"
}
if [[ -f /usr/share/bash-completion/bash_completion ]]; then
  [[ $(completion kt9 do) == doctor ]] || fail "completion of 'kt9 do': $(completion kt9 do)"
  [[ $(completion kt9 show x.kt9 --s) == --system ]] || fail "completion of 'kt9 show --s'"
  [[ $(completion kt9 --port /dev/null di) == diff ]] || fail "completion after --port"
fi

echo "Package checked: $deb"
