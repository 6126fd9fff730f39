#!/bin/sh
# Fuzz campaign of the whole conversion (build/fuzz/gw_fuzz).
#
#   tests/fuzz/run_fuzz.sh SECONDS [MODE]
#
# MODE is ttf (runs without -be), be (runs with -be), both (each input run
# in both modes), or all (default: a ttf and a be campaign side by side).
# Each campaign gets SECONDS. The exit status is non-zero on any finding;
# crash inputs land in tests/fuzz/artifacts/MODE/, the grown corpus in
# tests/fuzz/corpus/MODE/ (both ignored by git).
#
# CI smoke run:    tests/fuzz/run_fuzz.sh 60
# Long campaign:   GW_FUZZ_JOBS=7 tests/fuzz/run_fuzz.sh 1800
#   (30 minutes per mode, 7 fuzzing processes per mode; 15 cores suit two
#   modes at 7 each). Reproduce a finding:
#   GW_FUZZ_MODE=be GW_FUZZ_VERBOSE=1 build/fuzz/gw_fuzz CRASHFILE
set -eu

secs=${1:?usage: run_fuzz.sh SECONDS [ttf|be|both|all]}
mode=${2:-all}
jobs=${GW_FUZZ_JOBS:-1}
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
bin=$root/build/fuzz/gw_fuzz

case $mode in
ttf|be|both|all) ;;
*) echo "run_fuzz.sh: MODE must be ttf, be, both or all" >&2; exit 2 ;;
esac

cd "$root"
# Runs convert in memory; only a BinHex input is decoded into a temporary
# file: keep it in memory too.
if [ -z "${TMPDIR:-}" ] && [ -d /dev/shm ] && [ -w /dev/shm ]; then
    TMPDIR=/dev/shm
    export TMPDIR
fi
[ -f build/fuzz/CMakeCache.txt ] || cmake --preset fuzz >/dev/null
cmake --build --preset fuzz --target gw_fuzz >/dev/null

# The seed corpus is made afresh: it is generated, never committed.
rm -rf "$here/seeds"
/usr/bin/python3 "$here/mkcorpus.py" "$here/seeds"

campaign() {
    m=$1
    mkdir -p "$here/corpus/$m" "$here/artifacts/$m" "$here/logs"
    # A private copy: a rebuild during a long campaign must not swap the
    # binary under the forked workers.
    cp "$bin" "$here/logs/gw_fuzz.$m"
    par=
    # With several workers a finding is kept and the campaign goes on; the
    # new artefacts then tell that it happened.
    [ "$jobs" -gt 1 ] && par="-fork=$jobs -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1"
    before=$(ls "$here/artifacts/$m" | wc -l)
    # The regression inputs join the seeds: each once showed a fault. An
    # input of 8 KB that takes 1 GiB or 10 s is a finding too: memory and
    # time are bounded by the input.
    GW_FUZZ_MODE=$m "$here/logs/gw_fuzz.$m" $par \
        -max_total_time="$secs" -timeout=10 -rss_limit_mb=1024 -max_len=8192 \
        -dict="$here/gw.dict" -print_final_stats=1 \
        -artifact_prefix="$here/artifacts/$m/" \
        "$here/corpus/$m" "$here/seeds" "$here/regress" \
        >"$here/logs/$m.log" 2>&1 || return 1
    [ "$(ls "$here/artifacts/$m" | wc -l)" -le "$before" ]
}

run_one() {
    if campaign "$1"; then
        echo "fuzz $1: no finding"
        grep -E '^#[0-9]+|^stat::number_of_executed_units' "$here/logs/$1.log" | tail -2
        return 0
    fi
    echo "fuzz $1: FINDING, see $here/logs/$1.log and $here/artifacts/$1/" >&2
    grep -E 'ERROR|SUMMARY|invariant|Test unit written' "$here/logs/$1.log" | head -20 >&2
    return 1
}

mkdir -p "$here/regress"
if [ "$mode" = all ]; then
    run_one ttf & p1=$!
    run_one be & p2=$!
    st=0
    wait $p1 || st=1
    wait $p2 || st=1
    exit $st
fi
run_one "$mode"
