// The regrouping against its plain all-pairs version, on heavy words of the word list and
// light typos of them. Each table is regrouped by both in the same run; the ratios are printed at
// the end, and the fast result is checked against the plain one.
#include "correctspelling/Regrouping.h"
#include "plain_regrouping.h"
#include "random_words.h"

#include <benchmark/benchmark.h>

#include <QCryptographicHash>
#include <QFile>
#include <QSet>
#include <QTextStream>

#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <random>
#include <string>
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
        const QString name = oneTypo(heavy[pick(0, shape.heavy - 1)], rng);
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

// How a table is regrouped, by the last argument of each benchmark.
enum Search
{
    Fast = 0,
    Plain = 1,   // every light group scored against every candidate
    Scanned = 2, // the filter reading through the names of each length, as the reference where
                 // the plain pass would take too long
};

// The seconds of each run, by its name without the last argument, and by that argument.
std::map<std::string, std::map<int, double>> secondsOf;
// A fingerprint of each reference result, by the same name: results are compared by it, so
// that a reference kept for comparison takes no memory from the run that follows.
std::map<std::string, std::map<int, QByteArray>> referenceResults;

QByteArray fingerprint(const QVector<ModalityGroup *> &groups)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (const ModalityGroup *g : groups) {
        for (const QString &name : g->names) {
            hash.addData(reinterpret_cast<const char *>(name.utf16()), int(name.size()) * 2);
            hash.addData("\0", 1);
        }
        hash.addData(reinterpret_cast<const char *>(&g->count), sizeof g->count);
        hash.addData(reinterpret_cast<const char *>(&g->similarity), sizeof g->similarity);
    }
    return hash.result();
}

// The peak resident memory of the process since the last call, in MB: the kernel's high-water
// mark is reset to what is resident now, so that each run reports its own.
double peakResidentMB()
{
    double peak = 0;
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : status.readAll().split('\n'))
            if (line.startsWith("VmHWM:"))
                peak = line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    }
    QFile reset(QStringLiteral("/proc/self/clear_refs"));
    if (reset.open(QIODevice::WriteOnly))
        reset.write("5");
    return peak;
}

std::string withoutLastArgument(const std::string &name)
{
    return name.substr(0, name.rfind('/'));
}

// Regroups the tables that `make` builds with the measure's benchmark threshold, in the way of
// `search`; the fast result is checked against the reference result of the same table when one
// has run.
template <class Make>
void regroupTable(benchmark::State &state, const std::string &table, int measure, Search search,
                  const Make &make)
{
    RegroupSettings settings;
    settings.similarityType = measure;
    settings.similarityTreshold = kThresholds[measure];
    auto ws = std::make_unique<Workspaces>();
    QuietMonitor monitor;
    int left = 0;
    double peak = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QVector<ModalityGroup *> groups = make();
        peakResidentMB();
        state.ResumeTiming();
        const SimilarityWorkspaces refs{ws->damerauLeven, ws->jaroWinkler, ws->dice};
        if (search == Plain)
            plainRegroupModalities(groups, settings, refs, monitor);
        else
            regroupModalities(groups, settings, refs, monitor,
                              search == Fast ? CandidateSearch::Keys : CandidateSearch::Scan);
        state.PauseTiming();
        peak = std::max(peak, peakResidentMB());
        left = int(groups.size());
        if (search != Fast) {
            referenceResults[table][search] = fingerprint(groups);
        } else {
            const QByteArray result = fingerprint(groups);
            for (const auto &[reference, expected] : referenceResults[table])
                if (expected != result)
                    state.SkipWithError(reference == Plain
                                            ? "the fast regrouping disagrees with the plain one"
                                            : "the fast regrouping disagrees with the reference");
        }
        qDeleteAll(groups);
        groups.clear();
        malloc_trim(0);
        // A run that failed ends here: its timing may not resume.
        if (state.error_occurred())
            break;
        state.ResumeTiming();
    }
    state.counters["groups_left"] = left;
    state.counters["peak_rss_MB"] = peak;
    state.SetLabel(kMeasureNames[measure]);
}

