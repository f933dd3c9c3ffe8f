#!/usr/bin/env bash
# The serial link of wayload-cli.exe under wine, end to end: the Linux build's
# wayload-instrument-sim serves a pseudo-terminal that wine maps as a COM port (the link
# dosdevices/comN in the wine prefix), and wayload-cli.exe, given --port DESCRIPTION=COMn,
# downloads the simulator's blocks and uploads a route into it. Exits 77 (skipped) when there is
# no Linux simulator.
#
#   serial_under_wine.sh LINUX_BUILD WINDOWS_CLI WINE
set -euo pipefail
linux_build=$(realpath "$1")
windows_cli=$(realpath "$2")
wine=$3
sim=$linux_build/sim/wayload-instrument-sim
if [ ! -x "$sim" ]; then
    echo "no Linux wayload-instrument-sim at $sim: build build/ first"
    exit 77
fi
export WINEDEBUG=-all
work=$(mktemp -d)
sims=()
cleanup() {
    for pid in "${sims[@]}"; do
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    rm -rf "$work"
}
trap cleanup EXIT
cd "$work"

fail() {
    echo "FAILED: $*"
    exit 1
}

cli() {
    "$wine" "$windows_cli" "$@"
}

# The prefix is started before a link goes in: as it starts, wine's mount manager makes the links
# of the machine's own serial ports (COM1 for /dev/ttyS0 and on) over whatever is there. Its
# folder of device links is the one drive C: lies in.
"$wine" cmd /c exit >/dev/null 2>&1 || true
dosdevices=$(dirname "$("$wine" winepath -u 'C:\' | tr -d '\r')")
[ -d "$dosdevices" ] || fail "no dosdevices folder in the wine prefix: $dosdevices"

# start_sim ARGS...: a simulator on the first free port from COM100 on (another test's simulator
# may hold one); sets $port to its name.
start_sim() {
    local number link pid
    for ((number = 100 + $$ % 100; number < 250; number++)); do
        link=$dosdevices/com$number
        if [ ! -e "$link" ] && [ ! -L "$link" ]; then
            break
        fi
    done
    [ "$number" -lt 250 ] || fail "no free COM port for the simulator"
    "$sim" "$@" --link "$link" >/dev/null &
    pid=$!
    sims+=("$pid")
    for _ in $(seq 200); do
        if [ -L "$link" ] || ! kill -0 "$pid" 2>/dev/null; then
            break
        fi
        sleep 0.05
    done
    [ -L "$link" ] && kill -0 "$pid" 2>/dev/null || fail "the simulator did not start on $link"
    port=COM$number
}

stop_sims() {
    for pid in "${sims[@]}"; do
        kill "$pid"
        wait "$pid" || true
    done
    sims=()
}

# The projects of a container as "type name" lines.
projects() {
    cli list "$1" | tr -d '\r' | cut -f1,2 | tr '\t' ' '
}

head -c 5000 /dev/urandom >route.bdl
head -c 70000 /dev/urandom >data.bdl

# Download from a Pellix S (T7300-IV, 1 500 000 baud): the export holds the instrument's two blocks.
start_sim --description T7300-IV --route route.bdl --data data.bdl
cli --port "T7300-IV=$port" --serial download x >download.out 2>download.err ||
    fail "download: $(cat download.out download.err)"
grep -q "Routes saved into 'x.rvx'" download.out || fail "download said: $(cat download.out)"
[ "$(projects x.rvx)" = "1 Route" ] || fail "the export holds: $(projects x.rvx)"
cli extract x.rvx back >/dev/null || fail "extract of the export"
cmp route.bdl back/Route/route.bdl || fail "the route block differs"
cmp data.bdl back/Route/data.bdl || fail "the data block differs"
echo "download through $port: both blocks as the instrument holds them"
stop_sims

# Upload into it: the instrument receives the route block of the route file.
mkdir -p up/Route
head -c 9000 /dev/urandom >up/Route/route.bdl
(cd up && cli pack --type 1 ../up.rvi Route >/dev/null) || fail "pack of the route file"
start_sim --description T7300-IV --received received.bdl --clr-busy-ms 0 --cld-busy-ms 0
cli --port "T7300-IV=$port" --serial --yes upload up.rvi >upload.out 2>upload.err ||
    fail "upload: $(cat upload.out upload.err)"
grep -q "Route 'Route' was uploaded into instrument" upload.out ||
    fail "upload said: $(cat upload.out)"
for _ in $(seq 100); do
    [ -s received.bdl ] && break
    sleep 0.05
done
cmp up/Route/route.bdl received.bdl || fail "the instrument received another block"
echo "upload through $port: the instrument received the route block"
stop_sims

# A T7300-EX at 500 000 baud is found at the row of that speed (model code 3; its routes and data
# are Pellix S ones all the same), after the row of 250 000 baud failed: wine cannot set that
# speed on a pseudo-terminal (see docs/decisions.md), else the instrument does not answer there.
start_sim --description T7300-EX --baud 500000 --route route.bdl --data data.bdl
rm -rf x.rvx back
cli --port "T7300-EX=$port" --serial --trace download x >ex.out 2>ex.err ||
    fail "download from the T7300-EX: $(cat ex.out ex.err)"
[ "$(projects x.rvx)" = "1 Route" ] || fail "the T7300-EX's export holds: $(projects x.rvx)"
grep -q "T7300-EX: FT_OpenEx (baudrate = 500000) OK" ex.err ||
    fail "the T7300-EX was not reached at 500 000 baud: $(cat ex.err)"
if grep -q "T7300-EX: ERROR FT_SetBaudRate" ex.err; then
    echo "wine set no 250 000 baud on the pseudo-terminal: that row was passed over"
fi
echo "download through $port from a T7300-EX at 500 000 baud"
