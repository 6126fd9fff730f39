#!/bin/sh
# Installs the module as a user would: pip builds it, with the library's
# CMake, from a copy of the tree (pip builds in place, and the copy keeps
# the sources clean) into a venv that sees Debian's setuptools, pybind11
# and fontTools. Nothing is fetched. The copy keeps its build folder, so a
# second run rebuilds only what changed.
#   venv.sh SOURCEDIR WORKDIR    then WORKDIR/venv/bin/python imports glyphwain
set -eu
src=$1 work=$2
tree=$work/tree
mkdir -p "$tree/python"
for d in CMakeLists.txt cmake include src man bench; do
    rm -rf "${tree:?}/$d"
    cp -a "$src/$d" "$tree/$d"
done
for d in CMakeLists.txt pyproject.toml setup.py src glyphwain; do
    rm -rf "${tree:?}/python/$d"
    cp -a "$src/python/$d" "$tree/python/$d"
done
[ -x "$work/venv/bin/python" ] || /usr/bin/python3 -m venv --system-site-packages "$work/venv"
"$work/venv/bin/python" -m pip install -q --no-build-isolation --no-index --no-deps \
    --disable-pip-version-check --root-user-action=ignore "$tree/python" >"$work/pip.log" 2>&1 ||
    { tail -30 "$work/pip.log"; exit 1; }
