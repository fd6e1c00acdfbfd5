#!/usr/bin/env bash
# ./soak.sh [STEPS [FIRST-SEED]]   the random walk at length: STEPS steps in all (a million
#                                  unless told), both editions, in walks of 10,000 steps from
#                                  seed FIRST-SEED on (1001), as many at once as the machine
#                                  has cores. Built optimised; not part of ./test.sh.
# A failed walk prints the line that replays it; its whole output stays in build-release/soak/.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/common.sh

steps=${1:-1000000}
first=${2:-1001}
per_walk=${VEXTOR_SOAK_WALK_STEPS:-10000}
if ! [[ $steps =~ ^[1-9][0-9]*$ && $first =~ ^[0-9]+$ && $per_walk =~ ^[1-9][0-9]*$ ]]; then
    echo "usage: ./soak.sh [STEPS [FIRST-SEED]]" >&2
    exit 2
fi

vextor_install
VEXTOR_BUILD_TARGETS="tst_walk sampledata" vextor_build build-release -DCMAKE_BUILD_TYPE=Release

logs=build-release/soak
rm -rf "$logs"
mkdir -p "$logs"

# One job a walk: edition, seed, steps; the editions take turns, each with its own seeds.
walks=$(( (steps + per_walk - 1) / per_walk ))
jobs=$logs/jobs
for ((n = 0; n < walks; ++n)); do
    length=$(( n == walks - 1 ? steps - n * per_walk : per_walk ))
    edition=full
    (( n % 2 )) && edition=demo
    echo "$edition $(( first + n / 2 )) $length"
done >"$jobs"

walk() {
    local edition=$1 seed=$2 length=$3
    QT_QPA_PLATFORM=offscreen VEXTOR_WALK_EDITION=$edition VEXTOR_WALK_SEED=$seed VEXTOR_WALK_STEPS=$length \
        build-release/bin/tst_walk >"build-release/soak/$edition-$seed.log" 2>&1 &&
        echo "$edition $seed $length pass" || echo "$edition $seed $length fail"
}
export -f walk

echo "Walking $steps steps: $walks walks of up to $per_walk steps, $(nproc) at a time."
start=$(date +%s.%N)
xargs -P "$(nproc)" -L 1 bash -c 'walk "$@"' _ <"$jobs" >"$logs/results"
end=$(date +%s.%N)

passed=0 failed=0 walked=0
while read -r edition seed length outcome; do
    if [[ $outcome == pass ]]; then
        passed=$(( passed + 1 ))
        walked=$(( walked + length ))
    else
        failed=$(( failed + 1 ))
        # Steps up to the one that failed.
        at=$(grep -oE "seed $seed, step [0-9]+" "$logs/$edition-$seed.log" | grep -oE "[0-9]+$" | head -n 1 || true)
        walked=$(( walked + ${at:-0} ))
        replay=$(grep -m 1 -oE "Replay: .*" "$logs/$edition-$seed.log" | sed 's/^Replay: //; s/ tst_walk$/ build-release\/bin\/tst_walk/' || true)
        echo "FAIL: $edition edition, seed $seed (log: $logs/$edition-$seed.log)"
        echo "      replay: QT_QPA_PLATFORM=offscreen ${replay:-VEXTOR_WALK_EDITION=$edition VEXTOR_WALK_SEED=$seed VEXTOR_WALK_STEPS=$length build-release/bin/tst_walk}"
    fi
done <"$logs/results"

awk -v walked="$walked" -v start="$start" -v end="$end" -v cores="$(nproc)" 'BEGIN {
    printf "%d steps in %.0f s: %.0f steps per second, on %d cores\n", walked, end - start, walked / (end - start), cores
}'
echo "Seeds $first to $(( first + (walks - 1) / 2 )), in both editions."
echo "$passed passed, $failed failed"
[[ $failed -eq 0 ]]
