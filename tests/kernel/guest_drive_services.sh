#!/usr/bin/env bash
# Runs in the guest, in the host's root: brings up what a desktop has for removable drives, the
# system bus, udevd and UDisks2, and waits until UDisks2 knows the analyzers' sticks by their
# labels (STICKS in the work folder's settings). The host's root is read-only: the folders these
# services write get a tmpfs of their own.
#
#   guest_drive_services.sh CLI WORK
set -euo pipefail
cd "$2"
# shellcheck source=/dev/null
. ./settings
# systemd's tools take the guest's chroot into the host's root for an installation being made,
# and would ignore every request.
export SYSTEMD_IGNORE_CHROOT=1

fail() {
    echo "guest FAILED: $*"
    exit 1
}

seconds_up() {
    cut -d' ' -f1 /proc/uptime
}

started=$(seconds_up)
for folder in /run /media; do
    mount -t tmpfs services "$folder"
done
# UDisks2 keeps state below /var/lib/udisks2, which a host that never ran it lacks: then /var/lib
# becomes a tmpfs that keeps only what the system bus needs from the host's (the machine's id).
if [ -d /var/lib/udisks2 ]; then
    mount -t tmpfs udisks /var/lib/udisks2
else
    machine_id=$(cat /var/lib/dbus/machine-id 2>/dev/null || cat /etc/machine-id)
    mount -t tmpfs state /var/lib
    mkdir -p /var/lib/dbus /var/lib/udisks2
    echo "$machine_id" >/var/lib/dbus/machine-id
fi
mkdir -p /run/dbus
dbus-daemon --system --fork
/lib/systemd/systemd-udevd --daemon
udevadm trigger --subsystem-match=block --action=add
udevadm settle --timeout=30

# The first call starts UDisks2 (D-Bus activation); it knows a stick once udev has probed it.
# Within 30 s of the services' start, however long each question takes.
deadline=$((${started%.*} + 30))
for label in $STICKS; do
    until udisksctl info -b "/dev/disk/by-label/$label" >/dev/null 2>&1; do
        [ "$(seconds_up | cut -d. -f1)" -lt "$deadline" ] || break
        sleep 0.1
    done
    udisksctl info -b "/dev/disk/by-label/$label" >/dev/null 2>&1 ||
        fail "UDisks2 does not know the stick $label: $(ls -l /dev/disk/by-label 2>&1)" \
            "$(udisksctl status 2>&1)"
done
echo "guest: the system bus, udevd and UDisks2 came up in" \
    "$(awk -v a="$started" -v b="$(seconds_up)" 'BEGIN { printf "%.1f", b - a }') s;" \
    "UDisks2 knows $STICKS"
