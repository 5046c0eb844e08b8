#!/usr/bin/env bash
# Checks the Debian package that scripts/package wrote, then installs it into this system with
# apt as a user would: the files are where the desktop looks and pass their validators, both
# programs run (the window on an Xvfb X server), and purging the package leaves none of its
# files behind. Installing needs root or sudo; without either that part is skipped, saying so.
#   check_package.sh PACKAGE.deb
set -euo pipefail
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# Run by itself inside the X server: starts the installed program and waits up to 30 seconds
# for its main window.
if [[ ${1:-} == --window ]]; then
  log=$2
  kelvo >"$log" 2>&1 &
  pid=$!
  for _ in $(seq 60); do
    if xwininfo -root -tree | grep -q '"Kelvo v[0-9].*("kelvo" "Kelvo")'; then
      kill "$pid"
      wait "$pid" 2>/dev/null || true
      exit 0
    fi
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.5
  done
  kill "$pid" 2>/dev/null || true
  exit 1
fi

deb=$(realpath "$1")
version=$(dpkg-deb -f "$deb" Version)

# The archive: every entry owned by root, folders and files with the usual modes, and only
# the programs executable.
while read -r mode owner _ _ _ path; do
  case $mode:$path in
    d*) expected=drwxr-xr-x ;;
    -*:./usr/bin/*) expected=-rwxr-xr-x ;;
    *) expected=-rw-r--r-- ;;
  esac
  [[ $mode == "$expected" && $owner == root/root ]] || fail "$path is $mode $owner, not $expected root/root"
done < <(dpkg-deb -c "$deb")

# The control fields: the libraries come from dpkg-shlibdeps, ffmpeg is only recommended.
field() { dpkg-deb -f "$deb" "$1"; }
[[ $(field Package) == kelvo && $(field Section) == video ]] || fail "not package kelvo in section video"
[[ $(field Maintainer) == *" <"*@*">" ]] || fail "Maintainer: $(field Maintainer)"
[[ $(field Recommends) == ffmpeg ]] || fail "Recommends: $(field Recommends)"
for library in libqt6widgets6 libsqlite3-0 libcurl4 libqt6keychain1; do
  [[ $(field Depends) == *"$library "* ]] || fail "Depends lacks $library: $(field Depends)"
done
[[ $(field Depends) != *ffmpeg* ]] || fail "ffmpeg must not be a hard dependency"
description=$(field Description)
[[ $(wc -l <<<"$description") -gt 3 && $description != *'&quot;'* ]] || fail "Description: $description"
[[ $deb == */kelvo_${version}_$(dpkg --print-architecture).deb ]] || fail "file name $deb"

sudo=()
if [[ $(id -u) -ne 0 ]]; then
  if ! command -v sudo >/dev/null; then
    [[ $failures -eq 0 ]] || exit 1
    echo "SKIPPED: installing the package needs root or sudo (checked the archive only)"
    exit 0
  fi
  sudo=(sudo)
