# Sourced by the end-to-end runs of the Windows window program: an X display of their own (Xvfb
# with openbox, as wine wants a window manager: without one every window that closes costs it
# 2 s), a fresh wine prefix of their own, and the steps an operator takes there with xdotool:
# waiting for a window by its name, keys, typing, pointer clicks, screenshots. A window that
# does not come fails the run with the path of a screenshot of the screen as it was.
#
# The caller sets $work (a temporary folder, removed at the end) and $shots (the folder kept for
# the screenshots) and calls desktop_start; desktop_stop runs on exit.

desktop_pids=()

fail() {
    echo "FAILED: $*" >&2
    exit 1
}

now_ms() {
    echo $(($(date +%s%N) / 1000000))
}

# The display: the first of :67 to :69 (or of WAYLOAD_DESKTOP_DISPLAYS, numbers apart) no other X
# server holds.
desktop_start() {
    local number
    for number in ${WAYLOAD_DESKTOP_DISPLAYS:-67 68 69}; do
        if [ ! -e "/tmp/.X$number-lock" ]; then
            break
        fi
        number=
    done
    [ -n "$number" ] || fail "the displays ${WAYLOAD_DESKTOP_DISPLAYS:-67 68 69} are all taken"
    export DISPLAY=:$number
    # -noreset: else the server resets as its last client leaves, and a client connecting then
    # (openbox, just after the poll's xdpyinfo) finds no display.
    Xvfb "$DISPLAY" -screen 0 1280x1024x24 -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 &
    desktop_pids+=($!)
    poll 10 "the X server on $DISPLAY" xdpyinfo
    openbox >"$work/openbox.log" 2>&1 &
    desktop_pids+=($!)
    poll 10 "openbox on $DISPLAY" window_manager_runs
    mkdir -p "$shots"
}

window_manager_runs() {
    xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"
}

