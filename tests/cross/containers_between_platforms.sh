#!/usr/bin/env bash
# Containers pass between the platforms: the Linux wayload-cli and wayload-cli.exe under wine
# pack the same tree into containers identical byte for byte, and each unpacks the other's to the
# same tree. Exits 77 (skipped) when there is no Linux wayload-cli to compare with.
#
#   containers_between_platforms.sh LINUX_CLI WINDOWS_CLI WINE
set -euo pipefail
linux_cli=$1
windows_cli=$2
wine=$3
if [ ! -x "$linux_cli" ]; then
    echo "no Linux wayload-cli at $linux_cli to compare with: build build/ first"
    exit 77
fi
export WINEDEBUG=-all
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# Every folder holds at most one file and one subfolder, so that both platforms list the tree in
# one order; names in several scripts, an empty file, text and random bytes.
route="Route 日本"
data="Data ß"
mkdir -p "src/$route/sub ü/tiefer" "src/$data/leer"
printf 'ROUTE North hall\r\nPOINTS 3\r\n' >"src/$route/route.dat"
awk 'BEGIN { for (i = 0; i < 20000; i++) print "P1;1.8;1.9;" i }' >"src/$route/sub ü/Messpunkt 1.csv"
head -c 70000 /dev/urandom >"src/$route/sub ü/tiefer/raw.bin"
: >"src/$data/empty.bdl"

fail() {
    echo "FAILED: $*"
    exit 1
}

(cd src && "$linux_cli" pack --type 2 ../linux.rdx "$route" "$data") || fail "Linux pack"
(cd src && "$wine" "$windows_cli" pack --type 2 ../windows.rdx "$route" "$data") ||
    fail "Windows pack"
cmp linux.rdx windows.rdx || fail "the containers differ"
echo "identical containers: $(stat -c %s linux.rdx) bytes"

"$linux_cli" list --json windows.rdx >linux-list.json || fail "Linux list"
"$wine" "$windows_cli" list --json linux.rdx >windows-list.json || fail "Windows list"
cmp linux-list.json windows-list.json || fail "the listings differ"

"$linux_cli" extract windows.rdx from-windows || fail "Linux extract of the Windows container"
"$wine" "$windows_cli" extract linux.rdx from-linux || fail "Windows extract of the Linux container"
for unpacked in from-windows from-linux; do
    diff -r src "$unpacked" || fail "$unpacked is not the packed tree"
done
echo "each platform unpacks the other's container to the packed tree"
