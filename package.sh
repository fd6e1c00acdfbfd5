#!/usr/bin/env bash
# ./package.sh           installs what it needs, builds a Release tree (build-package/) and writes
#                        dist/vextor_<version>_<arch>.deb and dist/vextorlite_<version>_<arch>.deb,
#                        then checks them with lintian, appstreamcli and desktop-file-validate
# ./package.sh --check   the same, then installs both packages in a throwaway Debian 12 root
#                        and tries them there as a candidate would (packaging/check.sh)
set -euo pipefail
cd "$(dirname "$0")"
source scripts/common.sh

case "${1:-}" in
    "") check= ;;
    --check) check=1 ;;
    *) echo "usage: ./package.sh [--check]" >&2; exit 2 ;;
esac

# Besides the build's packages: dpkg-shlibdeps and dpkg-buildflags (dpkg-dev) and file, which
# CPack uses to find the programs for dpkg-shlibdeps; the checkers; and for --check
# debootstrap and sqlite3 (to change the bank of the upgrade package).
vextor_install dpkg-dev file lintian appstream desktop-file-utils ${check:+debootstrap sqlite3}

build="build-package"
# Debian's hardening flags, as a Debian build would use them.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
    -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)" \
    -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" \
    -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON >/dev/null
# Only what the packages hold; the tests are ./test.sh's business.
cmake --build "$build" --parallel "$(nproc)" \
    --target Vextor Vextorlite vextor-launcher vextorlite-launcher sampledata
rm -rf "$build/dist"
(cd "$build" && cpack -G DEB) >/dev/null

# The changelog's first entry names the release the packages are.
version=$(dpkg-deb -f "$build"/dist/vextor_*.deb Version)
if [[ $(dpkg-parsechangelog -l packaging/changelog -S Version) != "$version" ]]; then
    echo "packaging/changelog: its first entry is not version $version; add one for this release." >&2
    exit 1
fi

mkdir -p dist
rm -f dist/vextor_*.deb dist/vextorlite_*.deb
cp "$build"/dist/vextor_*.deb "$build"/dist/vextorlite_*.deb dist/
debs=(dist/vextor_*.deb dist/vextorlite_*.deb)
printf 'Wrote %s\n' "${debs[@]}"

# The desktop entries and metainfo as the packages hold them.
unpacked=$build/unpacked
rm -rf "$unpacked"
for deb in "${debs[@]}"; do
    dpkg-deb -x "$deb" "$unpacked"
done
desktop-file-validate "$unpacked"/usr/share/applications/*.desktop
for metainfo in "$unpacked"/usr/share/metainfo/*.metainfo.xml; do
    appstreamcli validate --no-net "$metainfo"
done
echo "lintian:"
lintian --fail-on error,warning "${debs[@]}"
echo "lintian: no errors, no warnings"

if [[ -n $check ]]; then
    if [[ $(id -u) -ne 0 ]] && ! command -v sudo >/dev/null; then
        echo "./package.sh --check needs root or sudo (debootstrap, chroot, mount)." >&2
        exit 1
    fi
    vextor_as_root packaging/check.sh "$build/check" "${debs[@]}"
fi
