#!/usr/bin/env bash
# ./test.sh   installs what is missing, builds, and runs every test (no display needed),
#             then runs them all again built with AddressSanitizer and UBSan, and the
#             readers' fuzz targets once over their seeds
set -euo pipefail
cd "$(dirname "$0")"
source scripts/common.sh

vextor_install "${VEXTOR_TEST_PACKAGES[@]}"
vextor_pdf_printer
vextor_lrs_fixture
export QT_QPA_PLATFORM=offscreen VEXTOR_PDF_QUEUE

vextor_build build
ctest --test-dir build --output-on-failure --parallel "$(nproc)"

# The same tests with the sanitizers. Every report stops its process and is also written
# to a file, so a report from a child process the test did not look at fails the run too.
# Leaks in the system's libraries that our code cannot free are listed in tests/lsan.supp.
vextor_build build-asan -DVEXTOR_SANITIZE=ON
reports=$(mktemp -d)
trap 'rm -rf "$reports"' EXIT
ASAN_OPTIONS="halt_on_error=1:detect_leaks=1:log_path=$reports/asan" \
LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp:print_suppressions=0" \
UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:log_path=$reports/ubsan" \
    ctest --test-dir build-asan --output-on-failure --parallel "$(nproc)" || failed=1
if compgen -G "$reports/*" >/dev/null; then
    echo "Sanitizer reports:" >&2
    cat "$reports"/* >&2
    exit 1
fi
[[ -z ${failed:-} ]] || exit 1

# The fuzz targets of the question-format readers (./fuzz.sh fuzzes with them), built with
# clang and run once over each of their seeds, each seed within the time limit the fuzzing
# has (the seeds hold inputs that once took minutes).
vextor_fuzz_build
for target in "${VEXTOR_FUZZ_TARGETS[@]}"; do
    mapfile -t seeds < <(vextor_fuzz_seeds "$target")
    if ! "build-fuzz/bin/fuzz_$target" -timeout=10 "${seeds[@]}" >"build-fuzz/seeds-$target.log" 2>&1; then
        cat "build-fuzz/seeds-$target.log" >&2
        echo "The fuzz target fuzz_$target fails on its seeds." >&2
        exit 1
    fi
done
echo "All tests passed, also with AddressSanitizer and UndefinedBehaviorSanitizer, and the fuzz targets on their seeds."