// Arguments: measure, heavy names, light names, words per name, the search.
void regroup(benchmark::State &state)
{
    if (dictionary().isEmpty()) {
        state.SkipWithError("no word list installed");
        return;
    }
    const TableShape shape{int(state.range(1)), int(state.range(2)), int(state.range(3))};
    const int measure = int(state.range(0));
    const std::string table = "regroup/" + std::to_string(measure) + "/" +
                              std::to_string(shape.heavy) + "/" + std::to_string(shape.light) +
                              "/" + std::to_string(shape.wordsPerName);
    regroupTable(state, table, measure, Search(state.range(4)),
                 [&shape] { return makeTable(shape); });
}

// Arguments: measure, rows, the search.
void randomWords(benchmark::State &state)
{
    const int measure = int(state.range(0));
    const int rows = int(state.range(1));
    const std::string table = "randomWords/" + std::to_string(measure) + "/" + std::to_string(rows);
    regroupTable(state, table, measure, Search(state.range(2)),
                 [rows] { return randomWordsTable(rows, 20260104); });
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
            std::string name = run.benchmark_name();
            name = name.substr(0, name.find("/iterations"));
            const int search = std::atoi(name.substr(name.rfind('/') + 1).c_str());
            secondsOf[withoutLastArgument(name)][search] =
                run.real_accumulated_time / double(run.iterations);
        }
    }
};

void add(const char *name, void (*run)(benchmark::State &), std::vector<int64_t> args,
         Search search)
{
    args.push_back(search);
    auto *b = benchmark::RegisterBenchmark(name, run)->Args(args);
    if (search == Fast)
        b->Unit(benchmark::kMillisecond);
    else
        b->Iterations(1)->Unit(benchmark::kSecond);
}

// The benchmark's names: heavy words and light typos of them, for the three measures, checked
// against the plain pass where `withPlain`.
void addTable(int heavy, int light, int words, bool withPlain)
{
    for (int measure = 0; measure < 3; ++measure) {
        if (withPlain)
            add("regroup", regroup, {measure, heavy, light, words}, Plain);
        add("regroup", regroup, {measure, heavy, light, words}, Scanned);
        add("regroup", regroup, {measure, heavy, light, words}, Fast);
    }
}

// The names of one run, far larger than the plain pass can take: checked against the filter that
// reads through each length, where `checked`.
void addLargeTable(int heavy, int light, bool checked)
{
    for (int measure = 0; measure < 3; ++measure) {
        if (checked)
            add("regroup", regroup, {measure, heavy, light, 1}, Scanned);
        add("regroup", regroup, {measure, heavy, light, 1}, Fast);
    }
}

// Random words in clusters of typos, at two sizes: the time should grow with the rows, not with
// their square.
void addRandomWords(int rows)
{
    for (int measure = 0; measure < 3; ++measure) {
        add("randomWords", randomWords, {measure, rows}, Scanned);
        add("randomWords", randomWords, {measure, rows}, Fast);
    }
}

} // namespace

int main(int argc, char **argv)
{
    addTable(6000, 14000, 1, true);
    addTable(1500, 3500, 2, true);
    addTable(1500, 3500, 3, true);
    addLargeTable(15000, 35000, true);
    addLargeTable(60000, 140000, true);
    addRandomWords(50000);
    addRandomWords(200000);
    addLargeTable(60000, 940000, false);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const auto &[table, seconds] : secondsOf) {
        const auto fast = seconds.find(Fast);
        for (const auto &[search, reference] : seconds) {
            if (search != Fast && fast != seconds.end())
                std::printf("%-32s %8.1f times as fast as the %s\n", table.c_str(),
                            reference / fast->second,
                            search == Plain ? "plain pass" : "filter reading through");
        }
    }
    return 0;
}
