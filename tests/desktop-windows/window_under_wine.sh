#!/usr/bin/env bash
# The Windows window program as an operator uses it, under wine on an X display with a window
# manager, driven with xdotool: installed from the package (tools/build-msi.sh, msiexec) into a
# fresh prefix, started with --demo; the first start asks for the language, answered by keys; the
# demo analyzer's download through the route selection and the save dialog with a typed path
# (the export file holds the analyzer's folders); the upload of a route file whose overwrite
# question is answered with a pointer click; two long downloads stopped, one by a pointer click
# on the strip's Cancel button and one by Escape, that leave no export file; German from the
# language menu; and, started from
# the Start-menu shortcut, a download from the Linux build's simulated serial instrument through
# a COM port that wine maps onto its pseudo-terminal, with the progress strip sampled, and an
# upload into it whose erase question is answered, in German with the strip photographed as it
# erases, and again in English, asked to stop by Escape as it erases and answered No.
# Screenshots of every step stay in the build folder. Exits 77 (skipped) when there is no Linux
# simulator.
#
#   window_under_wine.sh SOURCE_DIR WINDOWS_BUILD LINUX_BUILD
set -euo pipefail
source_dir=$(realpath "$1")
build=$(realpath "$2")
linux_build=$(realpath "$3")
sim=$linux_build/sim/wayload-instrument-sim
if [ ! -x "$sim" ]; then
    echo "no Linux wayload-instrument-sim at $sim: build build/ first"
    exit 77
fi
shots=$build/tests/desktop-windows/screenshots
rm -rf "$shots"
work=$(mktemp -d)
export WINEPREFIX=$work/prefix
source "$source_dir/tools/wine-env.sh"
source "$source_dir/tests/desktop-windows/wine_desktop.sh"
cleanup() {
    desktop_stop
    rm -rf "$work"
}
trap cleanup EXIT
cd "$work"

# Window names, as the texts and the system give them.
main_window='^Tarvek Trailpack v'
message_box='^Tarvek Trailpack$'

desktop_start
wayload_wine_prefix

# The program as the package installs it.
bash "$source_dir/tools/build-msi.sh" --output "$work/wayload.msi" "$build" >/dev/null
wine msiexec /i "$(wine winepath -w "$work/wayload.msi" | tr -d '\r')" /qn ||
    fail "msiexec /i wayload.msi"
wineserver -w
program='C:\Program Files\Wayload\wayload.exe'
cli() {
    wine 'C:\Program Files\Wayload\wayload-cli.exe' "$@" | tr -d '\r'
}
# A path of this machine as the programs under wine see it.
windows_path() {
    wine winepath -w "$1" | tr -d '\r'
}

program_pid=
start_program() {
    wine "$program" "$@" >>"$work/wayload.log" 2>&1 &
    program_pid=$!
    desktop_pids+=("$program_pid")
}
# Starts the program as the operator does, from the Start menu's shortcut the package made.
start_from_shortcut() {
    local shortcut
    shortcut=$(find "$WINEPREFIX/drive_c" -path '*/Start Menu/Programs/Wayload.lnk' | head -n 1)
    [ -n "$shortcut" ] || fail "the package made no Start-menu shortcut"
    wine start /wait /unix "$shortcut" >>"$work/wayload.log" 2>&1 &
    program_pid=$!
    desktop_pids+=("$program_pid")
}
# Closes the main window with the window manager's close (Alt+F4) and waits for the program to
# end.
end_program() {
    keys "$1" alt+F4
    local limit=$(($(now_ms) + 10000))
    while kill -0 "$program_pid" 2>/dev/null; do
        [ "$(now_ms)" -lt "$limit" ] || fail "the program did not end after Alt+F4: $(shot not-ended)"
        sleep 0.1
    done
    wait "$program_pid" || true
}

# wait_found MAIN: waits until the main window's buttons show an instrument's pictures, in
# colour (the disabled ones are grey): the poll has found it and the buttons take keys.
wait_found() {
    local limit=$(($(now_ms) + 30000)) picture=$work/found.png left top width height
    while :; do
        capture "$picture"
        read -r left top width height <<<"$(window_geometry "$1")"
        if [ "$(coloured_pixels "$picture" "$left" "$top" "$width" "$height")" -ge 100 ]; then
            return 0
        fi
        [ "$(now_ms)" -lt "$limit" ] || fail "no instrument was found within 30 s: $(shot not-found)"
        sleep 0.2
    done
}

# The projects of a container, one "type name" line each.
projects() {
    cli list "$(windows_path "$1")" | cut -f1,2 | tr '\t' ' '
}

