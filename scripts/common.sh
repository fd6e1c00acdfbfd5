# Shared by run.sh, test.sh and bench.sh: install what is missing, then build.
# shellcheck shell=bash

# Debian 12 packages the build, the tests, the question banks and the screenshots need.
# The banks' exhibits are drawn at build time with the Liberation and DejaVu fonts.
VEXTOR_PACKAGES=(
    cmake g++ make
    qt6-base-dev libqt6sql6-sqlite qt6-qpa-plugins
    qt6-base-private-dev  # the accessibility suite switches accessibility on as a screen reader does
    qt6-svg-dev libyaml-cpp-dev libzip-dev
    qtkeychain-qt6-dev  # the secret of the learning record store, in the desktop's keyring
    fonts-liberation2 fonts-dejavu-core fonts-comic-neue
    xvfb xauth openbox xdotool x11-utils imagemagick poppler-utils
)

# The fuzz targets of the question-format readers: clang and its libFuzzer runtime.
VEXTOR_FUZZ_PACKAGES=(clang libclang-rt-14-dev)
VEXTOR_FUZZ_TARGETS=(gift aiken moodlexml qti)

# What the tests need besides: a print server with a queue that writes PDF files, the
# AT-SPI stack (bus launcher and registry, Python bindings) that a screen reader listens on,
# and YAML for Python (the banks' calculations are recomputed from their sources).
VEXTOR_TEST_PACKAGES=(cups printer-driver-cups-pdf dbus at-spi2-core gir1.2-atspi-2.0 python3-gi
                      python3-yaml)

# The learning record store the tests send results to on the loopback (tests/lrs): Node.js
# from Debian and the npm package pinned in tests/lrs/package-lock.json. A test fixture
# only, never shipped.
VEXTOR_TEST_PACKAGES+=(nodejs)
# The desktop keyring the secret is kept in, on a private session bus in its test.
VEXTOR_TEST_PACKAGES+=(gnome-keyring)
vextor_lrs_fixture() {
    if ! command -v npm >/dev/null; then
        vextor_install npm
    fi
    [[ -f tests/lrs/node_modules/xapi-statements/dist/server.js ]] && return 0
    (cd tests/lrs && npm ci --no-audit --no-fund --ignore-scripts)
}

# The name of the PDF queue the printing test prints to.
VEXTOR_PDF_QUEUE=VextorPDF

# Runs a command as root: directly, or through sudo; fails when neither is possible.
vextor_as_root() {
    if [[ $(id -u) -eq 0 ]]; then
        "$@"
    elif command -v sudo >/dev/null; then
        sudo "$@"
    else
        return 1
    fi
}

# vextor_install [PACKAGE...]: the program's packages and those named, where missing.
vextor_install() {
    local missing=()
    local package
    for package in "${VEXTOR_PACKAGES[@]}" "$@"; do
        if [[ $(dpkg-query -W -f='${Status}' "$package" 2>/dev/null) != "install ok installed" ]]; then
            missing+=("$package")
        fi
    done
    [[ ${#missing[@]} -eq 0 ]] && return 0

    if [[ $(id -u) -ne 0 ]] && ! command -v sudo >/dev/null; then
        echo "Installing ${missing[*]} needs root or sudo." >&2
        exit 1
    fi
    echo "Installing: ${missing[*]}"
    vextor_as_root apt-get update -qq
    vextor_as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# vextor_build [DIR [CMAKE-OPTION...]]: configures and builds the tree in DIR (build):
# every target, or those VEXTOR_BUILD_TARGETS names (separated by blanks).
vextor_build() {
    local dir=${1:-build}
    local targets=()
    [[ -n ${VEXTOR_BUILD_TARGETS:-} ]] && read -ra targets <<<"$VEXTOR_BUILD_TARGETS"
    cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo "${@:2}" >/dev/null
    cmake --build "$dir" --parallel "$(nproc)" ${targets[@]/#/--target=}
}

# Starts the print server if it is not running and sets up the PDF queue. Where that
# cannot be done, says why; the printing test then skips and says so too.
vextor_cups_running() {
    lpstat -r 2>/dev/null | grep -q "scheduler is running"
}

vextor_pdf_printer() {
    if ! vextor_cups_running; then
        if ! vextor_as_root cupsd; then
            echo "Real printing: cupsd could not be started (it needs root or sudo)." >&2
            return 0
        fi
        local tries
        for tries in $(seq 50); do
            vextor_cups_running && break
            sleep 0.2
        done
        if ! vextor_cups_running; then
            echo "Real printing: cupsd was started but does not answer; see /var/log/cups/error_log." >&2
            return 0
        fi
    fi
    if ! lpstat -v "$VEXTOR_PDF_QUEUE" >/dev/null 2>&1; then
        vextor_as_root lpadmin -p "$VEXTOR_PDF_QUEUE" -E -v cups-pdf:/ \
            -P /usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd 2>/dev/null ||
            { echo "Real printing: the PDF queue could not be set up." >&2; return 0; }
    fi
    # The machine's default printer, unless it has one already; the printing test makes
    # the queue its own default either way.
    vextor_has_default_printer || vextor_as_root lpadmin -d "$VEXTOR_PDF_QUEUE"
}

# Whether the print server names a default printer. Without one, lpstat -d says "no system
# default destination", which a search for the words alone would take for one.
vextor_has_default_printer() {
    LC_ALL=C lpstat -d 2>/dev/null | grep -q "^system default destination: "
}

# vextor_fuzz_build: configures build-fuzz/ with clang (the interchange library and the
# fuzz targets only) and builds the targets.
vextor_fuzz_build() {
    CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVEXTOR_FUZZ=ON >/dev/null
    cmake --build build-fuzz --parallel "$(nproc)" --target "${VEXTOR_FUZZ_TARGETS[@]/#/fuzz_}"
}

# vextor_fuzz_seeds TARGET: the seed inputs of a fuzz target, one a line: the test fixtures
# of its format and the inputs of past findings (tests/fuzz/findings/TARGET).
vextor_fuzz_seeds() {
    local fixtures=$1
    [[ $1 == moodlexml ]] && fixtures=moodle
    find "tests/data/interchange/$fixtures" "tests/fuzz/findings/$1" -type f 2>/dev/null | sort
}
