#!/usr/bin/env bash
# tests/atspi-check.sh [--practice] PROBE: runs tests/atspi-check.py on PROBE (with
# --practice, tests/atspi-practice.py on the practice window's probe) in a display and a
# session bus of its own. Exit 77 (skipped) where the AT-SPI stack is not installed.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
check=atspi-check.py
if [ "${1:-}" = --practice ]; then
    check=atspi-practice.py
    shift
fi
for tool in xvfb-run dbus-run-session /usr/libexec/at-spi-bus-launcher; do
    if ! command -v "$tool" >/dev/null; then
        echo "skip: $tool is missing"
        exit 77
    fi
done
exec xvfb-run -a dbus-run-session -- /usr/bin/python3 "$here/$check" "$1"
