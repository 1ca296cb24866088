#!/bin/bash
# Packages the binaries of this build tree with CPack (no second build),
# unpacks the packages into a temporary root and checks what an installed
# station gets: the program, its desktop entry, icon and skins, nothing in
# the data folder, the version, dependencies computed from the binaries, and
# lintian without errors.
#   package_test.sh BUILD_DIR VERSION
set -euo pipefail
BUILD=$1
VERSION=$2
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

(cd "$BUILD" && cpack -G DEB -B "$WORK/out" >"$WORK/cpack.log" 2>&1) || {
    cat "$WORK/cpack.log" >&2
    exit 1
}
DEB=$WORK/out/kalvet_${VERSION}_amd64.deb
BENCH_DEB=$WORK/out/kalvet-bench_${VERSION}_amd64.deb
for f in "$DEB" "$BENCH_DEB"; do
    [[ -f $f ]] || { ls "$WORK/out" >&2; echo "FAIL: no $(basename "$f")" >&2; exit 1; }
done

ROOT=$WORK/root
dpkg-deb -x "$DEB" "$ROOT"
[[ -x $ROOT/usr/bin/kalvet ]] || fail "no executable /usr/bin/kalvet"
[[ ! -e $ROOT/usr/bin/kalvet-bench ]] || fail "the bench is in the station's package"
DESKTOP=$ROOT/usr/share/applications/kalvet.desktop
[[ -f $DESKTOP ]] || fail "no desktop entry"
desktop-file-validate "$DESKTOP" || fail "desktop entry not valid"
grep -qx 'Name=Тестирование БУС' "$DESKTOP" || fail "desktop entry name"
grep -qx 'Icon=kalvet' "$DESKTOP" || fail "desktop entry icon"
grep -qx 'Exec=kalvet' "$DESKTOP" || fail "desktop entry command"
for size in 16 32 48 256; do
    icon=$ROOT/usr/share/icons/hicolor/${size}x${size}/apps/kalvet.png
    if [[ ! -f $icon ]]; then
        fail "no ${size}x${size} icon"
    elif [[ $(head -c 8 "$icon" | od -An -tx1 | tr -d ' \n') != 89504e470d0a1a0a ]]; then
        fail "${size}x${size} icon is no PNG"
    fi
done
[[ -d $ROOT/usr/share/kalvet/Skins ]] || fail "no skins folder"
ls "$ROOT"/usr/share/kalvet/Skins/*.qss >/dev/null 2>&1 || fail "no example skin"
# The data folder is made by postinst, never shipped: an upgrade must not
# overwrite a station's Kalvet.ini, Reports.ini or archives.
if [[ -e $ROOT/var ]]; then
    fail "files under /var: $(cd "$ROOT" && find var)"
fi
# (grep reads to the end: an early exit would break the pipe under pipefail.)
dpkg-deb -c "$DEB" | grep ' \./var/' >/dev/null && fail "the package lists /var"
dpkg-deb -I "$DEB" postinst >"$WORK/postinst" || fail "no postinst"
grep -q 'chmod 2775 /var/lib/Kalvet' "$WORK/postinst" || fail "postinst does not share the data folder"

# The unpacked program runs and says the version the package carries.
version_line=$(env -u DISPLAY -u WAYLAND_DISPLAY "$ROOT/usr/bin/kalvet" --version) ||
    fail "kalvet --version failed"
[[ $version_line == "Kalvet $VERSION" ]] || fail "--version said '$version_line', not 'Kalvet $VERSION'"
[[ $(dpkg-deb -f "$DEB" Version) == "$VERSION" ]] || fail "package version $(dpkg-deb -f "$DEB" Version)"
# "О программе" reads the stamp in the executable (GetFileVersion); stripping keeps it.
stamp=$(LC_ALL=C grep -aoE 'KALVET-FILE-VERSION:[0-9.]+;' "$ROOT/usr/bin/kalvet" | sort -u)
[[ $stamp == "KALVET-FILE-VERSION:$VERSION;" ]] || fail "version stamp in the executable: '$stamp'"

# Every library the binary links (NEEDED) is a dependency on the package
# that holds it, and there is no other but the data packages named after the
# binary (declared by hand: the binary cannot show them), each present.
check_depends() {
    local deb=$1 binary=$2
    shift 2
    local data_pkgs=("$@")
    local depends names
    depends=$(dpkg-deb -f "$deb" Depends)
    [[ -n $depends ]] || { fail "$(basename "$deb"): no Depends"; return; }
    names=$(tr ',' '\n' <<<"$depends" | sed 's/^ *//; s/[ |].*//')
    local needed_pkgs=()
    while read -r soname; do
        local path pkg
        path=$(ldconfig -p | awk -v s="$soname" '$1 == s && /x86-64/ && !found {print $NF; found = 1}')
        [[ -n $path ]] || { fail "$soname not found"; continue; }
        # dpkg knows a library by one of its paths (/lib or /usr/lib, the link or the file).
        pkg=$( (dpkg -S "$(readlink -f "$path")" || dpkg -S "$path") 2>/dev/null | sed -n '1s/:.*//p' || true)
        [[ -n $pkg ]] || { fail "no package holds $soname"; continue; }
        needed_pkgs+=("$pkg")
        grep -qxF "$pkg" <<<"$names" || fail "$(basename "$deb"): $soname ($pkg) not in Depends: $depends"
    done < <(readelf -d "$binary" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
    local name needed_list
    for name in "${data_pkgs[@]}"; do
        grep -qxF "$name" <<<"$names" || fail "$(basename "$deb"): $name not in Depends: $depends"
    done
    needed_list=$(printf '%s\n' "${needed_pkgs[@]}" "${data_pkgs[@]}")
    while read -r name; do
        grep -qxF "$name" <<<"$needed_list" || fail "$(basename "$deb"): $name in Depends but no library of the binary"
    done <<<"$names"
    echo "$(basename "$deb") Depends: $depends"
}
# Qt's own dialogs in Russian need Qt's translations.
check_depends "$DEB" "$ROOT/usr/bin/kalvet" qt6-translations-l10n

BENCH_ROOT=$WORK/bench-root
dpkg-deb -x "$BENCH_DEB" "$BENCH_ROOT"
[[ -x $BENCH_ROOT/usr/bin/kalvet-bench ]] || fail "no /usr/bin/kalvet-bench in kalvet-bench"
[[ ! -e $BENCH_ROOT/usr/bin/kalvet ]] || fail "the program is in the bench's package"
check_depends "$BENCH_DEB" "$BENCH_ROOT/usr/bin/kalvet-bench"

# lintian: errors fail the test; warnings are printed for the record.
if command -v lintian >/dev/null; then
    lintian --tag-display-limit 0 "$DEB" "$BENCH_DEB" >"$WORK/lintian.log" 2>&1 || true
    cat "$WORK/lintian.log"
    if grep -q '^E: ' "$WORK/lintian.log"; then
        fail "lintian found errors"
    fi
else
    fail "lintian is not installed (scripts/setup installs it)"
fi

if ((failures > 0)); then
    exit 1
fi
echo "package test passed: $(basename "$DEB"), $(basename "$BENCH_DEB")"
