/*
 * Drives the constructors DamerauLeven, JaroWinkler and DiceCoefficient from inside a
 * QScriptEngine, so that argument conversion, white space, length cuts, memory failure and object
 * lifetime are checked as a script meets them. The fixture registers the functions on its engine;
 * run() and error() evaluate a program there and hand back its value or the text of its error.
 * SimplifiedPrefix is tested on its own against QString::simplified(). Shortage of memory comes
 * from a lowered address space limit or a FailingAllocation, each held for one block.
 */
#include "ScriptSimilarity.h"

#include "DiceCoefficient.h"
#include "SimplifiedPrefix.h"
#include "failing_allocation.h"

#include <QCoreApplication>
#include <QExplicitlySharedDataPointer>
#include <QFile>
#include <QMetaType>
#include <QScriptEngine>
#include <QStringList>

#include <gtest/gtest.h>

#include <random>
#include <sys/resource.h>
#include <unistd.h>

// The script engine library keeps a few bytes of its own until the process ends; the leak
// checker of sanitizer builds is told so.
extern "C" Q_DECL_EXPORT const char *__lsan_default_suppressions()
{
    return "leak:libQt5Script.so\n";
}

namespace {

// A script engine wants an application object; one serves the whole test program.
QCoreApplication &application()
{
    // QCoreApplication keeps references to argc and argv for as long as it lives, so these are
    // static like the application and not locals of one call.
    static int argc = 1;
    static char name[] = "script_similarity_test";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

// GoogleTest builds a new fixture for every test, so variables that one program leaves in the
// engine, or a replaced String.prototype.substring, do not reach the next test.
class ScriptSimilarity : public ::testing::Test
{
protected:
    ScriptSimilarity() { registerSimilarityScriptFunctions(&engine); }

    // Members are built in the order they are declared, so this one has to stay above `engine`,
    // which needs the application to exist.
    QCoreApplication &app = application();

    // The value of `program`, failing the test on an uncaught exception.
    QScriptValue run(const QString &program)
    {
        const QScriptValue value = engine.evaluate(program);
        EXPECT_FALSE(engine.hasUncaughtException())
            << program.toStdString() << ": " << value.toString().toStdString();
        return value;
    }

    // The text of the error that `program` throws.
    std::string error(const QString &program)
    {
        const QScriptValue value = engine.evaluate(program);
        EXPECT_TRUE(engine.hasUncaughtException()) << program.toStdString();
        engine.clearExceptions();
        return value.toString().toStdString();
    }

    QScriptEngine engine;
};

TEST_F(ScriptSimilarity, ConstructorsAreGlobalFunctions)
{
    for (const char *name : {"DamerauLeven", "JaroWinkler", "DiceCoefficient"})
        EXPECT_TRUE(engine.globalObject().property(QLatin1String(name)).isFunction()) << name;
    EXPECT_EQ(run("new DamerauLeven().distance.length").toInt32(), 3);
    EXPECT_EQ(run("new DamerauLeven().similarity.length").toInt32(), 2);
    EXPECT_EQ(run("new JaroWinkler().similarity.length").toInt32(), 2);
    EXPECT_EQ(run("new DiceCoefficient().similarity.length").toInt32(), 2);
    EXPECT_FALSE(run("'distance' in new JaroWinkler()").toBool());
}

TEST_F(ScriptSimilarity, MethodsAnswerTheMeasures)
{
    run("var dl = new DamerauLeven(); var jw = new JaroWinkler(); var dc = new DiceCoefficient();");
    EXPECT_EQ(run("dl.distance('AB', 'BA')").toInt32(), 1);
    EXPECT_EQ(run("dl.distance('ABC', 'ABCDEFG', 4)").toInt32(), 4);
    EXPECT_EQ(run("dl.distance('ABC', 'XYZ', 4, 'ignored')").toInt32(), 3);
    EXPECT_EQ(run("dl.similarity('ABCD', 'ABCE')").toNumber(), 0.75);
    EXPECT_NEAR(run("jw.similarity('MARTHA', 'MARHTA')").toNumber(), 0.961, 0.0005);
    EXPECT_EQ(run("dc.similarity('NIGHT', 'NACHT')").toNumber(), 0.25);
    EXPECT_EQ(run("dl.distance(12345, '12354')").toInt32(), 1); // numbers by their string form
}

// Where other tools answer otherwise, as the help page tells: the distance of the
// optimal string alignment, the prefix bonus below 0.7, UTF-16 units, a 32-bit max, and the
// similarity of two empty strings.
TEST_F(ScriptSimilarity, AnswersWhereOtherToolsDiffer)
{
    run("var dl = new DamerauLeven(); var jw = new JaroWinkler(); var dc = new DiceCoefficient();");
    // Türkei needs 3 because a swapped "ei" cannot also take the y between its letters. ABCD and
    // ABYZ share two units, (2/4 + 2/4 + 1) / 3 = 2/3, and a prefix of 2 adds 2 * 0.1 * 1/3 to
    // make 11/15; CDAB and YZAB have no common prefix and stay at 2/3. The cut-off is converted as
    // a script's 32-bit integer: 2.9 becomes 2, 2^32 + 2 wraps to 2, 2^31 wraps to the lowest int,
    // and undefined, NaN and -Infinity become 0.
    const struct
    {
        const char *expression;
        double value;
    } cases[] = {
        {"dl.distance('T\\u00fcrkei', 'T\\u00fcrkiye')", 3},
        {"dl.distance('CA', 'ABC')", 3},
        {"jw.similarity('ABCD', 'ABYZ')", 11.0 / 15},
        {"jw.similarity('CDAB', 'YZAB')", 2.0 / 3},
        {"dl.distance('\\ud83d\\ude00', '')", 2},
        {"dl.distance('\\ud83d\\ude00', '\\ud83d\\ude01')", 1},
        {"dl.distance('abcdef', '', 2.9)", 2},
        {"dl.distance('abcdef', '', Math.pow(2, 32) + 2)", 2},
        {"dl.distance('abcdef', '', Math.pow(2, 31))", -2147483648.0},
        {"dl.distance('abc', 'xyz', undefined)", 0},
        {"dl.distance('abc', 'xyz', NaN)", 0},
        {"dl.distance('abc', 'xyz', -Infinity)", 0},
        {"dl.distance('abc', 'abc', -5)", -5},
        {"jw.similarity('', '')", 0},
        {"dl.similarity('', '')", 1},
        {"dc.similarity('  ', ' ')", 1},
    };
    for (const auto &c : cases)
        EXPECT_NEAR(run(QLatin1String(c.expression)).toNumber(), c.value, 1e-12) << c.expression;
}

TEST_F(ScriptSimilarity, WhiteSpaceIsSimplified)
{
    EXPECT_EQ(run("new DiceCoefficient().similarity('  AB \\t CD ', 'AB CD')").toNumber(), 1.0);
    EXPECT_EQ(run("new DamerauLeven().distance('\\nAB   CD', 'AB CD  ')").toInt32(), 0);
    EXPECT_EQ(run("new JaroWinkler().similarity(' A ', 'A')").toNumber(), 1.0);
}

TEST_F(ScriptSimilarity, LongArgumentsAreCutForTwoMeasures)
{
    // 256 units in common, then 44 that differ.
    run("var head = new Array(257).join('A');"
        "var a = head + new Array(45).join('B'); var b = head + new Array(45).join('C');");
    EXPECT_EQ(run("new DamerauLeven().distance(a, b)").toInt32(), 0);
    EXPECT_EQ(run("new JaroWinkler().similarity(a, b)").toNumber(), 1.0);
    // Dice reads all 300 units, which make 299 pairs a side; the 255 AA pairs are common, while
    // the AB and BB pairs of one find no partner among the AC and CC pairs of the other.
    EXPECT_EQ(run("new DiceCoefficient().similarity(a, b)").toNumber(), 2.0 * 255 / (299 + 299));
}

TEST_F(ScriptSimilarity, LongStringsAreReadOnlyAsFarAsTheCut)
{
    // Past the first chunk that is read: a cut in a later one, white space across chunks, and
    // a string of megabytes.
    run("var blanks = new Array(4001).join(' '); var head = new Array(257).join('A');"
        "var big = new Array(3 << 20).join('A');");
    // Leading blanks must not use up the cut: 4000 of them are dropped, then `head` fills the 256
    // units and the B falls outside.
    EXPECT_EQ(run("new DamerauLeven().distance(blanks + head + 'B', head)").toInt32(), 0);
    EXPECT_EQ(run("new JaroWinkler().similarity(blanks + 'AB' + blanks + '\\tCD' + blanks, "
                  "'AB CD')")
                  .toNumber(),
              1.0);
    EXPECT_EQ(run("new DamerauLeven().distance(big + 'B', head)").toInt32(), 0);
    EXPECT_EQ(run("new DamerauLeven().distance(blanks + blanks, '')").toInt32(), 0);
    // The engine's own substring reads the chunks, whatever a script puts in its place.
    run("String.prototype.substring = function () { return 'X'; }");
    EXPECT_EQ(run("new DamerauLeven().distance(blanks + head + 'B', head)").toInt32(), 0);
}

TEST(SimplifiedPrefixTest, MatchesTheCutOfTheSimplifiedTextWhateverTheParts)
{
    // White space inside and beyond Latin-1, and the two halves of a surrogate pair picked apart,
    // so that the cut or the end of a part can fall between them.
    const QString units = QStringLiteral("ab \t\n\v\f\r") + QChar(0x85) + QChar(0xA0) +
                          QChar(0x2003) + QChar(0x2028) + QChar(0x3000) + QChar(0xD83D) +
                          QChar(0xDE00);
    std::mt19937 random(7);
    for (int k = 0; k < 3000; ++k) {
        QString text;
        for (int n = int(random() % 40); n > 0; --n)
            text += units[int(random() % units.size())];
        const int cut = 1 + int(random() % 24);
        SimplifiedPrefix prefix(cut);
        for (int from = 0; from < text.size();) {
            const int part = 1 + int(random() % 8);
            prefix.add(QStringView(text).mid(from, part));
            from += part;
        }
        // The text is simplified before it is cut, so a blank can end the result: "ab  cd" with a
        // cut of 3 gives "ab " and not "ab".
        ASSERT_EQ(prefix.text(), text.simplified().left(cut))
            << "cut " << cut << " of " << text.toStdString();
    }
}

// Memory of the process beyond what it has now fails, for the object's life.
class AddressSpaceLimit
{
public:
    explicit AddressSpaceLimit(rlim_t room)
    {
        getrlimit(RLIMIT_AS, &old);
        QFile statm(QStringLiteral("/proc/self/statm"));
        statm.open(QIODevice::ReadOnly);
        // The first field of statm is the size of the whole address space in pages, the same
        // quantity that RLIMIT_AS bounds.
        const rlim_t pages = statm.readAll().split(' ').first().toULongLong();
        rlimit limited = old;
        // Only the soft limit is lowered; the hard one stays as it was, which lets the destructor
        // raise the soft limit again without privileges.
        limited.rlim_cur = pages * rlim_t(sysconf(_SC_PAGESIZE)) + room;
        setrlimit(RLIMIT_AS, &limited);
    }
    ~AddressSpaceLimit() { setrlimit(RLIMIT_AS, &old); }

private:
    rlimit old;
};

TEST_F(ScriptSimilarity, MemoryThatCannotBeHadIsAScriptError)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "a sanitizer's reserved address space leaves no room to limit";
#endif
    // 4 M units, twice the room that the calls are left.
    run("var big = new Array(1 << 22).join('A') + 'B'; var head = big.substring(0, 255) + 'C';"
        "var dl = new DamerauLeven(); var dc = new DiceCoefficient(); dl.distance('A', 'A');"
        "dc.similarity('AB', 'AB');");
    // Declared outside the block, so that the texts are compared once the limit is lifted and the
    // checks have memory to report with.
    QScriptValue distance, similarity;
    bool failed;
    {
        const AddressSpaceLimit limit(4 << 20);
        // Within the first 256 units `big` is all A and `head` ends in C, hence a distance of 1; a
        // copy of the whole of `big` would take 8 MiB where 4 are left.
        distance = engine.evaluate("dl.distance(big, head)");
        similarity = engine.evaluate("dc.similarity(big, 'AB')"); // Dice reads all of it
        failed = engine.hasUncaughtException();
        engine.clearExceptions();
    }
    EXPECT_EQ(distance.toString().toStdString(), "1");
    EXPECT_TRUE(failed);
    EXPECT_EQ(similarity.toString().toStdString(), "Error: not enough memory");
    EXPECT_EQ(run("dc.similarity('ABC', 'ABD')").toNumber(), 0.5);
}

TEST_F(ScriptSimilarity, EachOfTwoEnginesReadsOnlyAsFarAsTheCut)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "a sanitizer's reserved address space leaves no room to limit";
#endif
    // Calls that take turns between engines, each with a string twice the room it is left.
    QScriptEngine other;
    registerSimilarityScriptFunctions(&other);
    const QString setup = QStringLiteral(
        "var big = new Array(1 << 22).join('A') + 'B'; var head = big.substring(0, 255) + 'C';"
        "var dl = new DamerauLeven(); dl.distance('A', 'A');");
    run(setup);
    other.evaluate(setup);
    QStringList distances;
    {
        const AddressSpaceLimit limit(4 << 20);
        // The first engine comes round again after the other has been used, so a state that
        // follows only the latest engine has to survive the change back as well.
        for (QScriptEngine *turn : {&engine, &other, &engine})
            distances << turn->evaluate(QStringLiteral("dl.distance(big, head)")).toString();
    }
    EXPECT_EQ(distances.join(' ').toStdString(), "1 1 1");
}

