#!/bin/sh
# Builds the libFuzzer targets with clang (AddressSanitizer and UndefinedBehaviorSanitizer)
# in build-fuzz/ and runs each for a while. Not part of the regular tests.
#
#   scripts/fuzz.sh [seconds per target] [target...]
#
# Each target keeps its corpus in build-fuzz/corpus/NAME; a crash leaves its input in
# build-fuzz/crashes/.
set -eu
cd "$(dirname "$0")/.."
seconds=${1:-180}
[ $# -gt 0 ] && shift
targets=${*:-csv_fuzz settings_fuzz rowfile_fuzz tokenizer_fuzz metaphone3_fuzz}

scripts/install-deps.sh
scripts/install-deps.sh clang libclang-rt-14-dev
cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_COMPILER=clang++ \
    -DPELQUORA_BUILD_FUZZERS=ON -DPELQUORA_BUILD_TESTS=OFF >/dev/null
# shellcheck disable=SC2086
cmake --build build-fuzz -j2 --target $targets

seed() { # seed NAME TEXT: one starting input of a target
    mkdir -p "build-fuzz/corpus/$1"
    printf '%b' "$2" >"build-fuzz/corpus/$1/seed-$(printf '%s' "$2" | cksum | cut -d' ' -f1)"
}
seed csv_fuzz '\003a,b,c\n1.5,2,"x ""y"""\n,,""\r\n'
seed settings_fuzz "<BagOfWord column='c' mode='2' minCount='3' tfidf='1'/>"
seed settings_fuzz "<PhoneticEncoding maxLength='12' outputAlt='1'><c>a</c><c>b&amp;c</c></PhoneticEncoding>"
seed settings_fuzz "<CorrectSpelling similarityType='2' similarityTreshold='0.5' textVar='T'/>"
seed settings_fuzz "<DetectLang col='c' encoding='ISO_8859_1' isHTML='1'/>"
seed settings_fuzz "<Transliterate err='2' replacement='&lt;?&gt;'><c>x</c></Transliterate>"
seed tokenizer_fuzz '\050T\000h\000e\000 \000c\000a\000t\000-\000\n\000s\000a\000t\000'
seed metaphone3_fuzz '\010S\000m\000i\000t\000h\000'
seed rowfile_fuzz '\000'

mkdir -p build-fuzz/crashes
export ASAN_OPTIONS=detect_leaks=1
for target in $targets; do
    echo "== $target"
    "build-fuzz/$target" -max_total_time="$seconds" -print_final_stats=1 \
        -artifact_prefix=build-fuzz/crashes/ -rss_limit_mb=4096 \
        "build-fuzz/corpus/$target" 2>&1 | grep -E 'stat::number_of_executed_units|ERROR|SUMMARY|Test unit written|No such' || true
done
