#!/usr/bin/env bash
# Runs scripts/common.sh's test for a default printer against what lpstat -d prints with a
# default printer and without one, from a stand-in lpstat: ./test.sh sets its PDF queue as
# the default only where the test says there is none.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
bin=$(mktemp -d)
trap 'rm -rf "$bin"' EXIT
# shellcheck source=../scripts/common.sh
source "$here/scripts/common.sh"

failed=0
check() {
    local said=$1 expected=$2 got=no
    printf '#!/bin/sh\n[ "$1" = -d ] && printf "%%s\\n" "%s"\n' "$said" >"$bin/lpstat"
    chmod +x "$bin/lpstat"
    PATH="$bin:$PATH" vextor_has_default_printer && got=yes
    if [[ $got != "$expected" ]]; then
        echo "FAIL: lpstat -d saying \"$said\": default printer $got, expected $expected"
        failed=1
    fi
}
check "system default destination: VextorPDF" yes
check "no system default destination" no
check "" no
[[ $failed -eq 0 ]] && echo "default printer check passed"
exit "$failed"
