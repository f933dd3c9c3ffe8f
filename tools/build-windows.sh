#!/usr/bin/env bash
# Cross-builds the Qt-free layers, the window program wayload.exe, wayload-cli and their tests for
# 64-bit Windows into build-windows/ with Debian's mingw-w64, GoogleTest built for Windows from
# Debian's sources, and packs both programs with the DLLs they need, the language files and the
# licence into build-windows/wayload-VERSION-windows-x86_64.zip. The window program's pictures
# and icons are drawn by picture_maker of the ordinary Linux build in build/ (configured when
# missing). As root it first installs the Debian packages it lacks.
set -euo pipefail
cd "$(dirname "$0")/.."
source tools/windows-deps.sh
wayload_windows_deps

build=build-windows
toolchain=$PWD/cmake/mingw-w64-x86_64.cmake
triple=x86_64-w64-mingw32

# GoogleTest for the target, built once from Debian's sources.
googletest=$PWD/$build/googletest
if [ ! -f "$googletest/lib/cmake/GTest/GTestConfig.cmake" ]; then
    cmake -S /usr/src/googletest -B "$build/googletest-build" -G Ninja \
        -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX="$googletest" >/dev/null
    cmake --build "$build/googletest-build" -j2
    cmake --install "$build/googletest-build" >/dev/null
fi

# The pictures, drawn with Qt on this machine. A machine without the Linux build gets its
# packages first (as root), since configuring it needs them all.
if [ ! -f build/build.ninja ]; then
    if [ "$(id -u)" -eq 0 ]; then
        bash tools/install-deps.sh
    fi
    cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
cmake --build build -j2 --target wayload_pictures
pictures=$PWD/build/qt/pictures

if [ ! -f "$build/build.ninja" ]; then
    WAYLOAD_WINDOWS_PREFIX="$googletest" cmake -S . -B "$build" -G Ninja \
        -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DWAYLOAD_PICTURES_DIR="$pictures"
else
    cmake "$build" -DWAYLOAD_PICTURES_DIR="$pictures" >/dev/null
fi
cmake --build "$build" -j2

# The zip: the two programs, the DLLs they import that Windows itself does not have (none while
# the runtime is linked in statically), the language files and the licence, in one folder.
version=$(sed -n 's/^project(wayload VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
name=wayload-$version-windows-x86_64
stage=$build/package/$name
rm -rf "$build/package" && mkdir -p "$stage"
"$triple-strip" -o "$stage/wayload.exe" "$build/win32/wayload.exe"
"$triple-strip" -o "$stage/wayload-cli.exe" "$build/cli/wayload-cli.exe"
cp locale/languages/*.lng "$stage/"
cp LICENSE "$stage/LICENSE.txt"
for program in wayload.exe wayload-cli.exe; do
    for dll in $("$triple-objdump" -p "$stage/$program" | sed -n 's/^\s*DLL Name: //p'); do
        found=$(find "/usr/$triple" "/usr/lib/gcc/$triple" -iname "$dll" -print -quit \
            2>/dev/null || true)
        if [ -n "$found" ]; then
            cp "$found" "$stage/"
        fi
    done
done
rm -f "$build/$name.zip"
(cd "$build/package" && cmake -E tar cf "../$name.zip" --format=zip "$name")
echo "$build/$name.zip"
bash tools/build-msi.sh "$build"
