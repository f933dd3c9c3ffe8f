#!/usr/bin/env bash
# Safe removal through a real USB path: Debian's kernel boots under QEMU (TCG, no KVM) with three
# of QEMU's emulated USB sticks on its USB bus, each an ext4 image made here with an analyzer's
# label and folders, bound by the kernel's own usb-storage and sd_mod. In the guest the system
# bus, udevd and UDisks2 come up as on a desktop (guest_drive_services.sh). wayload-cli finds an
# analyzer unmounted, has UDisks2 mount it, stores a route and removes the drive safely: flushed,
# unmounted and powered off, so that the kernel lets the stick go; then it downloads from a
# second stick the same way, and removes the third, mounted beforehand, with its eject command
# (guest_drive_transfers.sh). Here the stick that took the upload must hold the route, the export
# the data set, and every file system must be clean. Exits 77 (skipped) where QEMU, a kernel
# image with its modules, a static busybox, cpio, e2fsprogs, the system bus, udevd or UDisks2 is
# missing.
#
#   drive_under_kernel.sh CLI WORK
set -euo pipefail
here=$(dirname "$(realpath "$0")")
cli=$(realpath "$1")
work=$2

# shellcheck source=guest_machine.sh source-path=SCRIPTDIR
. "$here/guest_machine.sh"
find_guest_machine
for tool in mkfs.ext4 debugfs e2fsck; do
    command -v "$tool" >/dev/null || skip "no $tool (Debian's package e2fsprogs)"
done
command -v dbus-daemon >/dev/null || skip "no dbus-daemon (Debian's package dbus)"
[ -x /lib/systemd/systemd-udevd ] || skip "no /lib/systemd/systemd-udevd (Debian's package udev)"
if ! command -v udisksctl >/dev/null || [ ! -x /usr/libexec/udisks2/udisksd ]; then
    skip "no UDisks2 (Debian's package udisks2)"
fi

rm -rf "$work"
mkdir -p "$work"
work=$(realpath "$work")
cd "$work"

# make_stick LABEL: LABEL.img, an ext4 file system labelled LABEL that holds an analyzer's route
# folder (empty) and data folder with one measured-data set, made without mounting it.
make_stick() {
    local label=$1
    rm -rf stick
    mkdir -p stick/TKBRoute stick/TKBanalyser/Set1
    cp data.bdl stick/TKBanalyser/Set1/
    mkfs.ext4 -q -F -L "$label" -d stick "$label.img" 8M >/dev/null
}

# The sticks hold the same data set; the upload goes to the one wayload-cli finds first.
head -c 70000 /dev/urandom >data.bdl
sticks=(TKB_0001 TKB_0002 TKB_0003)
for label in "${sticks[@]}"; do
    make_stick "$label"
done
mkdir -p up/Route
head -c 9000 /dev/urandom >up/Route/route.bdl
(cd up && "$cli" pack --type 1 ../routes.rdi Route >/dev/null) || fail "pack of the route file"

# The guest's /tmp is its own: a source or build tree below the host's /tmp would be hidden from
# it, so what it runs is copied into the work folder, which it always sees.
mkdir -p guest
cp "$here/guest_drive_services.sh" "$here/guest_drive_transfers.sh" "$cli" guest/
cat >settings <<SETTINGS
WORK='$work'
SCRIPTS='$work/guest/guest_drive_services.sh $work/guest/guest_drive_transfers.sh'
CLI='$work/guest/$(basename "$cli")'
CONVERTERS=0
STICKS='${sticks[*]}'
SETTINGS
bash "$here/make_initramfs.sh" "$kernel_version" "$busybox" "$here/guest_init.sh" settings \
    initramfs.cpio usb-storage sd_mod ext4

# Each stick on a port of its own, reporting a removable medium as real ones do.
usb_sticks=()
for port in "${!sticks[@]}"; do
    usb_sticks+=(-drive "if=none,id=stick$port,format=raw,file=${sticks[$port]}.img"
        -device "usb-storage,drive=stick$port,bus=xhci.0,port=$((port + 1)),removable=on")
done
# -cpu max: the kernel's accelerated CRC modules, which ext4 and sd_mod pull in, need the
# processor's CRC instructions.
run_guest 170 -cpu max "${usb_sticks[@]}"

for label in "${sticks[@]}"; do
    e2fsck -n -f "$label.img" >"$label.fsck" 2>&1 ||
        fail "the file system of $label is not clean: $(cat "$label.fsck")"
done
echo "the sticks' file systems are clean"
uploaded=$(cat uploaded.label)
debugfs -R "dump /TKBRoute/Route/route.bdl stored.bdl" "$uploaded.img" 2>/dev/null
cmp up/Route/route.bdl stored.bdl ||
    fail "$uploaded does not hold the uploaded route: $(debugfs -R 'ls -l /TKBRoute' "$uploaded.img")"
echo "upload with --eject: $uploaded holds the route as the route file has it"
"$cli" extract export.rdx back >/dev/null || fail "extract of the export"
cmp data.bdl back/Set1/data.bdl || fail "the downloaded data set differs"
echo "download with --eject: the export holds the data set as the stick has it"
