// The word bag's speed and memory on about 40 MB of English. Goals, as ratios within one run:
// both passes at most 1.5 times a bare loop that splits the same text and stems every token;
// CSV to CSV at most twice the action alone; four times the rows and vocabulary at most five
// times as long. The ratios and the peak memory are printed at the end. Last, the host program
// CSV to CSV as a whole process against what users without the plug-in would run instead: a
// Python script with scikit-learn's CountVectorizer, without stemming, the table in memory;
// goal, that script at least as long as the host.
#include "bagofword/ActionBagOfWord.h"
#include "bagofword/SnowballStemmer.h"
#include "bagofword_corpus.h"
#include "process_seconds.h"

#include "CsvTable.h"

#include <pelquora/MainUI.h>

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cctype>
#include <cstdio>
#include <fcntl.h>
#include <map>
#include <memory>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// Kept words: about 100 of them at every scale.
constexpr int minCountPerScale = 8000;

const BagOfWordCorpus &corpus(int scale)
{
    static std::map<int, std::unique_ptr<BagOfWordCorpus>> corpora;
    auto &entry = corpora[scale];
    if (!entry)
        entry = std::make_unique<BagOfWordCorpus>(scale);
    return *entry;
}

QTemporaryDir &workDir()
{
    static QTemporaryDir dir;
    return dir;
}

// The corpus as rows of one text column, made on demand.
class CorpusRows : public RowSource
{
public:
    explicit CorpusRows(const BagOfWordCorpus &corpus) : corpus(corpus)
    {
        row.setColName(QVector<QString>{QStringLiteral("text")});
    }
    OneRow *nextRow() override
    {
        if (next >= corpus.rowCount())
            return nullptr;
        row.releaseOwnCells();
        row.setColAsString(0, corpus.row(next++));
        return &row;
    }

private:
    const BagOfWordCorpus &corpus;
    int next = 0;
    OneRow row;
};

class CountingSink : public RowSink
{
public:
    void writeRow(const OneRow &) override { ++rows; }
    quint64 rows = 0;
};