# The first start asks for the language: the dialog lists the language files that lie beside the
# installed program; typing E moves to English, Enter chooses it.
start_program --demo
language=$(wait_window '^Language$' 30)
shot language-dialog >/dev/null
keys "$language" e Return
wait_gone "$language" "the language dialog"
main=$(wait_window "$main_window")
wait_found "$main"
echo "first start: the language asked, the main window: $(shot main-window)"

# The demo analyzer's download: the download button by Tab and Enter; the routes come ticked,
# the measured data below them not: Down to each data row and Space ticks it (the header's box
# takes no focus); the export file's path typed into the save dialog.
keys "$main" Tab Return
selection=$(wait_window '^Select Routes$')
shot route-selection >/dev/null
keys "$selection" Down Down Down space Down space
shot all-rows-ticked >/dev/null
keys "$selection" Return
wait_gone "$selection" "the route selection"
save=$(wait_window '^Save As$')
mkdir -p exports
type_text "$save" "$(windows_path "$work/exports")\\week.rdx"
shot save-dialog >/dev/null
keys "$save" Return
closing=$(wait_window "$message_box" 60)
shot download-closing >/dev/null
keys "$closing" Return
wait_gone "$closing" "the download's closing message"
[ -f exports/week.rdx ] || fail "no export file exports/week.rdx"
cli verify "$(windows_path exports/week.rdx)" >/dev/null || fail "the export file does not verify"
exported=$(projects exports/week.rdx)
for folder in "North hall fans" "Cooling pumps" "Compressor line B" \
    "North hall fans 2026-12-09" "Cooling pumps 2026-12-10"; do
    grep -q " $folder\$" <<<"$exported" || fail "the export lacks the folder $folder: $exported"
done
echo "download: the export file holds $(wc -l <<<"$exported") folders of the demo analyzer"

# The upload of a route file whose route the analyzer holds already: the question is answered by
# a click on Yes, and the analyzer then holds the new route.
mkdir -p new/"Cooling pumps"
printf 'ROUTE Cooling pumps\nPOINTS 9\n' >new/"Cooling pumps"/route.dat
(cd new && cli pack --type 1 "$(windows_path "$work/week.rdi")" "Cooling pumps" >/dev/null) ||
    fail "packing the route file"
keys "$main" shift+Tab Return
open=$(wait_window '^Open$')
type_text "$open" "$(windows_path "$work/week.rdi")"
keys "$open" Return
question=$(wait_window "$message_box" 30)
shot overwrite-question >/dev/null
read -r width height <<<"$(window_size "$question")"
# Yes and No share the bottom row, centred: Yes is the left one.
click "$question" $((width / 2 - 32)) $((height - 21))
wait_gone "$question" "the overwrite question, clicked on Yes,"
closing=$(wait_window "$message_box" 30)
shot upload-closing >/dev/null
keys "$closing" Return
wait_gone "$closing" "the upload's closing message"
local_data=$(wine winepath -u "$(wine cmd /c echo %LOCALAPPDATA% | tr -d '\r')" | tr -d '\r')
demo_route=$local_data/wayload/demo/TKB_DEMO/TKBRoute
[ "$(cat "$demo_route/Cooling pumps/route.dat" 2>/dev/null)" = "$(printf 'ROUTE Cooling pumps\nPOINTS 9')" ] ||
    fail "the analyzer's route was not replaced: $(ls -R "$demo_route" 2>&1 | head -20)"
echo "upload: the overwrite question clicked, the route replaced"

# A long download, stopped: the demo analyzer's first route gets a hundred files of 2 MB, so that
# packing it lasts a few seconds. Its strip (English) is photographed, and its Cancel button, at
# the strip's right end, clicked with the pointer; the closing message says it was cancelled and
# no export file is written. Then the same with Escape pressed on the strip.
big_route=$demo_route/North\ hall\ fans
for index in $(seq 100); do
    head -c 2000000 /dev/urandom >"$big_route/big-$index.bin"
