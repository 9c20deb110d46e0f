#!/usr/bin/env bash
# scripts/package.sh on this build and the web fixture's site (nothing is built again): the .deb
# passes lintian, holds what `cmake --install` lays out plus Debian's additions, depends on the
# packages of every library its programs load, and apt would install it; installed, its programs
# run, and removed, nothing of it is left. The site archive, unpacked and served by python3's
# http.server, passes the browser's still frame at 10 s.
#
# It installs into a scratch root (dpkg --root), never into this machine's own system: the suite
# also runs as root where the machine is not throwaway (the shared development machine, where
# several clones run it at the same time and would install and remove the one package under each
# other), and a scratch root goes whole however the test ends. Its dpkg database holds this
# machine's entries of the packages Depends names, so dpkg checks they are installed in the
# versions asked for.
# Usage: package_test.sh BUILD_DIR WEB_DIR (run from the repository root)
set -euo pipefail
build=$(realpath "$1")
web=$(realpath "$2")
scratch=$(mktemp -d)
server=""
trap '[[ -z $server ]] || kill "$server" 2>/dev/null || true; rm -rf "$scratch"' EXIT
fail() {
    echo "$*"
    exit 1
}

# scripts/package.sh packages only a plain Release build (3 otherwise): in a debugging or
# sanitizer build of the suite there is nothing to check.
status=0
scripts/package.sh --native-build "$build" --site "$web/site" --out "$scratch/dist" >/dev/null ||
    status=$?
if [[ $status -eq 3 ]]; then
    exit 77
fi
[[ $status -eq 0 ]] || fail "scripts/package.sh failed ($status)"
debs=("$scratch"/dist/*.deb)
deb="${debs[0]}"
version=$(dpkg-deb -f "$deb" Version)
arch=$(dpkg --print-architecture)
[[ ${#debs[@]} -eq 1 && "$deb" == "$scratch/dist/vesk2002_${version}_$arch.deb" ]] ||
    fail "unexpected packages: ${debs[*]}"
archive="$scratch/dist/vesk2002-$version-web.tar.gz"
[[ -f "$archive" ]] || fail "no $archive"

# Allowed warnings:
# - package-section-games-but-has-usr-bin: vesk-capture, which renders the show to video files and
#   sound, is a tool (its manual page is in section 1); the show itself is in /usr/games.
lintian --fail-on error,warning --suppress-tags package-section-games-but-has-usr-bin "$deb" ||
    fail "lintian rejects the package"
[[ $(dpkg-deb -f "$deb" Section) == games ]] || fail "not in section games"

# The files: what `cmake --install` lays out, the show moved to /usr/games, the manual pages
# compressed, and the copyright file and changelog.
prefix="$scratch/prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null
expected=$( (cd "$prefix" && find . -type f | sed -e 's|^\./|/usr/|' \
    -e 's|^/usr/bin/vesk2002$|/usr/games/vesk2002|' -e 's|^/usr/share/man/.*|&.gz|'
    printf '%s\n' /usr/share/doc/vesk2002/copyright /usr/share/doc/vesk2002/changelog.gz) |
    sort)
found=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ {print substr($6, 2)}' | sort)
[[ "$found" == "$expected" ]] ||
    fail "the package's files differ from the install's:" \
        "$(diff <(echo "$expected") <(echo "$found"))"

# Depends names the package of every library the programs load themselves.
root="$scratch/root"
dpkg-deb -x "$deb" "$scratch/contents"
depends=$(dpkg-deb -f "$deb" Depends)
depends_names=$(tr ',|' '\n\n' <<<"$depends" | awk '{print $1}')
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
libraries=$(for program in usr/games/vesk2002 usr/bin/vesk-capture; do
    objdump -p "$scratch/contents/$program" | awk '$1 == "NEEDED" {print $2}'
done | sort -u)
for library in $libraries; do
    # Either path, as the machine's /lib is merged into /usr or not.
    owner=$(dpkg -S "/lib/$multiarch/$library" "/usr/lib/$multiarch/$library" 2>/dev/null |
        grep -v '^diversion' | cut -d: -f1 | sort -u || true)
    [[ -n "$owner" ]] || fail "no package owns $library"
    grep -qxF "$owner" <<<"$depends_names" || fail "Depends ($depends) lacks $owner ($library)"
done
apt-get install --simulate "$deb" 2>&1 | grep -q "^Inst vesk2002 " ||
    fail "apt would not install it"

# The scratch root's dpkg database: this machine's entries of the packages Depends names, an
# empty file list each (their files are this machine's, outside the root).
admin="$root/var/lib/dpkg"
mkdir -p "$admin/info" "$admin/updates" "$admin/triggers"
touch "$admin/available" "$admin/status"
for package in $depends_names; do
    if dpkg-query -s "$package" >/dev/null 2>&1; then
        dpkg-query -s "$package" >>"$admin/status"
        echo >>"$admin/status"
        touch "$admin/info/$(dpkg-query -W -f='${binary:Package}' "$package").list"
    fi
done
dpkg=(dpkg --root="$root" --log=/dev/null)
if [[ $(id -u) -ne 0 ]]; then
    dpkg=(fakeroot "${dpkg[@]}" --force-not-root)
fi
# dpkg looks for ldconfig and start-stop-daemon on the PATH before it installs anything.
export PATH="$PATH:/usr/sbin:/sbin"
"${dpkg[@]}" -i "$deb" >/dev/null

[[ -f "$root/usr/share/applications/vesk2002.desktop" ]] || fail "no desktop entry"
desktop-file-validate "$root/usr/share/applications/vesk2002.desktop"
icons=$(cd "$root/usr/share/icons/hicolor" && ls -- */apps/vesk2002.png | wc -l)
[[ $icons -ge 1 ]] || fail "no icon in the hicolor theme"
[[ $("$root/usr/games/vesk2002" --version) == "vesk2002 $version" ]] ||
    fail "the installed show does not say its version"
