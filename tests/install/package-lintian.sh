#!/bin/sh
# The Debian package of this build, made into a folder of its own, checked by lintian: no error and
# no warning (the overrides in packaging/lintian-overrides aside), and built hardened (bind-now,
# fortified calls).
set -eu
build="$1"
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
if ! command -v lintian >/dev/null 2>&1; then
    echo "lintian is not installed" >&2
    exit 77
fi
cd "$build"
cpack -G DEB -B "$out" >"$out/cpack.log" 2>&1 || { cat "$out/cpack.log" >&2; exit 1; }
deb=$(ls "$out"/*.deb)
lintian --fail-on error,warning "$deb"
# The program: every relocation resolved at start (BIND_NOW) and fortified libc calls.
mkdir "$out/tree"
dpkg-deb -x "$deb" "$out/tree"
readelf -d "$out/tree/usr/bin/quillwright" | grep -Eq 'BIND_NOW|FLAGS_1.*NOW' || { echo "not built with bind-now" >&2; exit 1; }
readelf -s --wide "$out/tree/usr/bin/quillwright" | grep -q '__.*_chk' || { echo "not built with fortify" >&2; exit 1; }
