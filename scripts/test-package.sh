#!/usr/bin/env bash
# Checks the Debian packages made by scripts/package.sh as a packager and a user would:
#   1. lintian --pedantic finds no error and no warning;
#   2. steplog-cli alone (with steplog-data) installs, needs neither SDL nor OpenCV, runs from an
#      empty folder and an empty environment (bash completes its commands), and removes cleanly;
#   3. all three install, the app runs headless, a reinstall, an upgrade and the removal leave the
#      user's profiles alone, and nothing of the packages stays behind.
#   scripts/test-package.sh steplog-data_V_all.deb steplog-cli_V_ARCH.deb steplog_V_ARCH.deb
# Needs root (sudo is used when not root). Packages of these names installed before are removed.
set -euo pipefail
cd "$(dirname "$0")/.."
(($# >= 2)) || { echo "usage: scripts/test-package.sh DATA.deb CLI.deb [APP.deb]" >&2; exit 2; }
photo=$(realpath tests/data/recognition/typical-camera.jpg)
SUDO=""
if [ "$(id -u)" != 0 ]; then SUDO=sudo; fi
apt_get() { DEBIAN_FRONTEND=noninteractive $SUDO apt-get -o DPkg::Lock::Timeout=600 -y -qq "$@"; }
fail() { echo "test-package: $*" >&2; exit 1; }

data="" cli="" app=""
for deb in "$@"; do
  deb=$(realpath "$deb")
  case $(dpkg-deb -f "$deb" Package) in
    steplog-data) data=$deb ;;
    steplog-cli) cli=$deb ;;
    steplog) app=$deb ;;
    *) fail "$deb is not one of Steplog's packages" ;;
  esac
done
[ -n "$data" ] && [ -n "$cli" ] || fail "steplog-data and steplog-cli are needed"
version=$(dpkg-deb -f "$cli" Version)
packages=(steplog-data steplog-cli)
[ -n "$app" ] && packages+=(steplog)

