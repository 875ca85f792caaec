#!/usr/bin/env bash
# Builds the plug-in and the stand-in host, then runs every action and a script on the
# small tables in examples/. With arguments: builds, then hands them to pelquora-host, which
# runs in the caller's folder, so that relative paths mean what they mean there.
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
host=$root/build/pelquora-host

# The build's messages go to standard error: standard output is the host's.
(
    cd "$root"
    scripts/install-deps.sh >&2
    cmake --preset release >/dev/null
    cmake --build build -j "$(nproc)" >/dev/null
)

if [ $# -gt 0 ]; then
    exec "$host" "$@"
fi

show() {
    echo
    echo "\$ $*"
    "$@"
}

cd "$root/examples"
host=../build/pelquora-host
show $host list
show $host run phonetic/phonetic.xml phonetic/names.csv
show $host run transliterate/transliterate.xml transliterate/names.csv
show $host run transliterate/replace.xml transliterate/names.csv
show $host run detectlang/plain.xml detectlang/paragraphs.csv
show $host run detectlang/html.xml detectlang/pages.csv
show $host run correctspelling/correctspelling.xml correctspelling/spellings.csv --type count=K
show $host run correctspelling/by-country.xml correctspelling/by-country.csv --type count=K --sorted-by country
echo
echo "\$ $host run detectlang/plain.xml bagofword/reviews.csv | $host run bagofword/bagofword.xml"
$host run detectlang/plain.xml bagofword/reviews.csv | $host run bagofword/bagofword.xml
show $host run bagofword/tfidf.xml bagofword/reviews.csv --pin1 bagofword/phrases.csv
show $host script scripts/similarity.js
