// DetectLang's step against the bare detector, on the same paragraphs; and CSV to CSV through
// the host program against the bare detector's own process.

#include "cycling_rows.h"
#include "detectlang/ActionDetectLang.h"
#include "detectlang/EncodingNames.h"
#include "detectlang/LanguageDetector.h"
#include "process_seconds.h"

#include <pelquora/XMLNode.h>

#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>

#include <chrono>

namespace {

// Eight paragraphs in eight languages, built on the first call and then shared by reference. The
// list must not become empty: the loops below and CyclingRows both wrap their index modulo its
// size.
const QStringList &paragraphs()
{
    static const QStringList texts = {
        QStringLiteral("Le marché du samedi matin attire les habitants du quartier, qui viennent "
                       "acheter des légumes frais, du fromage et du pain, puis s'attardent au "
                       "café pour parler du temps qu'il fera dimanche."),
        QStringLiteral("Am Wochenende fahren wir mit dem Zug in die Berge, weil das Wetter dort "
                       "oben meistens schöner ist als in der Stadt und die Hütten gutes Essen "
                       "haben."),
        QStringLiteral("Каждое утро мы пьём чай на кухне и читаем новости, прежде чем идти на "
                       "работу через старый парк, где уже гуляют собаки и их хозяева."),
        QStringLiteral("Το καλοκαίρι πηγαίνουμε στο νησί της γιαγιάς μας και κολυμπάμε κάθε "
                       "μέρα στην καθαρή θάλασσα μέχρι να δύσει ο ήλιος."),
        QStringLiteral("私たちは毎朝駅まで歩いて、電車に乗って会社に行きます。帰りには本屋に寄る"
                       "ことが多く、週末には公園で友達と会います。"),
        QStringLiteral("The library opens at nine on weekdays; on Saturdays it closes at noon, "
                       "and the reading room upstairs is kept quiet for students preparing "
                       "their exams."),
        QStringLiteral("Es un buen día para ir a la playa con mis amigos, comer pescado en el "
                       "puerto y volver a casa caminando cuando ya no haga tanto calor."),
        QStringLiteral("هذا المساء نذهب إلى السوق القديم لشراء الخبز والفواكه الطازجة مع "
                       "أصدقائنا من الحي، ثم نجلس في المقهى حتى منتصف الليل."),
    };
    return texts;
}

// The three attributes are empty, so the element names no hint, matching what noHints() gives the
// bare detector. The action still needs a CyclingRun built around it before its first step(),
// which connects the pins and calls init().
std::unique_ptr<ActionDetectLang> newAction()
{
    return std::make_unique<ActionDetectLang>(
        XMLNode::parseString(QStringLiteral("<DetectLang httpLanguage='' tldhint='' langTag=''/>")),
        nullptr);
}

// Sets only the encoding and the language; other fields keep what LanguageHints gives them by
// default. Both sides of a comparison must run without hints, or the ratio would compare different
// work.
LanguageHints noHints()
{
    LanguageHints hints;
    hints.encoding = kUtf8Encoding;
    hints.language = LanguageDetector::kUnknownLanguage;
    return hints;
}

// Converts the paragraphs ahead of the timed loops, so that the bare detector is not charged for
// the conversion from QString. The order is that of paragraphs(), which lets an index here match a
// row of the cycling source.
std::vector<QByteArray> utf8Paragraphs()
{
    std::vector<QByteArray> texts;
    for (const QString &p : paragraphs())
        texts.push_back(p.toUtf8());
    return texts;
}

void BM_BareDetector(benchmark::State &state)
{
    const std::vector<QByteArray> texts = utf8Paragraphs();
    const LanguageHints hints = noHints();
    // One result serves all iterations, so its construction stays out of the timing.
    LanguageDetection result;
    std::size_t i = 0;
    for (auto _ : state) {
        LanguageDetector::detect(texts[i], true, hints, 0, result);
        // Keeps the compiler from dropping a detection whose result nobody reads.
        benchmark::DoNotOptimize(result);
        // Wraps to the first paragraph after the last: with eight texts, 7 is followed by 0.
        i = (i + 1) % texts.size();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BareDetector);

void BM_DetectLangStep(benchmark::State &state)
{
    auto action = newAction();
    // The action is given the addresses of the run's source, sink and context, so the run has to
    // stay alive for as long as the action is stepped.
    CyclingRun run(*action, QStringLiteral("text"), paragraphs());
    for (auto _ : state)
        benchmark::DoNotOptimize(action->step());
    // Each step should have written one row to the sink. A smaller or larger count means that the
    // time measured is not that of one detected row per iteration, so the result is marked as an
    // error.
    if (run.sink.rows != state.iterations())
        state.SkipWithError("the step failed");
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DetectLangStep);

// Both, interleaved paragraph by paragraph, so that their ratio comes from one stretch of time.
void BM_StepOverBareDetector(benchmark::State &state)
{
    using Clock = std::chrono::steady_clock;
    const std::vector<QByteArray> texts = utf8Paragraphs();
    const LanguageHints hints = noHints();
    LanguageDetection result;
    auto action = newAction();
    CyclingRun run(*action, QStringLiteral("text"), paragraphs());
    Clock::duration bare{}, step{};
    for (auto _ : state) {
        // One iteration is a full round of the paragraphs. The run's source also starts at the
        // first paragraph and advances by one row per step, so both halves of the loop body work
        // on the same paragraph.
        for (const QByteArray &text : texts) {
            const auto t0 = Clock::now();
            LanguageDetector::detect(text, true, hints, 0, result);
            benchmark::DoNotOptimize(result);
            const auto t1 = Clock::now();
            benchmark::DoNotOptimize(action->step());
            // t1 ends the detector's span and begins the step's, so three clock readings bound two
            // spans and each span carries about the same cost of reading the clock.
            const auto t2 = Clock::now();
            bare += t1 - t0;
            step += t2 - t1;
        }
    }
    // A ratio of sums over the whole run, not a mean of ratios, so longer paragraphs weigh more.
    // Totals of 2.0 s bare and 2.2 s for the step give 1.1.
    state.counters["step_over_bare"] = double(step.count()) / double(bare.count());
    // An iteration covers every paragraph, so 100 iterations with eight texts are 800 steps;
    // dividing the total by that gives microseconds per step.
    const double paragraphs = double(state.iterations()) * double(texts.size());
    state.counters["step_us"] =
        std::chrono::duration<double, std::micro>(step).count() / paragraphs;
}
BENCHMARK(BM_StepOverBareDetector)->MinTime(2.0);

// A multiple of the eight paragraphs, so that each is written equally often: 208000 / 8 = 26000
// times.
constexpr int kProcessParagraphs = 208000;

// The paragraphs over and over, one a line for the bare detector and as a CSV column for the
// host; false when they could not be written.
bool writeTexts(const QString &lines, const QString &csv)
{
    QFile text(lines), table(csv);
    if (!text.open(QIODevice::WriteOnly) || !table.open(QIODevice::WriteOnly))
        return false;
    const std::vector<QByteArray> texts = utf8Paragraphs();
    // The header names the single column. The plain file gets none, because the bare detector
    // would count it as one more text.
    table.write("text\n");
    for (int i = 0; i < kProcessParagraphs; ++i) {
        // A copy, because replace() below changes it in place. The plain line has to be written
        // first, while the quotes are still single.
        QByteArray paragraph = texts[std::size_t(i) % texts.size()];
        text.write(paragraph + '\n');
        // The paragraphs contain commas, so the field is quoted and inner quotes are doubled: a"b
        // becomes "a""b".
        table.write('"' + paragraph.replace('"', "\"\"") + "\"\n");
    }
    return text.error() == QFile::NoError && table.error() == QFile::NoError;
}

// Both whole processes, one after the other on each iteration; the ratio is that of their
// best times.
void BM_HostOverBareProcess(benchmark::State &state)
{
    // Removes the directory with both inputs and the host's output when the function returns, so
    // it must outlive the processes.
    QTemporaryDir dir;
    const QString lines = dir.filePath(QStringLiteral("texts.txt"));
    const QString csv = dir.filePath(QStringLiteral("texts.csv"));
    if (!writeTexts(lines, csv)) {
        state.SkipWithError("cannot write the texts");
        return;
    }
    const Command bare{QStringLiteral(PELQUORA_DETECTLANG_BARE), {lines}};
    const Command host{QStringLiteral(PELQUORA_HOST),
                       {QStringLiteral("run"),
                        QStringLiteral("<DetectLang httpLanguage='' tldhint='' langTag=''/>"), csv,
                        QStringLiteral("-o"), dir.filePath(QStringLiteral("languages.csv"))}};
    std::pair<double, double> best;
    // This call runs the loop over state itself, so there must be no second loop here. On failure
    // it has already marked the benchmark as skipped.
    if (!bestProcessSeconds(state, bare, host, best))
        return;
    // The order of the arguments above decides the meaning: first is the bare process, second the
    // host. Best times of 2.0 s and 3.0 s give 1.5.
    state.counters["host_over_bare"] = best.second / best.first;
    state.counters["host_s"] = best.second;
}
// The fixed count gives five runs of each program, from which the best is taken.
BENCHMARK(BM_HostOverBareProcess)->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
