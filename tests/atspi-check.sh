#!/usr/bin/env bash
# tests/atspi-check.sh PROBE: runs tests/atspi-check.py on PROBE in a display and a
# session bus of its own. Exit 77 (skipped) where the AT-SPI stack is not installed.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
for tool in xvfb-run dbus-run-session /usr/libexec/at-spi-bus-launcher; do
    if ! command -v "$tool" >/dev/null; then
        echo "skip: $tool is missing"
        exit 77
    fi
done
exec xvfb-run -a dbus-run-session -- /usr/bin/python3 "$here/atspi-check.py" "$1"
