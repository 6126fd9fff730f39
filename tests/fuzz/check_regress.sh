#!/bin/sh
# One regression input, run by the built converter in both modes (and with
# -be --bdf) in a scratch directory: the run must end with "complete" (status 0) or one
# "error : " line (status 1), leave no temporary file, and any ttf it leaves
# must be whole (its big-endian words sum to 0xB1B0AFBA), and any BDF file
# end with ENDFONT.
#   check_regress.sh GLYPHWAIN INPUT SCRATCHDIR
# An INPUT that does not exist is one of the large inputs that mkcorpus.py
# makes on request (--regress NAME); it is made in SCRATCHDIR first.
set -u
bin=$1 inp=$2 dir=$3
rm -rf "$dir" && mkdir -p "$dir" || exit 1
# No output of these inputs comes near 1 GiB; a fault that writes without
# end is killed (SIGXFSZ) instead of filling the disk.
ulimit -f 2097152
# Nor does any need 1 GiB of memory: under AddressSanitizer a larger
# allocation is a failure, not a long wait for the kernel.
ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}max_allocation_size_mb=1024
export ASAN_OPTIONS
if [ ! -f "$inp" ]; then
    name=$(basename "$inp" .bin)
    /usr/bin/python3 "$(dirname "$0")/mkcorpus.py" --regress "$name" "$dir/$name.bin" || exit 1
    inp=$dir/$name.bin
fi
bad=0
for opt in "" -be "-be --bdf"; do
    what="$(basename "$inp") ${opt:-(no -be)}"
    # shellcheck disable=SC2086
    # Only the last line is kept: a fault may be a flood of lines.
    { "$bin" $opt "$inp" "$dir/o" 2>"$dir/stderr"; echo $? >"$dir/status"; } | tail -n 1 >"$dir/last"
    st=$(cat "$dir/status")
    last=$(cat "$dir/last")
    case $st:$last in
    "0:complete") ;;
    "1:error : "*) ;;
    *) echo "$what: status $st, last line: $last"; cat "$dir/stderr"; bad=1 ;;
    esac
    if ls "$dir" | grep -q '\.tmp'; then
        echo "$what: temporary file left:"; ls "$dir"; bad=1
    fi
    if [ -f "$dir/o.ttf" ]; then
        sum=$(od -An -v -tu1 "$dir/o.ttf" | tr -s ' \n' '\n\n' | grep . | awk '
            { w = w * 256 + $1; if (++k == 4) { s = (s + w) % 4294967296; w = 0; k = 0 } }
            END { if (k) print "ragged"; else printf "%08X\n", s }')
        [ "$sum" = B1B0AFBA ] || { echo "$what: ttf checksum $sum"; bad=1; }
    fi
    for b in "$dir"/o_*.bdf; do
        [ -f "$b" ] || continue
        [ "$(tail -c 8 "$b")" = ENDFONT ] || { echo "$what: $(basename "$b") not ended"; bad=1; }
    done
    [ $st = 0 ] && [ ! -f "$dir/o.ttf" ] && { echo "$what: complete without o.ttf"; bad=1; }
    rm -f "$dir"/o.ttf "$dir"/o_* "$dir/status" "$dir/last" "$dir/stderr"
done
rm -rf "$dir"
exit $bad
