#!/usr/bin/env bash
# ./fuzz.sh [SECONDS]   builds the fuzz targets of the question-format readers with clang
#                       (build-fuzz/) and runs each for SECONDS (default 60) from its seeds.
#                       A crash, sanitizer report, leak, hang or broken check is a finding:
#                       its input is kept in build-fuzz/findings/TARGET/ and the run fails.
#                       The corpus each run grows stays in build-fuzz/corpus/TARGET/.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/common.sh

seconds=${1:-60}
if ! [[ $seconds =~ ^[0-9]+$ ]] || ((seconds < 1)); then
    echo "usage: ./fuzz.sh [SECONDS]" >&2
    exit 2
fi
vextor_install "${VEXTOR_FUZZ_PACKAGES[@]}"
vextor_fuzz_build

# A smaller quarantine than AddressSanitizer's 256 MB about doubles the executions; a use
# after free is still caught while the freed block waits in it.
export ASAN_OPTIONS=${ASAN_OPTIONS:-quarantine_size_mb=32}
failed=0
printf '%-10s %8s %12s %9s\n' target seconds executions findings
for target in "${VEXTOR_FUZZ_TARGETS[@]}"; do
    corpus=build-fuzz/corpus/$target
    findings=build-fuzz/findings/$target
    log=build-fuzz/fuzz-$target.log
    mkdir -p "$corpus" "$findings"
    while read -r seed; do
        cp "$seed" "$corpus/seed-$(sha1sum <"$seed" | cut -c1-16)"
    done < <(vextor_fuzz_seeds "$target")
    stamp=$(mktemp)
    started=$SECONDS
    status=0
    timeout $((seconds + 300)) "build-fuzz/bin/fuzz_$target" -max_total_time="$seconds" -timeout=10 \
        -rss_limit_mb=4096 -print_final_stats=1 -dict="tests/fuzz/$target.dict" \
        -artifact_prefix="$findings/" "$corpus" >"$log" 2>&1 || status=$?
    mapfile -t new < <(find "$findings" -type f -newer "$stamp")
    rm -f "$stamp"
    found=${#new[@]}
    executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    printf '%-10s %8s %12s %9s\n' "$target" $((SECONDS - started)) "${executions:-?}" "$found"
    if ((status != 0 || found > 0)); then
        failed=1
        tail -n 60 "$log" >&2
        printf '  kept: %s\n' "${new[@]}" >&2
    fi
done
exit $failed
