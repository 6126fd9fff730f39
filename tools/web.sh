#!/usr/bin/env bash
# Builds the converter for the web with Debian's emscripten into build/web/:
# the page (index.html, its script and style), glyphwain.js and
# glyphwain.wasm. Serve that folder over HTTP
# (python3 -m http.server -d build/web): browsers refuse fetch from file://.
set -euo pipefail
cd "$(dirname "$0")/.."
# Debian's emcc finds its acorn among the system's node modules.
export NODE_PATH=/usr/share/nodejs
emcmake cmake -S . -B build/emcc -DCMAKE_BUILD_TYPE=Release -DGW_WEB_OUT="$PWD/build/web" >/dev/null
cmake --build build/emcc -j"$(nproc)"