work=$(mktemp -d)
cleanup() {
  apt_get remove "${packages[@]}" >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT
apt_get remove "${packages[@]}" >/dev/null 2>&1 || true

for deb in "$data" "$cli" ${app:+"$app"}; do
  echo "test-package: $(basename "$deb"), $(du -k "$deb" | cut -f1) KiB, Depends: $(dpkg-deb -f "$deb" Depends)"
done
if command -v lintian >/dev/null; then
  echo "test-package: lintian --pedantic"
  lintian --pedantic --fail-on error,warning --tag-display-limit 0 "$data" "$cli" ${app:+"$app"} ||
    fail "lintian found errors or warnings"
fi

# The installed copy alone: a fresh home, no build resources, run from an empty folder.
mkdir -p "$work/home" "$work/run"
cp "$photo" "$work/run/photo.jpg"
run() {
  (cd "$work/run" && env -i PATH=/usr/bin:/bin HOME="$work/home" LANG=C.UTF-8 SDL_VIDEODRIVER=dummy "$@")
}
profiles="$work/home/.local/share/steplog/Profiles"

# --- steplog-cli alone
apt_get install --no-install-recommends "$data" "$cli" >/dev/null
for f in /usr/bin/steplog-cli /usr/share/steplog/Tracklist.json /usr/share/steplog/neuralNetwork.json \
  /usr/share/man/man1/steplog-cli.1.gz /usr/share/bash-completion/completions/steplog-cli \
  /usr/share/doc/steplog-cli/copyright /usr/share/doc/steplog-data/copyright; do
  [ -e "$f" ] || fail "$f is missing"
done
[ ! -e /usr/bin/steplog ] || fail "steplog came with steplog-cli"
if ldd /usr/bin/steplog-cli | grep -Ei "libSDL|opencv"; then fail "steplog-cli links SDL or OpenCV"; fi
[ "$(run steplog-cli --version)" = "steplog-cli $version" ] || fail "steplog-cli --version is not $version"
run steplog-cli catalogue check >"$work/check.txt" || fail "catalogue check failed"
grep -q "^catalogue: /usr/share/steplog/Tracklist.json" "$work/check.txt" || fail "not the installed catalogue"
grep -E "^(tracks|charts):" "$work/check.txt"
run steplog-cli recognize --json photo.jpg >"$work/recognized.json" || fail "recognize failed"
cat "$work/recognized.json"
# The values the recognition tests expect of this photo (perfects greats goods bads misses maxCombo score).
read -r p g go b m c sc < <(awk '$1 == "typical-camera.jpg" { print $3, $4, $5, $6, $7, $8, $9 }' \
  tests/data/recognition/expected.tsv)
for want in "\"perfects\":$p," "\"greats\":$g," "\"goods\":$go," "\"bads\":$b," "\"misses\":$m," \
  "\"maxCombo\":$c," "\"score\":$sc,"; do
  grep -qF "$want" "$work/recognized.json" || fail "the fixture photo was not read as expected ($want)"
done
run steplog-cli profile create Smoke >/dev/null || fail "profile create failed"
ls "$profiles"/Smoke.* >/dev/null 2>&1 || fail "no profile file in $profiles"
# The installed completion, as bash loads it.
offered=$(run bash -c 'source /usr/share/bash-completion/completions/steplog-cli
  COMP_WORDS=(steplog-cli profile ""); COMP_CWORD=2; _steplog_cli; echo "${COMPREPLY[*]}"')
[ "$offered" = "create export list restore-generation" ] || fail "bash completes \"profile \" with \"$offered\""
before=$(cd "$profiles" && sha256sum -- *)
apt_get remove steplog-cli steplog-data >/dev/null
[ ! -e /usr/bin/steplog-cli ] && [ ! -e /usr/share/steplog ] && [ ! -e /usr/share/doc/steplog-cli ] ||
  fail "files left after removing steplog-cli"
[ "$(cd "$profiles" && sha256sum -- *)" = "$before" ] || fail "profile changed by the removal of steplog-cli"
echo "test-package: steplog-cli alone installed, ran from a clean folder and was removed: ok"
[ -n "$app" ] || exit 0

# --- all three
apt_get install --no-install-recommends "$data" "$cli" "$app" >/dev/null
for f in /usr/bin/steplog /usr/share/applications/org.steplog.Steplog.desktop \
  /usr/share/metainfo/org.steplog.Steplog.metainfo.xml /usr/share/icons/hicolor/48x48/apps/org.steplog.Steplog.png \
  /usr/share/man/man1/steplog.1.gz /usr/share/steplog/Fonts/DejaVuSans.ttf /usr/share/doc/steplog/copyright \
  /usr/share/steplog/screenshots/tracklist.png; do
  [ -e "$f" ] || fail "$f is missing"
done
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate /usr/share/applications/org.steplog.Steplog.desktop
fi
if command -v appstreamcli >/dev/null; then
  appstreamcli validate --no-net /usr/share/metainfo/org.steplog.Steplog.metainfo.xml >/dev/null
fi
[ "$(run steplog --version)" = "steplog $version" ] || fail "steplog --version is not $version"
run steplog --headless --frames 1 --screenshot "$work/run/first.png" >/dev/null 2>&1 || fail "steplog --headless failed"
[ -s "$work/run/first.png" ] || fail "no screenshot"
run steplog-cli profile list | grep -q "^Smoke" || fail "profile lost between the installs"
# The app writes the screen it showed and its filters when it quits: from here on, the profile as
# the app left it is what a reinstall, an upgrade and the removal must leave alone.
before=$(cd "$profiles" && sha256sum -- *)

# The player's profiles survive a reinstall (the same path an upgrade takes) and a removal.
apt_get install --reinstall --no-install-recommends "$data" "$cli" "$app" >/dev/null
run steplog-cli profile list | grep -q "^Smoke" || fail "profile lost on reinstall"
# An upgrade: the same packages as the next version.
next=()
for deb in "$data" "$cli" "$app"; do
  name=$(dpkg-deb -f "$deb" Package)
  dpkg-deb -R "$deb" "$work/next-$name"
  sed -i -e "s/^Version: .*/Version: $version+next/" -e "s/(= $version)/(= $version+next)/g" \
    "$work/next-$name/DEBIAN/control"
  dpkg-deb -Zgzip -z1 --root-owner-group -b "$work/next-$name" "$work/${name}_next.deb" >/dev/null
  next+=("$work/${name}_next.deb")
done
apt_get install --no-install-recommends "${next[@]}" >/dev/null
[ "$(dpkg-query -W -f='${Version}' steplog)" = "$version+next" ] || fail "upgrade did not install"
[ "$(cd "$profiles" && sha256sum -- *)" = "$before" ] || fail "profile changed by the upgrade"
run steplog-cli profile list | grep -q "^Smoke" || fail "profile lost on upgrade"
apt_get remove steplog steplog-cli steplog-data >/dev/null
for f in /usr/bin/steplog /usr/bin/steplog-cli /usr/share/steplog /usr/share/doc/steplog \
  /usr/share/bash-completion/completions/steplog-cli; do
  [ ! -e "$f" ] || fail "$f left after removal"
done
[ "$(cd "$profiles" && sha256sum -- *)" = "$before" ] || fail "profile changed by removal"
echo "test-package: all three installed, ran from a clean folder, kept the profiles through a reinstall, an upgrade and the removal: ok"
