#!/bin/sh
# The Python module installed into a venv as a user installs it, then held
# to the command line and the library (check.py).
#   module_test.sh SOURCEDIR WORKDIR GLYPHWAIN GW_RESULTS
set -eu
sh "$1/tests/python/venv.sh" "$1" "$2"
exec "$2/venv/bin/python" "$1/tests/python/check.py" "$3" "$4"
