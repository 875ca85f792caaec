#include "ScriptSimilarity.h"

#include "DiceCoefficient.h"
#include "failing_allocation.h"

#include <QCoreApplication>
#include <QExplicitlySharedDataPointer>
#include <QMetaType>
#include <QScriptEngine>

#include <gtest/gtest.h>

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
    static int argc = 1;
    static char name[] = "script_similarity_test";
    static char *argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return app;
}

class ScriptSimilarity : public ::testing::Test
{
protected:
    ScriptSimilarity() { registerSimilarityScriptFunctions(&engine); }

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
    EXPECT_EQ(run("new DiceCoefficient().similarity(a, b)").toNumber(), 2.0 * 255 / (299 + 299));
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
    EXPECT_EQ(run("one.similarity('ABC', 'ABD')").toNumber(), 0.5);
}

TEST_F(ScriptSimilarity, GarbageCollectionReleasesTheWorkspace)
{
    using Handle = QExplicitlySharedDataPointer<DiceWorkspace>;
    Handle kept;
    {
        const QVariant held = run("new DiceCoefficient()").toVariant();
        ASSERT_EQ(held.userType(), QMetaType::type("PelquoraDiceCoefficient"));
        kept = *static_cast<const Handle *>(held.constData());
    }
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
        EXPECT_EQ(error("dc.similarity('ABCDEF', 'ABCDEG')"),
                  "Error: not enough memory to compare strings of 6 units");
        EXPECT_EQ(run("dc.similarity('ABC', 'ABD')").toNumber(), 0.5); // the old block still serves
    }
    EXPECT_EQ(run("dc.similarity('ABCDEF', 'ABCDEG')").toNumber(), 0.8);
}

} // namespace
