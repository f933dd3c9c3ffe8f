# Sourced by tools/build-windows.sh and tools/test-windows.sh: makes sure Debian's packages for
# the Windows build are there, installing the missing ones when run as root.

# mingw-w64 in its POSIX-threads flavour, zlib built for Windows, wine to run the programs,
# wine's own fonts (Tahoma, Marlett) for the prefix, GoogleTest's sources, the host's tools and
# header-only libraries, an X server with a window manager for the window program's tests
# (xvfb, openbox); wixl and msitools make and read the installer; the end-to-end run drives the
# window program with xdotool, watches it with x11-utils' xwininfo and xprop, and pictures it
# with x11-apps' xwd and ImageMagick's convert.
wayload_windows_packages=(
    cmake ninja-build g++-mingw-w64-x86-64-posix libz-mingw-w64-dev wine fonts-wine googletest
    libcli11-dev nlohmann-json3-dev xvfb xauth openbox wixl msitools xdotool x11-utils x11-apps
    imagemagick
)

wayload_windows_deps() {
    local missing=()
    for package in "${wayload_windows_packages[@]}"; do
        if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "ok installed"; then
            missing+=("$package")
        fi
    done
    if [ ${#missing[@]} -eq 0 ]; then
        return 0
    fi
    if [ "$(id -u)" -ne 0 ]; then
        echo "missing packages: ${missing[*]} (run as root to install them)" >&2
        return 1
    fi
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}
