#!/bin/sh
# The committed sample font is what tools/mksample.py makes, fontTools
# reads it, and the converter turns it into three sound bmf files, its
# (3,1) range included. Usage: sample_test.sh SRC GLYPHWAIN BMFVIEW
set -eu
src=$1 gw=$2 view=$3
/usr/bin/python3 -c 'import fontTools' 2>/dev/null || { echo "no fontTools: skipped"; exit 77; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

/usr/bin/python3 "$src/tools/mksample.py" --verify "$tmp/s.mac"
cmp "$tmp/s.mac" "$src/samples/gwsample.mac" || fail "samples/gwsample.mac is not what the script makes"
[ "$(wc -c <"$tmp/s.mac")" -lt 204800 ] || fail "sample above 200 KB"

cd "$tmp"
"$gw" -be s.mac out >log || fail "glyphwain exit status $?"
[ "$(tail -n 1 log)" = complete ] || fail "run did not complete: $(tail -n 1 log)"
! grep -q '^not supported bitmap format' log || fail "a format of the sample is not read"
for n in 8 16 24; do
    "$view" -q "out_$n" || fail "bmfview refuses out_$n"
done
echo ok
