#!/usr/bin/env bash
# tests/keyring-check.sh SUITE: runs SUITE against a GNOME keyring of its own, unlocked on a
# private session bus, with a home folder of its own that SUITE may search. Exit 77
# (skipped) where the keyring daemon or the session bus is not installed.
set -euo pipefail
for tool in dbus-run-session gnome-keyring-daemon; do
    if ! command -v "$tool" >/dev/null; then
        echo "skip: $tool is missing"
        exit 77
    fi
done
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
mkdir -m 700 "$home/run"
export HOME=$home XDG_DATA_HOME=$home/data XDG_CONFIG_HOME=$home/config XDG_RUNTIME_DIR=$home/run
exec dbus-run-session -- bash -c '
    printf "keyring-of-the-test" | gnome-keyring-daemon --unlock --components=secrets >/dev/null
    exec "$0"' "$1"