TEST_F(ScriptSimilarity, WorksWithoutNew)
{
    EXPECT_EQ(run("DamerauLeven().distance('AB', 'BA')").toInt32(), 1);
    EXPECT_EQ(run("JaroWinkler().similarity('AB', 'AB')").toNumber(), 1.0);
    EXPECT_EQ(run("DiceCoefficient().similarity('AB', 'AB')").toNumber(), 1.0);
}

TEST_F(ScriptSimilarity, ObjectsKeepTheirOwnWorkspace)
{
    run("var one = new DiceCoefficient(); var two = new DiceCoefficient();"
        "one.similarity(new Array(100).join('AB'), 'AB');");
    EXPECT_EQ(run("two.similarity('ABC', 'ABD')").toNumber(), 0.5);
    // `one` has worked on 198 units before; what that left behind must not count, so one of two
    // pairs a side is common and 2 * 1 / 4 = 0.5.
    EXPECT_EQ(run("one.similarity('ABC', 'ABD')").toNumber(), 0.5);
}

TEST_F(ScriptSimilarity, GarbageCollectionReleasesTheWorkspace)
{
    using Handle = QExplicitlySharedDataPointer<DiceWorkspace>;
    Handle kept;
    {
        // The variant holds a reference of its own, so it has to go with this block before the
        // references are counted.
        const QVariant held = run("new DiceCoefficient()").toVariant();
        // constData() is untyped and the cast below is valid only for this very type, so the test
        // has to stop here on a mismatch.
        ASSERT_EQ(held.userType(), QMetaType::type("PelquoraDiceCoefficient"));
        kept = *static_cast<const Handle *>(held.constData());
    }
    // One reference is `kept`, another belongs to the script object, which no script variable
    // names but which has not been collected yet.
    EXPECT_GT(kept->ref.loadRelaxed(), 1u);
    run("for (var i = 0; i < 1000; ++i) new DiceCoefficient();");
    engine.collectGarbage();
    EXPECT_EQ(kept->ref.loadRelaxed(), 1u);
}

