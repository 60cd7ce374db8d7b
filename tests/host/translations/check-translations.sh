#!/usr/bin/env bash
# scripts/check-translations passes a complete file, and fails a broken one naming each fault: an
# unfinished and a vanished entry, a translation that lost its %1, a plural form that lost its %n,
# and a text of the code that the .ts files lack.
set -uo pipefail
root="$1"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
check="$root/scripts/check-translations"
fail() { echo "FAIL: $*"; exit 1; }

python3 "$check" --no-lupdate "$here/complete" || fail "a complete file was refused"

out="$(python3 "$check" --no-lupdate "$here/broken" 2>&1)" && fail "a broken file passed"
for expected in "'Open Dashboard' is unfinished" "'Start at login' is vanished" \
  "'Beenden' keeps [] of ['%1']" "'Der Download dauerte länger als eine Minute' keeps [] of ['%n']"; do
  grep -qF "$expected" <<<"$out" || fail "not reported: $expected; got: $out"
done

# A text in the code that one language lacks.
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
cp "$root"/translations/kestrap_*.ts "$tmp"/
python3 - "$tmp/kestrap_fr.ts" <<'PY'
import sys, xml.etree.ElementTree as ET
path = sys.argv[1]
tree = ET.parse(path)
for context in tree.getroot().iter("context"):
    for message in list(context.iter("message")):
        if message.findtext("source") == "Open Dashboard":
            context.remove(message)
tree.write(path, encoding="utf-8")
PY
out="$(python3 "$check" "$tmp" 2>&1)" && fail "a missing text passed"
grep -qF "kestrap_fr.ts: TrayController: 'Open Dashboard' is in the code but not translated" <<<"$out" \
  || fail "missing text not reported; got: $out"
echo "check-translations: the fixtures are judged as they should be"
