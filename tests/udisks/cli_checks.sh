# shellcheck shell=bash
# Sourced by udisks_service.sh: wayload-cli on an analyzer that nobody mounted, as the operator
# `$as` (empty: root) runs it. Each check prints what it saw and answers with its status.

# wayload-cli's path: set by the script that sources this file.
cli=${cli:?}

# Runs wayload-cli as that user.
cli_as() {
    local who=$1
    shift
    if [ -z "$who" ]; then
        "$cli" "$@"
    else
        runuser -u "$who" -- "$cli" "$@"
    fi
}

mounted() { awk -v device="$1" '$1 == device { found = 1 } END { exit !found }' /proc/mounts; }
mount_point_of() { awk -v device="$1" '$1 == device { print $2; exit }' /proc/mounts; }

# detect names it unmounted; download --eject and upload --eject mount it, move the folders and
# remove it safely; what was uploaded is on the image.
check_cli_round_trip() {
    local who=$1 loop=$2 label=$3 image=$4 folder=$5 started
    cli_as "$who" detect >"$folder/detect.txt" || { cat "$folder/detect.txt"; return 1; }
    grep -q "not mounted: $label" "$folder/detect.txt" || { cat "$folder/detect.txt"; return 1; }

    started=$(now_ms)
    cli_as "$who" download --select R1 D1 --eject "$folder/out.rdx" >"$folder/download.txt" 2>&1
    local status=$?
    echo "download --eject: $(($(now_ms) - started)) ms"
    cat "$folder/download.txt"
    [ "$status" = 0 ] || return 1
    grep -q "The analyzer can be unplugged now." "$folder/download.txt" || return 1
    ! mounted "$loop" || { echo "still mounted after download --eject"; return 1; }
    "$cli" list "$folder/out.rdx" | awk '{print $2}' | tr '\n' ' ' | grep -q "^R1 D1 $" || return 1

    mkdir -p "$folder/routes/R7" && echo "route R7" >"$folder/routes/R7/route.dat"
    cli_as "$who" pack "$folder/up.rdi" "$folder/routes/R7" >/dev/null || return 1
    started=$(now_ms)
    cli_as "$who" upload --yes --eject "$folder/up.rdi" >"$folder/upload.txt" 2>&1
    status=$?
    echo "upload --eject: $(($(now_ms) - started)) ms"
    cat "$folder/upload.txt"
    [ "$status" = 0 ] || return 1
    grep -q "The analyzer can be unplugged now." "$folder/upload.txt" || return 1
    ! mounted "$loop" || { echo "still mounted after upload --eject"; return 1; }
    debugfs -R "cat /TKBRoute/R7/route.dat" "$image" 2>/dev/null | grep -q "route R7"
}

# A program with its working folder on the drive: eject refuses in one line naming it, and the
# drive stays mounted; once it has gone, eject removes the drive.
check_cli_busy() {
    local loop=$1 folder=$2 holder mount_point status
    "$cli" download --select R1 "$folder/held.rdx" >/dev/null 2>&1 || return 1
    mount_point=$(mount_point_of "$loop")
    [ -n "$mount_point" ] || { echo "download did not mount the analyzer"; return 1; }
    (cd "$mount_point/TKBRoute" && exec sleep 60) &
    holder=$!
    for _ in $(seq 100); do
        [ "$(cat "/proc/$holder/comm" 2>/dev/null)" = sleep ] && break
        sleep 0.01
    done
    "$cli" eject >"$folder/eject.txt" 2>"$folder/eject-error.txt"
    status=$?
    kill "$holder"
    wait "$holder" 2>/dev/null
    cat "$folder/eject.txt" "$folder/eject-error.txt"
    [ "$status" = 1 ] || return 1
    [ "$(wc -l <"$folder/eject-error.txt")" = 1 ] || return 1
    grep -q "busy.*sleep (pid $holder)" "$folder/eject-error.txt" || return 1
    grep -q "unplugged now" "$folder/eject.txt" && return 1
    mounted "$loop" || { echo "a busy drive was unmounted"; return 1; }
    "$cli" eject >"$folder/eject.txt" 2>&1 || { cat "$folder/eject.txt"; return 1; }
    ! mounted "$loop"
}

# The loop deleted under the program: eject finds no analyzer, and the drive root it had is told
# in one line.
check_cli_gone() {
    local loop=$1 folder=$2 mount_point status
    "$cli" download --select R1 "$folder/gone.rdx" >/dev/null 2>&1 || return 1
    mount_point=$(mount_point_of "$loop")
    umount "$mount_point" && losetup -d "$loop" && udevadm settle
    "$cli" eject 2>"$folder/gone-error.txt"
    status=$?
    cat "$folder/gone-error.txt"
    [ "$status" = 1 ] || return 1
    "$cli" eject --analyzer "$mount_point" 2>"$folder/gone-error.txt"
    status=$?
    cat "$folder/gone-error.txt"
    [ "$status" = 1 ] && [ "$(wc -l <"$folder/gone-error.txt")" = 1 ]
}

# Without the rule, mounting is refused at once, in one line with the remedy.
check_cli_refused() {
    local who=$1 folder=$2 started status
    started=$(now_ms)
    cli_as "$who" download --select R1 --eject "$folder/refused.rdx" 2>"$folder/refused.txt"
    status=$?
    echo "refused after $(($(now_ms) - started)) ms"
    cat "$folder/refused.txt"
    [ "$status" = 1 ] && grep -q -i "polkit" "$folder/refused.txt"
}
