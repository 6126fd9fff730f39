#!/bin/sh
# Builds glyphwain and bmfview (release preset), converts the sample font with
# -be into OUTDIR and renders PNG previews of each strike: a contact sheet and
# a line of text. With --uming, also the 16-pixel strike of Debian's
# fonts-arphic-uming (face 0), made Macintosh-style first.
# Usage: tools/preview.sh OUTDIR [--uming]
set -eu
[ $# -ge 1 ] || { echo "usage: tools/preview.sh OUTDIR [--uming]" >&2; exit 2; }
out=$1 uming=${2:-}
src=$(cd "$(dirname "$0")/.." && pwd)
cmake --preset release -S "$src" >/dev/null
cmake --build --preset release --target glyphwain bmfview -j"$(nproc)" >/dev/null
bin=$src/build/release
mkdir -p "$out"

"$bin/glyphwain" -be "$src/samples/gwsample.mac" "$out/gwsample" >"$out/gwsample.log"
tail -n 1 "$out/gwsample.log"
for f in "$out"/gwsample_*; do
    case $f in *.png | *.log) continue ;; esac
    n=${f##*_}
    # Small strikes drawn larger, so that every strike reads at a glance.
    z=$((48 / n)); [ $z -ge 1 ] || z=1
    "$bin/bmfview" -q -z $z -s "$f.sheet.png" -l "$f.line.png" -t "Hello, glyphwain!" "$f"
    echo "$f.sheet.png $f.line.png"
done

if [ "$uming" = --uming ]; then
    ttc=/usr/share/fonts/truetype/arphic/uming.ttc
    [ -f "$ttc" ] || { echo "no $ttc (Debian package fonts-arphic-uming)" >&2; exit 1; }
    /usr/bin/python3 "$src/tests/realfont/mkmac.py" "$ttc" "$out/uming.mac"
    "$bin/glyphwain" -be "$out/uming.mac" "$out/uming" >"$out/uming.log"
    tail -n 1 "$out/uming.log"
    "$bin/bmfview" -q -z 1 -s "$out/uming_16.sheet.png" "$out/uming_16"
    # The whole sheet is large; two parts of it at a readable size.
    "$bin/bmfview" -q -z 2 -c 16 -r 20-7e -s "$out/uming_16.ascii.png" "$out/uming_16"
    "$bin/bmfview" -q -z 2 -c 16 -r 4e00-4e7f -s "$out/uming_16.cjk.png" "$out/uming_16"
    "$bin/bmfview" -q -z 3 -l "$out/uming_16.line.png" \
        -t "Hello, glyphwain! 你好，世界。字形轉換" "$out/uming_16"
    echo "$out/uming_16.sheet.png $out/uming_16.ascii.png $out/uming_16.cjk.png $out/uming_16.line.png"
fi
