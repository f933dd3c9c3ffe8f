#!/usr/bin/env bash
# Makes the guest's initramfs: a static busybox, the init, the kernel modules the guest needs
# before it can reach the host's files and its emulated USB devices (virtio, 9p and the USB host
# controller, then the test's own MODULEs, such as ftdi_sio for the converters; each with what it
# depends on, in loading order), and the settings of this run.
#
#   make_initramfs.sh KERNEL_VERSION BUSYBOX INIT SETTINGS OUTPUT MODULE...
set -euo pipefail
version=$1
busybox=$2
init=$3
settings=$4
output=$5
shift 5

stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
mkdir -p "$stage"/{bin,proc,sys,dev,host,modules}
cp "$busybox" "$stage/bin/busybox"
cp "$init" "$stage/init"
cp "$settings" "$stage/settings"
chmod 755 "$stage/init"

# modprobe prints the insmod lines in the order the kernel needs them; a module shared by two
# chains is loaded once.
for module in virtio_pci 9pnet_virtio 9p xhci_pci "$@"; do
    modprobe --show-depends --set-version "$version" "$module"
done | awk '$1 == "insmod" && !seen[$2]++ { print $2 }' | while read -r path; do
    cp "$path" "$stage/modules/"
    basename "$path" >>"$stage/modules/order"
done

(cd "$stage" && find . | LC_ALL=C sort | cpio --quiet -o -H newc) >"$output"
