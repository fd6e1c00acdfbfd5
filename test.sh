#!/usr/bin/env bash
# ./test.sh   installs what is missing, builds, and runs every test (no display needed),
#             then runs them all again built with AddressSanitizer and UBSan, with the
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

# The same tests with the sanitizers, and the checks of the readers' fuzz targets over
# their seeds; only what the tests run is built. Every report stops its process and is also
# written to a file, so a report from a child process the test did not look at fails the
# run too. Leaks in the system's libraries that our code cannot free are listed in
# tests/lsan.supp.
VEXTOR_BUILD_TARGETS=testprograms vextor_build build-asan -DVEXTOR_SANITIZE=ON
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

echo "All tests passed, also with AddressSanitizer and UndefinedBehaviorSanitizer, with the fuzz targets on their seeds."
