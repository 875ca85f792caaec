#!/usr/bin/env bash
# Builds the plug-in and the stand-in host, then runs every action and a script on the
# small tables in examples/. With arguments: builds, then hands them to pelquora-host.
set -euo pipefail
cd "$(dirname "$0")"

scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build build -j "$(nproc)" >/dev/null

if [ $# -gt 0 ]; then
    exec build/pelquora-host "$@"
fi

host=build/pelquora-host
show() {
    echo
    echo "\$ $*"
    "$@"
}

cd examples
show ../$host list
for example in */; do
    example=${example%/}
    [ -x "$example/run" ] || continue
    (cd "$example" && HOST="../../$host" ./run)
done
