#!/usr/bin/env bash
# The drive service against the real UDisks2: its own test program and wayload-cli, as root and
# as an operator who is not root (refused without the polkit rule for the group "wayload",
# granted with it). Brings up what a bare machine (CI) lacks -- the system bus and udevd; UDisks2
# and polkit start by D-Bus activation on the first call -- and leaves a machine it found without
# them as it found it. Skipped (77) where it cannot run: not root, no udisks2, no loop devices.
#
# udisks_service.sh SERVICE_TEST WAYLOAD_CLI POLKIT_RULE WORK_FOLDER
set -u
service_test=$1
cli=$2
polkit_rule=$3
work=$4
here=$(dirname "$0")

skip() {
    echo "SKIPPED: $*"
    exit 77
}
[ "$(id -u)" = 0 ] || skip "needs root (loop devices, a throw-away operator account)"
[ -x /usr/libexec/udisks2/udisksd ] || skip "udisks2 is not installed"
command -v dbus-daemon >/dev/null || skip "dbus is not installed"
command -v mkfs.ext4 >/dev/null || skip "mkfs.ext4 is not installed"
losetup -f >/dev/null 2>&1 || skip "no free loop device"

# One run at a time on this machine, also from other build trees: a run that found the bus
# running would lose it (and UDisks2) when the run that started it ends.
exec 9>/run/lock/wayload-udisks-test.lock
flock -w 240 9 || skip "another run of this test kept the machine's drive services for 4 minutes"

# shellcheck source=tests/udisks/system_services.sh
. "$here/system_services.sh"
# shellcheck source=tests/udisks/cli_checks.sh
. "$here/cli_checks.sh"

rule_target=/etc/polkit-1/rules.d/50-wayload-operators.rules
operator=wayload-op$$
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
    take_down_system_services
    rm -rf "$work"
}
trap cleanup EXIT

# An ext4 image with an analyzer's folders, attached to a free loop device (never mounted here);
# prints the device. Its files belong to OWNER, as on a stick written by that operator's PC.
attach_analyzer() {
    local label=$1 image=$2 owner=${3:-root} content
    content=$(mktemp -d "$work/content.XXXXXX")
    mkdir -p "$content/TKBRoute/R1" "$content/TKBanalyser/D1"
    echo "route R1" >"$content/TKBRoute/R1/route.dat"
    echo "data D1" >"$content/TKBanalyser/D1/data.dat"
    chown -R "$owner:" "$content"
    truncate -s 16M "$image"
    mkfs.ext4 -q -F -L "$label" -E root_owner="$(id -u "$owner"):$(id -g "$owner")" \
        -d "$content" "$image" || return 1
    losetup -f --show "$image"
}

# wayload-cli finds the first analyzer there is: one of another test on this machine (a loop
# image labelled like an analyzer) would be taken for ours. Waits a while for them to go.
# Given a label, that analyzer (our own, attached already) is not counted.
other_analyzers() { lsblk -rno LABEL 2>/dev/null | grep -E '^TK[ABC]_' | grep -vx "${1:-}"; }
alone_with_our_analyzers() {
    for _ in $(seq 120); do
        [ -z "$(other_analyzers "${1:-}")" ] && return 0
        sleep 0.5
    done
    echo "== wayload-cli's part is skipped: other analyzers are attached:" \
        "$(other_analyzers "${1:-}" | tr '\n' ' ')"
    return 1
}

failures=0
step() {
    echo "== $1"
    shift
    if ! "$@"; then
        echo "FAILED: $*"
        failures=$((failures + 1))
    fi
}

bring_up_system_services || { echo "FAILED: cannot start the system bus"; exit 1; }
mkdir -p "$work"
chmod 755 "$work"

# As root.
step "the service as root: found, mounted, removed; busy; gone" \
    "$service_test" --gtest_filter='UdisksService.*'
mkdir -p "$work/root"
if alone_with_our_analyzers; then
    loop=$(attach_analyzer TKB_0001 "$work/root.img") && loops+=("$loop") && udevadm settle
    step "wayload-cli as root: detect, download --eject, upload --eject" \
        check_cli_round_trip "" "$loop" TKB_0001 "$work/root.img" "$work/root"
    step "wayload-cli as root: a busy drive" check_cli_busy "$loop" "$work/root"
    step "wayload-cli as root: the loop deleted" check_cli_gone "$loop" "$work/root"
fi

# As an operator: refused without the polkit rule, granted with it.
if [ -e "$rule_target" ]; then
    echo "== the operator's part is skipped: $rule_target is there already"
    [ "$failures" = 0 ]
    exit
fi
getent group wayload >/dev/null || { groupadd --system wayload && created_group=1; }
useradd --system --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin \
    --groups wayload "$operator" && created_user=1
mkdir -p "$work/operator"
chown "$operator:" "$work/operator"
loop=$(attach_analyzer TKB_0002 "$work/operator.img" "$operator") && loops+=("$loop")
udevadm settle

as_operator() {
    local expect=$1 started status
    started=$(now_ms)
    timeout 120 runuser -u "$operator" -- env WAYLOAD_UDISKS_DEVICE="$loop" \
        WAYLOAD_UDISKS_EXPECT="$expect" "$service_test" --gtest_filter='UdisksAsOperator.*'
    status=$?
    echo "as the operator ($expect): $(($(now_ms) - started)) ms"
    return $status
}
mounted_by_root() {
    udisksctl mount --no-user-interaction -b "$loop" >/dev/null && "$@"
    local status=$?
    udisksctl unmount --no-user-interaction -b "$loop" >/dev/null 2>&1
    return $status
}
eject_as_operator() {
    local expect=$1 status
    timeout 60 runuser -u "$operator" -- "$cli" eject 2>"$work/operator/eject.txt"
    status=$?
    cat "$work/operator/eject.txt"
    if [ "$expect" = granted ]; then
        [ "$status" = 0 ] && ! mounted "$loop"
    else
        [ "$status" = 1 ] && grep -q -i polkit "$work/operator/eject.txt" && mounted "$loop"
    fi
}

step "refused without the rule: mount" as_operator refused
step "refused without the rule: removal of root's mount" mounted_by_root as_operator refused
if alone_with_our_analyzers TKB_0002; then
    step "wayload-cli refused without the rule: download" \
        check_cli_refused "$operator" "$work/operator"
    step "wayload-cli refused without the rule: eject of root's mount" \
        mounted_by_root eject_as_operator refused
fi
install -m 644 "$polkit_rule" "$rule_target" && installed_rule=1
# polkitd watches its rules folder; give it the moment it takes to read the new rule.
sleep 1
step "granted by the rule: mount and removal" as_operator granted
step "granted by the rule: removal of root's mount" mounted_by_root as_operator granted
if alone_with_our_analyzers TKB_0002; then
    step "wayload-cli granted by the rule: detect, download --eject, upload --eject" \
        check_cli_round_trip "$operator" "$loop" TKB_0002 "$work/operator.img" "$work/operator"
    step "wayload-cli granted by the rule: eject of root's mount" \
        mounted_by_root eject_as_operator granted
fi

[ "$failures" = 0 ]
