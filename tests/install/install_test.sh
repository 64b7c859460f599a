#!/usr/bin/env bash
# Installs the build into a temporary root and checks that what lands there works:
# the programs run and find their data, the desktop entry is valid, the MIME package
# makes shell links known, the man pages render.
# Usage: install_test.sh BUILD_DIR SOURCE_DIR
set -uo pipefail
build=$1
src=$2
corpus="$src/../shared/corpus"
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
pass() { echo "ok: $*"; }

DESTDIR="$root" cmake --install "$build" --prefix /usr >"$root/install.log" 2>&1 \
  || { cat "$root/install.log"; echo "FAIL: cmake --install"; exit 1; }
usr="$root/usr"

for f in bin/quorvel bin/quorvel-cli share/quorvel/help/quorvel.hhp \
         share/locale/de/LC_MESSAGES/qvlang.mo \
         share/icons/hicolor/16x16/apps/quorvel.png share/icons/hicolor/48x48/apps/quorvel.png \
         share/icons/hicolor/scalable/apps/quorvel.svg share/applications/quorvel.desktop \
         share/mime/packages/quorvel.xml share/man/man1/quorvel.1.gz share/man/man1/quorvel-cli.1.gz \
         share/bash-completion/completions/quorvel-cli share/doc/quorvel/quorvel-report.schema.json; do
  [ -e "$usr/$f" ] && pass "$f installed" || fail "$f missing"
done

# The console runner runs from there.
"$usr/bin/quorvel-cli" --help >/dev/null 2>&1 && pass "quorvel-cli --help" || fail "quorvel-cli --help"
"$usr/bin/quorvel-cli" --version | grep -q "^quorvel-cli (Quorvel) [0-9]" && pass "quorvel-cli --version" ||
  fail "quorvel-cli --version"

# The bash completion offers the runner's options and the values of --format.
complete_words() {
  bash -c 'source "$1"; shift; COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); _quorvel_cli; echo "${COMPREPLY[*]}"' \
    _ "$usr/share/bash-completion/completions/quorvel-cli" "$@" 2>/dev/null
}
[ "$(complete_words quorvel-cli --f)" = "--force --format=jsonl --format=text" ] && pass "completion of --f" ||
  fail "completion of --f: $(complete_words quorvel-cli --f)"
for words in "--format j" "--format = j"; do
  # shellcheck disable=SC2086  # the words are split on purpose
  [ "$(complete_words quorvel-cli $words)" = "jsonl" ] && pass "completion of $words" ||
    fail "completion of $words: $(complete_words quorvel-cli $words)"
done

# The window program runs from there and finds its catalog in share/locale: a German
# report proves it.  A Check over one broken link, closing when done.
work="$root/work"
mkdir -p "$work/links" "$work/config"
printf 'not a shell link' >"$work/links/broken.lnk"
if [ -n "${DISPLAY:-}" ]; then
  ( export XDG_CONFIG_HOME="$work/config" HOME="$work" LANGUAGE=de LANG=C.UTF-8 \
           ASAN_OPTIONS=detect_leaks=0 GSETTINGS_BACKEND=memory NO_AT_BRIDGE=1
    timeout 120 "$usr/bin/quorvel" /c /q /p"$work/links" /o"$work/report.txt" ) >"$work/gui.log" 2>&1
  status=$?
  if [ $status -eq 0 ] && grep -q "Bearbeite Datei" "$work/report.txt" 2>/dev/null; then
    pass "installed quorvel ran a Check with its installed catalog"
  else
    cat "$work/gui.log"; [ -e "$work/report.txt" ] && cat "$work/report.txt"
    fail "installed quorvel (status $status)"
  fi
else
  echo "skip: no display for the window program"
fi

# The desktop entry.
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$usr/share/applications/quorvel.desktop" && pass "desktop entry valid" \
    || fail "desktop-file-validate"
else
  fail "desktop-file-validate is not installed"
fi

# The MIME package: a real link is our type by name and by content, once the package
# is in the user's MIME database, and not before.
if [ -d "$corpus/lnk" ]; then
  sample=$(ls "$corpus"/lnk/*.lnk | head -n 1)
  data="$root/xdgdata"
  mkdir -p "$data/mime/packages"
  cp "$sample" "$work/sample.lnk"
  cp "$sample" "$work/sample-without-extension"
  # Only this test's database answers: a system with the package installed already
  # must not answer for it.
  query() { XDG_DATA_HOME="$data" XDG_DATA_DIRS="$root/no-system-data" xdg-mime query filetype "$1" 2>/dev/null; }
  before=$(query "$work/sample-without-extension")
  cp "$usr/share/mime/packages/quorvel.xml" "$data/mime/packages/"
  update-mime-database "$data/mime" >/dev/null 2>&1
  by_name=$(query "$work/sample.lnk")
  by_content=$(query "$work/sample-without-extension")
  [ "$by_name" = "application/x-ms-shortcut" ] && pass "by name: $by_name" || fail "by name: '$by_name'"
  [ "$by_content" = "application/x-ms-shortcut" ] && [ "$before" != "$by_content" ] \
    && pass "by content: $by_content (was $before)" || fail "by content: '$by_content' (before: '$before')"
else
  echo "skip: no sample corpus at $corpus"
fi

# The man pages render.
for page in quorvel quorvel-cli; do
  out=$(MANPAGER=cat MANWIDTH=80 man -l "$usr/share/man/man1/$page.1.gz" 2>&1)
  if echo "$out" | grep -q "SYNOPSIS" && echo "$out" | grep -q "$page"; then
    pass "man -l $page"
  else
    echo "$out" | head -5; fail "man -l $page"
  fi
done

echo "$failures failed"
[ $failures -eq 0 ]
