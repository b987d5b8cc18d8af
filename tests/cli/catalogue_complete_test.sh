#!/bin/bash
# Every text of the command marked for translation (Tr, TrFormat, TrLater) in cli/ has
# its Russian translation in po/ru.po, neither missing nor left fuzzy, and the
# catalogue keeps no translation of a text the command no longer writes.
# Usage: catalogue_complete_test.sh SOURCE_DIR
set -euo pipefail
repo=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$repo"
xgettext --language=C++ --from-code=UTF-8 --keyword=Tr --keyword=TrFormat --keyword=TrLater --output="$work/cli.pot" cli/*.cpp
if [[ ! -s $work/cli.pot ]]; then
  echo "FAILED: no marked text found in cli/"
  exit 1
fi
status=0
# A msgid of the template that has no translation (or a fuzzy one) in ru.po.
if ! msgcmp po/ru.po "$work/cli.pot"; then
  echo "FAILED: po/ru.po lacks translations of the texts above"
  status=1
fi
# Translations of texts no longer in the code: left behind, they hide a change
# of the English text that the Russian did not follow.
msgattrib --no-obsolete --no-wrap po/ru.po >"$work/ru.po"
if ! msgcmp --use-untranslated "$work/cli.pot" "$work/ru.po" 2>"$work/stale"; then
  cat "$work/stale"
  echo "FAILED: po/ru.po translates texts the command no longer has"
  status=1
fi
# Each "%s" of a text is in its translation as often.
msgfmt --check --output-file=/dev/null po/ru.po || { echo "FAILED: msgfmt --check"; status=1; }
exit $status