done
# cancelled_download NAME HOW KEY...: the download, started by the KEYs on the main window, into
# exports/NAME.rdx, stopped by HOW (click, or the key to press on the strip).
cancelled_download() {
    local name=$1 how=$2 strip left top width height
    shift 2
    keys "$main" "$@"
    selection=$(wait_window '^(Select Routes|Routen auswählen)$')
    keys "$selection" Return
    wait_gone "$selection" "the route selection"
    save=$(wait_window '^(Save As|Speichern unter)$')
    type_text "$save" "$(windows_path "$work/exports")\\$name.rdx"
    keys "$save" Return
    strip=$(wait_strip)
    sleep 0.5
    window_shot "$strip" "strip-$name" >/dev/null
    shot "strip-$name-screen" >/dev/null
    if [ "$how" = click ]; then
        read -r left top width height <<<"$(window_geometry "$strip")"
        xdotool mousemove --sync $((left + width - 30)) $((top + height / 2)) click 1
    else
        keys "$strip" "$how"
    fi
    closing=$(wait_window "$message_box" 30)
    shot "$name-closing" >/dev/null
    keys "$closing" Return
    wait_gone "$closing" "the closing message of the cancelled download"
    [ ! -e "exports/$name.rdx" ] || fail "the cancelled download wrote exports/$name.rdx"
}
started=$(now_ms)
# The upload's button has the focus; after a download, the download's button keeps it.
cancelled_download clicked click Tab Return
echo "download cancelled by a click after $(($(now_ms) - started)) ms: no export file"
cancelled_download escaped Escape Return
echo "download cancelled by Escape: no export file"
rm -f "$big_route"/big-*.bin
# The upload's button takes the focus back, as the steps below expect.
keys "$main" shift+Tab

# German from the language menu (Deutsch is its first item): the route selection comes in
# German.
keys "$main" alt+l Return
sleep 1
echo "the German window: $(shot main-window-german)"
keys "$main" Tab Return
selection=$(wait_window '^Routen auswählen$')
shot route-selection-german >/dev/null
keys "$selection" Escape
wait_gone "$selection" "the German route selection"
end_program "$main"
echo "German: the language menu switched the window and the route selection"

