#!/bin/bash
# Every text the program can show must be in every message catalog (res/lang/*.po),
# translated.  This gathers the texts from where they are written:
#   - source texts marked for translation: _("..."), wxTRANSLATE("..."),
#     wxGetTranslation("..."), TrText("...") (the console runner's), wxPLURAL;
#   - the numbered messages of res/strings.inc, each keyed by its number (msgctxt);
#   - the labels of the window resources (res/*.xrc, through wxrc --gettext);
# and fails when a catalog lacks one of them, has it untranslated or fuzzy, or when
# `msgfmt --check` finds fault with it (format directives, header, accelerators).
# It also refuses a label written straight into a control's constructor or setter
# without a mark, which no extraction can see.
#
# usage: scripts/i18ncheck.sh [SOURCE_DIR [WORK_DIR]]
#   The template of all texts is left in WORK_DIR/quorvel.pot (a translator starts a
#   new language from it, see docs/translating.md).
set -u -o pipefail
src=$(cd "${1:-$(dirname "$0")/..}" && pwd)
work=${2:-$(mktemp -d)}
mkdir -p "$work"
status=0

# 1. Marked texts in the sources.
(cd "$src" && find src -name '*.cpp' -o -name '*.h' | LC_ALL=C sort) > "$work/files.txt"
(cd "$src" && xgettext --language=C++ --from-code=UTF-8 --no-wrap --sort-by-file \
    --keyword=_ --keyword=wxTRANSLATE --keyword=wxGetTranslation:1 --keyword=TrText --keyword=TrFormat:1 --keyword=N_ \
    --keyword=wxPLURAL:1,2 --keyword=wxGETTEXT_IN_CONTEXT:1c,2 \
    --add-comments=TRANSLATORS: --package-name=Quorvel \
    --files-from="$work/files.txt" --output="$work/sources.pot") || exit 2

# 2. The numbered messages: QV_MSG(id, L"text") is a msgid with the id as context.
{
    printf 'msgid ""\nmsgstr ""\n"Content-Type: text/plain; charset=UTF-8\\n"\n\n'
    sed -n 's/^QV_MSG(\([0-9]*\), *L\(".*"\))$/#: res\/strings.inc\nmsgctxt "\1"\nmsgid \2\nmsgstr ""\n/p' \
        "$src/res/strings.inc"
} > "$work/messages.pot"
# Every line of the table must have been understood.
declared=$(grep -c '^QV_MSG(' "$src/res/strings.inc")
read_back=$(grep -c '^msgctxt' "$work/messages.pot")
if [ "$declared" != "$read_back" ]; then
    echo "i18ncheck: res/strings.inc has $declared messages, only $read_back could be read" >&2
    status=1
fi

# 3. Window resources.
pots=("$work/sources.pot" "$work/messages.pot")
shopt -s nullglob
xrcs=("$src"/res/*.xrc)
if [ ${#xrcs[@]} -gt 0 ]; then
    (cd "$src/res" && wxrc --gettext --output="$work/xrc.cpp" "${xrcs[@]##*/}") || exit 2
    xgettext --language=C++ --from-code=UTF-8 --no-wrap --keyword=_ \
        --output="$work/xrc.pot" "$work/xrc.cpp" || exit 2
    [ -s "$work/xrc.pot" ] && pots+=("$work/xrc.pot")
fi
msgcat --use-first --no-wrap -o "$work/quorvel.pot" "${pots[@]}" || exit 2
total=$(grep -c '^msgid ' "$work/quorvel.pot")
echo "i18ncheck: $((total - 1)) texts"

# 4. Unmarked labels: a string literal handed straight to a control.
unmarked=$(cd "$src" && grep -nE \
    '(new wx(StaticText|Button|CheckBox|RadioButton|StaticBox|ToggleButton)\(|Set(Label|ToolTip|Title|StatusText|HelpText)\(|AddPage\(|wxMessageBox\()[^;]*[(,] *L?"[A-Za-z][^"]*[a-z]' \
    $(cat "$work/files.txt") | grep -vE '(_|wxTRANSLATE|wxGetTranslation|TrText|wxS|wxASCII_STR)\(L?"' )
if [ -n "$unmarked" ]; then
    echo "i18ncheck: labels not marked for translation:" >&2
    echo "$unmarked" >&2
    status=1
fi

# 5. Each catalog: complete, translated, well-formed.
pos=("$src"/res/lang/*.po)
if [ ${#pos[@]} -eq 0 ]; then
    echo "i18ncheck: no catalog in res/lang" >&2
    exit 1
fi
for po in "${pos[@]}"; do
    name=${po#"$src"/}
    if ! msgfmt --check --check-accelerators='&' -o /dev/null "$po" 2> "$work/msgfmt.err"; then
        echo "i18ncheck: $name: msgfmt --check:" >&2
        cat "$work/msgfmt.err" >&2
        status=1
    fi
    # Entries the catalog lacks, leaves untranslated or marks fuzzy.
    msgmerge --quiet --no-fuzzy-matching --no-wrap -o "$work/merged.po" "$po" "$work/quorvel.pot" || exit 2
    msgattrib --no-obsolete --untranslated --no-wrap "$work/merged.po" > "$work/missing.po"
    msgattrib --no-obsolete --only-fuzzy --no-wrap "$work/merged.po" >> "$work/missing.po"
    # One line per text: its context (a message number) and its first line.
    awk '/^msgctxt /{ctx=$0} /^msgid /{id=$0; getline; if (id == "msgid \"\"" && $0 ~ /^msgstr/) {ctx=""; next}
         while ($0 ~ /^"/) {id=id $0; getline} print "  " (ctx ? ctx " " : "") id; ctx=""}' \
        "$work/missing.po" > "$work/missing.txt"
    missing=$(wc -l < "$work/missing.txt")
    if [ "$missing" -gt 0 ]; then
        echo "i18ncheck: $name: $missing texts missing or untranslated:" >&2
        cat "$work/missing.txt" >&2
        status=1
    fi
done
[ $status -eq 0 ] && echo "i18ncheck: every catalog is complete"
exit $status
