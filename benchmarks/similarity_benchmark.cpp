// The fast measures against their plain versions, on the same pairs in the same run. After the
// runs a table gives, for each measure and kind of string, how many times faster the fast one is.

#include "DamerauLevenshtein.h"
#include "JaroWinkler.h"
#include "naive_similarity.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QStringList>
#include <QTextStream>

#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using Pair = std::pair<QString, QString>;

// Upper-cased words of the word list, the same on every run.
const QStringList &words()
{
    static const QStringList list = [] {
        QStringList result;
        QFile file(QStringLiteral(PELQUORA_WORD_LIST));
        if (file.open(QIODevice::ReadOnly | QIODevice::Text)) {
            QTextStream in(&file);
            while (!in.atEnd()) {
                const QString word = in.readLine().trimmed().toUpper();
                if (!word.isEmpty())
                    result << word;
            }
        }
        if (result.isEmpty())
            std::fprintf(stderr, "no words in %s\n", PELQUORA_WORD_LIST);
        return result;
    }();
    return list;
}

// `s` with one typo: a unit changed, dropped, doubled or swapped.
QString typo(QString s, std::mt19937 &random)
{
    if (s.size() < 2)
        return s;
    const int at = int(random() % (s.size() - 1));
    switch (random() % 4) {
    case 0:
        s[at] = QChar(char16_t(u'A' + random() % 26));
        break;
    case 1:
        s.remove(at, 1);
        break;
    case 2:
        s.insert(at, s[at]);
        break;
    default:
        std::swap(*(s.begin() + at), *(s.begin() + at + 1));
    }
    return s;
}

// 4,000 pairs of texts of `parts` words each, cut to 256 units: half a text and a typo of it,
// half two unrelated texts.
const std::vector<Pair> &pairs(int parts)
{
    static std::map<int, std::vector<Pair>> cache;
    std::vector<Pair> &result = cache[parts];
    if (!result.empty() || words().isEmpty())
        return result;
    std::mt19937 random(parts);
    auto text = [&] {
        QStringList chosen;
        for (int k = 0; k < parts; ++k)
            chosen << words()[int(random() % words().size())];
        return chosen.join(QLatin1Char(' ')).left(256);
    };
    for (int n = 0; n < 4000; ++n) {
        const QString a = text();
        result.emplace_back(a, n % 2 ? typo(a, random) : text());
    }
    return result;
}

template <typename Measure> void run(benchmark::State &state, Measure measure)
{
    const std::vector<Pair> &list = pairs(int(state.range(0)));
    double sum = 0;
    for (auto _ : state) {
        for (const Pair &p : list)
            sum += measure(p.first, p.second);
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations() * int64_t(list.size()));
}

void DamerauFast(benchmark::State &state)
{
    auto ws = std::make_unique<DamerauLevenWorkspace>();
    run(state, [&](const QString &a, const QString &b) {
        return damerauLevenshteinSimilarity(*ws, a, b);
    });
}

void DamerauPlain(benchmark::State &state)
{
    run(state, [](const QString &a, const QString &b) {
        return naive::damerauLevenshteinSimilarity(a, b);
    });
}

void DamerauDistanceFast(benchmark::State &state)
{
    auto ws = std::make_unique<DamerauLevenWorkspace>();
    run(state, [&](const QString &a, const QString &b) {
        return damerauLevenshteinDistance(*ws, a, b, 1000);
    });
}

void DamerauDistancePlain(benchmark::State &state)
{
    run(state, [](const QString &a, const QString &b) {
        return naive::damerauLevenshteinDistance(a, b, 1000);
    });
}

void JaroWinklerFast(benchmark::State &state)
{
    auto ws = std::make_unique<JaroWinklerWorkspace>();
    run(state,
        [&](const QString &a, const QString &b) { return jaroWinklerSimilarity(*ws, a, b); });
}

void JaroWinklerPlain(benchmark::State &state)
{
    run(state,
        [](const QString &a, const QString &b) { return naive::jaroWinklerSimilarity(a, b); });
}

// Words, names of three words, and texts of 30 words cut to 256 units.
#define PAIRS Arg(1)->Arg(3)->Arg(30)
BENCHMARK(DamerauFast)->PAIRS;
BENCHMARK(DamerauPlain)->PAIRS;
BENCHMARK(DamerauDistanceFast)->PAIRS;
BENCHMARK(DamerauDistancePlain)->PAIRS;
BENCHMARK(JaroWinklerFast)->PAIRS;
BENCHMARK(JaroWinklerPlain)->PAIRS;

// Prints the runs, then the ratio of each plain run's time to that of its fast twin.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs)
            times[run.benchmark_name()] = run.GetAdjustedRealTime();
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        std::printf("\nplain time / fast time\n");
        for (const auto &[name, time] : times) {
            const std::string::size_type at = name.find("Fast/");
            if (at == std::string::npos)
                continue;
            std::string plain = name;
            plain.replace(at, 4, "Plain");
            const auto found = times.find(plain);
            if (found != times.end())
                std::printf("%-28s %8.1f\n", name.c_str(), found->second / time);
        }
    }

private:
    std::map<std::string, double> times;
};

} // namespace

int main(int argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
