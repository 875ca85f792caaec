// The regrouping against its plain all-pairs version, on heavy words of the word list and
// light typos of them. Each table is regrouped by both in the same run; the ratios are printed at
// the end, and the fast result is checked against the plain one.
#include "correctspelling/Regrouping.h"
#include "plain_regrouping.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QSet>
#include <QTextStream>

#include <sys/resource.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <tuple>

namespace {

// Upper-cased words without their apostrophes, as the action would read them, each once.
const QStringList &dictionary()
{
    static const QStringList words = [] {
        QStringList list;
        QSet<QString> seen;
        QFile file(QStringLiteral(PELQUORA_WORD_LIST));
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            return list;
        QTextStream in(&file);
        in.setCodec("UTF-8");
        while (!in.atEnd()) {
            QString word = in.readLine().remove(QLatin1Char('\'')).toUpper();
            if (!word.isEmpty() && !seen.contains(word)) {
                seen.insert(word);
                list << word;
            }
        }
        return list;
    }();
    return words;
}

struct TableShape
{
    int heavy;
    int light;
    int wordsPerName;
    bool operator<(const TableShape &o) const
    {
        return std::tie(heavy, light, wordsPerName) < std::tie(o.heavy, o.light, o.wordsPerName);
    }
};

// Heavy names of `wordsPerName` random words with counts above 200; light names that are one
// typo (insertion, deletion, substitution or swap of neighbours) from a random heavy name, with
// counts from 1 to 50.
QVector<ModalityGroup *> makeTable(const TableShape &shape)
{
    const QStringList &words = dictionary();
    std::mt19937 rng(12345);
    const auto pick = [&rng](int lo, int hi) {
        return std::uniform_int_distribution<int>(lo, hi)(rng);
    };
    QVector<ModalityGroup *> groups;
    QStringList heavy;
    QSet<QString> seen;
    while (heavy.size() < shape.heavy) {
        QStringList parts;
        for (int k = 0; k < shape.wordsPerName; ++k)
            parts << words[pick(0, int(words.size()) - 1)];
        const QString name = parts.join(QLatin1Char(' '));
        if (seen.contains(name))
            continue;
        seen.insert(name);
        heavy << name;
        groups << new ModalityGroup(name, pick(201, 10000));
    }
    for (int k = 0; k < shape.light; ++k) {
        QString name = heavy[pick(0, shape.heavy - 1)];
        const int at = pick(0, int(name.size()) - 1);
        const QChar letter(QLatin1Char(char('A' + pick(0, 25))));
        switch (pick(0, 3)) {
        case 0:
            name.insert(at, letter);
            break;
        case 1:
            name.remove(at, 1);
            break;
        case 2:
            name[at] = letter;
            break;
        default:
            if (at + 1 < name.size()) {
                const QChar first = name[at];
                name[at] = name[at + 1];
                name[at + 1] = first;
            }
        }
        groups << new ModalityGroup(name, pick(1, 50));
    }
    return groups;
}

class QuietMonitor : public RegroupingMonitor
{
public:
    bool stopRequested() override { return false; }
    void heartbeat() override {}
    void progress(const QString &) override {}
    void countHeld() override {}
};

struct Workspaces
{
    DamerauLevenWorkspace damerauLeven;
    JaroWinklerWorkspace jaroWinkler;
    DiceWorkspace dice;
};

const double kThresholds[] = {0.93, 0.75, 0.8};
const char *const kMeasureNames[] = {"Jaro-Winkler", "Damerau-Levenshtein", "Dice"};

using Key = std::tuple<int, TableShape>;
std::map<Key, double> plainSeconds, fastSeconds;
std::map<Key, QVector<ModalityGroup *>> plainResults;

bool sameGroups(const QVector<ModalityGroup *> &a, const QVector<ModalityGroup *> &b)
{
    if (a.size() != b.size())
        return false;
    for (int k = 0; k < a.size(); ++k) {
        if (a[k]->names != b[k]->names || a[k]->count != b[k]->count ||
            std::memcmp(&a[k]->similarity, &b[k]->similarity, sizeof(double)) != 0)
            return false;
    }
    return true;
}

// Arguments: measure, heavy names, light names, words per name, 1 for the plain version.
void regroup(benchmark::State &state)
{
    if (dictionary().isEmpty()) {
        state.SkipWithError("no word list installed");
        return;
    }
    const int measure = int(state.range(0));
    const TableShape shape{int(state.range(1)), int(state.range(2)), int(state.range(3))};
    const bool plain = state.range(4) != 0;
    RegroupSettings settings;
    settings.similarityType = measure;
    settings.similarityTreshold = kThresholds[measure];
    auto ws = std::make_unique<Workspaces>();
    QuietMonitor monitor;
    int left = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QVector<ModalityGroup *> groups = makeTable(shape);
        state.ResumeTiming();
        const SimilarityWorkspaces refs{ws->damerauLeven, ws->jaroWinkler, ws->dice};
        if (plain)
            plainRegroupModalities(groups, settings, refs, monitor);
        else
            regroupModalities(groups, settings, refs, monitor);
        state.PauseTiming();
        left = int(groups.size());
        const Key key{measure, shape};
        if (plain) {
            qDeleteAll(plainResults[key]);
            plainResults[key] = groups;
        } else {
            const auto expected = plainResults.find(key);
            if (expected != plainResults.end() && !sameGroups(expected->second, groups))
                state.SkipWithError("the fast regrouping disagrees with the plain one");
            qDeleteAll(groups);
        }
        state.ResumeTiming();
    }
    state.counters["groups_left"] = left;
    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_rss_MB"] = double(usage.ru_maxrss) / 1024.0;
    state.SetLabel(kMeasureNames[measure]);
}

// Records the mean time of each run for the ratios.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs) {
            if (run.error_occurred || run.iterations == 0)
                continue;
            const std::string name = run.benchmark_name();
            int measure, heavy, light, words, plain;
            if (std::sscanf(name.c_str(), "regroup/%d/%d/%d/%d/%d", &measure, &heavy, &light,
                            &words, &plain) != 5)
                continue;
            const double seconds = run.real_accumulated_time / double(run.iterations);
            (plain ? plainSeconds : fastSeconds)[Key{measure, {heavy, light, words}}] = seconds;
        }
    }
};

void addTable(int heavy, int light, int words, bool withPlain)
{
    for (int measure = 0; measure < 3; ++measure) {
        if (withPlain)
            benchmark::RegisterBenchmark("regroup", regroup)
                ->Args({measure, heavy, light, words, 1})
                ->Iterations(1)
                ->Unit(benchmark::kSecond);
        benchmark::RegisterBenchmark("regroup", regroup)
            ->Args({measure, heavy, light, words, 0})
            ->Unit(benchmark::kMillisecond);
    }
}

} // namespace

int main(int argc, char **argv)
{
    addTable(6000, 14000, 1, true);
    addTable(1500, 3500, 2, true);
    addTable(1500, 3500, 3, true);
    addTable(60000, 140000, 1, false);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const auto &[key, fast] : fastSeconds) {
        const auto plain = plainSeconds.find(key);
        if (plain == plainSeconds.end())
            continue;
        const TableShape &shape = std::get<1>(key);
        std::printf("%-20s %6d heavy %6d light, %d word(s): %8.1f times as fast\n",
                    kMeasureNames[std::get<0>(key)], shape.heavy, shape.light, shape.wordsPerName,
                    plain->second / fast);
    }
    return 0;
}
