#!/usr/bin/env bash
# ./run.sh        installs what is missing, builds, and starts Vextor on the shipped question banks
# ./run.sh lite   the same for the demo edition, Vextorlite
set -euo pipefail
cd "$(dirname "$0")"
source scripts/common.sh

case "${1:-full}" in
    full) program=Vextor folder=build/run/full ;;
    lite) program=Vextorlite folder=build/run/lite ;;
    *) echo "usage: ./run.sh [lite]" >&2; exit 2 ;;
esac

vextor_install
vextor_build

if [[ -z ${DISPLAY:-} && -z ${WAYLAND_DISPLAY:-} && -z ${QT_QPA_PLATFORM:-} ]]; then
    echo "No display to show $program on. To run it on a virtual one:" >&2
    echo "    xvfb-run -a ./run.sh ${1:-}" >&2
    exit 1
fi

cd "$folder"
exec "../../bin/$program"
