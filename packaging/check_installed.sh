#!/usr/bin/env bash
# Checks an installed tree of the game the way a player's machine would use it: the menu entry
# (desktop-file-validate) and the executable it names, the manual page (man without warnings),
# the icons' sizes, and the installed game itself, run headless with a short script from a
# directory that holds no zulan.dat (the start-up log, then through the intro and the menu into a
# round), once where it is started and once with --user-dir.
# Usage: packaging/check_installed.sh ROOT PREFIX
#   ROOT: where the tree was installed or unpacked (a DESTDIR), PREFIX: its prefix, e.g. /usr
set -euo pipefail
root=$(cd "${1:?root of the installed tree}" && pwd)
prefix=${2:?prefix, e.g. /usr}
for tool in desktop-file-validate man file; do
  command -v "$tool" >/dev/null || { echo "$tool is needed: scripts/deps.sh test installs it"; exit 1; }
done
tree="$root$prefix"
work=$(mktemp -d "${TMPDIR:-/tmp}/zulan-installed.XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL $*"; failures=$((failures + 1)); }
ok() { echo "ok   $*"; }

game="$tree/games/zulan"
[ -x "$game" ] && ok "the executable is $prefix/games/zulan" || fail "no executable at $prefix/games/zulan"
[ -f "$tree/share/games/zulan/zulan.dat" ] && ok "the data is in $prefix/share/games/zulan" || fail "no zulan.dat"

desktop="$tree/share/applications/zulan.desktop"
if desktop-file-validate "$desktop"; then ok "desktop-file-validate passes the menu entry"; else fail "desktop-file-validate"; fi
exec_line=$(sed -n 's/^Exec=//p' "$desktop")
[ "$exec_line" = "$prefix/games/zulan --user-dir" ] && ok "the entry runs $exec_line" || fail "the entry runs \"$exec_line\""
grep -qx 'Icon=zulan' "$desktop" || fail "the entry names no zulan icon"

manual="$tree/share/man/man6/zulan.6.gz"
warnings=$(MANWIDTH=80 man --warnings -l "$manual" 2>&1 >/dev/null || true)
if [ -z "$warnings" ] && MANWIDTH=80 man -l "$manual" 2>/dev/null | grep -q -- '--pad-player'; then
  ok "the manual page renders without warnings"
else
  fail "the manual page: ${warnings:-it does not render the options}"
fi

for icon in "$tree"/share/icons/hicolor/*/apps/zulan.png; do
  size=$(basename "$(dirname "$(dirname "$icon")")")
  file "$icon" | grep -q "PNG image data, ${size/x/ x }, 8-bit/color RGBA" || fail "icon $size: $(file -b "$icon")"
done
count=$(ls "$tree"/share/icons/hicolor/*/apps/zulan.png 2>/dev/null | wc -l)
[ "$count" -ge 4 ] && ok "$count icon sizes, each the size its folder says" || fail "only $count icons"
for doc in README.md copyright changelog.gz; do
  [ -f "$tree/share/doc/zulan/$doc" ] || fail "no $doc in the doc directory"
done

# The installed game from an empty directory: it finds its data where it was installed, writes
# its configuration where it was started, the start-up log runs through to the switch, and the
# player's way into a game (tests/support/menu_path.h: a key ends the intro, Enter on "Play", Enter
# on the new-game screen) reaches a round, where F12 saves the round's screenshot.
printf '3400 down Left Shift\n3700 up Left Shift\n6000 tap Return\n7500 tap Return\n10500 tap F12\n11000 close\n' \
  > "$work/script.txt"
mkdir "$work/here"
status=0
(cd "$work/here" && "$game" --headless --script "$work/script.txt" > "$work/log.txt" 2>&1) || status=$?
[ "$status" -eq 0 ] || fail "the installed game ended with status $status"
for line in "Keyboard handler..." "     Using language: English" "     Stuff...Wormz..." "Switching to mode 13h..."; do
  grep -qxF -- "$line" "$work/log.txt" || fail "the start-up log lacks \"$line\""
done
if file "$work/here/Zulancap.bmp" 2>/dev/null | grep -q "PC bitmap.*320 x 200 x 8"; then
  ok "through the intro and the main menu into a round: its screenshot (F12) saved where the game was started"
else
  fail "no round's screenshot (F12) where the game was started: the way into a game stopped short"
fi
[ "$(stat -c %s "$work/here/zulan.cfg" 2>/dev/null || echo 0)" -eq 69 ] && ok "run from an empty directory: the log runs to the switch, zulan.cfg written there" ||
  fail "no 69-byte zulan.cfg where the game was started"
[ ! -e "$work/here/zulan.dat" ] || fail "a zulan.dat appeared in the working directory"

# As the menu entry starts it: the files go to the per-user folder, made on first start.
mkdir "$work/elsewhere"
status=0
(cd "$work/elsewhere" && XDG_DATA_HOME="$work/xdg" "$game" --user-dir --headless --script "$work/script.txt" \
  > "$work/log2.txt" 2>&1) || status=$?
[ "$status" -eq 0 ] || fail "with --user-dir the game ended with status $status"
if [ -f "$work/xdg/zulan/zulan.cfg" ] && [ -f "$work/xdg/zulan/Zulancap.bmp" ] && [ -z "$(ls -A "$work/elsewhere")" ]; then
  ok "--user-dir keeps zulan.cfg and the screenshot in \$XDG_DATA_HOME/zulan"
else
  fail "--user-dir: no zulan.cfg in \$XDG_DATA_HOME/zulan, or files in the starting directory"
fi

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed; the game's log:"
  cat "$work/log.txt"
  exit 1
fi
echo "all checks passed"
