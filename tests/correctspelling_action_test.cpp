/*
 * Drives ActionCorrectSpelling through its XML settings and in-memory tables, then checks the
 * rows, column types, log lines and final state it produces. The tests that run it build an action
 * with fromXml, fill a TableSource and mostly hand both to run, whose RunOutcome is read through
 * failed and logged. The settings tests skip the run and compare saved text or fields instead. The
 * last test wires pins, context and log handler by hand, since it must change the run state from a
 * second thread while step is still working.
 */
#include "action_table.h"
#include "failing_allocation.h"

#include "correctspelling/ActionCorrectSpelling.h"

#include <pelquora/MainUI.h>

#include <gtest/gtest.h>

#include <QStringList>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

// GoogleTest finds PrintTo by argument-dependent lookup, so the overload has to sit in the same
// namespace as QString, which differs when Qt is built with a custom one. Without it a failed
// comparison would not show the text in readable form.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE

namespace {

// The attributes are pasted into the element as they are, so a caller must pass valid, already
// escaped XML. An empty string gives an element without attributes, which leaves each setting at
// its default.
std::unique_ptr<ActionCorrectSpelling> fromXml(const QString &attributes)
{
    return actionFromElement<ActionCorrectSpelling>(
        QStringLiteral("<CorrectSpelling %1/>").arg(attributes));
}

// Keeps the closing "/>" and line feed, so an exact comparison also proves that nothing follows
// the expected attributes. If similarityType were not written, indexOf would give -1 and mid would
// return the whole text, which makes the comparisons fail.
QString savedAttributes(ActionCorrectSpelling &action)
{
    XmlOutStream out;
    action.saveXML(out, QStringLiteral("CorrectSpelling"));
    const QString text = out.toQString();
    // What follows the common part that saveAI writes.
    return text.mid(text.indexOf(QStringLiteral(" similarityType=")));
}

// A run as the host drives it; `full` false asks only for the output columns.
std::unique_ptr<RunOutcome> run(ActionCorrectSpelling &action, TableSource &input, bool full = true)
{
    // Has to be set before the run starts, because the action reads it to choose between real work
    // and the placeholder row.
    action.setMustComputeFull(full);
    return runLogged(action, input);
}

// Either sign is enough: a raised error flag, or a run state that is no longer Running. A passing
// run must therefore leave both untouched.
bool failed(const RunOutcome &r)
{
    return r.errorFlag != 0 || r.state != GlobalParameters::Running;
}

// The log lines of one level, without their level.
QStringList logged(const RunOutcome &r, int level)
{
    // The separator is part of the prefix, so level 1 does not also pick up lines of level 10.
    const QString prefix = QString::number(level) + QStringLiteral(": ");
    QStringList lines;
    for (const QString &line : r.log)
        if (line.startsWith(prefix))
            lines << line.mid(prefix.size());
    return lines;
}

// Builds the usual two-column input, with text in column 0 and a numeric count of type 'K' in
// column 1. The names match the defaults of textVar and countVar, so no setting is needed to find
// them.
TableSource spellings(const QList<QPair<QString, int>> &rows)
{
    TableSource t({"Text", "count"}, {0, 'K'});
    for (const auto &[text, count] : rows)
        t.add({text, QString::number(count)});
    return t;
}

TEST(CorrectSpellingSettings, DefaultsAreSavedAsTheThreeAttributesAlwaysWritten)
{
    auto action = fromXml(QString());
    // Settings such as maxIter or textVar are left out while they hold their defaults, so the
    // fields checked below have to be read from the action itself.
    EXPECT_EQ(savedAttributes(*action),
              " similarityType='0' lowCount='200' similarityTreshold='0.93'/>\n");
    EXPECT_EQ(action->textVar, "Text");
    EXPECT_EQ(action->countVar, "count");
    EXPECT_EQ(action->duplicateAction, 1);
    EXPECT_TRUE(action->checkSort && action->removePunctuation && action->toCapitalLetters);
}

TEST(CorrectSpellingSettings, EverySettingSurvivesSavingAndLoading)
{
    auto action = fromXml(QString());
    action->similarityType = 2;
    action->lowCount = 12;
    action->similarityTreshold = 0.8125;
    action->matchAgainstMostRepresentedModality = true;
    action->maxIter = 4;
    action->minRegroup = 3;
    action->toCapitalLetters = false;
    action->duplicateAction = 2;
    action->checkSort = false;
    action->regroupWithHeavyOnly = true;
    action->removePunctuation = false;
    action->textVar = "it's <a & b>";
    action->countVar = "n";
    action->partitionVar = "p";
    const QString saved = savedAttributes(*action);
    // Only the text around the textVar value is compared, blanks included. How its quote, angle
    // brackets and ampersand are escaped is left open here and is covered by the reload.
    EXPECT_TRUE(saved.startsWith(
        " similarityType='2' lowCount='12' similarityTreshold='0.8125' "
        "matchAgainstMostRepresentedModality='1' maxIter='4' minRegroup='3' "
        "toCapitalLetters='0' duplicateAction='2' checkSort='0' regroupWithHeavyOnly= '1' "
        "removePunctuation='0' textVar='"))
        << saved.toStdString();
    EXPECT_TRUE(saved.endsWith("' countVar='n' partitionVar='p'/>\n"));

    // Drops the three closing characters, "/>" and the line feed, because fromXml adds its own end
    // of element. The result starts with a blank, which is harmless between attributes.
    auto loaded = fromXml(saved.chopped(3));
    EXPECT_EQ(savedAttributes(*loaded), saved);
    EXPECT_EQ(loaded->textVar, "it's <a & b>");
    EXPECT_TRUE(loaded->regroupWithHeavyOnly);
}

TEST(CorrectSpellingSettings, TheOlderDuplicateSettingTurnsTheCheckOff)
{
    // A checkDuplicates of 0 wins over the duplicateAction given beside it, while 1 leaves that
    // value alone. Saving then expresses the result through duplicateAction.
    auto action = fromXml("checkDuplicates='0' duplicateAction='2'");
    EXPECT_EQ(action->duplicateAction, 0);
    EXPECT_TRUE(savedAttributes(*action).contains(" duplicateAction='0'"));
    EXPECT_EQ(fromXml("checkDuplicates='1' duplicateAction='2'")->duplicateAction, 2);
}

TEST(CorrectSpellingSettings, Descriptors)
{
    auto action = fromXml(QString());
    EXPECT_STREQ(action->getTypeName(), "CorrectSpelling");
    EXPECT_EQ(action->getCategories(), QStringList({"200_Cleaning", "350_Text Mining"}));
    EXPECT_EQ(action->getAlternativeNames(),
              QStringList({"PelquoraPluginDorvanth.CorrectSpelling"}));
    EXPECT_EQ(action->getKeywords(), QStringList({"correct", "spelling", "mistakes", "word", "text",
                                                  "jaro", "winkler", "Damerau", "leven", "dice"}));
    EXPECT_EQ(action->getDescription(), "Correct spelling mistakes in text");
    // createFromXML hands over a new object that the caller must delete, hence the unique_ptr.
    std::unique_ptr<ActionItem> copy(action->createFromXML(XMLNode::emptyNode(), nullptr));
    EXPECT_STREQ(copy->getTypeName(), "CorrectSpelling");
}

TEST(CorrectSpellingRun, WritesOneRowForEachMergedName)
{
    auto action = fromXml("similarityType='1' similarityTreshold='0.75'");
    // The spaces and mixed case are deliberate: " housf " and "Housg" can only match HOUSE after
    // trimming and upper-casing. One differing letter scores exactly 0.75 with this measure, so
    // the merge also shows that a similarity equal to the threshold is accepted.
    TableSource input = spellings({{"house", 900}, {" housf ", 2}, {"Housg", 4}, {"car", 300}});
    const auto r = run(*action, input);
    EXPECT_FALSE(failed(*r));
    EXPECT_EQ(r->sink.columns,
              QStringList({"VariableName", "Before", "After", "Count", "Similarity"}));
    EXPECT_EQ(r->sink.types, QVector<int>({0, 0, 0, 'K', 'F'}));
    // HOUSF ties between HOUSE and HOUSG and joins the later, HOUSG; the grown group then
    // joins HOUSE with both its names.
    ASSERT_EQ(r->sink.rows.size(), 2);
    // Both rows carry the total of the final group, 900 + 4 + 2 = 906, and not the count at the
    // moment each name joined. CAR stays as it is and so gets no row.
    EXPECT_EQ(r->sink.rows[0], QStringList({"Text", "HOUSG", "HOUSE", "906", "0.75"}));
    EXPECT_EQ(r->sink.rows[1], QStringList({"Text", "HOUSF", "HOUSE", "906", "0.75"}));
    EXPECT_TRUE(logged(*r, MainUI::LogInfo)
                    .contains("CorrectSpelling: Starting computation of correction table\n"));
    EXPECT_TRUE(logged(*r, MainUI::LogError).isEmpty());
}

TEST(CorrectSpellingRun, AnEmptyInputWritesNothing)
{
    auto action = fromXml(QString());
    TableSource input({"Text", "count"});
    const auto r = run(*action, input);
    EXPECT_FALSE(failed(*r));
    EXPECT_TRUE(r->sink.rows.isEmpty());
    // The whole log must be empty, so even the information line about starting the computation is
    // not written when there are no rows.
    EXPECT_TRUE(r->log.isEmpty());
}

TEST(CorrectSpellingRun, OnlyTheColumnsWantedGivesOnePlaceholderRow)
{
    auto action = fromXml("partitionVar='p'");
    // The table is not declared as sorted on p, which makes a full run fail, yet the placeholder
    // row must still come out.
    TableSource input({"Text", "count", "p"});
    input.add({"x", "1", "q"});
    const auto r = run(*action, input, false);
    ASSERT_EQ(r->sink.rows.size(), 1);
    EXPECT_EQ(r->sink.rows[0], QStringList({"a", "a", "a", "0", "1", "a"}));
    EXPECT_EQ(r->sink.columns.last(), "Partition");

    // A numeric partition column gets a numeric placeholder cell of its own type.
    auto numeric = fromXml("partitionVar='p'");
    TableSource keyed({"Text", "count", "p"}, {0, 0, 'K'});
    keyed.add({"x", "1", "7"});
    const auto k = run(*numeric, keyed, false);
    ASSERT_EQ(k->sink.rows.size(), 1);
    EXPECT_EQ(k->sink.rows[0].last(), "0");
    EXPECT_EQ(k->sink.types.last(), 'K');
}

TEST(CorrectSpellingRun, EachFailureHasItsMessage)
{
    // One failing setup: the XML attributes, the input table, and the start of the single error
    // line it must log.
    struct Case
    {
        const char *settings;
        QStringList columns;
        QVector<char> types;
        QList<QStringList> rows;
        QString message;
    };
    // Shared by three cases: the word "many" in a text column, and nan and -inf in a numeric one.
    // The last two are valid floating-point values but are still refused as counts.
    const QString notANumber = "\nERROR: Second input column does not contain a number\n";
    // In the duplicate case "dup" and "d.u.p" become equal once punctuation is removed and letters
    // are upper-cased, which both happen by default. Rows are numbered from 1, and the five rows
    // between them show that the message gives input positions.
    const QList<Case> cases = {
        {"", {"Text"}, {}, {{"x"}}, "\nERROR: The input table must be a 2-column table with:\n"},
        {"textVar='word'",
         {"Text", "count"},
         {},
         {{"x", "1"}},
         "\nERROR: text var 'word' not found"},
        {"countVar='n'", {"Text", "count"}, {}, {{"x", "1"}}, "\nERROR: count var 'n' not found"},
        {"partitionVar='p'",
         {"Text", "count"},
         {},
         {{"x", "1"}},
         "\nERROR: partition var 'p' not found"},
        {"", {"Text", "count"}, {}, {{"x", "1"}, {"y", "many"}}, notANumber},
        {"", {"Text", "count"}, {0, 'F'}, {{"x", "nan"}}, notANumber},
        {"", {"Text", "count"}, {0, 'F'}, {{"x", "-inf"}}, notANumber},
        {"",
         {"Text", "count"},
         {},
         {{"a", "1"}, {"dup", "1"}, {"b", "1"}, {"c", "1"}, {"d", "1"}, {"e", "1"}, {"d.u.p", "1"}},
         "\nERROR: The string 'DUP' is duplicated on rows 2 and 7 of the input table\n"},
        {"partitionVar='p'",
         {"Text", "count", "p"},
         {},
         {{"x", "1", "q"}},
         "ERROR: the input table is not sorted on column 'p'.\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message.toStdString());
        auto action = fromXml(QString::fromLatin1(c.settings));
        TableSource input(c.columns, c.types);
        for (const QStringList &row : c.rows)
            input.add(row);
        const auto r = run(*action, input);
        EXPECT_EQ(r->errorFlag, 1);
        EXPECT_EQ(r->state, GlobalParameters::Failed);
        const QStringList errors = logged(*r, MainUI::LogError);
        // Guards the access to errors[0] below. ASSERT leaves the test function, so the cases
        // after a failing one are not run.
        ASSERT_EQ(errors.size(), 1);
        EXPECT_TRUE(errors[0].startsWith(c.message)) << errors[0].toStdString();
    }
}

TEST(CorrectSpellingRun, ASortOfTheWrongTypeFails)
{
    auto action = fromXml("partitionVar='p'");
    TableSource input({"Text", "count", "p"});
    // SortInfo names the column by its zero-based index, so 2 is p. The column is right and only
    // the sort type 'X' is unknown, which gives a different message from a missing sort.
    input.add({"x", "1", "q"}).setSortInfos({SortInfo{2, 'X'}});
    const auto r = run(*action, input);
    EXPECT_TRUE(failed(*r));
    EXPECT_EQ(logged(*r, MainUI::LogError), QStringList({"ERROR: unsupported sort-type."}));
}

TEST(CorrectSpellingRun, DuplicatesAreLetThroughRefusedOrMerged)
{
    // The repeated texts are not adjacent, so they have to be found across the whole table and not
    // just between neighbours.
    const QList<QPair<QString, int>> rows = {{"word", 5}, {"word", 7}, {"other", 500}, {"word", 9}};
    {
        auto action = fromXml("duplicateAction='0'");
        TableSource input = spellings(rows);
        const auto r = run(*action, input);
        EXPECT_FALSE(failed(*r));
        EXPECT_TRUE(r->sink.rows.isEmpty()); // merged into each other, but no name changes
    }
    {
        // Any other value lets them through as well.
        auto action = fromXml("duplicateAction='7'");
        TableSource input = spellings(rows);
        EXPECT_FALSE(failed(*run(*action, input)));
    }
    {
        auto action = fromXml("duplicateAction='2' similarityType='1' similarityTreshold='0.75' "
                              "lowCount='30'");
        // With lowCount 30 the merged count matters: 5 + 7 + 9 = 21 is below it, so WORD goes on
        // to join WORDS and gives 21 + 500 = 521. The merge of duplicates itself is reported as a
        // row whose Before and After are equal.
        TableSource input = spellings({{"word", 5}, {"word", 7}, {"words", 500}, {"word", 9}});
        const auto r = run(*action, input);
        EXPECT_FALSE(failed(*r));
        // The run counts all its counts, then the group of 21 is still light and joins "WORDS".
        ASSERT_EQ(r->sink.rows.size(), 2);
        EXPECT_EQ(r->sink.rows[0], QStringList({"Text", "WORD", "WORD", "21", "1"}));
        EXPECT_EQ(r->sink.rows[1], QStringList({"Text", "WORD", "WORDS", "521", "0.75"}));
    }
}

// A run of identical texts counts the sum of all its counts, whatever their order; a sum past
// 32 bits is held at the limit, with the one warning of the run.
TEST(CorrectSpellingRun, MergedDuplicatesCountEveryRow)
{
    // The limit is symmetric: sums that are too low are held at -max, as the last case shows.
    const int max = kCountLimit;
    // The third case shows that only the final sum is held. max + max - max is max, whereas
    // holding after each row would give max and then 0, and no warning is expected although the
    // running sum passes the limit on the way.
    const struct
    {
        QList<QPair<QString, int>> rows;
        QStringList merged; // Before, Count
        bool held;
    } cases[] = {
        {{{"France", 500}, {"FRANCE", 40}, {"france", 3}, {"Spain", 900}},
         {"FRANCE", "543"},
         false},
        {{{"x", 1}, {"x", 2}, {"x", 3}, {"x", 4}, {"x", 5}, {"x", 6}}, {"X", "21"}, false},
        {{{"x", max}, {"x", max}, {"x", -max}}, {"X", QString::number(max)}, false},
        {{{"x", -max}, {"x", max}, {"x", max}}, {"X", QString::number(max)}, false},
        {{{"x", max}, {"x", 1}}, {"X", QString::number(max)}, true},
        {{{"x", -max}, {"x", -1}, {"x", -max}}, {"X", QString::number(-max)}, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.merged.join(' ').toStdString());
        // A lowCount of 0 keeps these counts from being regrouped by similarity, so the one output
        // row comes from merging the duplicates.
        auto action = fromXml("duplicateAction='2' lowCount='0'");
        TableSource input = spellings(c.rows);
        const auto r = run(*action, input);
        EXPECT_FALSE(failed(*r));
        ASSERT_EQ(r->sink.rows.size(), 1);
        EXPECT_EQ(r->sink.rows[0],
                  QStringList({"Text", c.merged[0], c.merged[0], c.merged[1], "1"}));
        EXPECT_EQ(logged(*r, MainUI::LogWarning).size(), c.held ? 1 : 0);
    }
}

TEST(CorrectSpellingRun, TextsAreSimplifiedUpperCasedAndCut)
{
    const QString longText(300, QLatin1Char('z'));
    // The default refusal of duplicates serves as the probe: an error appears only if both texts
    // end up equal. The second pair differs at character 257, where one has z and the other y, so
    // it collides only if texts are cut to at most 256 characters.
    const QList<QList<QPair<QString, int>>> tables = {
        {{"  new   york ", 1}, {"NEW YORK", 2}},
        {{longText, 1}, {longText.left(256) + "y", 1}},
    };
    for (const auto &rows : tables) {
        auto action = fromXml(QString());
        TableSource input = spellings(rows);
        const auto r = run(*action, input);
        EXPECT_TRUE(failed(*r));
        const QStringList errors = logged(*r, MainUI::LogError);
        ASSERT_EQ(errors.size(), 1);
        EXPECT_TRUE(errors[0].contains("' is duplicated on rows 1 and 2"));
    }
}

TEST(CorrectSpellingRun, EachPartitionIsRegroupedOnItsOwn)
{
    // The flag changes only the declared sort and not the order of the rows. The p values run 1,
    // 1, 2, 2, 2, 1 either way, so the check goes by the declaration.
    const auto input = [](bool sorted) {
        auto t = std::make_unique<TableSource>(QStringList({"Text", "count", "p"}),
                                               QVector<char>({0, 'K', 'K'}));
        const QList<QStringList> rows = {{"house", "900", "1"}, {"hous", "3", "1"},
                                         {"car", "900", "2"},   {"house", "3", "2"},
                                         {"cars", "3", "2"},    {"hous", "3", "1"}};
        for (const QStringList &row : rows) {
            OneRow &added = t->add(row);
            if (sorted)
                added.setSortInfos({SortInfo{2, 'A'}});
        }
        return t;
    };
    auto action = fromXml("partitionVar='p' similarityType='1' similarityTreshold='0.75'");
    auto sorted = input(true);
    const auto r = run(*action, *sorted);
    EXPECT_FALSE(failed(*r));
    // The value that comes back later starts a block of its own, with no candidate.
    ASSERT_EQ(r->sink.rows.size(), 2);
    // Had the last row been added to the first block, its second HOUS would have been refused as a
    // duplicate. The HOUSE of partition 2 likewise stays apart from the one in partition 1, so
    // neither count grows beyond 900 + 3 = 903.
    EXPECT_EQ(r->sink.rows[0], QStringList({"Text", "HOUS", "HOUSE", "903", "0.75", "1"}));
    EXPECT_EQ(r->sink.rows[1], QStringList({"Text", "CARS", "CAR", "903", "0.75", "2"}));
    // The partition cells have the partition column's own type.
    EXPECT_EQ(r->sink.types.last(), 'K');
    EXPECT_TRUE(logged(*r, MainUI::LogInfo).filter("Starting computation").isEmpty());

    // With checkSort off the undeclared order is accepted, and blocks are still formed where the
    // value changes.
    auto unchecked = fromXml("partitionVar='p' checkSort='0' similarityType='1' "
                             "similarityTreshold='0.75'");
    auto unsorted = input(false);
    EXPECT_EQ(run(*unchecked, *unsorted)->sink.rows.size(), 2);
}

TEST(CorrectSpellingRun, ABlockWithoutPartitionValueKeepsItMissing)
{
    // Runs for both numeric types and for text, because a missing value must not turn into the 0
    // of a numeric column or an empty text.
    for (const char type : {'K', 'F', char(0)}) {
        SCOPED_TRACE(type ? std::string(1, type) : std::string("text"));
        auto action = fromXml("partitionVar='p' checkSort='0' similarityType='1' "
                              "similarityTreshold='0.75'");
        TableSource input({"Text", "count", "p"}, {0, 'K', type});
        input.add({"house", "900", QString()});
        input.add({"hous", "3", QString()});
        input.add({"car", "900", "0"});
        input.add({"cars", "3", "0"});
        const auto r = run(*action, input);
        EXPECT_FALSE(failed(*r));
        ASSERT_EQ(r->sink.rows.size(), 2);
        // isNull is stricter than isEmpty: an empty but non-null string would fail here. The
        // second block holds a real "0", so the two cells must stay distinguishable.
        EXPECT_TRUE(r->sink.rows[0].last().isNull()) << r->sink.rows[0].last().toStdString();
        EXPECT_EQ(r->sink.rows[1].last(), "0");
    }
}

TEST(CorrectSpellingRun, CountsBeyond32BitsAreHeldWithOneWarning)
{
    // lowCount is set to the limit itself, so that even a held count is low enough to be
    // regrouped.
    auto action = fromXml("similarityType='1' similarityTreshold='0.75' lowCount='2147483647'");
    TableSource input({"Text", "count"}, {0, 'F'});
    input.add({"ABCD", "3e9"});
    input.add({"ABCE", "3e9"});
    const auto r = run(*action, input);
    EXPECT_FALSE(failed(*r));
    EXPECT_EQ(logged(*r, MainUI::LogWarning).size(), 1); // two counts read and one sum held
    ASSERT_EQ(r->sink.rows.size(), 1);
    EXPECT_EQ(r->sink.rows[0], QStringList({"Text", "ABCE", "ABCD", "2147483647", "0.75"}));

    // The same on the negative side: each -3e9 is held at -2147483647, and so is their sum. Cell 3
    // of the row is Count.
    auto negative = fromXml("similarityType='1' similarityTreshold='0.75' lowCount='0'");
    TableSource low({"Text", "count"}, {0, 'F'});
    low.add({"ABCD", "-3e9"});
    low.add({"ABCE", "-3e9"});
    const auto n = run(*negative, low);
    ASSERT_EQ(n->sink.rows.size(), 1);
    EXPECT_EQ(n->sink.rows[0][3], "-2147483647");
}

TEST(CorrectSpellingRun, FailsWhenTheDiceMeasureCannotGetItsMemory)
{
    auto action = fromXml("similarityType='2' similarityTreshold='0.5'");
    TableSource input = spellings({{"night", 500}, {"nights", 3}});
    // Declared outside the block so that the outcome outlives it, while the failing object is gone
    // again before the checks below run.
    std::unique_ptr<RunOutcome> r;
    {
        FailingAllocation failing;
        r = run(*action, input);
    }
    EXPECT_TRUE(failed(*r));
    EXPECT_EQ(logged(*r, MainUI::LogError),
              QStringList({"\nERROR: Not enough memory to compare the modalities\n"}));
    EXPECT_TRUE(r->sink.rows.isEmpty());
}

// The host ends the run from another thread while a long pass is under way.
TEST(CorrectSpellingParallel, AStopFromAnotherThreadEndsTheRegrouping)
{
    // A threshold of 0 rules out no pair on similarity, and each count from 0 to 19999 is below
    // lowCount. That keeps the pass long enough to be interrupted. The texts are distinct numbers,
    // so the duplicate check does not end the run first.
    auto action = fromXml("similarityTreshold='0' lowCount='1000000'");
    TableSource input({"Text", "count"});
    for (int k = 0; k < 20000; ++k)
        input.add({QString::number(k), QString::number(k)});
    TableSink sink;
    GlobalParameters context;
    action->setGlobalParameters(&context);
    action->connectInPin(0, &input);
    action->connectOutPin(&sink);
    // Pins and context are connected before init, and the state is Running before the first step,
    // as the host thread later changes that same state.
    context.runState = GlobalParameters::Running;
    action->init();
    action->setRunFunction();
    // Atomic because the log handler and the host thread share these values, and the handler may
    // be called from a thread other than the test's own.
    std::atomic<bool> regrouping{false};
    std::atomic<int> errors{0};
    // Installed before the host thread starts and before the first step, so that the first "Pass "
    // line cannot be missed. The host waits for that prefix without a time limit, so the log text
    // and this test must change together.
    MainUI::setLogHandler([&](int level, const QString &text) {
        if (text.startsWith("Pass "))
            regrouping = true;
        errors += level == MainUI::LogError;
    });
    std::thread host([&] {
        while (!regrouping)
            std::this_thread::yield();
        context.runState = GlobalParameters::Stopped;
    });
    const auto start = std::chrono::steady_clock::now();
    bool finished = false;
    while (!finished)
        finished = action->step();
    host.join();
    // The handler refers to local variables of this test, so it must be removed before they go out
    // of scope.
    MainUI::setLogHandler(nullptr);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60));
    // A stop raises the error flag and ends the steps, but the state stays Stopped and does not
    // become Failed. No error is logged and no partial result is written.
    EXPECT_EQ(action->errorFlag, 1);
    EXPECT_EQ(context.runState, GlobalParameters::Stopped);
    EXPECT_TRUE(sink.rows.isEmpty());
    EXPECT_EQ(errors, 0);
    action->close();
}

} // namespace
