#!/usr/bin/env bash
# Builds for Windows (tools/build-windows.sh) and runs the Qt-free tests under wine, with two
# programs of the Linux build (built in build/ when they are missing): the Linux wayload-cli, to
# check that containers pass between the platforms (both pack the same tree into identical
# containers, and each unpacks the other's to the same tree), and wayload-instrument-sim, a serial
# instrument on a pseudo-terminal that wine maps as a COM port, which wayload-cli.exe and the
# COM-port driver's tests download from and upload into. The window program's tests create real
# windows: without a DISPLAY they get an Xvfb with openbox of their own (every window that closes
# costs wine 2 s without a window manager), stopped when the tests end. The installer's test and
# the end-to-end run of the installed window program make their own prefixes, and the latter its
# own display (one of :67 to :69).
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/build-windows.sh

# The Linux programs, from the ordinary build.
if [ ! -f build/build.ninja ]; then
    cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
cmake --build build -j2 --target wayload-cli wayload-instrument-sim

source tools/wine-env.sh
if [ -z "${DISPLAY:-}" ]; then
    display=60
    while [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ]; do
        display=$((display + 1))
    done
    # -noreset: else the server resets as its last client leaves, and openbox may find none.
    Xvfb ":$display" -screen 0 1280x1024x24 -noreset >/dev/null 2>&1 &
    xvfb=$!
    export DISPLAY=:$display
    for _ in $(seq 50); do
        [ -e "/tmp/.X11-unix/X$display" ] && break
        sleep 0.1
    done
    openbox >/dev/null 2>&1 &
    openbox=$!
    trap 'kill "$openbox" "$xvfb" 2>/dev/null || true' EXIT
fi
# One wine server for all the tests, kept running between them: a test started while the server
# of the one before is shutting down could fail to start. The first start also fills the prefix.
# (A server that is running already stays up while the tests keep starting.) Its output goes
# nowhere: when a simulator's pseudo-terminal closes, wine's server writes out all its objects,
# ten thousand lines each time, into whatever output it was started with.
wineserver -p 60 >/dev/null 2>&1 || true
wayload_wine_prefix
# Wine's own processes (services, and on a display the desktop's explorer) start with the first
# program and live on with the server, holding the output that program had. Started here, they
# hold nothing of ctest's: else ctest waits for the end of a test program's output until its
# time-out, long after the program itself ended.
wine cmd /c exit >/dev/null 2>&1 || true
ctest --test-dir build-windows --output-on-failure -j2
