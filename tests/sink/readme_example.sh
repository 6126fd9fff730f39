#!/bin/sh
# The README's library example, built against an installed copy of the
# library alone, with the README's command, and run: its lines and files
# must be those of the command line.
#   readme_example.sh SOURCEDIR WORKDIR GLYPHWAIN
set -eu
src=$1 work=$2 bin=$3
rm -rf "$work"
mkdir -p "$work"
# A plain build of the core (the test build's sanitizers would need their
# runtimes at the link), installed under a prefix of its own.
cmake -S "$src" -B "$work/build" -DCMAKE_BUILD_TYPE=Release >"$work/build.log" 2>&1
cmake --build "$work/build" --target gwlib -j4 >>"$work/build.log" 2>&1
PREFIX=$work/prefix
cmake --install "$work/build" --prefix "$PREFIX" --component dev >>"$work/build.log" 2>&1
installed=$(cd "$PREFIX" && find . -type f -name '*.h' -o -type f -name '*.a' | sort | tr '\n' ' ')
if [ "$installed" != "./include/glyphwain/convert.h ./include/glyphwain/version.h ./lib/libglyphwain.a " ]; then
    echo "installed: $installed" >&2
    exit 1
fi
# The README's one cpp block, as it stands.
awk '/^```cpp$/ { on = 1; next } /^```$/ { on = 0 } on' "$src/README.md" >"$work/example.cpp"
grep -q '^#include <glyphwain/convert.h>$' "$work/example.cpp"
cd "$work"
c++ -std=c++20 -I$PREFIX/include example.cpp $PREFIX/lib/libglyphwain.a -lpthread $(pkg-config --libs libwoff2enc)
mkdir lib cli
(cd lib && ../a.out "$src/samples/gwsample.mac" sample >lines)
(cd cli && "$bin" -be "$src/samples/gwsample.mac" sample >lines)
diff -r lib cli
[ "$(ls lib | tr '\n' ' ')" = "lines sample.ttf sample_16 sample_24 sample_8 " ]
tail -n 1 lib/lines | grep -qx complete