# Stops what the run started, in the order that lets each go quietly.
desktop_stop() {
    wineserver -k 2>/dev/null || true
    local index
    for ((index = ${#desktop_pids[@]} - 1; index >= 0; index--)); do
        kill "${desktop_pids[index]}" 2>/dev/null || true
        wait "${desktop_pids[index]}" 2>/dev/null || true
    done
}

# poll SECONDS WHAT COMMAND...: runs COMMAND every 0.1 s until it succeeds; fails the run,
# naming WHAT, when SECONDS pass first.
poll() {
    local seconds=$1 what=$2
    local limit=$(($(now_ms) + seconds * 1000))
    shift 2
    until "$@" >/dev/null 2>&1; do
        if [ "$(now_ms)" -ge "$limit" ]; then
            fail "$what did not come within $seconds s; $(tail -n 3 "$work"/*.log 2>/dev/null)"
        fi
        sleep 0.1
    done
}

# capture PATH: the whole screen into the picture PATH. A window that closes while the screen is
# read (a strip at the end of its transfer) spoils that one reading; it is read again.
capture() {
    local attempt
    for attempt in 1 2 3 4 5; do
        if xwd -root -screen -silent >"$work/capture.xwd" 2>/dev/null &&
            convert "xwd:$work/capture.xwd" "$1" 2>/dev/null; then
            return 0
        fi
        sleep 0.1
    done
    echo "the screen could not be read" >&2
    return 1
}

# shot NAME: the whole screen into $shots/NN-NAME.png, numbered in the order taken (also when
# taken in a subshell); prints the path.
shot() {
    local path
    path=$shots/$(printf '%02d' $(($(ls "$shots" | wc -l) + 1)))-$1.png
    capture "$path"
    echo "$path"
}

# find_window PATTERN: the id of the newest visible window whose name matches PATTERN (an
# extended regular expression), or nothing.
find_window() {
    xdotool search --onlyvisible --name "$1" 2>/dev/null | tail -n 1
}

# wait_window PATTERN [SECONDS]: waits for the window and prints its id. On time-out the run
# fails with a screenshot. The window is given a moment to paint before the id is given back.
wait_window() {
    local pattern=$1 limit=$(($(now_ms) + ${2:-20} * 1000)) id
    while :; do
        id=$(find_window "$pattern")
        if [ -n "$id" ]; then
            sleep 0.3
            echo "$id"
            return 0
        fi
        if [ "$(now_ms)" -ge "$limit" ]; then
            fail "no window named '$pattern' within ${2:-20} s; the screen: $(shot missing-window)"
        fi
        sleep 0.1
    done
}

is_shown() {
    xwininfo -id "$1" 2>/dev/null | grep -q "Map State: IsViewable"
}

# wait_gone ID WHAT [SECONDS]: waits until the window is no longer shown.
wait_gone() {
    local limit=$(($(now_ms) + ${3:-10} * 1000))
    while is_shown "$1"; do
        if [ "$(now_ms)" -ge "$limit" ]; then
            fail "$2 stayed up for ${3:-10} s; the screen: $(shot window-stayed)"
        fi
        sleep 0.1
    done
}

# keys ID KEY...: activates the window and presses the keys in turn.
keys() {
    local id=$1
    shift
    xdotool windowactivate --sync "$id" >/dev/null 2>&1 || xdotool windowfocus --sync "$id"
    local key
    for key in "$@"; do
        xdotool key --clearmodifiers "$key"
        sleep 0.15
    done
}

# type_text ID TEXT: activates the window and types TEXT.
type_text() {
    xdotool windowactivate --sync "$1" >/dev/null 2>&1 || xdotool windowfocus --sync "$1"
    xdotool type --clearmodifiers --delay 30 "$2"
}

# find_strip: the id of a shown window of wayload.exe's (wine names the class after the program)
# without a name that is 600 pixels wide with its frame: X has its client area, some pixels
# narrower.
find_strip() {
    local id
    for id in $(xwininfo -root -tree | awk '/\(has no name\): \("wayload.exe" "wayload.exe"\)/ {
            split($7, size, "x"); if (size[1] > 580 && size[1] <= 600) print $1 }'); do
        if is_shown "$id"; then
            echo "$id"
            return 0
        fi
    done
}

# pixels_of COLOUR FILE LEFT TOP WIDTH HEIGHT: how many pixels of the picture's rectangle have
# exactly the colour ("rgb(200,200,200)").
pixels_of() {
    convert "$2" -crop "$5x$6+$3+$4" +repage -fill black +opaque "$1" -fill white -opaque "$1" \
        -format '%[fx:round(mean*w*h)]' info:
}

# coloured_pixels FILE LEFT TOP WIDTH HEIGHT: how many pixels of the picture's rectangle are of
# a clear colour (saturation above a half), not white, grey or black.
coloured_pixels() {
    convert "$1" -crop "$4x$5+$2+$3" +repage -colorspace HSL -channel G -separate +channel \
        -threshold 50% -format '%[fx:round(mean*w*h)]' info:
}

# light_pixels FILE LEFT TOP WIDTH HEIGHT: how many pixels of the picture's rectangle are light
# (above 90 % grey): a window's faces, where an unpainted window shows black.
light_pixels() {
    convert "$1" -crop "$4x$5+$2+$3" +repage -colorspace Gray -threshold 90% \
        -format '%[fx:round(mean*w*h)]' info:
}

# window_geometry ID: "LEFT TOP WIDTH HEIGHT" of the window on the screen, as the X server has
# it (xdotool's own position is off by the window manager's frame).
window_geometry() {
    xwininfo -id "$1" | awk '/Absolute upper-left X:/ { x = $4 } /Absolute upper-left Y:/ { y = $4 }
                             /^ *Width:/ { w = $2 } /^ *Height:/ { h = $2 }
                             END { print x, y, w, h }'
}

# click ID X Y: a click of the left button at X,Y inside the window.
click() {
    local left top width height
    read -r left top width height <<<"$(window_geometry "$1")"
    xdotool mousemove --sync $((left + $2)) $((top + $3)) click 1
}

# window_size ID: "WIDTH HEIGHT" of the window.
window_size() {
    local left top width height
    read -r left top width height <<<"$(window_geometry "$1")"
    echo "$width $height"
}

# window_shot ID NAME: the window alone (its own X window, as wine draws it) into
# $shots/NN-NAME.png; prints the path. Fails quietly when the window has gone meanwhile.
window_shot() {
    local path
    path=$shots/$(printf '%02d' $(($(ls "$shots" | wc -l) + 1)))-$2.png
    if xwd -id "$1" -silent >"$work/window.xwd" 2>/dev/null &&
        convert "xwd:$work/window.xwd" "$path" 2>/dev/null; then
        echo "$path"
    fi
}

# wait_strip [SECONDS]: waits for the progress strip and prints its id.
wait_strip() {
    local limit=$(($(now_ms) + ${1:-30} * 1000)) id
    while :; do
        id=$(find_strip)
        if [ -n "$id" ]; then
            echo "$id"
            return 0
        fi
        [ "$(now_ms)" -lt "$limit" ] || fail "no progress strip within ${1:-30} s: $(shot no-strip)"
        sleep 0.05
    done
}
