#!/usr/bin/env bash
# Makes the Windows installer with wixl from a Windows build: wayload.exe and wayload-cli.exe
# (stripped), the language files and the licence, installed into Program Files\Wayload, and the
# window icon for the uninstall entry (packaging/windows/wayload.wxs). Leaves
# BUILD/wayload-VERSION-windows-x86_64.msi, or OUTPUT. VERSION is the project's unless given
# (the install test makes a newer one to upgrade with).
#
#   build-msi.sh [--version X.Y.Z] [--output FILE.msi] BUILD
set -euo pipefail
source_dir=$(cd "$(dirname "$0")/.." && pwd)
triple=x86_64-w64-mingw32

version=
output=
while [ $# -gt 1 ]; do
    case $1 in
    --version) version=$2 ;;
    --output) output=$2 ;;
    *) break ;;
    esac
    shift 2
done
if [ $# -ne 1 ]; then
    echo "usage: build-msi.sh [--version X.Y.Z] [--output FILE.msi] BUILD" >&2
    exit 2
fi
build=$1
if [ -z "$version" ]; then
    version=$(sed -n 's/^project(wayload VERSION \([0-9.]*\).*/\1/p' "$source_dir/CMakeLists.txt")
fi
output=$(realpath -m "${output:-$build/wayload-$version-windows-x86_64.msi}")

for program in win32/wayload.exe cli/wayload-cli.exe; do
    if [ ! -f "$build/$program" ]; then
        echo "build-msi.sh: no $program in $build: build it first (tools/build-windows.sh)" >&2
        exit 1
    fi
done

# The program's icon for its entry among the installed programs, from the pictures the window
# program was built with.
pictures=$(sed -n 's/^WAYLOAD_PICTURES_DIR:[A-Z]*=//p' "$build/CMakeCache.txt" 2>/dev/null || true)
if [ ! -f "$pictures/145.ico" ]; then
    echo "build-msi.sh: no 145.ico in the pictures of $build ('$pictures')" >&2
    exit 1
fi

stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
"$triple-strip" -o "$stage/wayload.exe" "$build/win32/wayload.exe"
"$triple-strip" -o "$stage/wayload-cli.exe" "$build/cli/wayload-cli.exe"
cp "$source_dir"/locale/languages/eng.lng "$source_dir"/locale/languages/deu.lng "$stage/"
cp "$source_dir/LICENSE" "$stage/LICENSE.txt"
cp "$pictures/145.ico" "$stage/wayload.ico"

rm -f "$output"
# wixl takes the files' sources relative to the folder it runs in, never absolute.
IFS=. read -r major minor patch <<<"$version"
(cd "$stage" && wixl --arch x64 -D "Version=$version" \
    -D "UpgradeBelow=$major.$minor.$((patch + 1))" -D Stage=. -o "$output" \
    "$source_dir/packaging/windows/wayload.wxs")
echo "$output"
