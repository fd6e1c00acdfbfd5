#!/usr/bin/env bash
# ./test.sh   installs what is missing, builds, and runs every test (no display needed)
set -euo pipefail
cd "$(dirname "$0")"
source scripts/common.sh

vextor_install
vextor_build

export QT_QPA_PLATFORM=offscreen
ctest --test-dir build --output-on-failure --parallel "$(nproc)"
