#!/bin/sh
# Builds the Debian package of the build tree, unpacks it into a scratch root
# without installing it, and runs both programs and both man pages from there.
# Usage: pkg_test.sh BUILD_DIR SRC_DIR VERSION
set -eu
build=$1 src=$2 version=$3
for t in cpack dpkg-deb; do
    command -v $t >/dev/null || { echo "no $t: skipped"; exit 77; }
done
# The build tree's file system keeps extended attributes (a tmpfs /tmp may not).
tmp=$(mktemp -d -p "$build")
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$tmp/pkg" >"$tmp/cpack.log" 2>&1 ||
    { cat "$tmp/cpack.log"; fail "cpack"; }
deb=$(ls "$tmp"/pkg/glyphwain_*.deb)
dev=$(ls "$tmp"/pkg/glyphwain-dev_*.deb)
v=$(dpkg-deb -f "$deb" Version)
[ "$v" = "$version" ] || fail "package version $v, not $version"
deps=$(dpkg-deb -f "$deb" Depends)
for d in libc6 libpng16-16 libwoff1; do
    echo "$deps" | grep -q "$d" || fail "Depends lacks $d: $deps"
done
devdeps=$(dpkg-deb -f "$dev" Depends)
echo "$devdeps" | grep -q libwoff-dev || fail "-dev Depends lacks libwoff-dev: $devdeps"
list=$(dpkg-deb -c "$deb")
for f in usr/bin/glyphwain usr/bin/bmfview usr/share/man/man1/glyphwain.1.gz \
         usr/share/man/man1/bmfview.1.gz; do
    echo "$list" | grep -q "\./$f\$" || fail "package lacks $f"
done
# The -dev package: what a program built on the library needs, and nothing
# of the program's.
devlist=$(dpkg-deb -c "$dev")
for f in include/glyphwain/convert.h include/glyphwain/version.h libglyphwain.a \
         cmake/glyphwain/glyphwainConfig.cmake cmake/glyphwain/glyphwainTargets.cmake \
         pkgconfig/glyphwain.pc; do
    echo "$devlist" | grep -q "/$f\$" || fail "-dev package lacks $f"
done
! echo "$devlist" | grep -q "bin/glyphwain" || fail "-dev package holds the program"
! echo "$list" | grep -q "libglyphwain" || fail "the program's package holds the library"
dpkg-deb -x "$deb" "$tmp/root"
bin=$tmp/root/usr/bin man1=$tmp/root/usr/share/man/man1

cd "$tmp"
st=0; "$bin/glyphwain" >usage.log || st=$?
[ $st = 2 ] || fail "glyphwain without operands: status $st, not 2"
"$bin/glyphwain" -be "$src/samples/gwsample.mac" out >run.log || fail "glyphwain status $?"
[ "$(tail -n 1 run.log)" = complete ] || fail "glyphwain: $(tail -n 1 run.log)"
for n in 8 16 24; do
    "$bin/bmfview" -s "sheet_$n.png" -l "line_$n.png" "out_$n" >"view_$n.log" ||
        fail "bmfview out_$n: status $?"
    grep -q '^check: *ok$' "view_$n.log" || fail "bmfview out_$n: no check line"
    [ -s "sheet_$n.png" ] && [ -s "line_$n.png" ] || fail "bmfview out_$n: no pictures"
done
for p in glyphwain bmfview; do
    v=$("$bin/$p" --version)
    [ "$v" = "$p $version" ] || fail "$p --version: $v"
done
[ "$("$bin/glyphwain" -V)" = "glyphwain $version" ] || fail "glyphwain -V"
if command -v getfattr >/dev/null && getfattr -n user.mime_type out.ttf >/dev/null 2>&1; then
    [ "$(getfattr --only-values -n user.mime_type out_16)" = application/x-vnd.Be-bitmap-font ] ||
        fail "out_16 has the wrong file type"
    [ "$(getfattr --only-values -n user.mime_type out.ttf)" = application/x-truetype ] ||
        fail "out.ttf has the wrong file type"
fi

for p in glyphwain bmfview; do
    th=$(gzip -dc "$man1/$p.1.gz" | head -n 1)
    echo "$th" | grep -q "\"glyphwain $version\"" || fail "$p.1 .TH line: $th"
    if command -v groff >/dev/null; then
        w=$(gzip -dc "$man1/$p.1.gz" | groff -man -Tutf8 -ww -z 2>&1)
        [ -z "$w" ] || fail "groff warns on $p.1: $w"
    fi
    if command -v man >/dev/null; then
        MANWIDTH=80 man -l "$man1/$p.1.gz" 2>man.err | grep -q "^NAME" || fail "man -l $p.1: $(cat man.err)"
    fi
done
echo ok
