#!/usr/bin/env bash
# Builds for Windows (tools/build-windows.sh) and runs the Qt-free tests under wine, then checks
# that containers pass between the platforms: the Linux wayload-cli (built in build/ when it is
# missing) and wayload-cli.exe under wine pack the same tree into identical containers, and each
# unpacks the other's to the same tree.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/build-windows.sh

# The Linux program for the comparison, from the ordinary build.
if [ ! -f build/build.ninja ]; then
    cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
cmake --build build -j2 --target wayload-cli

export WINEDEBUG=-all
# One wine server for all the tests, kept running between them: a test started while the server
# of the one before is shutting down could fail to start. The first start also fills the prefix.
# (A server that is running already stays up while the tests keep starting.)
wineserver -p 60 || true
wine cmd /c exit >/dev/null 2>&1 || true
ctest --test-dir build-windows --output-on-failure -j2