# Samples the progress strip until the transfer's closing message comes: its grey bar grows, and
# the main window below it stays painted meanwhile. The first and the last sample are kept.
sample_strip() {
    local limit=$(($(now_ms) + 60000)) strip samples=() picture sampled="" left top width height
    local main_left main_top main_width most=0 sample
    while [ -z "$(find_window "$message_box")" ] && [ "$(now_ms)" -lt "$limit" ]; do
        strip=$(find_strip)
        picture=$work/strip-${#samples[@]}.png
        # The strip's place first: one that closes meanwhile leaves no place or no picture.
        left=""
        if [ -n "$strip" ]; then
            read -r left top width height <<<"$(window_geometry "$strip" 2>/dev/null || true)"
        fi
        # A strip still shown after the capture was shown during it: one that closed meanwhile
        # leaves a picture of the main window not yet painted again, which is not counted.
        if [ -n "$left" ] && capture "$picture" && is_shown "$strip"; then
            samples+=("$(pixels_of 'rgb(200,200,200)' "$picture" "$left" "$top" "$width" "$height")")
            # The strip alone, once it has shown its line for a while.
            [ "${#samples[@]}" -ne 4 ] || window_shot "$strip" serial-download-strip >/dev/null
            sampled=$picture
            # The strip, with its button as high as a line and a margin, hides the pictures'
            # middle: the faces above it are light, where an unpainted window is black.
            read -r main_left main_top main_width _ <<<"$(window_geometry "$main")"
            [ "$(light_pixels "$picture" "$main_left" "$main_top" "$main_width" 60)" -ge \
                $((main_width * 60 / 2)) ] ||
                fail "the main window is not painted under the strip:" \
                    "$(cp "$picture" "$shots/not-painted.png" && echo "$shots/not-painted.png")"
        fi
        sleep 0.2
    done
    [ "${#samples[@]}" -ge 2 ] || fail "the strip was seen ${#samples[@]} times: $(shot no-strip)"
    cp "$work/strip-0.png" "$(shot strip-first)"
    cp "$sampled" "$(shot strip-last)"
    # The last reading may catch the strip as it closes: the bar must have grown at some time.
    for sample in "${samples[@]}"; do
        [ "$sample" -le "$most" ] || most=$sample
    done
    [ "$most" -gt "${samples[0]}" ] ||
        fail "the strip's bar did not grow: grey pixels ${samples[*]}"
    echo "the strip, sampled ${#samples[@]} times: grey pixels ${samples[*]}"
}

# photograph_upload_strip LANGUAGE: the strip of a serial upload, once as it erases (its button
# says that stopping leaves the instrument empty) and once more a second later.
photograph_upload_strip() {
    local strip
    strip=$(wait_strip 30)
    sleep 0.5
    window_shot "$strip" "upload-strip-$1" >/dev/null
    shot "upload-strip-$1-screen" >/dev/null
    sleep 1
    window_shot "$strip" "upload-strip-$1-later" >/dev/null
}

# The serial download through the COM-port driver, with the program started from its Start-menu
# shortcut: the Linux simulator on a pseudo-terminal that the prefix's dosdevices/com120 link
# maps as COM120, found by WAYLOAD_PORT. It carries its
# bytes no faster than its line allows, so that the download lasts a few seconds: the progress
# strip is sampled meanwhile.
dosdevices=$WINEPREFIX/dosdevices
head -c 5000 /dev/urandom >route.bdl
head -c 600000 /dev/urandom >data.bdl
"$sim" --description T7300-IV --route route.bdl --data data.bdl --received received.bdl \
    --clr-busy-ms 1500 --cld-busy-ms 1500 --paced --link "$dosdevices/com120" >sim.log 2>&1 &
desktop_pids+=($!)
poll 10 "the simulator's COM120" test -L "$dosdevices/com120"
WAYLOAD_PORT=T7300-IV=COM120 start_from_shortcut
main=$(wait_window "$main_window")
wait_found "$main"
shot main-window-serial >/dev/null
keys "$main" Tab Return
save=$(wait_window '^(Save As|Speichern unter)$')
type_text "$save" "$(windows_path "$work/exports")\\serial.rvx"
keys "$save" Return
started=$(now_ms)
sample_strip
closing=$(wait_window "$message_box" 60)
echo "serial download of $(stat -c %s data.bdl) bytes in $(($(now_ms) - started)) ms"
shot serial-closing >/dev/null
keys "$closing" Return
wait_gone "$closing" "the serial download's closing message"
[ "$(projects exports/serial.rvx)" = "1 Route" ] ||
    fail "the serial export holds: $(projects exports/serial.rvx)"
cli extract "$(windows_path exports/serial.rvx)" "$(windows_path back)" >/dev/null
cmp route.bdl back/Route/route.bdl || fail "the route block differs"
cmp data.bdl back/Route/data.bdl || fail "the data block differs"
echo "serial download through COM120: both blocks as the instrument holds them"

# The serial upload into the same instrument: the erase question is answered Ja (the window
# speaks German since the language menu switched it),
# the instrument erases (for a while, with the strip over the window) and receives the route
# file's route block.
mkdir -p up/Route
head -c 20000 /dev/urandom >up/Route/route.bdl
(cd up && cli pack --type 1 "$(windows_path "$work/up.rvi")" Route >/dev/null) ||
    fail "packing the serial route file"
keys "$main" shift+Tab Return
open=$(wait_window '^(Open|Öffnen)$')
type_text "$open" "$(windows_path "$work/up.rvi")"
keys "$open" Return
question=$(wait_window "$message_box" 30)
shot erase-question >/dev/null
# By its mnemonic, "&Ja": openbox has been seen to keep a box at the size it opened with, so
# that its buttons are not where a click at its foot would look for them.
keys "$question" j
wait_gone "$question" "the erase question, answered Ja,"
photograph_upload_strip german
closing=$(wait_window "$message_box" 60)
shot serial-upload-closing >/dev/null
keys "$closing" Return
wait_gone "$closing" "the serial upload's closing message"
poll 10 "the route block at the instrument" test -s received.bdl
cmp up/Route/route.bdl received.bdl || fail "the instrument received another block"
echo "serial upload through COM120: the instrument received the route block"

# The same upload in English (the second item of the language menu, "Sprache" in German; the
# focus stays on the upload's button), asked to stop by Escape as it erases.
keys "$main" alt+s Down Return
sleep 1
rm -f received.bdl
keys "$main" Return
open=$(wait_window '^(Open|Öffnen)$')
type_text "$open" "$(windows_path "$work/up.rvi")"
keys "$open" Return
question=$(wait_window "$message_box" 30)
keys "$question" y
wait_gone "$question" "the erase question, answered Yes,"
# Escape once the instrument is written (the strip has grown for its button's three lines): the
# question to stop comes over the strip, and No lets the upload go on.
strip=$(wait_strip 30)
limit=$(($(now_ms) + 20000))
while read -r left top width height <<<"$(window_geometry "$strip" 2>/dev/null)" &&
    [ "${height:-0}" -lt 45 ]; do
    [ "$(now_ms)" -lt "$limit" ] || fail "the strip's button never said stopping empties it"
    sleep 0.05
done
keys "$strip" Escape
shot upload-strip-english-escape >/dev/null
question=$(wait_window "$message_box" 10)
shot stop-question-english >/dev/null
keys "$question" n
wait_gone "$question" "the question to stop, answered No,"
closing=$(wait_window "$message_box" 60)
shot serial-upload-closing-english >/dev/null
keys "$closing" Return
wait_gone "$closing" "the English serial upload's closing message"
poll 10 "the route block at the instrument" test -s received.bdl
cmp up/Route/route.bdl received.bdl || fail "the instrument received another block"
end_program "$main"
echo "serial upload in English: Escape asked to stop as it erased, No kept it going"
echo "screenshots in $shots"
