#!/bin/sh
# Wall time against cp --reflink=never and peak memory of conversions of
# uming, wqy-zenhei and a 14-strike terminus, made Macintosh-style.
#   bench/run.sh [path/to/glyphwain] [options of bench.py: --runs N, --json, ...]
#   bench/run.sh A B [options]: two binaries side by side, B's time over A's
# Without a path, the release preset is built and its binary used.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
if [ $# -gt 0 ] && [ "${1#-}" = "$1" ]; then
    bin=$1
    shift
    if [ $# -gt 0 ] && [ "${1#-}" = "$1" ]; then
        set -- --against "$@"
    fi
else
    (cd "$root" && cmake --preset release >/dev/null &&
        cmake --build --preset release -j8 --target glyphwain >/dev/null)
    bin=$root/build/release/glyphwain
fi
# The same interpreter as the tests, which has the modules mkmac.py needs.
exec /usr/bin/python3 "$root/bench/bench.py" "$bin" "$@"
