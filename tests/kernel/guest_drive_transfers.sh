#!/usr/bin/env bash
# Runs in the guest, in the host's root, once UDisks2 knows the three analyzers' sticks, none of
# them mounted: wayload-cli uploads routes.rdi with --eject into the analyzer it finds, which it
# has UDisks2 mount first and afterwards remove safely; then it downloads the measured-data set
# of another stick into export.rdx, again with --eject; the last stick, mounted through UDisks2
# beforehand as a file manager would, goes with `wayload-cli eject` (refused first, while a file
# on it is open). After each the stick must be powered off: its disk and its USB device gone
# from the kernel and from UDisks2. The label of the stick that took the upload goes to
# uploaded.label for the host, which reads the images.
#
#   guest_drive_transfers.sh CLI WORK
set -euo pipefail
cli=$1
cd "$2"
export HOME=$PWD/home
mkdir -p "$HOME"
export SYSTEMD_IGNORE_CHROOT=1
# shellcheck source=/dev/null
. ./settings

fail() {
    echo "guest FAILED: $*"
    exit 1
}

# The sticks still there, by label with their disks ("TKB_0001=sda"), as udev names them now.
sticks_present() {
    local label
    for label in $STICKS; do
        [ -e "/dev/disk/by-label/$label" ] &&
            echo "$label=$(basename "$(readlink -f "/dev/disk/by-label/$label")")"
    done
    return 0
}

# Each disk's USB device, known before it goes: a powered-off stick leaves the bus, an only
# unmounted one stays.
declare -A usb_of
for entry in $(sticks_present); do
    disk=${entry#*=}
    # The disk's SCSI device hangs below the USB interface, which hangs below the USB device.
    interface=$(readlink -f "/sys/block/$disk/device")
    while [ ! -e "$interface/bInterfaceNumber" ]; do
        interface=$(dirname "$interface")
    done
    usb_of[$disk]=$(dirname "$interface")
done

# removes NAME ARGUMENTS...: runs wayload-cli with ARGUMENTS (a transfer with --eject, or eject)
# into NAME.out and NAME.err, and checks that it said the analyzer can be unplugged and that the
# one stick it took is powered off; sets $removed to that stick's label.
removes() {
    local name=$1
    shift
    local before after entry disk usb
    before=$(sticks_present)
    "$cli" "$@" >"$name.out" 2>"$name.err" || fail "$name: $(cat "$name.out" "$name.err")"
    grep -qx "The analyzer can be unplugged now." "$name.out" ||
        fail "$name did not say the analyzer can be unplugged: $(cat "$name.out" "$name.err")"
    # udev drops the label's link when it has seen the disk go.
    for _ in $(seq 50); do
        after=$(sticks_present)
        [ "$after" != "$before" ] && break
        sleep 0.1
    done
    local gone=()
    for entry in $before; do
        grep -qxF "$entry" <<<"$after" || gone+=("$entry")
    done
    [ "${#gone[@]}" = 1 ] || fail "after the $name the sticks were '$after', before '$before'"
    removed=${gone[0]%%=*}
    disk=${gone[0]#*=}
    usb=${usb_of[$disk]}
    [ ! -e "/sys/block/$disk" ] || fail "the disk $disk of $removed is still there"
    [ ! -e "$usb" ] || fail "the USB device $usb of $removed is still there: only unmounted"
    if udisksctl status | grep -qw "$disk"; then
        fail "UDisks2 still lists $disk: $(udisksctl status)"
    fi
    echo "guest: wayload-cli $*: $removed ($disk) powered off, its USB device $(basename "$usb")" \
        "left the bus"
}

no_stick_mounted() {
    if grep -q ' /dev/sd' /proc/self/mountinfo; then
        fail "a stick is mounted: $(grep ' /dev/sd' /proc/self/mountinfo)"
    fi
}

no_stick_mounted
"$cli" detect >detect.out 2>detect.err || fail "detect: $(cat detect.out detect.err)"
grep -qE "^2	TKBMax	not mounted: TKB_000[1-3]$" detect.out ||
    fail "detect, no stick mounted, said: $(cat detect.out detect.err)"
echo "guest: detect found an analyzer nobody mounted: $(tr '\t' ' ' <detect.out)"

removes upload --yes upload routes.rdi --eject
echo "$removed" >uploaded.label
no_stick_mounted
removes download --yes download export.rdx --eject --select Set1

# The last stick, mounted as the desktop's file manager would mount it. While a file on it is
# open, it stays: mounted, powered, and nothing claimed.
last=$(sticks_present)
disk=${last#*=}
udisksctl mount -b "/dev/$disk" >mount.out 2>&1 || fail "udisksctl mount: $(cat mount.out)"
mount_point=$(awk -v device="/dev/$disk" '$(NF - 1) == device { print $5 }' /proc/self/mountinfo)
exec 3<"$mount_point/TKBanalyser/Set1/data.bdl"
# wayload-cli is not given the open file: this script alone holds the stick.
if "$cli" eject >busy.out 2>busy.err 3<&-; then
    fail "eject succeeded while a file was open: $(cat busy.out busy.err)"
fi
# One line, which names this script as what holds the stick.
if [ "$(wc -l <busy.err)" != 1 ] || ! grep -q '^wayload-cli: ' busy.err ||
    ! grep -qF "held by bash (pid $$)" busy.err; then
    fail "eject of a busy stick said: $(cat busy.out busy.err)"
fi
if grep -q "can be unplugged" busy.out; then
    fail "eject of a busy stick claimed it: $(cat busy.out)"
fi
if [ ! -e "/sys/block/$disk" ] || ! grep -q " /dev/$disk " /proc/self/mountinfo; then
    fail "the busy stick $disk did not stay mounted"
fi
echo "guest: eject while a file is open: the stick stayed; wayload-cli said: $(cat busy.err)"
exec 3<&-
removes eject eject
no_stick_mounted
