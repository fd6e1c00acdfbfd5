# Shared by run.sh, test.sh and bench.sh: install what is missing, then build.
# shellcheck shell=bash

# Debian 12 packages the build, the tests, the question banks and the screenshots need.
# The banks' exhibits are drawn at build time with the Liberation and DejaVu fonts.
VEXTOR_PACKAGES=(
    cmake g++ make
    qt6-base-dev libqt6sql6-sqlite qt6-qpa-plugins
    qt6-svg-dev libyaml-cpp-dev
    fonts-liberation2 fonts-dejavu-core fonts-comic-neue
    xvfb xauth openbox xdotool x11-utils imagemagick poppler-utils
)

vextor_install() {
    vextor_install_packages "${VEXTOR_PACKAGES[@]}"
}

# Installs those of the packages named that are missing.
vextor_install_packages() {
    local missing=()
    local package
    for package in "$@"; do
        if [[ $(dpkg-query -W -f='${Status}' "$package" 2>/dev/null) != "install ok installed" ]]; then
            missing+=("$package")
        fi
    done
    [[ ${#missing[@]} -eq 0 ]] && return 0

    local sudo=()
    if [[ $(id -u) -ne 0 ]]; then
        command -v sudo >/dev/null || { echo "Installing ${missing[*]} needs root or sudo." >&2; exit 1; }
        sudo=(sudo)
    fi
    echo "Installing: ${missing[*]}"
    "${sudo[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

vextor_build() {
    cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    cmake --build build --parallel "$(nproc)"
}
