// The encoder against QString::toUpper on the same words, in each of the four modes, and the
// action's upper-casing against QString::toUpper, on the words and on long texts made of them.
//
//     metaphone3_benchmark [word file]     (default: the word list given at configuration)
//
// For each mode it shows the encoder's time over toUpper's time on the same words ("ratio"); for
// the upper-casing, its time over toUpper's on the same texts.

#include "Metaphone3.h"
#include "UpperCase.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QString>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::vector<QString> words;
std::vector<QString> upperWords;
// The words joined by blanks into texts of about 32768 units, which upperCase takes piece by
// piece.
std::vector<QString> longTexts;

void loadWords(const char *path)
{
    QFile file(QString::fromLocal8Bit(path));
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", path);
        std::exit(1);
    }
    while (!file.atEnd()) {
        const QString word = QString::fromUtf8(file.readLine()).trimmed();
        if (word.isEmpty())
            continue;
        words.push_back(word);
        upperWords.push_back(word.toUpper());
    }
    QString text;
    for (const QString &word : words) {
        text += word + QLatin1Char(' ');
        if (text.size() >= 1 << 15) {
            longTexts.push_back(text);
            text.clear();
        }
    }
}

Metaphone3 encoderFor(int mode)
{
    Metaphone3 m;
    m.encodeVowels = mode & 1;
    m.encodeExact = mode & 2;
    return m;
}

void encodeAll(Metaphone3 &m)
{
    for (const QString &word : upperWords) {
        m.word = word;
        m.length = word.size();
        m.encode();
        benchmark::DoNotOptimize(m.primary.constData());
        benchmark::DoNotOptimize(m.alternate.constData());
    }
}

void toUpperAll()
{
    for (const QString &word : words) {
        QString upper = word.toUpper();
        benchmark::DoNotOptimize(upper.constData());
    }
}

double secondsOf(void (*pass)(Metaphone3 &), Metaphone3 &m)
{
    const auto start = std::chrono::steady_clock::now();
    pass(m);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Each iteration upper-cases every word and then encodes every word, so that both passes see
// the same load on the machine; "ratio" is the encoder's time over toUpper's.
void BM_EncodeAgainstToUpper(benchmark::State &state)
{
    Metaphone3 m = encoderFor(int(state.range(0)));
    encodeAll(m);

    double upperSeconds = 0;
    double encodeSeconds = 0;
    for (auto _ : state) {
        upperSeconds += secondsOf([](Metaphone3 &) { toUpperAll(); }, m);
        encodeSeconds += secondsOf(encodeAll, m);
    }
    const double passes = double(state.iterations());
    state.counters["ratio"] = encodeSeconds / upperSeconds;
    state.counters["encode_words/s"] = double(words.size()) * passes / encodeSeconds;
    state.counters["toUpper_words/s"] = double(words.size()) * passes / upperSeconds;
}

BENCHMARK(BM_EncodeAgainstToUpper)
    ->ArgName("mode")
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Arg(3)
    ->Unit(benchmark::kMillisecond);

// Each iteration upper-cases the texts with toUpper and then with upperCase; "ratio" is
// upperCase's time over toUpper's. Texts 0: the words; 1: the long texts.
void BM_UpperCaseAgainstToUpper(benchmark::State &state)
{
    const std::vector<QString> &texts = state.range(0) == 0 ? words : longTexts;
    double upperSeconds = 0;
    double upperCaseSeconds = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        for (const QString &text : texts) {
            const QString upper = text.toUpper();
            benchmark::DoNotOptimize(upper.constData());
        }
        auto end = std::chrono::steady_clock::now();
        upperSeconds += std::chrono::duration<double>(end - start).count();
        start = end;
        for (const QString &text : texts) {
            const QString upper = upperCase(text);
            benchmark::DoNotOptimize(upper.constData());
        }
        end = std::chrono::steady_clock::now();
        upperCaseSeconds += std::chrono::duration<double>(end - start).count();
    }
    qint64 units = 0;
    for (const QString &text : texts)
        units += text.size();
    const double passes = double(state.iterations());
    state.counters["ratio"] = upperCaseSeconds / upperSeconds;
    state.counters["upperCase_units/s"] = double(units) * passes / upperCaseSeconds;
    state.counters["toUpper_units/s"] = double(units) * passes / upperSeconds;
}

BENCHMARK(BM_UpperCaseAgainstToUpper)
    ->ArgName("texts")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    loadWords(argc > 1 ? argv[1] : PELQUORA_WORD_LIST);
    std::printf("%zu words; modes 0 plain, 1 vowels, 2 exact, 3 vowels and exact\n", words.size());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
}