double peakMegabytes()
{
    struct rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

bool corpusMissing(benchmark::State &state, const BagOfWordCorpus &rows)
{
    if (rows.isEmpty())
        state.SkipWithError("the fortunes are not installed");
    return rows.isEmpty();
}

// Runs the action as the host does; false when it failed.
bool runAction(ActionBagOfWord &action, RowSource &input, RowSink &output,
               GlobalParameters &context)
{
    action.connectInPin(0, &input);
    action.connectOutPin(&output);
    context.runState = GlobalParameters::Running;
    action.init();
    action.setRunFunction();
    while (context.runState == GlobalParameters::Running && !action.step()) {
    }
    action.close();
    return context.runState == GlobalParameters::Running;
}

void bareLoop(benchmark::State &state)
{
    const BagOfWordCorpus &rows = corpus(int(state.range(0)));
    if (corpusMissing(state, rows))
        return;
    auto stemmer = SnowballStemmer::create(QStringLiteral("ENGLISH"));
    const auto isWordByte = [](unsigned char c) { return std::isalnum(c) || c >= 0x80; };
    for (auto _ : state) {
        CorpusRows input(rows);
        QString scratch;
        long tokens = 0;
        while (const OneRow *row = input.nextRow()) {
            const QByteArray text = row->col(0, scratch).toUtf8();
            const char *p = text.constData();
            const char *end = p + text.size();
            while (p < end) {
                while (p < end && !isWordByte(static_cast<unsigned char>(*p)))
                    ++p;
                const char *start = p;
                while (p < end && isWordByte(static_cast<unsigned char>(*p)))
                    ++p;
                if (p > start) {
                    benchmark::DoNotOptimize(stemmer->stem(start, int(p - start)));
                    ++tokens;
                }
            }
        }
        state.counters["tokens"] = double(tokens);
    }
}

void bagOfWord(benchmark::State &state)
{
    const int scale = int(state.range(0));
    const BagOfWordCorpus &rows = corpus(scale);
    if (corpusMissing(state, rows))
        return;
    GlobalParameters context(workDir().path());
    ActionBagOfWord action(
        XMLNode::parseString(
            QStringLiteral("<BagOfWord minCount='%1'/>").arg(minCountPerScale * scale)),
        &context);
    for (auto _ : state) {
        CorpusRows input(rows);
        CountingSink output;
        if (!runAction(action, input, output, context))
            state.SkipWithError("the run failed");
        state.counters["rows"] = double(output.rows);
    }
    state.counters["peakMB"] = peakMegabytes();
}

// The corpus as a CSV file, written once.
QString csvFile()
{
    const QString path = workDir().filePath(QStringLiteral("corpus.csv"));
    if (QFile::exists(path))
        return path;
    const BagOfWordCorpus &rows = corpus(1);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return QString();
    file.write("text\n");
    for (int i = 0; i < rows.rowCount(); ++i) {
        QByteArray text = rows.row(i).toUtf8();
        text.replace('"', "\"\"");
        file.write("\"" + text + "\"\n");
    }
    return path;
}

// CSV to CSV as the host program runs it: its CSV reader and writer around the action.
void csvThroughHost(benchmark::State &state)
{
    if (corpusMissing(state, corpus(1)))
        return;
    const QString input = csvFile();
    const QString output = workDir().filePath(QStringLiteral("words.csv"));
    GlobalParameters context(workDir().path());
    ActionBagOfWord action(
        XMLNode::parseString(QStringLiteral("<BagOfWord minCount='%1'/>").arg(minCountPerScale)),
        &context);
    for (auto _ : state) {
        const int in = ::open(QFile::encodeName(input).constData(), O_RDONLY);
        const int out =
            ::open(QFile::encodeName(output).constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        CsvSource rows(in, input, &context, QFileInfo(input).size());
        CsvSink sink(out, &context);
        if (!rows.open({}, QString(), 'A') || !runAction(action, rows, sink, context) ||
            !sink.finish())
            state.SkipWithError("the run failed");
        state.counters["rows"] = double(sink.rows());
        ::close(in);
        ::close(out);
    }
}

// The host program and the scikit-learn script on the same CSV file, with the same fewest rows
// a word needs, as whole processes one after the other on each iteration; the ratio is that of
// their best times.
void scikitOverHostProcess(benchmark::State &state)
{
    const QString python = QStringLiteral(PELQUORA_PYTHON);
    if (processSeconds({python,
                        {QStringLiteral("-c"),
                         QStringLiteral("import sklearn.feature_extraction.text")}}) < 0) {
        state.SkipWithError("python3-sklearn is not installed");
        return;
    }
    if (corpusMissing(state, corpus(1)))
        return;
    const QString input = csvFile();
    const QString minCount = QString::number(minCountPerScale);
    const Command host{
        QStringLiteral(PELQUORA_HOST),
        {QStringLiteral("run"), QStringLiteral("<BagOfWord minCount='%1'/>").arg(minCount), input,
         QStringLiteral("-o"), workDir().filePath(QStringLiteral("host-words.csv"))}};
    const Command scikit{python,
                         {QStringLiteral(PELQUORA_SKLEARN_SCRIPT), input,
                          workDir().filePath(QStringLiteral("scikit-words.csv")), minCount}};
    std::pair<double, double> best;
    if (!bestProcessSeconds(state, host, scikit, best))
        return;
    state.counters["scikit_over_host"] = best.second / best.first;
    state.counters["host_s"] = best.first;
    state.counters["scikit_s"] = best.second;
}

BENCHMARK(bareLoop)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(bagOfWord)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(csvThroughHost)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(bagOfWord)->Arg(4)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(scikitOverHostProcess)->Unit(benchmark::kMillisecond)->Iterations(5);

// Keeps each benchmark's time per iteration, for the ratios.
class RatioReporter : public benchmark::ConsoleReporter
{
public:
    RatioReporter() : ConsoleReporter(OO_Tabular) {}
    void ReportRuns(const std::vector<Run> &runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run &run : runs)
            seconds[run.benchmark_name()] = run.GetAdjustedRealTime();
    }
    void ratio(const char *what, const char *top, const char *bottom, double goal) const
    {
        const auto a = seconds.find(top);
        const auto b = seconds.find(bottom);
        if (a == seconds.end() || b == seconds.end() || b->second <= 0)
            return;
        std::printf("%-52s %5.2f (goal: at most %.1f)\n", what, a->second / b->second, goal);
    }
    std::map<std::string, double> seconds;
};

} // namespace

int main(int argc, char **argv)
{
    MainUI::setLogHandler([](int, const QString &) {});
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n");
    reporter.ratio("both passes / bare split-and-stem loop", "bagOfWord/1/iterations:3",
                   "bareLoop/1/iterations:3", 1.5);
    reporter.ratio("CSV to CSV through the host / action alone", "csvThroughHost/iterations:3",
                   "bagOfWord/1/iterations:3", 2.0);
    reporter.ratio("4 x rows and vocabulary / 1 x", "bagOfWord/4/iterations:1",
                   "bagOfWord/1/iterations:3", 5.0);
    std::printf("peak memory of the process: %.0f MB\n", peakMegabytes());
    return 0;
}
