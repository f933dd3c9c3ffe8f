#!/usr/bin/env bash
# Runs in the guest, in the host's root, once UDisks2 knows the two analyzers' sticks, neither of
# them mounted: wayload-cli uploads routes.rdi with --eject into the analyzer it finds, which it
# has UDisks2 mount first and afterwards remove safely; then it downloads the measured-data set
# of the other stick into export.rdx, again with --eject. After each transfer the stick must be
# powered off: its disk and its USB device gone from the kernel and from UDisks2. The label of the
# stick that took the upload goes to uploaded.label for the host, which reads the images.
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

# The sticks' disks by label ("TKB_0001=sda"), as udev names them now.
sticks_present() {
    local label
    for label in $STICKS; do
        [ -e "/dev/disk/by-label/$label" ] &&
            echo "$label=$(basename "$(readlink -f "/dev/disk/by-label/$label")")"
    done
    return 0
}

# transfer NAME ARGUMENTS...: runs wayload-cli with ARGUMENTS (a transfer with --eject) into
# NAME.out and NAME.err, and checks that the one stick it found was mounted by UDisks2 and is now
# powered off; sets $removed to that stick's label.
transfer() {
    local name=$1
    shift
    local before after disk usb entry
    before=$(sticks_present)
    if grep -q ' /dev/sd' /proc/self/mountinfo; then
        fail "a stick is mounted before the $name"
    fi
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
    entry=${gone[0]}
    removed=${entry%%=*}
    disk=${entry#*=}
    usb=${usb_of[$disk]}
    [ ! -e "/sys/block/$disk" ] || fail "the disk $disk of $removed is still there"
    [ ! -e "$usb" ] || fail "the USB device $usb of $removed is still there: only unmounted"
    ! udisksctl status | grep -qw "$disk" || fail "UDisks2 still lists $disk: $(udisksctl status)"
    echo "guest: $name with --eject: $removed ($disk) was mounted, then powered off;" \
        "its USB device $(basename "$usb") left the bus"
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

"$cli" detect >detect.out 2>detect.err || fail "detect: $(cat detect.out detect.err)"
echo "guest: detect found the unmounted analyzer: $(cat detect.out)"

transfer upload --yes upload --file routes.rdi --eject
echo "$removed" >uploaded.label
transfer download --yes download --file export.rdx --select Set1 --eject
