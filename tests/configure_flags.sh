#!/usr/bin/env bash
# The build's configure step (scripts/configure.sh, behind make configure):
# only the CMake flags given count. A build folder configured with flags and
# then without them no longer has them in force; the same flags again leave it
# alone. Works in a folder of its own, removed at the end.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
build=$folder/build
# A quick configure: neither tests nor benchmarks.
base=(-DCMAKE_BUILD_TYPE=Release -DVELTRANE_TESTS=OFF -DVELTRANE_BENCH=OFF)

configure() {
    bash "$top/scripts/configure.sh" "$build" "$@" >"$folder/log" 2>&1 ||
        { cat "$folder/log"; echo "FAIL: configure $*" >&2; exit 1; }
}
expect_cached() {
    local found
    found=$(sed -n "s/^$1:BOOL=//p" "$build/CMakeCache.txt")
    [ "$found" = "$2" ] || { echo "FAIL: $3: $1 is '$found', not $2" >&2; exit 1; }
}

configure "${base[@]}" -DVELTRANE_WERROR=ON -DVELTRANE_SANITIZE=ON
expect_cached VELTRANE_WERROR ON "configured with the flags"
expect_cached VELTRANE_SANITIZE ON "configured with the flags"

configure "${base[@]}"
expect_cached VELTRANE_WERROR OFF "configured again without the flags"
expect_cached VELTRANE_SANITIZE OFF "configured again without the flags"

configure "${base[@]}"
if [ -s "$folder/log" ]; then
    cat "$folder/log"
    echo "FAIL: the same flags again configured the folder again" >&2
    exit 1
fi
echo "only the flags given count"
