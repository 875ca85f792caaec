// The word bag against a bare loop over the same text: split at anything but a letter or a
// digit, and stem every token. Ratios are printed at the end of the run.
#include "BagOfWordCorpus.h"
#include "bagofword/BagOfWordTokenizer.h"
#include "bagofword/SnowballStemmer.h"
#include "bagofword/WordBag.h"

#include <benchmark/benchmark.h>

#include <QByteArray>

#include <cctype>
#include <cstdio>
#include <map>
#include <memory>
#include <string>

namespace {

// Builds the corpus of a scale on first use and keeps it until the process ends, so benchmarks of
// the same scale share it. The reference stays valid when other scales are added, since the map
// holds each corpus by pointer.
const BagOfWordCorpus &corpus(int scale)
{
    static std::map<int, std::unique_ptr<BagOfWordCorpus>> corpora;
    auto &entry = corpora[scale];
    if (!entry)
        entry = std::make_unique<BagOfWordCorpus>(scale);
    return *entry;
}

void bareLoop(benchmark::State &state)
{
    const BagOfWordCorpus &rows = corpus(int(state.range(0)));
    if (rows.isEmpty()) {
        state.SkipWithError("no fortunes installed");
        return;
    }
    auto stemmer = SnowballStemmer::create(QStringLiteral("ENGLISH"));
    for (auto _ : state) {
        long tokens = 0;
        for (int i = 0; i < rows.rowCount(); ++i) {
            const QByteArray text = rows.row(i).toUtf8();
            const char *p = text.constData();
            const char *end = p + text.size();
            while (p < end) {
                // Bytes from 0x80 up count as part of a word, so a UTF-8 letter is never cut in
                // the middle: "né!" gives one token of three bytes. The cast matters because
                // isalnum() is undefined for most negative values.
                while (p < end && !std::isalnum(static_cast<unsigned char>(*p)) &&
                       static_cast<unsigned char>(*p) < 0x80)
                    ++p;
                const char *start = p;
                while (p < end && (std::isalnum(static_cast<unsigned char>(*p)) ||
                                   static_cast<unsigned char>(*p) >= 0x80))
                    ++p;
                // Separators at the end of a row leave start equal to end, which is no token.
                if (p > start) {
                    benchmark::DoNotOptimize(stemmer->stem(start, int(p - start)));
                    ++tokens;
                }
            }
        }
        state.counters["tokens"] = double(tokens);
    }
}

// Both passes of the word bag's counting, apart from rows and the temporary file.
void tokenizerAndBag(benchmark::State &state)
{
    const BagOfWordCorpus &rows = corpus(int(state.range(0)));
    if (rows.isEmpty()) {
        state.SkipWithError("no fortunes installed");
        return;
    }
    auto stemmer = SnowballStemmer::create(QStringLiteral("ENGLISH"));
    for (auto _ : state) {
        // A new bag for each iteration, so no counts carry over. It gets the stemmer as a raw
        // pointer, which is why the stemmer is declared outside the loop and outlives it.
        WordBag bag;
        bag.setStemmer(stemmer.get());
        BagOfWordTokenizer tokenizer;
        for (int i = 0; i < rows.rowCount(); ++i) {
            const QString text = rows.row(i);
            bag.beginRow(WordBag::CountingPass);
            tokenizer.collectWords(text.constData(), text.size(), bag);
        }
        // Must stand between the passes: the words to keep are settled after every row has been
        // counted and before the same rows are read again for mapping.
        const int kept = bag.keepWords(int(state.range(1))).size();
        for (int i = 0; i < rows.rowCount(); ++i) {
            const QString text = rows.row(i);
            bag.beginRow(WordBag::MappingPass);
            tokenizer.collectWords(text.constData(), text.size(), bag);
        }
        state.counters["words"] = bag.wordCount();
        state.counters["kept"] = kept;
    }
}

BENCHMARK(bareLoop)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);
// The first argument is the corpus scale, the second goes to keepWords().
BENCHMARK(tokenizerAndBag)->Args({1, 9000})->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
