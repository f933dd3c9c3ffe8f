#!/usr/bin/env bash
# The Windows installer under wine, in a fresh prefix of its own: tools/build-msi.sh makes it
# from this build's programs, with a rebuild of the same version and a package of a higher one;
# msiexec installs it silently into Program Files\Wayload with a Start-menu shortcut and an
# uninstall entry, the installed wayload-cli.exe packs and extracts, the rebuild and then the
# newer package each replace the install, the older one refuses to go over the newer, and
# msiexec /x leaves nothing behind.
#
#   msi_under_wine.sh SOURCE_DIR WINDOWS_BUILD
set -euo pipefail
source_dir=$(realpath "$1")
build=$(realpath "$2")
work=$(mktemp -d)
export WINEPREFIX=$work/prefix
source "$source_dir/tools/wine-env.sh"
cleanup() {
    wineserver -k 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
cd "$work"

fail() {
    echo "FAILED: $*"
    exit 1
}

now_ms() {
    echo $(($(date +%s%N) / 1000000))
}
seconds_since() {
    awk -v ms=$(($(now_ms) - $1)) 'BEGIN { printf "%.1f", ms / 1000 }'
}

version=$(sed -n 's/^project(wayload VERSION \([0-9.]*\).*/\1/p' "$source_dir/CMakeLists.txt")
IFS=. read -r major minor patch <<<"$version"
newer=$major.$minor.$((patch + 1))
bash "$source_dir/tools/build-msi.sh" --output "$work/wayload.msi" "$build" >/dev/null
bash "$source_dir/tools/build-msi.sh" --version "$newer" --output "$work/wayload-newer.msi" \
    "$build" >/dev/null
bash "$source_dir/tools/build-msi.sh" --output "$work/wayload-rebuilt.msi" "$build" >/dev/null
echo "wayload.msi: $(stat -c %s wayload.msi) bytes"

# Each build is a product of its own; the upgrade code, by which the newer finds the older, stays.
property() {
    msiinfo export "$1" Property | tr -d '\r' | awk -F'\t' -v name="$2" '$1 == name { print $2 }'
}
[ "$(property wayload.msi ProductVersion)" = "$version" ] || fail "ProductVersion of wayload.msi"
[ "$(property wayload.msi ProductCode)" != "$(property wayload-rebuilt.msi ProductCode)" ] ||
    fail "both builds have the product code $(property wayload.msi ProductCode)"
[ "$(property wayload.msi UpgradeCode)" = "$(property wayload-newer.msi UpgradeCode)" ] ||
    fail "the packages' upgrade codes differ"

started=$(now_ms)
wayload_wine_prefix
echo "a fresh prefix in $(seconds_since "$started") s"

installed=$WINEPREFIX/drive_c/Program\ Files/Wayload
# The Start menu's shortcut: the package asks for the menu of all users; wine 8 puts it in the
# installing user's own.
shortcuts() {
    find "$WINEPREFIX/drive_c" -path '*/Start Menu/Programs/Wayload.lnk'
}
files="LICENSE.txt deu.lng eng.lng wayload-cli.exe wayload.exe"

# msiexec OPTION PACKAGE [STATUS]: runs msiexec silently; fails unless it exits with STATUS
# (0 unless given).
msiexec() {
    local started status=0
    started=$(now_ms)
    wine msiexec "$1" "$(wine winepath -w "$2" | tr -d '\r')" /qn || status=$?
    wineserver -w
    [ "$status" -eq "${3:-0}" ] || fail "msiexec $1 $(basename "$2") exited with $status"
    echo "msiexec $1 $(basename "$2") in $(seconds_since "$started") s: $status"
}

# The entries under Uninstall whose DisplayName is Wayload, as "DisplayVersion Publisher" lines.
uninstall_entries() {
    wine reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall' /s | tr -d '\r' |
        awk '/^HKEY_/ { if (name == "Wayload") print version, publisher; name = version = publisher = "" }
             $1 == "DisplayName" { name = $3 }
             $1 == "DisplayVersion" { version = $3 }
             $1 == "Publisher" { publisher = $3 }
             END { if (name == "Wayload") print version, publisher }'
}

check_installed() {
    [ "$(ls "$installed" | tr '\n' ' ')" = "$files " ] ||
        fail "Program Files\\Wayload holds: $(ls "$installed" | tr '\n' ' ')"
    [ "$(shortcuts | wc -l)" -eq 1 ] || fail "Start-menu shortcuts: $(shortcuts)"
    grep -qa 'C:\\Program Files\\Wayload\\wayload.exe' "$(shortcuts)" ||
        fail "the shortcut is not aimed at the installed wayload.exe"
    [ "$(uninstall_entries)" = "$1 Wayload" ] ||
        fail "the uninstall entries of Wayload are: $(uninstall_entries)"
}

cli() {
    wine 'C:\Program Files\Wayload\wayload-cli.exe' "$@"
}

msiexec /i wayload.msi
check_installed "$version"
cmp "$source_dir/locale/languages/deu.lng" "$installed/deu.lng" || fail "deu.lng differs"
echo "installed: $files, the shortcut and the uninstall entry ($version, Wayload)"

# The installed command-line program runs.
cli --version | tr -d '\r' | grep -qx "wayload-cli $version" ||
    fail "the installed wayload-cli.exe said: $(cli --version)"
mkdir -p tree/Route
head -c 3000 /dev/urandom >tree/Route/route.bdl
(cd tree && cli pack --type 1 ../route.rvi Route >/dev/null) || fail "pack with the installed program"
cli extract route.rvi back >/dev/null || fail "extract with the installed program"
cmp tree/Route/route.bdl back/Route/route.bdl || fail "the extracted block differs"
echo "the installed wayload-cli.exe packs and extracts"

# A rebuild of the same version replaces the install: its product code is now the one entered.
msiexec /i wayload-rebuilt.msi
check_installed "$version"
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall'
wine reg query "$uninstall_key\\$(property wayload-rebuilt.msi ProductCode)" >/dev/null 2>&1 ||
    fail "the rebuild's uninstall entry is missing"
echo "a rebuild of $version replaced the install of $version"

msiexec /i wayload-newer.msi
check_installed "$newer"
echo "the package of $newer replaced $version: one uninstall entry, of $newer"

# The older package refuses to go over the newer install: 1603 (the install failed), of which a
# Linux exit status keeps the low byte, 67.
msiexec /i wayload.msi 67
check_installed "$newer"
echo "the package of $version left the install of $newer alone"

msiexec /x wayload-newer.msi
[ ! -e "$installed" ] || fail "left in Program Files\\Wayload: $(ls -A "$installed")"
[ -z "$(shortcuts)" ] || fail "the Start-menu shortcut is left: $(shortcuts)"
[ -z "$(uninstall_entries)" ] || fail "an uninstall entry is left: $(uninstall_entries)"
echo "removed: the folder, the shortcut and the uninstall entry"
