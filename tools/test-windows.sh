#!/usr/bin/env bash
# Builds for Windows (tools/build-windows.sh) and runs the Qt-free tests under wine, with two
# programs of the Linux build (built in build/ when they are missing): the Linux wayload-cli, to
# check that containers pass between the platforms (both pack the same tree into identical
# containers, and each unpacks the other's to the same tree), and wayload-instrument-sim, a serial
# instrument on a pseudo-terminal that wine maps as a COM port, which wayload-cli.exe and the
# COM-port driver's tests download from and upload into.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/build-windows.sh

# The Linux programs, from the ordinary build.
if [ ! -f build/build.ninja ]; then
    cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
cmake --build build -j2 --target wayload-cli wayload-instrument-sim

source tools/wine-env.sh
# One wine server for all the tests, kept running between them: a test started while the server
# of the one before is shutting down could fail to start. The first start also fills the prefix.
# (A server that is running already stays up while the tests keep starting.)
wineserver -p 60 || true
wayload_wine_prefix
ctest --test-dir build-windows --output-on-failure -j2
