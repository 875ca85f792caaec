// DetectLang and PhoneticEncoding may run in parallel: two actions on two threads give what
// one gives alone.

#include "action_table.h"

#include "detectlang/ActionDetectLang.h"
#include "phonetic/ActionPhoneticEncoding.h"

#include <thread>

namespace {

// Row i of thread t takes texts[(i + t) % 4], so 300 rows pass through the four texts 75 times.
const QString texts[] = {
    QStringLiteral("The quick brown fox jumps over the lazy dog near the river bank."),
    QStringLiteral("Le renard brun rapide saute par-dessus le chien paresseux."),
    QStringLiteral("Каждое утро мы пьём чай на кухне и читаем новости."),
    QStringLiteral("Schmidt Catherine Thompson Knight Garçon Jojoba"),
};

// Each of two threads runs its own action on 300 rows; both must equal a run on one thread.
template <class Action> void expectParallelRunsAgree(const QString &element)
{
    // The shift sets the two sources one text apart: at row 0 the first thread has the English
    // text and the second the French one. State shared between the actions would then mix
    // different texts and show up as a difference in the rows.
    auto fill = [](TableSource &source, int shift) {
        for (int i = 0; i < 300; ++i)
            source.add({texts[(i + shift) % 4]});
    };
    // The reference runs come first, one after the other, while no second thread exists.
    std::unique_ptr<RunOutcome> alone[2];
    for (int t = 0; t < 2; ++t) {
        auto action = actionFromElement<Action>(element);
        TableSource source({"text"});
        fill(source, t);
        alone[t] = std::make_unique<RunOutcome>();
        runAction(*action, source, alone[t]->sink, alone[t]->context);
        // A failed ASSERT returns from this function, here still before a thread has been started.
        ASSERT_EQ(alone[t]->context.runState, GlobalParameters::Running);
        ASSERT_EQ(alone[t]->sink.rows.size(), 300);
    }
    std::unique_ptr<RunOutcome> parallel[2];
    std::thread threads[2];
    // t is captured by value because the loop changes it while the thread runs. The rest is
    // captured by reference and stays alive until the joins below. Each thread builds its own
    // action and source and writes just its own slot of parallel.
    for (int t = 0; t < 2; ++t)
        threads[t] = std::thread([&, t] {
            auto action = actionFromElement<Action>(element);
            TableSource source({"text"});
            fill(source, t);
            parallel[t] = std::make_unique<RunOutcome>();
            runAction(*action, source, parallel[t]->sink, parallel[t]->context);
        });
    // Joining makes the outcomes complete and visible to this thread; a std::thread destroyed
    // while still joinable would also end the program.
    for (auto &thread : threads)
        thread.join();
    for (int t = 0; t < 2; ++t) {
        EXPECT_EQ(parallel[t]->context.runState, GlobalParameters::Running);
        EXPECT_EQ(parallel[t]->sink.rows, alone[t]->sink.rows) << t;
    }
}

TEST(ParallelRuns, DetectLang)
{
    expectParallelRunsAgree<ActionDetectLang>(
        "<DetectLang httpLanguage='' tldhint='' langTag=''/>");
}

TEST(ParallelRuns, PhoneticEncoding)
{
    expectParallelRunsAgree<ActionPhoneticEncoding>(
        "<PhoneticEncoding outputAlt='1' encodeVowels='1'><c>text</c></PhoneticEncoding>");
}

} // namespace
