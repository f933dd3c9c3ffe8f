#!/usr/bin/env bash
# Cross-builds the Qt-free layers, wayload-cli and their tests for 64-bit Windows into
# build-windows/ with Debian's mingw-w64, GoogleTest built for Windows from Debian's sources, and
# packs wayload-cli.exe with the DLLs it needs, its language files and the licence into
# build-windows/wayload-cli-VERSION-windows-x86_64.zip. As root it first installs the Debian
# packages it lacks.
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

if [ ! -f "$build/build.ninja" ]; then
    WAYLOAD_WINDOWS_PREFIX="$googletest" cmake -S . -B "$build" -G Ninja \
        -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
cmake --build "$build" -j2

# The zip: the program, the DLLs it imports that Windows itself does not have (none while the
# runtime is linked in statically), the language files and the licence, in one folder.
version=$(sed -n 's/^project(wayload VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
name=wayload-cli-$version-windows-x86_64
stage=$build/package/$name
rm -rf "$build/package" && mkdir -p "$stage"
"$triple-strip" -o "$stage/wayload-cli.exe" "$build/cli/wayload-cli.exe"
cp locale/languages/*.lng "$stage/"
cp LICENSE "$stage/LICENSE.txt"
for dll in $("$triple-objdump" -p "$stage/wayload-cli.exe" | sed -n 's/^\s*DLL Name: //p'); do
    found=$(find "/usr/$triple" "/usr/lib/gcc/$triple" -iname "$dll" -print -quit 2>/dev/null ||
        true)
    if [ -n "$found" ]; then
        cp "$found" "$stage/"
    fi
done
rm -f "$build/$name.zip"
(cd "$build/package" && cmake -E tar cf "../$name.zip" --format=zip "$name")
echo "$build/$name.zip"
bash tools/build-msi.sh "$build"
