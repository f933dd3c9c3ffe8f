#!/usr/bin/env bash
# Installs everything Wayload needs to build and test, from Debian's packages. Run as root.
set -euo pipefail
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
# e2fsprogs and mount: the device flush test makes, loop-mounts, checks and reads ext4 images.
# qt6-translations-l10n: Qt's own texts (message box buttons, file dialogs) in the chosen language.
# xdotool, x11-utils, openbox and twm: the desktop tests drive the window program on an Xvfb
# display without a window manager and under two of them.
# dpkg-dev and file: cpack makes the Debian package with them (dpkg-shlibdeps computes its
# Depends); desktop-file-utils, appstream and man-db: tools/check-package.sh validates the menu
# entry and the metainfo and renders the man pages.
# qemu-system-x86, linux-image-amd64, busybox-static, cpio and kmod: the serial link is tested
# against the kernel's own ftdi_sio in Debian's kernel under QEMU, booted from an initramfs made
# with busybox (tests/kernel/).
# libsystemd-dev: the drive service talks to UDisks2 over the system bus through sd-bus.
# udisks2, dbus, udev and polkitd: the drive service is tested against the real UDisks2, with the
# system bus, udevd and polkit brought up by the test where CI runs none (tests/udisks/).
apt-get install -y -qq --no-install-recommends \
    ca-certificates cmake ninja-build g++ pkg-config \
    zlib1g-dev libcli11-dev nlohmann-json3-dev libgtest-dev libgmock-dev libftdi1-dev libblkid-dev \
    libudev-dev qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins qt6-translations-l10n libgl-dev \
    libxcb1-dev \
    fonts-dejavu-core \
    xvfb xauth xdotool x11-utils openbox twm clang libclang-rt-14-dev e2fsprogs mount \
    dpkg-dev file desktop-file-utils appstream man-db \
    qemu-system-x86 linux-image-amd64 busybox-static cpio kmod \
    libsystemd-dev udisks2 dbus udev polkitd >/dev/null
