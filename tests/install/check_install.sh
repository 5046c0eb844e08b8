#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks what the desktop finds there: both
# programs, the launcher entry and the AppStream metadata (each passing its validator), the
# icon at every size, and the copyright file and changelog that the Debian package carries.
#   check_install.sh CMAKE BUILD_DIR APP_ID "SIZES"
set -euo pipefail
cmake=$1 build=$2 id=$3 sizes=${4//;/ }
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

"$cmake" --install "$build" --prefix "$prefix" >/dev/null

for program in kelvo kelvo-cli; do
  [[ -x $prefix/bin/$program ]] || fail "bin/$program is not installed"
done
info=$("$prefix/bin/kelvo-cli" info) || fail "the installed kelvo-cli does not run"
[[ $info == "Kelvo: "* ]] || fail "kelvo-cli info printed: $info"

desktop=$prefix/share/applications/$id.desktop
if [[ -f $desktop ]]; then
  complaints=$(desktop-file-validate "$desktop" 2>&1) || fail "desktop-file-validate failed"
  [[ -z $complaints ]] || fail "desktop-file-validate: $complaints"
  grep -qx 'Exec=kelvo %F' "$desktop" || fail "Exec is not 'kelvo %F'"
  grep -qx 'Icon=kelvo' "$desktop" || fail "Icon is not 'kelvo'"
  mime=$(grep '^MimeType=' "$desktop" || true)
  for type in inode/directory video/mp4 video/x-matroska; do
    [[ $mime == *"$type;"* ]] || fail "MimeType lacks $type"
  done
else
  fail "share/applications/$id.desktop is not installed"
fi

metainfo=$prefix/share/metainfo/$id.metainfo.xml
if [[ -f $metainfo ]]; then
  appstreamcli validate --no-net "$metainfo" >/dev/null 2>&1 ||
    fail "appstreamcli validate: $(appstreamcli validate --no-net "$metainfo" 2>&1)"
  grep -q '<project_license>GPL-3.0-or-later</project_license>' "$metainfo" ||
    fail "the metadata does not name the licence"
  grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" ||
    fail "the metadata does not launch $id.desktop"
else
  fail "share/metainfo/$id.metainfo.xml is not installed"
fi

icons=$prefix/share/icons/hicolor
grep -q '<svg' "$icons/scalable/apps/kelvo.svg" 2>/dev/null || fail "no scalable icon"
for size in $sizes; do
  png=$icons/${size}x${size}/apps/kelvo.png
  if [[ ! -f $png ]]; then
    fail "no ${size}x${size} icon"
    continue
  fi
  # The PNG header holds width and height as big-endian numbers from byte 16.
  read -r -a bytes < <(od -An -tu1 -j16 -N8 "$png")
  width=$(((bytes[0] << 24) | (bytes[1] << 16) | (bytes[2] << 8) | bytes[3]))
  height=$(((bytes[4] << 24) | (bytes[5] << 16) | (bytes[6] << 8) | bytes[7]))
  [[ $width == "$size" && $height == "$size" ]] || fail "${size}x${size}/kelvo.png is ${width}x${height}"
done

doc=$prefix/share/doc/kelvo
head -1 "$doc/copyright" 2>/dev/null | grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/$' ||
  fail "share/doc/kelvo/copyright is missing or not in the machine-readable format"
grep -q '^License: GPL-3+$' "$doc/copyright" 2>/dev/null || fail "the copyright file does not name GPL-3+"
version=$(sed -n 's/^Kelvo: \([0-9.]*\) (Build \([0-9]*\))$/\1.\2/p' <<<"$info")
changes=$(gzip -dc "$doc/changelog.gz" 2>/dev/null | head -1) || true
[[ $changes == "kelvo ($version) "* ]] || fail "changelog.gz does not start with version $version: $changes"

[[ $failures -eq 0 ]] || exit 1
echo "installed and valid: bin/kelvo, bin/kelvo-cli, $id.desktop, $id.metainfo.xml, icons $sizes, copyright, changelog.gz"
