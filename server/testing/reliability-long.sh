#!/bin/sh
# The reliability cases at the sizes seen in the field: thousands of clients, 400 MiB bodies,
# gigabyte bombs. Takes about half a minute and 2 GiB of memory; run after a build.
set -eu
build="${TARVIX_BUILD_DIR:-$(dirname "$0")/../../build}"
TARVIX_RELIABILITY=long exec "$build/tests/tst_reliability" "$@"
