# Sourced by the scripts that run Windows programs under wine: a quiet wine that writes no menu
# entries or desktop files on the host, and a prefix whose Windows\Fonts holds Debian's Tahoma
# and Marlett. Without them wine measures dialog units on another font (6x12 instead of the
# usual 7x14 at 96 dpi) and draws the title bars' symbols as letters.
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree,mshtml="
export WINEPREFIX=${WINEPREFIX:-$HOME/.wine}

# Creates the prefix when it is missing and puts the fonts in; quick when both are there.
wayload_wine_prefix() {
    local fonts=$WINEPREFIX/drive_c/windows/Fonts
    if [ ! -d "$fonts" ]; then
        wine cmd /c exit >/dev/null 2>&1 || true
    fi
    mkdir -p "$fonts"
    local font
    for font in tahoma.ttf tahomabd.ttf marlett.ttf; do
        if [ -f "/usr/share/wine/fonts/$font" ] && [ ! -f "$fonts/$font" ]; then
            cp "/usr/share/wine/fonts/$font" "$fonts/"
        fi
    done
}
