#!/usr/bin/env bash
# Runs in the guest, in the host's root: (placeholder) mounts and powers off the stick with
# udisksctl, proving the guest's services before wayload-cli does it.
#
#   guest_drive_upload.sh CLI WORK
set -euo pipefail
cd "$2"
export SYSTEMD_IGNORE_CHROOT=1

fail() {
    echo "guest FAILED: $*"
    exit 1
}

device=$(readlink -f /dev/disk/by-label/TKB_0001)
disk=$(basename "$device")
udisksctl mount -b "$device" || fail "mount"
grep "$device" /proc/self/mountinfo
ls -lR /media
udisksctl info -b "$device" | grep -i drive
drive=$(udisksctl info -b "$device" | awk '$1 == "Drive:" { print $2 }' | tr -d "'")
udisksctl info -d "${drive##*/}" | grep -iE 'power|eject|remov'
udisksctl unmount -b "$device" || fail "unmount"
udisksctl power-off -b "$device" || fail "power-off"
sleep 0.5
[ ! -e "/sys/block/$disk" ] || fail "/sys/block/$disk still there"
echo "guest: powered off"
