// The encoder against QString::toUpper on the same words, in each of the four modes.
//
//     metaphone3_benchmark [word file]     (default: the word list given at configuration)
//
// For each mode it shows the encoder's time over toUpper's time on the same words ("ratio").

#include "Metaphone3.h"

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

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    loadWords(argc > 1 ? argv[1] : PELQUORA_WORD_LIST);
    std::printf("%zu words; modes 0 plain, 1 vowels, 2 exact, 3 vowels and exact\n", words.size());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
}
