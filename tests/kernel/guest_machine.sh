# shellcheck shell=bash
# Sourced by the tests that boot Debian's kernel under QEMU (TCG, no KVM) with the host's root
# over 9p read-only and the test's work folder writable: their verdicts, the host's QEMU, kernel
# and static busybox (or the test skipped), and the guest's run.

skip() {
    echo "skipped: $*"
    exit 77
}

fail() {
    echo "FAILED: $*"
    exit 1
}

# Sets qemu, kernel_version and busybox; exits 77 (skipped) where QEMU with TCG, a kernel image
# with its modules, a static busybox, cpio or modprobe is missing.
find_guest_machine() {
    qemu=$(command -v qemu-system-x86_64) ||
        skip "no qemu-system-x86_64 (Debian's package qemu-system-x86)"
    local accelerators
    accelerators=$("$qemu" -accel help 2>/dev/null) || true
    grep -qx tcg <<<"$accelerators" || skip "$qemu has no TCG emulation"
    # The newest kernel whose image can be read and whose modules are installed.
    kernel_version=""
    local image version
    while read -r image; do
        version=${image#/boot/vmlinuz-}
        if [ -r "$image" ] && [ -f "/lib/modules/$version/modules.dep" ]; then
            kernel_version=$version
        fi
    done < <(printf '%s\n' /boot/vmlinuz-* | sort -V)
    [ -n "$kernel_version" ] ||
        skip "no readable kernel image with its modules in /boot (Debian's package linux-image-amd64)"
    busybox=/bin/busybox
    # ldd fails on a static program: the guest's init has no libraries to load.
    if [ ! -x "$busybox" ] || ldd "$busybox" >/dev/null 2>&1; then
        skip "no static busybox at $busybox (Debian's package busybox-static)"
    fi
    command -v cpio >/dev/null || skip "no cpio"
    command -v modprobe >/dev/null || skip "no modprobe (Debian's package kmod)"
}

# run_guest SECONDS QEMU_ARGUMENTS...: boots the guest with initramfs.cpio of the work folder (the
# current folder), the test's devices on the USB bus xhci.0 given by the arguments; fails unless
# the guest ran its scripts within SECONDS and all of them passed. The guest's console is in
# console.log.
run_guest() {
    local seconds=$1
    shift
    local start
    start=$(date +%s)
    # -nodefaults: no network card, no display; the console is the first serial port, on stdout.
    timeout "$seconds" "$qemu" -accel tcg -m 512 -smp 1 -nodefaults -display none -no-reboot \
        -serial stdio \
        -kernel "/boot/vmlinuz-$kernel_version" -initrd initramfs.cpio \
        -append "console=ttyS0 panic=-1 quiet" \
        -virtfs local,path=/,mount_tag=hostroot,security_model=none,readonly=on,multidevs=remap \
        -virtfs "local,path=$PWD,mount_tag=work,security_model=none,multidevs=remap" \
        -device qemu-xhci,id=xhci "$@" \
        >console.log 2>qemu.err </dev/null ||
        fail "QEMU ended with $? (124: out of time) after $(($(date +%s) - start)) s:" \
            "$(cat qemu.err console.log)"
    [ -f guest.status ] || fail "the guest left no result: $(cat console.log)"
    [ "$(cat guest.status)" = 0 ] || fail "the test in the guest failed: $(cat console.log)"
    echo "the guest ran for $(($(date +%s) - start)) s"
    grep '^guest' console.log
}
