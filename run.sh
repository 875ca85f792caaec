#!/usr/bin/env bash
# Builds the plug-in and the stand-in host, then runs every action and a script on the
# small tables in examples/. With arguments: builds, then hands them to pelquora-host.
set -euo pipefail
cd "$(dirname "$0")"

scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build build -j "$(nproc)" >/dev/null

if [ $# -gt 0 ]; then
    exec build/pelquora-host "$@"
fi

host=build/pelquora-host
show() {
    echo
    echo "\$ $*"
    "$@"
}

cd examples
show ../$host list
show ../$host run phonetic/phonetic.xml phonetic/names.csv
show ../$host run transliterate/transliterate.xml transliterate/names.csv
show ../$host run transliterate/replace.xml transliterate/names.csv
show ../$host run detectlang/plain.xml detectlang/paragraphs.csv
show ../$host run detectlang/html.xml detectlang/pages.csv
show ../$host run correctspelling/correctspelling.xml correctspelling/spellings.csv --type count=K
show ../$host run correctspelling/by-country.xml correctspelling/by-country.csv --type count=K --sorted-by country
echo
echo "\$ ../$host run detectlang/plain.xml bagofword/reviews.csv | ../$host run bagofword/bagofword.xml"
../$host run detectlang/plain.xml bagofword/reviews.csv | ../$host run bagofword/bagofword.xml
show ../$host run bagofword/tfidf.xml bagofword/reviews.csv --pin1 bagofword/phrases.csv
show ../$host script scripts/similarity.js
