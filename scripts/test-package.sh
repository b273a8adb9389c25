#!/usr/bin/env bash
# Installs the Debian package made by scripts/package.sh on this machine, runs the installed copy
# as a new user would (a clean folder, a clean home, nothing of the build around), checks that
# reinstalling, upgrading and removing it leave the user's profiles alone, and removes it again.
#   scripts/test-package.sh steplog_VERSION_ARCH.deb
# Needs root (sudo is used when not root). A steplog package installed before is removed too.
set -euo pipefail
cd "$(dirname "$0")/.."
deb=$(realpath "${1:?usage: scripts/test-package.sh steplog_VERSION_ARCH.deb}")
photo=$(realpath tests/data/recognition/typical-camera.jpg)
SUDO=""
if [ "$(id -u)" != 0 ]; then SUDO=sudo; fi
apt_get() { DEBIAN_FRONTEND=noninteractive $SUDO apt-get -o DPkg::Lock::Timeout=600 -y -qq "$@"; }

work=$(mktemp -d)
cleanup() {
  apt_get remove steplog >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "test-package: $*" >&2; exit 1; }

version=$(dpkg-deb -f "$deb" Version)
echo "test-package: $(basename "$deb"), $(du -k "$deb" | cut -f1) KiB"
echo "test-package: Depends: $(dpkg-deb -f "$deb" Depends)"
apt_get install --no-install-recommends "$deb" >/dev/null
dpkg-query -W -f='${Status}\n' steplog | grep -q "install ok installed" || fail "not installed"
for f in /usr/bin/steplog /usr/bin/steplog-cli /usr/share/steplog/Tracklist.json \
  /usr/share/steplog/neuralNetwork.json /usr/share/applications/org.steplog.Steplog.desktop \
  /usr/share/metainfo/org.steplog.Steplog.metainfo.xml \
  /usr/share/icons/hicolor/48x48/apps/org.steplog.Steplog.png /usr/share/man/man1/steplog.1.gz \
  /usr/share/man/man1/steplog-cli.1.gz /usr/share/steplog/Fonts/DejaVuSans.ttf; do
  [ -e "$f" ] || fail "$f is missing"
done
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate /usr/share/applications/org.steplog.Steplog.desktop
fi
if command -v appstreamcli >/dev/null; then
  appstreamcli validate --no-net /usr/share/metainfo/org.steplog.Steplog.metainfo.xml >/dev/null
fi

# The installed copy alone: a fresh home, no build resources, run from an empty folder.
mkdir -p "$work/home" "$work/run"
cp "$photo" "$work/run/photo.jpg"
run() {
  (cd "$work/run" && env -i PATH=/usr/bin:/bin HOME="$work/home" LANG=C.UTF-8 SDL_VIDEODRIVER=dummy "$@")
}
[ "$(run steplog --version)" = "steplog $version" ] || fail "steplog --version is not $version"
[ "$(run steplog-cli --version)" = "steplog-cli $version" ] || fail "steplog-cli --version is not $version"
run steplog-cli catalogue check >"$work/check.txt" || fail "catalogue check failed"
grep -q "^catalogue: /usr/share/steplog/Tracklist.json" "$work/check.txt" || fail "not the installed catalogue"
grep -E "^(tracks|charts):" "$work/check.txt"
run steplog --headless --frames 1 --screenshot "$work/run/first.png" >/dev/null 2>&1 || fail "steplog --headless failed"
[ -s "$work/run/first.png" ] || fail "no screenshot"
run steplog-cli recognize --json photo.jpg >"$work/recognized.json" || fail "recognize failed"
cat "$work/recognized.json"
# The values the recognition tests expect of this photo (perfects greats goods bads misses maxCombo score).
read -r p g go b m c sc < <(awk '$1 == "typical-camera.jpg" { print $3, $4, $5, $6, $7, $8, $9 }' \
  tests/data/recognition/expected.tsv)
for want in "\"perfects\":$p," "\"greats\":$g," "\"goods\":$go," "\"bads\":$b," "\"misses\":$m," \
  "\"maxCombo\":$c," "\"score\":$sc,"; do
  grep -qF "$want" "$work/recognized.json" || fail "the fixture photo was not read as expected ($want)"
done

# The player's profiles survive a reinstall (the same path an upgrade takes) and a removal.
run steplog-cli profile create Smoke >/dev/null || fail "profile create failed"
profiles="$work/home/.local/share/steplog/Profiles"
ls "$profiles"/Smoke.* >/dev/null 2>&1 || fail "no profile file in $profiles"
before=$(cd "$profiles" && sha256sum -- *)
apt_get install --reinstall --no-install-recommends "$deb" >/dev/null
run steplog-cli profile list | grep -q "^Smoke" || fail "profile lost on reinstall"
# An upgrade: the same package as the next version.
dpkg-deb -R "$deb" "$work/next"
sed -i "s/^Version: .*/Version: $version+next/" "$work/next/DEBIAN/control"
dpkg-deb -Zgzip -z1 --root-owner-group -b "$work/next" "$work/steplog_next.deb" >/dev/null
apt_get install --no-install-recommends "$work/steplog_next.deb" >/dev/null
[ "$(dpkg-query -W -f='${Version}' steplog)" = "$version+next" ] || fail "upgrade did not install"
[ "$(cd "$profiles" && sha256sum -- *)" = "$before" ] || fail "profile changed by the upgrade"
run steplog-cli profile list | grep -q "^Smoke" || fail "profile lost on upgrade"
apt_get remove steplog >/dev/null
[ ! -e /usr/bin/steplog ] && [ ! -e /usr/share/steplog ] || fail "files left after removal"
[ "$(cd "$profiles" && sha256sum -- *)" = "$before" ] || fail "profile changed by removal"
echo "test-package: installed, ran from a clean folder, kept the profiles through a reinstall, an upgrade and the removal: ok"
