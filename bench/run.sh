#!/bin/sh
# Wall time and peak memory of a conversion of fonts-arphic-uming face 0
# (21 MB as a Macintosh TrueType file), beside a plain cp of the same file.
#   bench/run.sh [path/to/glyphwain] [options of bench.py, e.g. --runs 20]
# Without a path, a release build is made in build/bench.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
if [ $# -gt 0 ] && [ "${1#-}" = "$1" ]; then
    bin=$1
    shift
else
    cmake -S "$root" -B "$root/build/bench" -DCMAKE_BUILD_TYPE=Release >/dev/null
    cmake --build "$root/build/bench" -j8 --target glyphwain >/dev/null
    bin=$root/build/bench/glyphwain
fi
# The same interpreter as the tests, which has the modules mkmac.py needs.
exec /usr/bin/python3 "$root/bench/bench.py" "$bin" "$@"
