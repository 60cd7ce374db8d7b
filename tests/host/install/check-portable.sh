#!/usr/bin/env bash
# The portable archive runs on a Linux desktop that has none of this machine's Qt:
#   check-portable.sh <build folder> <source folder> <update-install-child>
# Packs the archive with scripts/package --tar from this build and checks its shape. Then starts
# the unpacked bundle in a private mount namespace where this machine's Qt (libraries, plugins,
# QML modules), QCoro, libsodium, libarchive and ICU, and every other library the bundle carries,
# are hidden behind empty files, and without a network (so nothing leaves the machine): ldd finds
# every library each file of the bundle needs, --version answers, and the program draws its first
# screen offscreen, on X11 (Xvfb) and on Wayland (a headless Weston), taking nothing from the
# system that the bundle should carry. Last, the updater's own installer replaces an installed
# copy with the archive, and the bundle that it swapped in starts the same way.
# Ends with status 77 (skipped) where no private mount namespace can be made.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

fail() { echo "FAIL: $*" >&2; exit 1; }

# --- Inside the namespace: check-portable.sh --inside <tmp> <bundle> <version> <exclude list> [quick]
# <tmp>/hide-files and <tmp>/hide-folders list what to hide.
if [ "${1:-}" = --inside ]; then
  tmp="$2" bundle="$3" version="$4" exclude="$5" quick="${6:-}"
  started=()
  trap 'for pid in "${started[@]}"; do kill "$pid" 2>/dev/null || true; done' EXIT
  empty="$(mktemp -d "$tmp/empty.XXXXXX")"
  while IFS= read -r file; do mount --bind /dev/null "$file"; done <"$tmp/hide-files"
  while IFS= read -r folder; do mount --bind "$empty" "$folder"; done <"$tmp/hide-folders"
  # The hiding itself is checked, or everything below could pass on the system's Qt.
  qtcore="$(grep -m 1 '/libQt6Core\.' "$tmp/hide-files")"
  [ ! -s "$qtcore" ] || fail "could not hide $qtcore"

  patterns=()
  while IFS= read -r line; do
    line="${line%%#*}"
    line="${line//[[:space:]]/}"
    [ -n "$line" ] && [[ "$line" != */* ]] && patterns+=("$line")
  done <"$exclude"
  excluded() {
    local p
    for p in "${patterns[@]}"; do
      # shellcheck disable=SC2053 # the pattern is a glob
      [[ "$1" == $p ]] && return 0
    done
    return 1
  }

  elves=()
  while IFS= read -r file; do
    [ "$(head -c 4 "$file" | od -An -c | tr -d ' ')" = '177ELF' ] && elves+=("$file")
  done < <(find "$bundle" -type f)
  needed=" $(for file in "${elves[@]}"; do objdump -p "$file" | awk '$1 == "NEEDED" { print $2 }'; done | sort -u | tr '\n' ' ') "

  if [ -z "$quick" ]; then
    for file in "${elves[@]}"; do
      if ! out="$(ldd "$file" 2>&1)" || grep -q "not found" <<<"$out"; then
        fail "${file#"$bundle"/} does not find its libraries without the system's:
$(grep -v '=> /' <<<"$out" | head -n 5)"
      fi
    done
  fi

  out="$(env -u DISPLAY -u WAYLAND_DISPLAY "$bundle/kestrap-link" --version 2>&1)" || fail "--version failed: $out"
  [ "$out" = "Kestrap Link $version" ] || fail "--version says '$out'"

  # Starts the bundle with the given environment and waits for its first screen: the host logs
  # "drawing with" once the window's scene graph is up, that is, as it renders its first frame.
  first_screen() {
    local what="$1" home log pid i
    shift
    home="$(mktemp -d "$tmp/$what.XXXXXX")"
    log="$home/stderr.log"
    mkdir -p "$home/data" "$home/config" "$home/cache" "$home/runtime"
    chmod 700 "$home/runtime"
    env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u QT_PLUGIN_PATH -u QML_IMPORT_PATH -u QML2_IMPORT_PATH \
      XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" XDG_CACHE_HOME="$home/cache" \
      XDG_RUNTIME_DIR="$home/runtime" QT_LOGGING_RULES="kestrap.*.info=true" "$@" \
      "$bundle/kestrap-link" >"$log" 2>&1 &
    pid=$!
    started+=("$pid")
    for i in $(seq 600); do
      grep -q "drawing with the software renderer" "$log" && break
      kill -0 "$pid" 2>/dev/null || fail "the bundle ended before its first screen ($what):
$(cat "$log")"
      sleep 0.1
    done
    grep -q "drawing with the software renderer" "$log" || { kill "$pid"; fail "no first screen ($what) in 60 s:
$(cat "$log")"; }

    # What the running program mapped: Qt from the bundle, and from the system only what the
    # bundle leaves to it (or what only such libraries need).
    local path soname qt=""
    while IFS= read -r path; do
      case "$path" in
        "$bundle"/*)
          [[ "$path" == */libQt6Core.so.* ]] && qt="$path"
          continue
          ;;
      esac
      soname="$(objdump -p "$path" 2>/dev/null | awk '$1 == "SONAME" { print $2 }')"
      soname="${soname:-$(basename "$path")}"
      case "$path" in *libQt6* | */qt6/*) fail "the bundle loaded $path from the system ($what)" ;; esac
      if [[ "$needed" == *" $soname "* ]] && ! excluded "$soname"; then
        fail "the bundle loaded $soname from the system ($path, $what), but it should carry it"
      fi
    done < <(awk '$6 ~ /\.so(\.|$)/ { print $6 }' "/proc/$pid/maps" | sort -u)
    [ -n "$qt" ] || fail "QtCore is not mapped from the bundle ($what)"
    kill "$pid"
    wait "$pid" 2>/dev/null || true
  }

  first_screen offscreen QT_QPA_PLATFORM=offscreen
  [ -n "$quick" ] && exit 0

  first_screen xcb QT_QPA_PLATFORM=xcb DISPLAY=":$(head -n 1 "$tmp/display")"
  # A headless Weston has no seat, and Qt 6.4's own Wayland text input then crashes (the system's
  # build as well): the compose input method steps around it, as a desktop's seat would.
  first_screen wayland QT_QPA_PLATFORM=wayland WAYLAND_DISPLAY="$tmp/weston/kestrap-test" QT_IM_MODULE=compose
  exit 0
fi

# --- Outside: package, check the archive, and run the checks above in a namespace.
build="$1"
source="$2"
install_child="$3"
tmp="$(mktemp -d)"
servers=()
trap 'for pid in "${servers[@]}"; do kill "$pid" 2>/dev/null || true; done; rm -rf "$tmp"' EXIT
version="$(sed -n 's/^KESTRAP_VERSION:STRING=//p' "$build/CMakeCache.txt")"
[ -n "$version" ] || fail "no KESTRAP_VERSION in the build's CMake cache"

archive="$(bash "$source/scripts/package" --tar --build-dir "$build" --out "$tmp/dist")"
name="kestrap-link-$version-linux-$(uname -m)"
[ "$archive" = "$tmp/dist/$name.tar.gz" ] || fail "scripts/package made '$archive'"

# The shape the updater and scripts/release rely on: one top-level folder named like the archive,
# the marker naming the executable, the desktop entry and icons; no macOS or Windows icon.
tar -tzf "$archive" >"$tmp/listing"
if grep -v "^$name/" "$tmp/listing" >/dev/null; then fail "entries outside $name/: $(grep -v "^$name/" "$tmp/listing" | head -n 3)"; fi
tar -xzf "$archive" -C "$tmp"
bundle="$tmp/$name"
[ -x "$bundle/kestrap-link" ] || fail "no executable kestrap-link"
[ "$(head -n 1 "$bundle/kestrap-link.portable")" = kestrap-link ] || fail "the marker does not name kestrap-link"
# The list of what it ships names every entry, and nothing it does not hold.
(cd "$bundle" && find . -mindepth 1 -printf '%P\n' | LC_ALL=C sort) >"$tmp/shipped"
LC_ALL=C sort "$bundle/kestrap-link.files" | diff - "$tmp/shipped" >/dev/null ||
  fail "kestrap-link.files does not list the bundle's entries: $(LC_ALL=C sort "$bundle/kestrap-link.files" | diff - "$tmp/shipped" | head -n 5)"
# Owned by root and writable by no one else, whatever the build folder's umask.
if tar -tvzf "$archive" | awk '($1 !~ /^l/ && $1 ~ /^.....w|^........w/) || $2 != "0/0"' | grep .; then
  fail "the archive holds entries writable by group or others, or not owned by 0/0"
fi
for file in com.kestrap.link.desktop icons/32x32.png icons/128x128.png icons/128x128@2x.png qt.conf; do
  [ -f "$bundle/$file" ] || fail "no $file"
done
if grep -E '\.(icns|ico)$' "$tmp/listing"; then fail "the Linux archive carries macOS or Windows icons"; fi

# It carries Qt with the plugins and QML modules the program loads, and what else it needs...
for pattern in lib/libQt6Core.so.6 lib/libQt6WebSockets.so.6 lib/libQt6Quick.so.6 'lib/libQCoro6Core.so.*' \
  'lib/libsodium.so.*' 'lib/libarchive.so.*' 'lib/libicuuc.so.*' 'lib/libicudata.so.*' \
  plugins/platforms/libqxcb.so plugins/platforms/libqwayland-generic.so plugins/platforms/libqoffscreen.so \
  plugins/wayland-shell-integration/libxdg-shell.so plugins/tls/libqopensslbackend.so \
  qml/QtQuick/qmldir qml/QtQuick/Layouts/qmldir; do
  compgen -G "$bundle/$pattern" >/dev/null || fail "the bundle does not carry $pattern"
done
# The view is built on Qt Quick's own items: Qt's controls and their templates are not carried.
for pattern in qml/QtQuick/Controls qml/QtQuick/Templates 'lib/libQt6QuickControls2*' 'lib/libQt6QuickTemplates2*'; do
  ! compgen -G "$bundle/$pattern" >/dev/null || fail "the bundle carries Qt's controls ($pattern)"
done
# ... but the desktop's C library, graphics, display, font, D-Bus, GLib and TLS libraries stay its own.
for soname in libc.so.6 libstdc++.so.6 libGL.so.1 libEGL.so.1 libX11.so.6 libxcb.so.1 libwayland-client.so.0 \
  libfontconfig.so.1 libfreetype.so.6 libdbus-1.so.3 libglib-2.0.so.0 libz.so.1 libssl.so.3; do
  [ ! -e "$bundle/lib/$soname" ] || fail "the bundle carries the desktop's $soname"
done

# What a desktop without this machine's libraries lacks: the named families, Qt's plugin and QML
# folders, and the system's copy of every library the bundle carries.
ldconfig -p | awk '$(NF-1) == "=>" { print $1, $NF }' >"$tmp/cache"
: >"$tmp/hide-list"
while read -r soname path; do
  case "$soname" in
    libQt6* | libQCoro6* | libsodium.so* | libarchive.so* | libicu*) echo "$path" ;;
    *) [ ! -e "$bundle/lib/$soname" ] || echo "$path" ;;
  esac
done <"$tmp/cache" | xargs -r readlink -f | sort -u >"$tmp/hide-files"
grep -q 'libQt6Core' "$tmp/hide-files" || fail "this machine's QtCore was not found to hide"
for query in QT_INSTALL_ARCHDATA QT_INSTALL_PLUGINS QT_INSTALL_QML QT_INSTALL_BINS QT_INSTALL_LIBEXECS; do
  folder="$(qtpaths6 --query "$query")"
  [ -d "$folder" ] && readlink -f "$folder"
done | sort -u | awk '{ for (i = 1; i <= n; i++) if (index($0, kept[i] "/") == 1) next; kept[++n] = $0; print }' \
  >"$tmp/hide-folders"
for tool in Xvfb weston objdump; do
  command -v "$tool" >/dev/null || fail "$tool is missing (scripts/setup installs it)"
done

# A mount and network namespace of our own: as root, or as a user mapped to root.
namespace=()
for try in "unshare -m -n" "unshare -r -m -n"; do
  if $try true 2>/dev/null; then
    read -r -a namespace <<<"$try"
    break
  fi
done
if [ ${#namespace[@]} -eq 0 ]; then
  echo "SKIP: no private mount namespace here ($(unshare -m -n true 2>&1 | head -n 1)): the archive was built" \
    "and its shape checked, but the bundle was not started without the system's libraries"
  exit 77
fi

# The desktop's display servers run outside, with the system as it is; the bundle reaches them
# through their sockets in the file system.
Xvfb -displayfd 5 -screen 0 1280x800x24 -nolisten tcp 5>"$tmp/display" >"$tmp/xvfb.log" 2>&1 &
servers+=($!)
mkdir -p "$tmp/weston"
chmod 700 "$tmp/weston"
XDG_RUNTIME_DIR="$tmp/weston" weston --backend=headless-backend.so --socket=kestrap-test --idle-time=0 \
  >"$tmp/weston.log" 2>&1 &
servers+=($!)
for _ in $(seq 100); do [ -s "$tmp/display" ] && [ -S "$tmp/weston/kestrap-test" ] && break; sleep 0.1; done
[ -s "$tmp/display" ] || fail "Xvfb did not start: $(cat "$tmp/xvfb.log")"
[ -S "$tmp/weston/kestrap-test" ] || fail "Weston did not start: $(cat "$tmp/weston.log")"

exclude="$source/packaging/linux/portable-exclude"
"${namespace[@]}" bash "$here/check-portable.sh" --inside "$tmp" "$bundle" "$version" "$exclude"

# An update from one such bundle to the next, by the updater's own installer: the installed copy
# is replaced by the archive's bundle (swapped in from a folder of another name), and that starts
# without the system's libraries too.
installed="$tmp/apps/$name"
mkdir -p "$tmp/apps"
cp -a "$bundle" "$installed"
# A file the old version shipped and the new one does not goes with the old bundle; a folder that
# also holds something no bundle shipped is not replaced.
echo "left over from the old version" >"$installed/old-only.txt"
echo "a note of the user's" >"$installed/notes.txt"
if "$install_child" "$installed/kestrap-link" "$archive" 2>"$tmp/refused.log"; then
  fail "the installer replaced a folder that holds a file no bundle shipped"
fi
[ -f "$installed/notes.txt" ] && [ -f "$installed/old-only.txt" ] || fail "a refused install changed the folder"
grep -q "notes.txt" "$tmp/refused.log" || fail "the log does not name the file in the way: $(cat "$tmp/refused.log")"
rm "$installed/notes.txt"
echo old-only.txt >>"$installed/kestrap-link.files"
"$install_child" "$installed/kestrap-link" "$archive" || fail "the installer rejected the archive"
[ ! -e "$installed/old-only.txt" ] || fail "the old bundle is still in place after the install"
diff -r "$bundle" "$installed" >/dev/null || fail "the installed bundle differs from the archive's"
if find "$tmp/apps" -mindepth 1 -maxdepth 1 -name ".*" | grep -q .; then fail "the install left files beside the bundle"; fi
"${namespace[@]}" bash "$here/check-portable.sh" --inside "$tmp" "$installed" "$version" "$exclude" quick

echo "portable archive checks passed ($(basename "$archive"), $(du -k "$archive" | cut -f1) KiB)"
