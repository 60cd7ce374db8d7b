#!/usr/bin/env bash
# What a Linux desktop finds after `cmake --install` and after installing the .deb:
#   check-install.sh <build folder> <source folder>
# Validates the .desktop and AppStream files with the desktop's own tools, checks that the names
# they use point at installed files, builds the .deb with scripts/package from this build and
# unpacks it to check its contents, its dependencies and that the packaged program runs.
set -euo pipefail
build="$1"
source="$2"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
app=com.kestrap.link

expect_installed_tree() {
  local root="$1" what="$2"
  local desktop="$root/usr/share/applications/$app.desktop"
  local metainfo="$root/usr/share/metainfo/$app.metainfo.xml"
  [ -x "$root/usr/bin/kestrap-link" ] || fail "$what: no executable usr/bin/kestrap-link"
  [ -f "$desktop" ] || fail "$what: no $app.desktop"
  [ -f "$metainfo" ] || fail "$what: no $app.metainfo.xml"
  desktop-file-validate "$desktop" || fail "$what: desktop-file-validate rejects $app.desktop"
  appstreamcli validate --no-net "$metainfo" >"$tmp/appstream.txt" 2>&1 \
    || { cat "$tmp/appstream.txt" >&2; fail "$what: appstreamcli rejects the metainfo"; }
  # The names the files use lead to what was installed.
  grep -qx "Exec=kestrap-link" "$desktop" || fail "$what: Exec is not the installed program"
  grep -qx "Icon=$app" "$desktop" || fail "$what: Icon is not $app"
  grep -q "<launchable type=\"desktop-id\">$app.desktop</launchable>" "$metainfo" \
    || fail "$what: metainfo does not launch $app.desktop"
  grep -q "<release version=\"$version\"" "$metainfo" || fail "$what: metainfo release is not $version"
  local size
  for size in 32x32 128x128 256x256; do
    local icon="$root/usr/share/icons/hicolor/$size/apps/$app.png"
    [ -f "$icon" ] || fail "$what: no $size icon"
    file "$icon" | grep -q "${size/x/ x }," || fail "$what: the $size icon is $(file -b "$icon")"
  done
  [ -f "$root/usr/share/icons/hicolor/scalable/apps/$app.svg" ] || fail "$what: no scalable icon"
}

version="$(sed -n 's/^KESTRAP_VERSION:STRING=//p' "$build/CMakeCache.txt")"
[ -n "$version" ] || fail "no KESTRAP_VERSION in the build's CMake cache"

# cmake --install
DESTDIR="$tmp/installed" cmake --install "$build" --prefix /usr >/dev/null
expect_installed_tree "$tmp/installed" "cmake --install"

# scripts/package --deb
deb="$(bash "$source/scripts/package" --deb --build-dir "$build" --out "$tmp/dist")"
[ -f "$deb" ] || fail "scripts/package made no .deb"
[ "$(basename "$deb")" = "kestrap-link_${version}_$(dpkg --print-architecture).deb" ] || fail "package named $(basename "$deb")"
dpkg-deb -c "$deb" >"$tmp/listing.txt"
for path in ./usr/bin/kestrap-link ./usr/share/applications/$app.desktop ./usr/share/metainfo/$app.metainfo.xml \
  ./usr/share/icons/hicolor/256x256/apps/$app.png; do
  grep -q " $path\$" "$tmp/listing.txt" || fail ".deb does not install $path"
done
# Nothing outside /usr, and files owned by root.
if awk '{ print $6 }' "$tmp/listing.txt" | grep -v '^\./$' | grep -v '^\./usr/' >/dev/null; then
  fail ".deb installs outside /usr: $(awk '{ print $6 }' "$tmp/listing.txt" | grep -v '^\./usr/' | head -3)"
fi
if awk '{ print $2 }' "$tmp/listing.txt" | grep -v '^root/root$' >/dev/null; then fail ".deb files not owned by root"; fi

[ "$(dpkg-deb -f "$deb" Package)" = kestrap-link ] || fail "package name"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "package version"
depends="$(dpkg-deb -f "$deb" Depends)"
# Worked out from the binary, plus what Qt loads at run time.
for dep in libc6 libqt6core6 libqt6gui6 libqt6quick6 libqt6widgets6 libqt6websockets6 qml6-module-qtquick \
  qml6-module-qtquick-layouts qt6-qpa-plugins; do
  grep -Eq "(^|, )$dep( |,|$)" <<<"$depends" || fail ".deb does not depend on $dep: $depends"
done
# The view uses none of Qt's controls.
for dep in qml6-module-qtquick-controls qml6-module-qtquick-templates libqt6quickcontrols2-6 libqt6quicktemplates2-6; do
  ! grep -Eq "(^|, )$dep( |,|$)" <<<"$depends" || fail ".deb depends on $dep: $depends"
done

dpkg-deb -x "$deb" "$tmp/unpacked"
expect_installed_tree "$tmp/unpacked" ".deb"
out="$(env -u DISPLAY -u WAYLAND_DISPLAY "$tmp/unpacked/usr/bin/kestrap-link" --version)"
[ "$out" = "Kestrap Link $version" ] || fail "the packaged program says '$out'"
echo "install and .deb checks passed ($(basename "$deb"))"
