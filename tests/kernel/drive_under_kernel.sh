#!/usr/bin/env bash
# Safe removal through a real USB path: Debian's kernel boots under QEMU (TCG, no KVM) with
# QEMU's emulated USB sticks on its USB bus, each an ext4 image made here with an analyzer's
# label and folders, bound by the kernel's own usb-storage and sd_mod. In the guest the system
# bus, udevd and UDisks2 come up as on a desktop (guest_drive_services.sh); wayload-cli finds the
# analyzer unmounted, has UDisks2 mount it, stores a route and removes the drive safely: flushed,
# unmounted and powered off, so that the kernel lets the stick go (guest_drive_upload.sh). Here
# the image must then hold the route, and its file system must be clean. Exits 77 (skipped) where
# QEMU, a kernel image with its modules, a static busybox, cpio, e2fsprogs, the system bus, udevd
# or UDisks2 is missing.
#
#   drive_under_kernel.sh CLI WORK
set -euo pipefail
here=$(dirname "$(realpath "$0")")
cli=$(realpath "$1")
work=$2

# shellcheck source=tests/kernel/guest_machine.sh
. "$here/guest_machine.sh"
find_guest_machine
for tool in mkfs.ext4 debugfs e2fsck; do
    command -v "$tool" >/dev/null || skip "no $tool (Debian's package e2fsprogs)"
done
command -v dbus-daemon >/dev/null || skip "no dbus-daemon (Debian's package dbus)"
[ -x /lib/systemd/systemd-udevd ] || skip "no /lib/systemd/systemd-udevd (Debian's package udev)"
command -v udisksctl >/dev/null && [ -x /usr/libexec/udisks2/udisksd ] ||
    skip "no UDisks2 (Debian's package udisks2)"

rm -rf "$work"
mkdir -p "$work"
work=$(realpath "$work")
cd "$work"

# make_stick LABEL: LABEL.img, an ext4 file system labelled LABEL that holds an analyzer's route
# folder (empty) and data folder (one measured-data set).
make_stick() {
    local label=$1
    rm -rf stick
    mkdir -p stick/TKBRoute stick/TKBanalyser/Set1
    cp data.bdl stick/TKBanalyser/Set1/
    mkfs.ext4 -q -F -L "$label" -d stick "$label.img" 8M
}

head -c 70000 /dev/urandom >data.bdl
make_stick TKB_0001

# The guest's /tmp is its own: a source or build tree below the host's /tmp would be hidden from
# it, so what it runs is copied into the work folder, which it always sees.
mkdir -p guest
cp "$here/guest_drive_services.sh" "$here/guest_drive_upload.sh" "$cli" guest/
cat >settings <<SETTINGS
WORK='$work'
SCRIPTS='$work/guest/guest_drive_services.sh $work/guest/guest_drive_upload.sh'
CLI='$work/guest/$(basename "$cli")'
CONVERTERS=0
STICKS='TKB_0001'
SETTINGS
bash "$here/make_initramfs.sh" "$kernel_version" "$busybox" "$here/guest_init.sh" settings \
    initramfs.cpio usb-storage sd_mod ext4

# -cpu max: the kernel's accelerated CRC modules, which ext4 and sd_mod pull in, need the
# processor's CRC instructions.
run_guest 170 -cpu max \
    -drive if=none,id=first,format=raw,file=TKB_0001.img \
    -device usb-storage,drive=first,bus=xhci.0,port=1,removable=on

e2fsck -n -f TKB_0001.img >fsck.out 2>&1 || fail "the stick's file system is not clean: $(cat fsck.out)"
echo "the stick's file system is clean"
