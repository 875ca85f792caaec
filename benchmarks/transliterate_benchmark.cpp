// Transliterate's step against glibc's iconv to ASCII//TRANSLIT, on the same mixed-script text.

#include "allocation_counter.h"
#include "cycling_rows.h"
#include "transliterate/ActionUnidecode.h"

#include <pelquora/XMLNode.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <clocale>
#include <iconv.h>
#include <vector>

namespace {

// Each text mixes in characters outside ASCII except the last, which is plain ASCII. The list is
// built once and must not be empty, since its size is used as a modulus.
const QStringList &texts()
{
    static const QStringList list = {
        QStringLiteral("Crème brûlée, tarte Tatin et café crème à la brasserie de la Gare"),
        QStringLiteral("Ærøskøbing, Straße 12 — Łódź, Świnoujście, Český Krumlov, Győr"),
        QStringLiteral("Ελληνικά κείμενα για την Αθήνα και τη Θεσσαλονίκη"),
        QStringLiteral("Москва, Санкт-Петербург и Нижний Новгород летом"),
        QStringLiteral("北京和上海的天气今天很好，东京と大阪も晴れです"),
        QStringLiteral("서울 특별시와 부산 광역시, नमस्ते दुनिया, مرحبا بالعالم"),
        QStringLiteral("Prices: €5, £3, ¥100, ½ + ¼ = ¾, © 2026 ™, “quoted” … ﬁne"),
        QStringLiteral("Plain ASCII line with numbers 0123456789 and punctuation!?"),
    };
    return list;
}

// The c element holds the same name, text, that the benchmarks below give to the column of their
// CyclingRun; the two have to be changed together.
std::unique_ptr<ActionUnidecode> newAction()
{
    return std::make_unique<ActionUnidecode>(
        XMLNode::parseString(QStringLiteral("<Transliterate><c>text</c></Transliterate>")),
        nullptr);
}

// iconv from UTF-16LE, one call per text into a buffer kept between calls.
class Iconv
{
public:
    // The locale is set before the conversion is opened, because glibc takes its //TRANSLIT
    // replacements from the current locale. The setting applies to the whole process.
    Iconv()
    {
        std::setlocale(LC_ALL, "C.UTF-8");
        cd_ = iconv_open("ASCII//TRANSLIT", "UTF-16LE");
        out_.resize(1 << 16);
    }
    ~Iconv()
    {
        // A failed iconv_open leaves -1 in cd_, which is no descriptor and must not be closed.
        if (ok())
            iconv_close(cd_);
    }
    bool ok() const { return cd_ != iconv_t(-1); }

    // Returns the number of bytes written to out_, which the next call overwrites.
    std::size_t convert(const QString &text)
    {
        // Null buffers put the descriptor back into its initial state, so that nothing carries
        // over from the previous text.
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        // iconv's signature wants a non-const pointer, although it only reads the input. utf16()
        // gives units in the machine's byte order, which is the UTF-16LE named above on a
        // little-endian machine.
        char *in = const_cast<char *>(reinterpret_cast<const char *>(text.utf16()));
        // iconv counts bytes, and a UTF-16 unit has two: 47 units are 94 bytes.
        std::size_t inLeft = std::size_t(text.size()) * 2;
        char *out = out_.data();
        std::size_t outLeft = out_.size();
        // Advances in and out and lowers both counts as it goes. Its return value is not used;
        // input left over shows that it stopped early.
        iconv(cd_, &in, &inLeft, &out, &outLeft);
        // Once false it stays false, so a single check after the loop covers every call.
        complete_ = complete_ && inLeft == 0;
        return out_.size() - outLeft;
    }

    // Whether every text so far was converted to its end.
    bool complete() const { return complete_; }

private:
    iconv_t cd_;
    std::vector<char> out_;
    bool complete_ = true;
};

void BM_Iconv(benchmark::State &state)
{
    Iconv iconv;
    if (!iconv.ok()) {
        state.SkipWithError("no iconv conversion to ASCII//TRANSLIT");
        return;
    }
    const QStringList &list = texts();
    int i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(iconv.convert(list[i]));
        i = (i + 1) % list.size();
    }
    if (!iconv.complete())
        state.SkipWithError("iconv stopped short of a text's end");
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Iconv);

void BM_TransliterateStep(benchmark::State &state)
{
    auto action = newAction();
    CyclingRun run(*action, QStringLiteral("text"), texts());
    // One full round also brings the source back to the first text, so the counted loop starts
    // there.
    for (int i = 0; i < texts().size(); ++i) // the buffer grows to its size here
        action->step();
    // Read after the warm-up, so that only allocations from the loop are counted.
    const long long before = allocationCount();
    for (auto _ : state)
        benchmark::DoNotOptimize(action->step());
    // 500 allocations over 1000 iterations, at one row each, would show as 0.5.
    state.counters["allocations_per_row"] =
        double(allocationCount() - before) / double(state.iterations());
    // CyclingRun set this to Running before init(), so another value means that it was changed
    // during the run.
    if (run.context.runState != GlobalParameters::Running)
        state.SkipWithError("the step failed");
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TransliterateStep);

// Both, interleaved text by text, so that their ratio comes from one stretch of time.
void BM_IconvOverStep(benchmark::State &state)
{
    using Clock = std::chrono::steady_clock;
    Iconv iconv;
    if (!iconv.ok()) {
        state.SkipWithError("no iconv conversion to ASCII//TRANSLIT");
        return;
    }
    auto action = newAction();
    CyclingRun run(*action, QStringLiteral("text"), texts());
    Clock::duration iconvTime{}, stepTime{};
    for (auto _ : state) {
        // The source starts at the first text and moves on one row per step, so iconv and the step
        // handle the same text in each turn.
        for (const QString &text : texts()) {
            const auto t0 = Clock::now();
            benchmark::DoNotOptimize(iconv.convert(text));
            const auto t1 = Clock::now();
            benchmark::DoNotOptimize(action->step());
            const auto t2 = Clock::now();
            iconvTime += t1 - t0;
            stepTime += t2 - t1;
        }
    }
    if (!iconv.complete())
        state.SkipWithError("iconv stopped short of a text's end");
    // iconv is the numerator, so a value above 1 means that the step is the faster: 300 ns against
    // 100 ns gives 3.
    state.counters["iconv_over_step"] = double(iconvTime.count()) / double(stepTime.count());
    // Each iteration steps once per text, hence the product.
    const double count = double(state.iterations()) * double(texts().size());
    state.counters["step_ns"] = std::chrono::duration<double, std::nano>(stepTime).count() / count;
}
BENCHMARK(BM_IconvOverStep)->MinTime(2.0);

} // namespace

BENCHMARK_MAIN();
