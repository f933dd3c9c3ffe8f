# shellcheck shell=bash
# Sourced by udisks_service.sh: the system bus and udevd brought up where they are not running,
# and taken down again afterwards, with the services our bus started (UDisks2, polkit), so that
# a machine found without them is left as it was found.

started_bus=
started_udevd=
created_run_dbus=0

now_ms() { echo $(($(date +%s%N) / 1000000)); }

bus_answers() {
    timeout 5 dbus-send --system --print-reply --dest=org.freedesktop.DBus / \
        org.freedesktop.DBus.GetId >/dev/null 2>&1
}

# The process that owns a name on the system bus.
bus_name_pid() {
    timeout 5 dbus-send --system --print-reply=literal --dest=org.freedesktop.DBus / \
        org.freedesktop.DBus.GetConnectionUnixProcessID "string:$1" 2>/dev/null |
        awk '{print $2}'
}

bring_up_system_services() {
    local started
    started=$(now_ms)
    if ! bus_answers; then
        [ -d /run/dbus ] || { mkdir -p /run/dbus && created_run_dbus=1; }
        # Left by a bus that is gone, they would keep a new one from starting.
        if [ -e /run/dbus/pid ] && ! kill -0 "$(cat /run/dbus/pid)" 2>/dev/null; then
            rm -f /run/dbus/pid /run/dbus/system_bus_socket
        fi
        if ! started_bus=$(dbus-daemon --system --fork --print-pid 2>/dev/null); then
            # Someone else on this machine started one a moment before: take theirs.
            started_bus=
            bus_answers || return 1
        fi
    fi
    if ! udevadm control --ping -t 1 >/dev/null 2>&1; then
        /lib/systemd/systemd-udevd >/dev/null 2>&1 &
        started_udevd=$!
        for _ in $(seq 50); do
            udevadm control --ping -t 1 >/dev/null 2>&1 && break
            sleep 0.02
        done
        # udev's data of the block devices there already (labels, what UDisks2 reads).
        udevadm trigger --subsystem-match=block --action=add
        udevadm settle
    fi
    echo "system bus${started_bus:+ (started, pid $started_bus)}," \
        "udevd${started_udevd:+ (started, pid $started_udevd)}: ready after" \
        "$(($(now_ms) - started)) ms"
}

take_down_system_services() {
    local pid
    if [ -n "$started_bus" ]; then
        for name in org.freedesktop.UDisks2 org.freedesktop.PolicyKit1; do
            pid=$(bus_name_pid "$name")
            [ -n "$pid" ] && kill "$pid" 2>/dev/null
        done
        kill "$started_bus" 2>/dev/null
        for _ in $(seq 100); do
            kill -0 "$started_bus" 2>/dev/null || break
            sleep 0.02
        done
        # Left behind by the bus on SIGTERM; a later start would take them for a running bus.
        rm -f /run/dbus/pid /run/dbus/system_bus_socket
    fi
    if [ -n "$started_udevd" ]; then
        kill "$started_udevd" 2>/dev/null
        wait "$started_udevd" 2>/dev/null
    fi
    if [ "$created_run_dbus" = 1 ]; then
        rmdir /run/dbus 2>/dev/null
    fi
}
