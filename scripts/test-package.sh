#!/usr/bin/env bash
# Builds the Debian package from the build folder and checks it as a user
# would meet it: what it holds, what it depends on, what lintian and the
# AppStream validator say of it, and, unpacked into a temporary root, that
# the programs find what the package put in place.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${KT9_BUILD_DIR:-$root/build}
source "$root/scripts/packages.sh"
bash "$root/scripts/ensure-packages.sh" "${PACKAGE_CHECK_PACKAGES[@]}"

cmake --build "$build" -j 2 --target kt9 kt9-assistant kt9-man kt9-assistant-man kt9-changelog
rm -f "$build"/kt9-assistant_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(ls "$build"/kt9-assistant_*.deb)

fail() { echo "test-package: $*" >&2; exit 1; }

contents=$(dpkg-deb --contents "$deb" | awk '{print $NF}')
for path in ./usr/bin/kt9 ./usr/bin/kt9-assistant \
    ./usr/share/applications/kt9-assistant.desktop \
    ./usr/share/icons/hicolor/scalable/apps/kt9-assistant.svg \
    ./usr/share/mime/packages/kt9-assistant.xml \
    ./usr/share/metainfo/kt9-assistant.metainfo.xml \
    ./usr/share/man/man1/kt9.1.gz ./usr/share/man/man1/kt9-assistant.1.gz \
    ./usr/share/doc/kt9-assistant/changelog.gz ./usr/share/doc/kt9-assistant/copyright \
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

# Errors and warnings fail; the informational tags (hardening flags, the
# pedal's own misspellings found in the programs) do not.
lintian --fail-on error,warning "$deb" || fail "lintian: see above"

temp=$(mktemp -d)
trap 'rm -rf "$temp"' EXIT
dpkg -x "$deb" "$temp"
usr=$temp/usr

# The desktop entry starts the installed program by name with its icon.
grep -qx 'Exec=kt9-assistant %f' "$usr/share/applications/kt9-assistant.desktop" || fail "desktop Exec"
grep -qx 'Icon=kt9-assistant' "$usr/share/applications/kt9-assistant.desktop" || fail "desktop Icon"
desktop-file-validate "$usr/share/applications/kt9-assistant.desktop" || fail "desktop-file-validate"

# The AppStream metadata, strictly, with the desktop entry it launches
# (validate-tree reads both from the unpacked root). Its id is the desktop
# entry's name, which is neither a reverse domain name nor free of hyphens:
# renaming the entry would change what the desktop matches the program's
# windows by. Those two notes are lowered to pedantic ones, shown but not
# failing.
appstreamcli validate-tree --no-net --strict --pedantic \
  --override=cid-desktopapp-is-not-rdns=pedantic,cid-contains-hyphen=pedantic "$temp" ||
  fail "appstreamcli validate-tree"

# The changelog's newest entry and the newest AppStream release are the
# package's version: a version raised in CMake needs both.
version=$(dpkg-deb --field "$deb" Version)
changelog=$(zcat "$usr/share/doc/kt9-assistant/changelog.gz" | head -n 1)
[[ $changelog == "kt9-assistant ($version) "* ]] || fail "the changelog begins with $changelog, not version $version"
grep -q "<release version=\"$version\"" "$usr/share/metainfo/kt9-assistant.metainfo.xml" ||
  fail "the AppStream metadata has no release $version"

# Both programs run from where the package puts them.
"$usr/bin/kt9" --version | grep -qx "kt9 [0-9.]*" || fail "kt9 --version"
"$usr/bin/kt9-assistant" --version | grep -q "KT-9 Assistant" || fail "kt9-assistant --version"

# A firmware file in the package's firmware folder is one kt9 offers.
touch "$usr/share/kt9-assistant/firmware/KT-9 Test.hex"
"$usr/bin/kt9" update --list | grep -qxF "$usr/share/kt9-assistant/firmware/KT-9 Test.hex" ||
  fail "kt9 does not look in the package's firmware folder"

# The man pages: kt9's holds the commands and the exit statuses; the window
# program's its argument, environment, files and kt9.
man_page_has() {
  local name=$1 page
  page=$(zcat "$usr/share/man/man1/$name.1.gz")
  shift
  for word in "$@"; do
    grep -q -- "$word" <<<"$page" || fail "the man page of $name lacks $word"
  done
}
man_page_has kt9 doctor diff ports 'EXIT STATUS'
man_page_has kt9-assistant FILE ENVIRONMENT KT9_PORT XDG_DATA_HOME safety 'SEE ALSO' '^\.BR kt9 (1)'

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
