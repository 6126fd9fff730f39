#!/usr/bin/env bash
# Runs one real-font conversion with -be under valgrind memcheck; any error
# or leak fails. Needs a build without sanitizers (they and valgrind exclude
# each other): memcheck.sh path/to/glyphwain
set -euo pipefail
bin=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
font=/usr/share/fonts/truetype/wqy/wqy-zenhei.ttc
if [ ! -f "$font" ]; then
  echo "skipped: $font is not installed"
  exit 0
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
/usr/bin/python3 "$here/../realfont/mkmac.py" --face 2 --mac-names "$font" "$work/in.mac"
cd "$work"
valgrind --error-exitcode=99 --leak-check=full --errors-for-leak-kinds=definite,indirect \
  --show-leak-kinds=definite,indirect -q "$bin" -be in.mac out > out.log
tail -n 1 out.log
[ "$(tail -n 1 out.log)" = complete ]
echo "memcheck: no errors"