# The installed capture draws the same frame as the build's.
"$root/usr/bin/vesk-capture" show --at 9 --size 64x48 --out "$scratch/installed" >/dev/null
"$build/tools/capture/vesk-capture" show --at 9 --size 64x48 --out "$scratch/built" >/dev/null
cmp "$scratch/installed/at_9.000.png" "$scratch/built/at_9.000.png"

"${dpkg[@]}" -r vesk2002 >/dev/null
if "${dpkg[@]}" -L vesk2002 >/dev/null 2>&1; then
    fail "dpkg still lists vesk2002's files"
fi
left=$(find "$root" -mindepth 1 -path "$root/var" -prune -o -print)
[[ -z "$left" ]] || fail "left behind: $left"
echo "package $(basename "$deb") ok"

# The site archive: one folder, the fixture's site with gzip copies of the .wasm and the .js.
mkdir "$scratch/site"
tar -xzf "$archive" -C "$scratch/site"
site="$scratch/site/vesk2002-$version-web"
[[ $(ls "$scratch/site") == "vesk2002-$version-web" ]] ||
    fail "the archive holds $(ls "$scratch/site")"
for file in vesk2002.wasm vesk2002.js; do
    gzip -dc "$site/$file.gz" | cmp - "$site/$file"
done
diff -r -x vesk2002.wasm.gz -x vesk2002.js.gz "$web/site" "$site"

if [[ ! -x /usr/bin/chromium ]]; then
    echo "chromium is not installed: the archive's site is not played"
    exit 77
fi
python3 -u -m http.server --bind 127.0.0.1 --directory "$site" 0 >"$scratch/server.log" 2>&1 &
server=$!
port=""
for _ in $(seq 1 100); do
    port=$(sed -n 's/^Serving HTTP on .* port \([0-9]*\) .*/\1/p' "$scratch/server.log")
    [[ -n "$port" ]] && break
    sleep 0.1
done
[[ -n "$port" ]] || fail "python3 -m http.server did not start: $(cat "$scratch/server.log")"
VESK_SITE_URL="http://127.0.0.1:$port" VESK_STILL_TIMES=10 \
    bash tests/web/run.sh still_frames "$build" "$web"
echo "site archive $(basename "$archive") ok"