TEST_F(ScriptSimilarity, MetaTypesAreRegisteredUnderTheirNames)
{
    run("new DamerauLeven(); new JaroWinkler(); new DiceCoefficient();");
    for (const char *name :
         {"PelquoraDamerauLeven", "PelquoraJaroWinkler", "PelquoraDiceCoefficient"})
        EXPECT_NE(QMetaType::type(name), int(QMetaType::UnknownType)) << name;
}

TEST_F(ScriptSimilarity, Errors)
{
    EXPECT_EQ(error("new DamerauLeven().distance('AB')"), "Error: missing 2 or 3 parameters");
    EXPECT_EQ(error("new DamerauLeven().similarity()"), "Error: missing 2 parameters");
    EXPECT_EQ(error("new JaroWinkler().similarity('A')"), "Error: missing 2 parameters");
    EXPECT_EQ(error("new DiceCoefficient().similarity('A')"), "Error: missing 2 parameters");
    // A method away from its object has no workspace to work in.
    EXPECT_EQ(error("var f = new JaroWinkler().similarity; f('A', 'B')"),
              "Error: this object was not made by JaroWinkler");
    EXPECT_EQ(error("new DamerauLeven().distance.call(new JaroWinkler(), 'A', 'B')"),
              "Error: this object was not made by DamerauLeven");
    EXPECT_EQ(error("new DiceCoefficient().similarity.call({}, 'A', 'B')"),
              "Error: this object was not made by DiceCoefficient");
}

TEST_F(ScriptSimilarity, DiceFailsWhenItsMemoryCannotGrow)
{
    run("var dc = new DiceCoefficient(); dc.similarity('ABC', 'ABD');");
    {
        const FailingAllocation noMemory;
        // The call above sized the block for three units, so six need a larger one, which is
        // refused.
        EXPECT_EQ(error("dc.similarity('ABCDEF', 'ABCDEG')"),
                  "Error: not enough memory to compare strings of 6 units");
        EXPECT_EQ(run("dc.similarity('ABC', 'ABD')").toNumber(), 0.5); // the old block still serves
    }
    // With the shortage over, the same call succeeds: four of five pairs a side are common, 2 * 4
    // / 10 = 0.8.
    EXPECT_EQ(run("dc.similarity('ABCDEF', 'ABCDEG')").toNumber(), 0.8);
}

} // namespace
