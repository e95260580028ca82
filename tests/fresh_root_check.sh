#!/usr/bin/env bash
# A new machine, as a lab's Debian PC is: a fresh Debian 12 root made with debootstrap (minbase, from
# the mirror apt uses here), with nothing in it but what the project's own scripts install. In it,
# scripts/setup.sh alone installs the packages and builds the program and its tests; then the program
# is started there on the simulated amplifier, headless, and interrupted: status 0, "Cleaned up. Done."
# A failure names what could not be found (a package, a CMake package, a header, a command).
#
# Needs root (debootstrap, chroot, mounts) and the network to the mirror. The root's /proc and /dev
# are mounted in a mount namespace of this check's own (unshare), so they go with it on any way out;
# a trap unmounts whatever is still there besides. The pristine debootstrap result may be kept
# between runs on one machine, as a tar in ALIGNMENT_FRESH_ROOT_CACHE (default
# ~/.cache/alignment_view); what a run installs into the root is never kept.
# Usage: tests/fresh_root_check.sh [--suite] [work-dir]   (default: build-fresh-root/, emptied first;
# the root in it is removed after a pass, its logs kept)
# --suite: also runs the whole test command (scripts/test.sh) in the root, after the program's run;
# not part of CI (the main stages run the suite), as long as the test command takes.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
suite_too=0
if [ "${1:-}" = --suite ]; then
    suite_too=1
    shift
fi
work=${1:-"$root/build-fresh-root"}
cache=${ALIGNMENT_FRESH_ROOT_CACHE:-"${HOME:-/root}/.cache/alignment_view"}
suite=bookworm
rootfs="$work/root"
start=$SECONDS

fail() {
    echo "fresh root: $*" >&2
    exit 1
}
[ "$(id -u)" -eq 0 ] || fail "needs root (debootstrap, chroot and mounts)"

# Unmounts whatever is still mounted under the root, deepest first.
unmount_all() {
    local mounts
    mounts=$(awk -v r="$rootfs" '$2 == r || index($2, r "/") == 1 { print $2 }' /proc/self/mounts | sort -r)
    for m in $mounts; do umount -l "$m" 2>/dev/null || true; done
}
trap unmount_all EXIT

"$root/scripts/install-packages.sh" "fresh root check" debootstrap util-linux tar

# The mirror apt uses here: the first Debian archive in the machine's own sources.
mirror=$(
    {
        grep -hs -E '^\s*URIs:' /etc/apt/sources.list.d/*.sources | sed -E 's/^\s*URIs:\s*//' | tr ' ' '\n' || true
        grep -hs -E '^\s*deb\s' /etc/apt/sources.list /etc/apt/sources.list.d/*.list |
            sed -E 's/^\s*deb\s+(\[[^]]*\]\s+)?//' | cut -d' ' -f1 || true
    } | grep -v -- '-security' | head -n 1 || true
)
[ -n "$mirror" ] || fail "no Debian mirror in /etc/apt/sources.list or /etc/apt/sources.list.d/"

unmount_all
# Never across a mount: should one be left under the root, its files are not removed.
rm -rf --one-file-system "$work"
mkdir -p "$rootfs" "$cache"
pristine="$cache/debian12-minbase-$(printf '%s' "$mirror $suite" | sha256sum | cut -c1-12).tar"
if [ -f "$pristine" ]; then
    echo "fresh root: the pristine Debian 12 minbase root from $pristine"
    tar -C "$rootfs" -xf "$pristine"
else
    echo "fresh root: debootstrap --variant=minbase $suite from $mirror"
    debootstrap --variant=minbase "$suite" "$rootfs" "$mirror" >"$work/debootstrap.log" 2>&1 ||
        { tail -n 30 "$work/debootstrap.log" >&2; fail "debootstrap failed (log: $work/debootstrap.log)"; }
    tar -C "$rootfs" -cf "$pristine.partial" . && mv "$pristine.partial" "$pristine"
fi
made=$SECONDS

# The machine's own package sources (the same mirror, its updates and security), its name server, and
# the project as its working tree has it (tracked files and new ones not ignored).
rm -f "$rootfs/etc/apt/sources.list"
for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
    [ -f "$f" ] && cp "$f" "$rootfs$f"
done
cp -L /etc/resolv.conf "$rootfs/etc/resolv.conf"
mkdir -p "$rootfs/src/alignment_view"
git -C "$root" ls-files -z --cached --others --exclude-standard | (cd "$root" && tar --null -T - -cf -) | tar -C "$rootfs/src/alignment_view" -xf -

# Runs a command in the root with a clean environment, /proc and /dev mounted in a private namespace.
in_root() {
    unshare --mount --propagation private -- bash -c '
        set -e
        rootfs=$1
        shift
        mount -t proc proc "$rootfs/proc"
        mount --rbind /dev "$rootfs/dev"
        mount -t tmpfs tmpfs "$rootfs/tmp"
        mount -t sysfs sysfs "$rootfs/sys"
        exec chroot "$rootfs" /usr/bin/env -i HOME=/root LANG=C.UTF-8 TERM=dumb \
            PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin "$@"
    ' _ "$rootfs" "$@"
}

echo "fresh root: scripts/setup.sh alone installs and builds (log: $work/setup.log)"
if ! in_root bash -c 'cd /src/alignment_view && ALIGNMENT_WARNINGS_AS_ERRORS=ON scripts/setup.sh build' \
    >"$work/setup.log" 2>&1; then
    tail -n 40 "$work/setup.log" >&2
    missing=$(grep -E -o "Could NOT find [A-Za-z0-9_:]+[^)]*\)?|Could not find a package configuration file provided by \"[^\"]+\"|Unable to locate package [^ ]+|fatal error: [^:]+: No such file or directory|[A-Za-z0-9_.+-]+: (command )?not found" \
        "$work/setup.log" | sort -u | head -n 10 || true)
    [ -z "$missing" ] || { echo "fresh root: what could not be found:" >&2; printf '  %s\n' "$missing" >&2; }
    fail "scripts/setup.sh failed in a fresh Debian 12 root"
fi
grep -E '^Installing missing packages' "$work/setup.log" | sed 's/^/  /'
built=$SECONDS
[ -x "$rootfs/src/alignment_view/build/bin/alignment_view" ] || fail "no build/bin/alignment_view after scripts/setup.sh"
tests=$(find "$rootfs/src/alignment_view/build" -maxdepth 3 -type f -name '*_tests' -perm -u+x | wc -l)
((tests > 0)) || fail "scripts/setup.sh built no test program"
echo "fresh root: built the program and $tests test programs"

in_root /src/alignment_view/tests/program_start_check.sh /src/alignment_view/build/bin "fresh root" ||
    fail "the program built in the fresh root did not start and shut down cleanly"
ran=$SECONDS
if ((suite_too)); then
    echo "fresh root: the test command (log: $work/test.log)"
    in_root bash -c 'cd /src/alignment_view && scripts/test.sh' >"$work/test.log" 2>&1 ||
        { tail -n 60 "$work/test.log" >&2; fail "scripts/test.sh failed in the fresh root"; }
    echo "fresh root: the test command passed in $((SECONDS - ran)) s"
fi
# The root is no longer needed (a failure keeps it, to look into); its logs stay.
unmount_all
rm -rf --one-file-system "$rootfs"
echo "fresh root check passed: root $((made - start)) s, set-up and build $((built - made)) s," \
    "program run $((ran - built)) s."
