#!/usr/bin/env bash
# The tty driver against the real kernel: Debian's kernel boots under QEMU (TCG, no KVM) with two
# of QEMU's emulated FTDI chips on its USB bus, bound by the kernel's own ftdi_sio; each chip's
# far end is the pseudo-terminal of a wayload-instrument-sim on the host. In the guest,
# wayload-cli detects the first instrument, downloads its blocks and uploads a route through
# /dev/ttyUSB0 (guest_transfers.sh); here the export must hold the simulator's blocks byte for byte
# and the simulator must have received the uploaded route. The second converter is pulled out
# during a download (guest_pulled_converter.sh). Exits 77 (skipped) where QEMU, a kernel image
# with its modules, a static busybox or cpio is missing.
#
#   serial_under_kernel.sh CLI SIM WORK
set -euo pipefail
here=$(dirname "$(realpath "$0")")
cli=$(realpath "$1")
sim=$(realpath "$2")
work=$3

# shellcheck source=guest_machine.sh source-path=SCRIPTDIR
. "$here/guest_machine.sh"
find_guest_machine

rm -rf "$work"
mkdir -p "$work"
work=$(realpath "$work")
cd "$work"
sims=()
cleanup() {
    for pid in "${sims[@]}"; do
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
}
trap cleanup EXIT

# start_sim NAME ARGS...: a simulator whose output goes to NAME.out and NAME.err; sets $terminal
# to its pseudo-terminal.
start_sim() {
    local name=$1
    shift
    "$sim" "$@" >"$name.out" 2>"$name.err" &
    sims+=("$!")
    for _ in $(seq 100); do
        [ -s "$name.out" ] && break
        sleep 0.05
    done
    terminal=$(head -n1 "$name.out")
    [ -c "$terminal" ] || fail "the simulator did not start: $(cat "$name.err")"
}

# The data block spans many of the emulated chip's USB packets; the uploaded route is three of the
# instrument's pieces (4096 bytes).
head -c 5000 /dev/urandom >route.bdl
head -c 70000 /dev/urandom >data.bdl
mkdir -p up/Route
head -c 9000 /dev/urandom >up/Route/route.bdl
(cd up && "$cli" pack --type 1 ../up.rvi Route >/dev/null) || fail "pack of the route file"

start_sim sim --description T7300-IV --route route.bdl --data data.bdl --received received.bdl \
    --clr-busy-ms 0 --cld-busy-ms 0
first=$terminal
# The instrument of the converter to be pulled falls silent 1000 bytes into a block.
start_sim pulled-sim --description T7300-IV --route route.bdl --data data.bdl --silence-after 1000
second=$terminal

# The guest's /tmp is its own: a source or build tree below the host's /tmp would be hidden from
# it, so what it runs is copied into the work folder, which it always sees.
mkdir -p guest
cp "$here/guest_transfers.sh" "$here/guest_pulled_converter.sh" "$cli" guest/
cat >settings <<SETTINGS
WORK='$work'
SCRIPTS='$work/guest/guest_transfers.sh $work/guest/guest_pulled_converter.sh'
CLI='$work/guest/$(basename "$cli")'
CONVERTERS=2
SETTINGS
bash "$here/make_initramfs.sh" "$kernel_version" "$busybox" "$here/guest_init.sh" settings \
    initramfs.cpio ftdi_sio

run_guest 170 \
    -chardev "serial,id=first,path=$first" -device usb-serial,chardev=first,bus=xhci.0,port=1 \
    -chardev "serial,id=second,path=$second" -device usb-serial,chardev=second,bus=xhci.0,port=2

"$cli" extract x.rvx back >/dev/null || fail "extract of the export"
cmp route.bdl back/Route/route.bdl || fail "the route block differs"
cmp data.bdl back/Route/data.bdl || fail "the data block differs"
echo "download through ftdi_sio: both blocks as the instrument holds them"
cmp up/Route/route.bdl received.bdl || fail "the instrument received another block"
echo "upload through ftdi_sio: the instrument received the route block"
