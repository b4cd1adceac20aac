#!/usr/bin/env bash
# Configures a build folder with exactly the CMake arguments given (make
# configure, and every make target that builds, calls it):
#   scripts/configure.sh <build folder> [cmake arguments...]
# A folder configured with the same arguments before is left alone; from then
# on `cmake --build` configures it again by itself when a CMakeLists.txt
# changes. A folder configured with other arguments (or by hand) is configured
# afresh, from an empty cache, so that only the arguments given count: a flag
# dropped from them does not stay in force. What is built stays; the build
# compiles again what the new flags change.
set -euo pipefail
build=${1:?usage: scripts/configure.sh <build folder> [cmake arguments...]}
shift
top=$(cd "$(dirname "$0")/.." && pwd)
arguments="$*"
record="$build/.configure-args"

if [ -f "$build/CMakeCache.txt" ] && [ "$(cat "$record" 2>/dev/null)" = "$arguments" ]; then
    exit 0
fi
fresh=()
[ -f "$build/CMakeCache.txt" ] && fresh=(--fresh)
rm -f "$record"
echo "cmake ${fresh[*]:+${fresh[*]} }-S $top -B $build $arguments"
cmake "${fresh[@]}" -S "$top" -B "$build" "$@"
printf '%s\n' "$arguments" >"$record"
