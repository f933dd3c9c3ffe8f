#!/usr/bin/env bash
# The drive service against the real UDisks2, as root and as an operator who is not root.
# Brings up what a bare machine (CI) lacks -- the system bus and udevd; UDisks2 and polkit start
# by D-Bus activation on the first call -- and leaves a machine it found without them as it
# found it. Skipped (77) where it cannot run: not root, no udisks2, no loop devices.
#
# udisks_service.sh SERVICE_TEST POLKIT_RULE WORK_FOLDER
set -u
service_test=$1
polkit_rule=$2
work=$3

skip() {
    echo "SKIPPED: $*"
    exit 77
}
[ "$(id -u)" = 0 ] || skip "needs root (loop devices, a throw-away operator account)"
[ -x /usr/libexec/udisks2/udisksd ] || skip "udisks2 is not installed"
command -v dbus-daemon >/dev/null || skip "dbus is not installed"
command -v mkfs.ext4 >/dev/null || skip "mkfs.ext4 is not installed"
losetup -f >/dev/null 2>&1 || skip "no free loop device"

rule_target=/etc/polkit-1/rules.d/50-wayload-operators.rules
operator=wayload-op$$
started_bus=
started_udevd=
created_run_dbus=0
created_group=0
created_user=0
installed_rule=0
loops=()

cleanup() {
    for loop in "${loops[@]}"; do
        umount "$loop" 2>/dev/null
        losetup -d "$loop" 2>/dev/null
    done
    [ "$installed_rule" = 1 ] && rm -f "$rule_target"
    [ "$created_user" = 1 ] && userdel "$operator" 2>/dev/null
    [ "$created_group" = 1 ] && groupdel wayload 2>/dev/null
    if [ -n "$started_bus" ]; then
        # The services our bus started (UDisks2, polkit) go with it: by the pids it knows them by.
        for name in org.freedesktop.UDisks2 org.freedesktop.PolicyKit1; do
            pid=$(timeout 5 dbus-send --system --print-reply=literal --dest=org.freedesktop.DBus / \
                org.freedesktop.DBus.GetConnectionUnixProcessID "string:$name" 2>/dev/null |
                awk '{print $2}')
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
        sleep 0.1
        rmdir /run/dbus 2>/dev/null
    fi
    rm -rf "$work"
}
trap cleanup EXIT

bus_answers() {
    timeout 5 dbus-send --system --print-reply --dest=org.freedesktop.DBus / \
        org.freedesktop.DBus.GetId >/dev/null 2>&1
}

now_ms() { echo $(($(date +%s%N) / 1000000)); }

# The system bus, udevd and the block devices' udev data, where they are missing.
bring_up_started=$(now_ms)
if ! bus_answers; then
    [ -d /run/dbus ] || { mkdir -p /run/dbus && created_run_dbus=1; }
    # A pid file left by a bus that is no longer answering would keep a new one from starting.
    rm -f /run/dbus/pid /run/dbus/system_bus_socket
    started_bus=$(dbus-daemon --system --fork --print-pid) || {
        echo "FAILED: cannot start the system bus"
        exit 1
    }
fi
if ! udevadm control --ping -t 1 >/dev/null 2>&1; then
    /lib/systemd/systemd-udevd >/dev/null 2>&1 &
    started_udevd=$!
    for _ in $(seq 50); do
        udevadm control --ping -t 1 >/dev/null 2>&1 && break
        sleep 0.02
    done
    udevadm trigger --subsystem-match=block --action=add
    udevadm settle
fi
echo "system bus${started_bus:+ (started, pid $started_bus)}, udevd${started_udevd:+ (started, pid \
$started_udevd)}: ready after $(($(now_ms) - bring_up_started)) ms"

failures=0
step() {
    echo "== $1"
    shift
    if ! "$@"; then
        echo "FAILED: $*"
        failures=$((failures + 1))
    fi
}

# As root: found unmounted, mounted, written, removed safely; busy; gone.
step "the service as root" "$service_test" --gtest_filter='UdisksService.*'

# As an operator: refused without the polkit rule, granted with it.
mkdir -p "$work"
chmod 755 "$work"
if [ -e "$rule_target" ]; then
    echo "== the operator's part is skipped: $rule_target is there already"
    [ "$failures" = 0 ]
    exit
fi
getent group wayload >/dev/null || { groupadd --system wayload && created_group=1; }
useradd --system --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin \
    --groups wayload "$operator" && created_user=1
mkdir -p "$work/content/TKBRoute/R1"
echo "route R1" >"$work/content/TKBRoute/R1/route.dat"
# The operator's own analyzer: its files belong to them, as on a stick written by their PC.
chown -R "$operator:" "$work/content"
truncate -s 16M "$work/operator.img"
mkfs.ext4 -q -F -L TKB_0002 -E root_owner="$(id -u "$operator"):$(id -g "$operator")" \
    -d "$work/content" "$work/operator.img"
loop=$(losetup -f --show "$work/operator.img")
loops+=("$loop")
udevadm settle

as_operator() {
    local expect=$1
    local started
    started=$(now_ms)
    timeout 120 runuser -u "$operator" -- env WAYLOAD_UDISKS_DEVICE="$loop" \
        WAYLOAD_UDISKS_EXPECT="$expect" "$service_test" --gtest_filter='UdisksAsOperator.*'
    local status=$?
    echo "as the operator ($expect): $(($(now_ms) - started)) ms"
    return $status
}
mounted_by_root() {
    udisksctl mount --no-user-interaction -b "$loop" >/dev/null && "$@"
    local status=$?
    udisksctl unmount --no-user-interaction -b "$loop" >/dev/null 2>&1
    return $status
}

step "refused without the rule: mount" as_operator refused
step "refused without the rule: removal of root's mount" mounted_by_root as_operator refused
install -m 644 "$polkit_rule" "$rule_target" && installed_rule=1
# polkitd watches its rules folder; give it the moment it takes to read the new rule.
sleep 1
step "granted by the rule: mount and removal" as_operator granted
step "granted by the rule: removal of root's mount" mounted_by_root as_operator granted

[ "$failures" = 0 ]
