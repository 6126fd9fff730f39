#!/bin/sh
# The library as a package: built static and shared, installed under
# prefixes of their own, and a small consumer built against each through
# find_package, through pkg-config, and by linking the static archive into
# a shared library of its own; each runs on the sample font.
#   package_test.sh SOURCEDIR WORKDIR
set -eu
src=$1 work=$2
rm -rf "$work"
mkdir -p "$work"
fail() { echo "FAIL: $*"; exit 1; }
log=$work/build.log
sample=$src/samples/gwsample.mac
want="status 0, 4 outputs"

for kind in static shared; do
    shared=OFF
    [ $kind = shared ] && shared=ON
    cmake -S "$src" -B "$work/$kind" -DCMAKE_BUILD_TYPE=Release -DBUILD_SHARED_LIBS=$shared >>"$log" 2>&1 ||
        fail "configure $kind: $(tail -5 "$log")"
    cmake --build "$work/$kind" --target gwlib -j4 >>"$log" 2>&1 || fail "build $kind: $(tail -5 "$log")"
    cmake --install "$work/$kind" --prefix "$work/p-$kind" --component dev >>"$log" 2>&1 ||
        fail "install $kind"
done
S=$work/p-static D=$work/p-shared
libdir=$(cd "$S" && dirname "$(find . -name libglyphwain.a)")

# find_package, static and shared.
for kind in static shared; do
    cmake -S "$src/tests/sink/consumer" -B "$work/c-$kind" -DCMAKE_PREFIX_PATH="$work/p-$kind" \
        >>"$log" 2>&1 || fail "find_package against the $kind library: $(tail -5 "$log")"
    cmake --build "$work/c-$kind" >>"$log" 2>&1 || fail "consumer against the $kind library"
    (cd "$work" && LD_LIBRARY_PATH="$work/p-$kind/$libdir" "$work/c-$kind/consumer" "$sample" \
        "out-$kind" >"c-$kind.out") || fail "consumer ($kind): status $?"
    grep -q "$want" "$work/c-$kind.out" || fail "consumer ($kind): $(cat "$work/c-$kind.out")"
done

# pkg-config.
# A static library's own libraries come with --static (Requires.private).
pc=$(PKG_CONFIG_PATH="$S/$libdir/pkgconfig" pkg-config --static --cflags --libs glyphwain) ||
    fail "pkg-config"
echo "$pc" | grep -q -- -lwoff2enc || fail "pkg-config --static lacks libwoff2enc: $pc"
c++ -std=c++20 -o "$work/c-pc" "$src/tests/sink/consumer/main.cpp" $pc || fail "build with $pc"
(cd "$work" && ./c-pc "$sample" out-pc >c-pc.out) || fail "pkg-config consumer: status $?"
grep -q "$want" "$work/c-pc.out" || fail "pkg-config consumer: $(cat "$work/c-pc.out")"

# The archive in a shared library of the consumer's own.
c++ -std=c++20 -shared -fPIC -I"$S/include" -o "$work/libmine.so" \
    "$src/tests/sink/consumer/shared.cpp" "$S/$libdir/libglyphwain.a" -pthread -lwoff2enc ||
    fail "the static archive linked into a shared library"
cat >"$work/use.c" <<'END'
int mine_status(const char *path);
int main(int argc, char **argv) { return argc == 2 ? mine_status(argv[1]) : 2; }
END
cc -o "$work/use" "$work/use.c" -L"$work" -lmine || fail "link against libmine.so"
LD_LIBRARY_PATH="$work" "$work/use" "$sample" || fail "libmine.so: status $?"

# The shared library names the API alone, under its SONAME.
so=$(ls "$D/$libdir"/libglyphwain.so.*.*.*)
soname=$(objdump -p "$so" | awk '/SONAME/ { print $2 }')
[ "$soname" = libglyphwain.so.1 ] || fail "SONAME $soname"
other=$(nm -D -C --defined-only "$so" | awk '{ $1 = ""; $2 = ""; print }' | grep -v 'glyphwain::' || true)
[ -z "$other" ] || fail "libglyphwain.so exports more than the API: $other"
echo ok
