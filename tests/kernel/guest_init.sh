#!/bin/busybox sh
# shellcheck shell=dash
# The guest's init: loads the modules, mounts the host's root read-only and the test's work folder
# writable at the same path as on the host, waits for the converters' ttys and runs the test
# scripts one after the other in the host's root with the guest's own /proc, /sys, /dev and /tmp.
# The exit code of the first that fails (0 when none does) goes into the work folder; the guest
# powers off in any case.
/bin/busybox --install -s /bin
export PATH=/bin
mount -t proc proc /proc
mount -t sysfs sys /sys
mount -t devtmpfs dev /dev
exec </dev/console >/dev/console 2>&1
# WORK (the work folder), SCRIPTS (the test scripts) and CLI (wayload-cli), all host paths, and
# CONVERTERS, how many ttys to wait for
# shellcheck source=/dev/null
. /settings

guest_status() {
    echo "$1" >"/host$WORK/guest.status"
}

run() {
    while read -r module; do
        insmod "/modules/$module" || return 1
    done </modules/order
    # A large message size: with the default of 8 KiB, loading programs over 9p is slow. The
    # host's files do not change while the guest runs, so the guest may cache them.
    mount -t 9p -o ro,trans=virtio,version=9p2000.L,msize=512000,cache=loose hostroot /host ||
        return 1
    mount -t proc proc /host/proc
    mount -t sysfs sys /host/sys
    mount -t devtmpfs dev /host/dev
    mount -t tmpfs tmp /host/tmp
    # After /tmp, so that a work folder below it is not hidden; there its mount point is made.
    mkdir -p "/host$WORK" 2>/dev/null
    mount -t 9p -o trans=virtio,version=9p2000.L,msize=512000 work "/host$WORK" || return 1
    for _ in $(seq 300); do
        found=0
        for tty in /dev/ttyUSB*; do
            [ -c "$tty" ] && found=$((found + 1))
        done
        [ "$found" -ge "$CONVERTERS" ] && break
        sleep 0.1
    done
    for script in $SCRIPTS; do
        chroot /host /bin/bash "$script" "$CLI" "$WORK" || return
    done
}

seconds_up() {
    cut -d' ' -f1 /proc/uptime
}

echo "guest: init runs, $(seconds_up) s after the kernel started"
run
status=$?
echo "guest: finished with $status, $(seconds_up) s after the kernel started"
guest_status "$status" || echo "guest: the work folder cannot be written"
sync
poweroff -f