fi
apt=("${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -y -q -o DPkg::Lock::Timeout=300)
installed() { [[ $(dpkg-query -W -f='${Status}' kelvo 2>/dev/null) == *" installed" ]]; }
known() { [[ -n $(dpkg-query -W -f='${Status}' kelvo 2>/dev/null | grep -v not-installed) ]]; }
# The test removes what it installs: it must not take away a Kelvo that someone put here.
if known; then
  echo "FAIL: a kelvo package is on this system already; this test installs and purges the" \
    "package, so remove it first (apt-get purge kelvo)" >&2
  exit 1
fi

work=$(mktemp -d)
cleanup() {
  known && "${apt[@]}" purge kelvo >/dev/null 2>&1
  rm -rf "$work"
}
trap cleanup EXIT

if ! "${apt[@]}" install "$deb" >"$work/apt.log" 2>&1; then
  cat "$work/apt.log" >&2
  echo "FAIL: apt-get install $deb" >&2
  exit 1
fi
installed || fail "kelvo is not installed after apt-get install"
[[ $(dpkg-query -W -f='${Version}' kelvo) == "$version" ]] || fail "the installed version is not $version"
dpkg-query -L kelvo >"$work/files"

for program in kelvo kelvo-cli; do
  [[ $(command -v $program) == /usr/bin/$program ]] || fail "$program is not /usr/bin/$program"
  [[ $(stat -c '%a %U:%G' /usr/bin/$program) == "755 root:root" ]] || fail "/usr/bin/$program: wrong mode or owner"
done
desktop=$(grep -m1 '^/usr/share/applications/.*\.desktop$' "$work/files") || fail "no launcher entry installed"
if [[ -n $desktop ]]; then
  complaints=$(desktop-file-validate "$desktop" 2>&1) || fail "desktop-file-validate $desktop"
  [[ -z $complaints ]] || fail "desktop-file-validate: $complaints"
fi
metainfo=$(grep -m1 '^/usr/share/metainfo/.*\.metainfo\.xml$' "$work/files") || fail "no AppStream file installed"
if [[ -n $metainfo ]]; then
  appstreamcli validate --no-net "$metainfo" >"$work/appstream.log" 2>&1 ||
    fail "appstreamcli validate: $(cat "$work/appstream.log")"
fi
for icon in scalable/apps/kelvo.svg 48x48/apps/kelvo.png 256x256/apps/kelvo.png; do
  [[ -f /usr/share/icons/hicolor/$icon ]] || fail "no icon $icon"
done
doc=/usr/share/doc/kelvo
grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/$' $doc/copyright ||
  fail "$doc/copyright is not machine-readable"
[[ $(gzip -dc $doc/changelog.gz | dpkg-parsechangelog -l - -S Version 2>&1) == "$version" ]] ||
  fail "$doc/changelog.gz does not describe version $version"

# The installed programs, with a home and data folder of their own.
export HOME=$work/home XDG_DATA_HOME=$work/home/.local/share XDG_CONFIG_HOME=$work/home/.config \
  XDG_CACHE_HOME=$work/home/.cache XDG_RUNTIME_DIR=$work/run KELVO_DATA_DIR=$work/data LANG=C.UTF-8
unset QT_QPA_PLATFORM
mkdir -p "$HOME"
mkdir -m 700 "$XDG_RUNTIME_DIR"
info=$(kelvo-cli info 2>"$work/cli.log") || fail "kelvo-cli info: $(cat "$work/cli.log")"
[[ $info == "Kelvo: ${version%.*} (Build ${version##*.})"$'\n'* ]] || fail "kelvo-cli info printed: $info"
[[ $info == *$'\n'"Data path: $KELVO_DATA_DIR/" ]] || fail "kelvo-cli info names another data path: $info"
detected=$(kelvo-cli detect The.Flash.2014.S01E02.720p.mkv 2>"$work/cli.log") ||
  fail "kelvo-cli detect: $(cat "$work/cli.log")"
IFS=$'\t' read -r _ title season episode _ <<<"$detected"
[[ $title == "the flash (2014)" && $season == 1 && $episode == 2 ]] || fail "kelvo-cli detect printed: $detected"
if ! xvfb-run -a -s "-screen 0 1600x1000x24" dbus-run-session -- bash "$0" --window "$work/kelvo.log" 2>/dev/null; then
  fail "the installed kelvo showed no main window within 30 seconds: $(cat "$work/kelvo.log")"
fi

if ! "${apt[@]}" purge kelvo >"$work/apt.log" 2>&1; then
  cat "$work/apt.log" >&2
  fail "apt-get purge kelvo"
fi
known && fail "kelvo is still known to dpkg after the purge"
# Only folders that other packages share may stay.
left=()
while IFS= read -r path; do
  [[ $path == /. ]] && continue
  [[ -e $path || -L $path ]] || continue
  [[ -d $path && ! -L $path ]] && dpkg-query -S "$path" >/dev/null 2>&1 && continue
  left+=("$path")
done <"$work/files"
[[ ${#left[@]} -eq 0 ]] || fail "left behind after the purge: ${left[*]}"

[[ $failures -eq 0 ]] || exit 1
echo "package $version installed, ran kelvo-cli info and detect and the window, and purged without a trace"
