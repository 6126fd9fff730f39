#!/bin/sh
# The Python module against the command line on uming -be: its overhead
# and four threads at once (bench/python.py). The module is installed into
# a venv under build/python, as the tests install it; the command line's
# in-process runner is built beside it in a Release build.
#   bench/python.sh [--rounds N]
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
work=$root/build/python
sh "$root/tests/python/venv.sh" "$root" "$work"
cmake -S "$root/python" -B "$work/inproc" -DCMAKE_BUILD_TYPE=Release \
    -DPython_EXECUTABLE=/usr/bin/python3 >/dev/null
cmake --build "$work/inproc" --target gw_inproc -j8 >/dev/null
exec "$work/venv/bin/python" "$root/bench/python.py" "$work/inproc/gw_inproc" "$@"
