#!/usr/bin/env bash
# Makes what a party hands out, in dist/: vesk2002_<version>_<arch>.deb (the two programs, the
# desktop entry, the icons and the manual pages, all under /usr) and vesk2002-<version>-web.tar.gz
# (the browser build's site, with gzip copies of vesk2002.wasm and vesk2002.js for hosts that serve
# those). The version is what `vesk2002 --version` prints.
#
# The .deb is the build's own `cmake --install` staged under /usr and packed by dpkg-deb, with
# Debian's tools for its control file (dpkg-shlibdeps works out Depends, dpkg-gencontrol writes
# it), rather than CPack's DEB generator: the install rules stay the one list of what is
# installed, and what Debian asks beyond them (stripped programs, compressed manual pages, the
# copyright file and changelog) is a line each here instead of package-only install rules.
# Usage: scripts/package.sh [--native-build DIR] [--site DIR] [--out DIR]
#   --native-build: a Release build whose programs are packaged as they are (default:
#                   build-package, configured and built here without tests or benchmarks)
#   --site:         a site folder made by scripts/build-web.sh, packed as it is (default: built
#                   here from the native build into <native build>/web)
#   --out:          where the two files go (default: dist)
# Exits with 3 when the native build is not a plain Release build, which it never packages.
set -euo pipefail
umask 022

native=""
site=""
out=""
while (($#)); do
    case "$1" in
        --native-build) native=$(realpath -m "$2"); shift 2 ;;
        --site) site=$(realpath -m "$2"); shift 2 ;;
        --out) out=$(realpath -m "$2"); shift 2 ;;
        *) echo "usage: $0 [--native-build DIR] [--site DIR] [--out DIR]" >&2; exit 2 ;;
    esac
done
cd "$(dirname "$0")/.."
out=${out:-dist}

scripts/install-packages.sh --package
if [[ -z "$native" ]]; then
    native=build-package
    launcher=()
    if command -v ccache >/dev/null; then
        launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache -DCMAKE_C_COMPILER_LAUNCHER=ccache)
    fi
    cmake -S . -B "$native" -DCMAKE_BUILD_TYPE=Release -DVESK_TESTS=OFF -DVESK_BENCH=OFF \
        -DVESK_FUZZ=OFF -DVESK_SANITIZE= "${launcher[@]}" >/dev/null
    cmake --build "$native" --target vesk2002 vesk-capture -j"$(nproc)"
fi
# A package of a debugging or sanitizer build would be a slow one that needs libraries its
# Depends never names.
cache="$native/CMakeCache.txt"
if ! grep -qx "CMAKE_BUILD_TYPE:STRING=Release" "$cache" ||
    ! grep -qx "VESK_SANITIZE:STRING=" "$cache" || ! grep -qx "VESK_FUZZ:BOOL=OFF" "$cache"; then
    echo "package: $native is not a plain Release build" >&2
    exit 3
fi
if [[ -z "$site" ]]; then
    scripts/build-web.sh --native-build "$native" --out "$native/web"
    site="$native/web/site"
fi
for file in index.html vesk2002.js vesk2002.wasm; do
    [[ -f "$site/$file" ]] || { echo "package: $site has no $file" >&2; exit 1; }
done

# Every date inside the two files is the last commit's, so the same tree packs the same bytes.
if [[ -z "${SOURCE_DATE_EPOCH:-}" ]]; then
    SOURCE_DATE_EPOCH=$(git log -1 --format=%ct 2>/dev/null || date +%s)
fi
export SOURCE_DATE_EPOCH

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# dpkg's tools expect the layout of a Debian source tree: debian/control, debian/changelog and the
# package's root in debian/vesk2002.
mkdir "$work/debian"
root="$work/debian/vesk2002"
DESTDIR="$root" cmake --install "$native" --prefix /usr >/dev/null
outside=$(find "$root" -mindepth 1 -maxdepth 1 ! -name usr)
if [[ -n "$outside" ]]; then
    echo "package: the install puts files outside /usr: $outside" >&2
    exit 1
fi

version=$("$root/usr/bin/vesk2002" --version)
version=${version#vesk2002 }
# A native package's version: no revision, nothing dpkg would read differently.
if [[ ! "$version" =~ ^[0-9][A-Za-z0-9.+~]*$ ]]; then
    echo "package: '$version' is not a version dpkg accepts" >&2
    exit 1
fi

# Debian's place for a game is /usr/games (its manual page is already in section 6, games);
# vesk-capture is a tool and stays in /usr/bin.
mkdir "$root/usr/games"
mv "$root/usr/bin/vesk2002" "$root/usr/games/"
programs=("$root/usr/games/vesk2002" "$root/usr/bin/vesk-capture")
strip --strip-unneeded --remove-section=.comment --remove-section=.note "${programs[@]}"
find "$root/usr/share/man" -type f -exec gzip -9n {} +

doc="$root/usr/share/doc/vesk2002"
mkdir -p "$doc"
years=$(date -u -d "@$SOURCE_DATE_EPOCH" +%Y)
first=$(git log --reverse --format=%cd --date=format:%Y 2>/dev/null | head -n 1 || true)
if [[ -n "$first" && "$first" != "$years" ]]; then
    years="$first-$years"
fi
sed "s/@YEARS@/$years/" packaging/copyright >"$doc/copyright"
cp packaging/control "$work/debian/control"
maintainer=$(sed -n 's/^Maintainer: //p' packaging/control)
commit=$(git rev-parse --short HEAD 2>/dev/null || echo "an unversioned tree")
cat >"$work/debian/changelog" <<CHANGELOG
vesk2002 ($version) unstable; urgency=medium

  * Built by scripts/package.sh from $commit.

 -- $maintainer  $(date -u -R -d "@$SOURCE_DATE_EPOCH")
CHANGELOG
gzip -9n <"$work/debian/changelog" >"$doc/changelog.gz"

# dpkg-shlibdeps finds the package's root by its DEBIAN folder.
mkdir "$root/DEBIAN"
(
    cd "$work"
    dpkg-shlibdeps -Tdebian/substvars "${programs[@]#"$work/"}"
    dpkg-gencontrol -pvesk2002 -Tdebian/substvars -Pdebian/vesk2002 -fdebian/files
)
(cd "$root" && find usr -type f -print0 | LC_ALL=C sort -z | xargs -0 md5sum) \
    >"$root/DEBIAN/md5sums"
arch=$(sed -n 's/^Architecture: //p' "$root/DEBIAN/control")

mkdir -p "$out"
deb="$out/vesk2002_${version}_${arch}.deb"
dpkg-deb --root-owner-group --build "$root" "$deb" >/dev/null

name="vesk2002-$version-web"
mkdir "$work/$name"
cp -r "$site"/. "$work/$name/"
gzip -9nk "$work/$name/vesk2002.wasm" "$work/$name/vesk2002.js"
# A web server has nothing to run here (the linker leaves the .wasm executable).
find "$work/$name" -type d -exec chmod 0755 {} +
find "$work/$name" -type f -exec chmod 0644 {} +
tar --sort=name --mtime="@$SOURCE_DATE_EPOCH" --owner=0 --group=0 --numeric-owner \
    -C "$work" -cf - "$name" | gzip -9n >"$out/$name.tar.gz"

echo "package: $deb"
echo "package: $out/$name.tar.gz"
