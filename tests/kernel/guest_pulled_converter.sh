#!/usr/bin/env bash
# Runs in the guest, in the host's root: the converter on the second USB port is pulled out (the
# kernel disconnects the device, as when its plug leaves the socket) while a download waits for
# the rest of a block its instrument stopped sending. ftdi_sio hangs the tty up, and the transport
# must take that for a device gone (status 2), not for a quiet line; no export is left behind.
#
#   guest_pulled_converter.sh CLI WORK
set -euo pipefail
cli=$1
cd "$2"
export HOME=$PWD/home

fail() {
    echo "guest FAILED: $*"
    exit 1
}

usb=/sys/bus/usb/devices/1-2
ttys=("$usb"/1-2:1.0/ttyUSB*)
[ -e "${ttys[0]}" ] || fail "no tty for the converter on the second port"
device=/dev/$(basename "${ttys[0]}")

"$cli" --port "T7300-IV=$device" --serial --trace download pulled >pulled.out 2>pulled.err &
download=$!
# The PC's "ACK;" asks for the route block, of which the instrument sends only the beginning.
for _ in $(seq 400); do
    grep -q 'SendCommand OK \[ACK;\]' pulled.err && break
    kill -0 "$download" 2>/dev/null || break
    sleep 0.05
done
grep -q 'SendCommand OK \[ACK;\]' pulled.err ||
    fail "the download never asked for a block: $(cat pulled.out pulled.err)"
sleep 0.1
echo 1 >"$usb/remove"
if wait "$download"; then
    fail "the download succeeded without its converter: $(cat pulled.out)"
fi
grep -q "T7300-IV: FTDI::Read ERROR (2)" pulled.err ||
    fail "the pulled converter was not taken for a device gone: $(cat pulled.out pulled.err)"
[ ! -e pulled.rvx ] || fail "the failed download left pulled.rvx"
# What wayload-cli said, without its trace lines (they begin with the time).
said=$(grep -v '^[0-9][0-9]:[0-9][0-9]:' pulled.err | tail -n1)
echo "guest: a converter pulled out during a download: the tty hung up, wayload-cli said: $said"
