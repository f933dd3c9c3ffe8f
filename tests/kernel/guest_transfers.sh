#!/usr/bin/env bash
# Runs in the guest, in the host's root: checks that the real ftdi_sio serves /dev/ttyUSB0, the
# converter on the first USB port, then detects the simulated instrument behind it, downloads its
# blocks into x.rvx and uploads up.rvi, naming the converter's model with --port (its chip says
# "QEMU USB SERIAL", which is no model's). The host compares the blocks afterwards.
#
#   guest_transfers.sh CLI WORK
set -euo pipefail
cli=$1
cd "$2"
export HOME=$PWD/home
mkdir -p "$HOME"

fail() {
    echo "guest FAILED: $*"
    exit 1
}

[ -e /sys/bus/usb/devices/1-1/1-1:1.0/ttyUSB0 ] ||
    fail "/dev/ttyUSB0 is not the converter on the first port; the kernel said: $(dmesg | tail -20)"
port=/sys/class/tty/ttyUSB0/device
driver=$(basename "$(readlink -f "$port/driver")")
[ "$driver" = ftdi_sio ] || fail "/dev/ttyUSB0 is served by '$driver', not by ftdi_sio"
product=$(cat "$port/../../product")
echo "guest: /dev/ttyUSB0 is served by $driver; its USB product string is '$product'"

# The transport asks for a latency timer of 2 ms, which the tty driver writes into ftdi_sio's
# sysfs attribute; it starts at another value, so that the write shows.
echo 16 >"$port/latency_timer"

# Without --port the chip's description names no model: detect finds nothing and says which
# converter it saw and how to name its model.
if "$cli" --serial detect >unnamed.out 2>unnamed.err; then
    fail "detect without --port found an instrument: $(cat unnamed.out)"
fi
grep -q "/dev/ttyUSB0 (\"$product\") is no instrument's" unnamed.err &&
    grep -q -- "--port MODEL=/dev/ttyUSB0" unnamed.err ||
    fail "detect without --port said: $(cat unnamed.out unnamed.err)"
echo "guest: without --port, detect named the converter of no instrument"

serial() {
    "$cli" --port T7300-IV=/dev/ttyUSB0 --serial --trace "$@"
}

serial detect >detect.out 2>detect.err || fail "detect: $(cat detect.out detect.err)"
grep -q "^3	" detect.out || fail "detect said: $(cat detect.out)"
echo "guest: detect found $(cut -f2 detect.out)"

serial download x >download.out 2>download.err || fail "download: $(cat download.out download.err)"
grep -q "Routes saved into 'x.rvx'" download.out || fail "download said: $(cat download.out)"
latency=$(cat "$port/latency_timer")
[ "$latency" = 2 ] || fail "ftdi_sio's latency timer is $latency ms, not 2"
echo "guest: download done; ftdi_sio's latency timer was set to 2 ms"

serial --yes upload up.rvi >upload.out 2>upload.err || fail "upload: $(cat upload.out upload.err)"
grep -q "Route 'Route' was uploaded into instrument" upload.out ||
    fail "upload said: $(cat upload.out)"
echo "guest: upload done"
