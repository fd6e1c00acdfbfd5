#!/usr/bin/env bash
# packaging/check.sh DIR VEXTOR.deb VEXTORLITE.deb   (./package.sh --check runs it; needs root)
#
# Tries both packages in a throwaway Debian 12 root under DIR/root, as a candidate would:
# installs them with apt (dependencies from the archive), starts each edition as an ordinary
# user under Xvfb with the start-up probe, checks the user's folder and its database, starts
# again, upgrades to packages whose question bank differs, starts again, and purges both.
# Prints "N passed, N failed" at the end and fails if any check failed.
#
# The base root (minbase, plus Xvfb and sqlite3 for the checks) is kept as DIR/debian12-base.tar
# and reused; delete it to start from debootstrap again.
set -euo pipefail

[[ $# -eq 3 ]] || { echo "usage: packaging/check.sh DIR VEXTOR.deb VEXTORLITE.deb" >&2; exit 2; }
[[ $(id -u) -eq 0 ]] || { echo "packaging/check.sh: needs root (debootstrap, chroot, mount)" >&2; exit 1; }
dir=$(realpath -m "$1")
debs=("$(realpath "$2")" "$(realpath "$3")")
mirror=http://deb.debian.org/debian
base=$dir/debian12-base.tar
root=$dir/root
user=candidate
home=/home/$user
started=$SECONDS

mounts=()
# Ends whatever still runs inside the root (an Xvfb left behind), then takes the mounts away.
unmount() {
    local proc i
    for proc in /proc/[0-9]*; do
        [[ $(readlink "$proc/root" 2>/dev/null) == "$root" ]] && kill -KILL "${proc#/proc/}" 2>/dev/null
    done
    for ((i = ${#mounts[@]} - 1; i >= 0; i--)); do
        umount "${mounts[i]}" 2>/dev/null || umount -l "${mounts[i]}" 2>/dev/null || true
    done
    mounts=()
}
cleanup() {
    unmount
    # Never while anything is still mounted inside it.
    if [[ -d $root ]] && ! grep -q " $root/" /proc/mounts; then
        rm -rf --one-file-system "$root"
    fi
}
trap cleanup EXIT
trap 'exit 130' INT TERM

mount_in_root() {
    mkdir -p "${@: -1}"
    mount "$@"
    mounts+=("${@: -1}")
}

# What Xvfb, apt and the program need of a running system.
mount_system() {
    mount_in_root -t proc proc "$root/proc"
    mount_in_root -t tmpfs -o mode=1777 tmpfs "$root/tmp"
    mount_in_root -t tmpfs -o mode=1777 tmpfs "$root/dev/shm"
    mount_in_root -t devpts -o newinstance,ptmxmode=0666 devpts "$root/dev/pts"
    cp /etc/resolv.conf "$root/etc/resolv.conf"
}

in_root() {
    chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 \
        DEBIAN_FRONTEND=noninteractive "$@"
}

as_user() {
    chroot --userspec="$user:$user" "$root" env -i PATH=/usr/bin:/bin HOME="$home" LANG=C.UTF-8 USER="$user" "$@"
}

make_base() {
    local new=$dir/base.new
    echo "Building the base root with debootstrap (kept as $base)..."
    rm -rf --one-file-system "$new"
    debootstrap --variant=minbase bookworm "$new" "$mirror" >"$dir/debootstrap.log" 2>&1 ||
        { echo "debootstrap failed; see $dir/debootstrap.log" >&2; exit 1; }
    cat >"$new/etc/apt/sources.list" <<EOF
deb $mirror bookworm main
deb $mirror bookworm-updates main
deb http://deb.debian.org/debian-security bookworm-security main
EOF
    # No services start inside the root.
    printf '#!/bin/sh\nexit 101\n' >"$new/usr/sbin/policy-rc.d"
    chmod 755 "$new/usr/sbin/policy-rc.d"
    root=$new
    mount_system
    in_root apt-get update -qq
    in_root apt-get install -y -qq --no-install-recommends xvfb xauth sqlite3 >"$dir/apt.log" 2>&1 ||
        { sed 's/^/    /' "$dir/apt.log" >&2; exit 1; }
    in_root apt-get clean
    unmount
    tar -C "$new" -cf "$base.part" . && mv "$base.part" "$base"
    cleanup
    root=$dir/root
}

mkdir -p "$dir"
[[ -s $base ]] || make_base
cleanup
mkdir -p "$root"
tar -C "$root" -xf "$base"
mount_system
in_root useradd --create-home --shell /bin/sh "$user"
mkdir -p "$root/tmp/debs"
cp "${debs[@]}" "$root/tmp/debs/"

passed=0 failed=0
check() {
    local what=$1
    shift
    if "$@"; then
        echo "ok    $what"
        passed=$((passed + 1))
    else
        echo "FAIL  $what"
        failed=$((failed + 1))
    fi
}

# start LAUNCHER: starts an edition as the candidate on a virtual screen, with the start-up
# probe set so that it quits once its main window is up; output in $dir/out and $dir/err.
start() {
    local launched
    # The probe counts from CLOCK_MONOTONIC; the seconds since boot stand in for it.
    launched=$(awk '{ printf "%.0f", $1 * 1e9 }' /proc/uptime)
    as_user timeout 120 xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" \
        env VEXTOR_EXIT_WHEN_IDLE="$launched" "$1" >"$dir/out" 2>"$dir/err"
}

sql() {
    as_user sqlite3 "$1" "$2"
}

intact() {
    [[ $(sql "$1" "PRAGMA integrity_check") == ok ]]
}

probe_reported() {
    local line
    line=$(grep -m1 '^idle-ns [0-9]' "$dir/out") || { sed 's/^/    /' "$dir/err"; return 1; }
    echo "      start-up: $((${line#idle-ns } / 1000000)) ms"
}

# The first question of exam 1, as the candidate's tick or the lack of one.
first_tick() {
    sql "$1" "SELECT correctanswer1 FROM exam1 WHERE ID = (SELECT MIN(ID) FROM exam1)"
}

install_debs() {
    in_root apt-get install -y -qq --no-install-recommends "$@" >"$dir/apt.log" 2>&1 ||
        { sed 's/^/    /' "$dir/apt.log"; return 1; }
}

check "apt installs both packages with their dependencies from the archive" \
    install_debs "/tmp/debs/${debs[0]##*/}" "/tmp/debs/${debs[1]##*/}"
editions=("vextor full qeln09.mdb" "vextorlite lite qeln009.mdb")

for entry in "${editions[@]}"; do
    read -r name edition db <<<"$entry"
    folder=$home/.local/share/$name
    check "$name: starts as $user and quits once idle" start "$name"
    check "$name: the start-up probe reported" probe_reported
    check "$name: the candidate's folder holds the database file" test -f "$root$folder/$db"
    check "$name: the folder belongs to the candidate" test "$(in_root stat -c %U "$folder")" = "$user"
    check "$name: the database file is intact" intact "$folder/$db"
    check "$name: the exhibits were copied" diff -r "$root/usr/share/vextor/$edition/exhibits" "$root$folder/exhibits"

    sql "$folder/$db" "UPDATE exam1 SET correctanswer1 = 1 WHERE ID = (SELECT MIN(ID) FROM exam1)"
    check "$name: starts again" start "$name"
    check "$name: the candidate's file was kept" test "$(first_tick "$folder/$db")" = 1
    check "$name: nothing was said about a new bank" test ! -s "$dir/err" -o -z "$(grep -i 'question bank' "$dir/err")"

    # One finished exam in the candidate's history, for the upgrade to carry over.
    sql "$folder/$db" "CREATE TABLE IF NOT EXISTS tblAttempt (id INTEGER PRIMARY KEY, exam INTEGER NOT NULL,
        edition TEXT NOT NULL, candidate TEXT NOT NULL, started_utc TEXT NOT NULL, ended_utc TEXT NOT NULL,
        ended_by TEXT NOT NULL, seconds_used INTEGER NOT NULL, questions INTEGER NOT NULL, wrong INTEGER NOT NULL,
        score INTEGER NOT NULL, passed INTEGER NOT NULL);
        INSERT INTO tblAttempt (exam, edition, candidate, started_utc, ended_utc, ended_by, seconds_used, questions,
        wrong, score, passed) VALUES (1, '$edition', 'Check', '2026-01-01T10:00:00Z', '2026-01-01T11:00:00Z', 'end',
        3600, 1, 0, 1000, 1);
        CREATE TABLE IF NOT EXISTS tblAttemptItem (attempt INTEGER NOT NULL REFERENCES tblAttempt(id),
        seq INTEGER NOT NULL, question INTEGER NOT NULL, chosen INTEGER NOT NULL, correct INTEGER NOT NULL,
        objective TEXT, PRIMARY KEY (attempt, seq));
        INSERT INTO tblAttemptItem SELECT id, 1, (SELECT MIN(ID) FROM exam1), 1, 1, NULL FROM tblAttempt"
done

# Upgrade packages: the same packages one version on, each with a changed question bank.
upgrade=$dir/upgrade
rm -rf "$upgrade"
mkdir -p "$upgrade"
for i in 0 1; do
    read -r name edition db <<<"${editions[i]}"
    tree=$upgrade/$name
    dpkg-deb -R "${debs[i]}" "$tree"
    bank=usr/share/vextor/$edition/$db
    sqlite3 "$tree/$bank" "UPDATE \"Test Information\" SET test_name = test_name || ' (revised)'"
    version=$(sed -n 's/^Version: //p' "$tree/DEBIAN/control")+check1
    sed -i "s/^Version: .*/Version: $version/" "$tree/DEBIAN/control"
    (cd "$tree" && find usr -type f -print0 | sort -z | xargs -0 md5sum >DEBIAN/md5sums)
    dpkg-deb --root-owner-group -b "$tree" "$upgrade/${name}_${version}.deb" >/dev/null
    rm -rf "$tree"
done
mkdir -p "$root/tmp/debs/upgrade"
cp "$upgrade"/*.deb "$root/tmp/debs/upgrade/"
upgrades=()
for deb in "$upgrade"/*.deb; do
    upgrades+=("/tmp/debs/upgrade/${deb##*/}")
done
check "apt upgrades both packages to a changed bank" install_debs "${upgrades[@]}"
today=$(in_root date +%F)

for entry in "${editions[@]}"; do
    read -r name edition db <<<"$entry"
    folder=$home/.local/share/$name
    kept=$folder/${db%.mdb}-$today.mdb
    check "$name: starts after the upgrade" start "$name"
    check "$name: says on standard error that the bank changed" grep -q "new question bank" "$dir/err"
    check "$name: the old file is kept under a dated name, tick and all" test "$(first_tick "$kept")" = 1
    check "$name: the new bank is in use" test "$(sql "$folder/$db" "SELECT count(*) FROM \"Test Information\" WHERE test_name LIKE '% (revised)'")" -gt 0
    check "$name: the history came along" test "$(sql "$folder/$db" "SELECT count(*) FROM tblAttempt
        JOIN tblAttemptItem ON attempt = id WHERE candidate = 'Check'")" = 1
    check "$name: the installed files are as packaged" test -z "$(in_root dpkg --verify "$name")"
    check "$name: the new bank's file is intact" intact "$folder/$db"
done

# Purge: nothing of the packages may stay but the candidate's folders.
in_root dpkg-query -L vextor vextorlite >"$dir/files"
purge() {
    in_root apt-get purge -y -qq vextor vextorlite >"$dir/apt.log" 2>&1 || { sed 's/^/    /' "$dir/apt.log"; return 1; }
}
check "apt purges both packages" purge
# shellcheck disable=SC2016 # dpkg-query's own ${field}
check "dpkg knows neither any more" test -z "$(in_root dpkg-query -W -f '${db:Status-Abbrev}' vextor vextorlite 2>/dev/null | tr -d ' n')"

left_behind() {
    local path found=0
    while read -r path; do
        [[ $path == /. ]] && continue
        if [[ -d $root$path && ! -L $root$path ]]; then
            # A folder others use, or with others' files in it, stays.
            [[ -n $(ls -A "$root$path") ]] || in_root dpkg-query -S "$path" >/dev/null 2>&1 ||
                { echo "    left: $path"; found=1; }
        elif [[ -e $root$path || -L $root$path ]]; then
            echo "    left: $path"
            found=1
        fi
    done <"$dir/files"
    while read -r path; do
        echo "    left: ${path#"$root"}"
        found=1
    done < <(find "$root" -xdev \( -path "$root$home" -o -path "$root/tmp" -o -path "$root/proc" \) -prune \
        -o -iname '*vextor*' -print)
    return $found
}
check "nothing of either package is left outside the candidate's folders" left_behind
check "the candidate's folders stay" test -f "$root$home/.local/share/vextor/qeln09.mdb" -a \
    -f "$root$home/.local/share/vextorlite/qeln009.mdb"

echo "$passed passed, $failed failed ($((SECONDS - started)) s)"
[[ $failed -eq 0 ]]
