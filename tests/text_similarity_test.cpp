#include "DamerauLevenshtein.h"
#include "DiceCoefficient.h"
#include "JaroWinkler.h"
#include "failing_allocation.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

struct DistanceCase
{
    const char *a;
    const char *b;
    int max;
    int distance;
};

TEST(DamerauLevenshtein, DistanceExamples)
{
    const DistanceCase cases[] = {
        {"", "ABC", 2, 2},          // the length difference reaches the cut-off
        {"", "ABC", 5, 3},          // against an empty string: the other length
        {"ABC", "", 2, 2},          // the same, with the empty string second
        {"ABC", "ABCDEFG", 4, 4},   // cut off by the length difference
        {"ABC", "ABC", 0, 0},       // a cut-off of 0 always answers 0
        {"XYZ", "ABC", 0, 0},       //
        {"XYZ", "ABC", -3, -3},     // and a negative one itself
        {"AB", "BA", 1000, 1},      // one transposition
        {"FLAW", "LAWN", 1000, 2},  //
        {"CA", "ABC", 1000, 3},     // a transposed pair is not edited again
        {"ABCDEF", "UVWXYZ", 2, 6}, // the distance itself is not capped
        {"KITTEN", "SITTING", 1000, 3},
    };
    auto ws = std::make_unique<DamerauLevenWorkspace>();
    for (const DistanceCase &c : cases)
        EXPECT_EQ(damerauLevenshteinDistance(*ws, QString(c.a), QString(c.b), c.max), c.distance)
            << c.a << " / " << c.b << " max " << c.max;
}

TEST(DamerauLevenshtein, SimilarityExamples)
{
    auto ws = std::make_unique<DamerauLevenWorkspace>();
    EXPECT_EQ(damerauLevenshteinSimilarity(*ws, u"ABCD", u"ABCE"), 0.75);      // m 4, distance 1
    EXPECT_EQ(damerauLevenshteinSimilarity(*ws, u"CORRECT", u"CORECT"), 0.75); // m 4
    EXPECT_EQ(damerauLevenshteinSimilarity(*ws, u"ABCD", u"ABCD"), 1.0);
    EXPECT_EQ(damerauLevenshteinSimilarity(*ws, u"ABCD", u"WXYZ"), 0.0);
    EXPECT_EQ(damerauLevenshteinSimilarity(*ws, u"", u"ABCDEFGH"), 0.0); // cut off at m 4
    // m is held at 12 for long strings: 30 units, 3 edits.
    EXPECT_EQ(damerauLevenshteinSimilarity(*ws, u"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123",
                                           u"ABCDEFGHIJKLMNOPQRSTUVWXYZ0XYZ"),
              1.0 - 3.0 / 12.0);
}

TEST(DamerauLevenshtein, StringsOfTheFullLength)
{
    auto ws = std::make_unique<DamerauLevenWorkspace>();
    const QString a(256, QLatin1Char('A'));
    QString b = a;
    b[0] = QLatin1Char('B');
    b[255] = QLatin1Char('C');
    EXPECT_EQ(damerauLevenshteinDistance(*ws, a, b, 1000), 2);
    EXPECT_EQ(damerauLevenshteinDistance(*ws, QString(10, QLatin1Char('A')), b, 1000), 246);
}

struct SimilarityCase
{
    const char16_t *a;
    const char16_t *b;
    double similarity;
};

TEST(JaroWinkler, Examples)
{
    const SimilarityCase cases[] = {
        {u"MARTHA", u"MARHTA", 0.961}, // jaro 0.944, prefix 3
        {u"DWAYNE", u"DUANE", 0.84},
        {u"CRATE", u"TRACE", 0.733},
        {u"AB", u"AB", 1.0},
        {u"A", u"A", 1.0}, // the window of one-unit strings is 0, not -1
        {u"A", u"B", 0.0},
        {u"", u"A", 0.0},
        {u"A", u"", 0.0},
        {u"ABC", u"XYZ", 0.0},
    };
    auto ws = std::make_unique<JaroWinklerWorkspace>();
    for (const SimilarityCase &c : cases) {
        const QString a = QString::fromUtf16(c.a);
        const QString b = QString::fromUtf16(c.b);
        EXPECT_NEAR(jaroWinklerSimilarity(*ws, a, b), c.similarity, 0.0005)
            << a.toStdString() << " / " << b.toStdString();
    }
}

TEST(JaroWinkler, TakenPlaceMatchesNothingEvenForZero)
{
    // The second string's zero is taken by the first zero of `a`; the other three find no place.
    // Jaro (1/4 + 1/4 + 1) / 3 = 0.5, prefix 1.
    auto ws = std::make_unique<JaroWinklerWorkspace>();
    const QString a(4, QChar(0));
    const QString b = QString(QChar(0)) + QStringLiteral("XYZ");
    EXPECT_DOUBLE_EQ(jaroWinklerSimilarity(*ws, a, b), 0.55);
}

TEST(JaroWinkler, LongStringsAreComparedByTheirFirst256Units)
{
    auto ws = std::make_unique<JaroWinklerWorkspace>();
    const QString a(256, QLatin1Char('A'));
    EXPECT_EQ(jaroWinklerSimilarity(*ws, a + QStringLiteral("XYZ"), a), 1.0);
}

TEST(Dice, Examples)
{
    const SimilarityCase cases[] = {
        {u"", u"", 1.0},
        {u"A", u"A", 1.0},
        {u"A", u"B", 0.0},
        {u"A", u"AB", 0.0}, // no pair on one side
        {u"NIGHT", u"NACHT", 0.25},
        {u"AB CD", u"ABCD", 0.8}, // the pairs touching the blank are left out
        {u"AA", u"AAAA", 0.5},    // repeated pairs count as often as on both sides
        // units above U+7FFF: distinct pairs stay distinct
        {u"\uFF21\uFF22", u"\uFF22\uFF21", 0.0},
        {u"\uFF21A", u"\uFF21B", 0.0},
        {u"A\uFF21", u"B\uFF21", 0.0},
        // 79 pairs a side, enough for the radix sort: 39 AB and 39 BA in common
        {u"ABABABABABABABABABABABABABABABABABABABABABABABABABABABABABABABABABABABABABABABAB",
         u"BABABABABABABABABABABABABABABABABABABABABABABABABABABABABABABABABABABABABABABABA",
         2.0 * 78 / 158},
    };
    DiceWorkspace ws;
    for (const SimilarityCase &c : cases) {
        const QString a = QString::fromUtf16(c.a);
        const QString b = QString::fromUtf16(c.b);
        EXPECT_EQ(diceCoefficient(ws, a, b), c.similarity)
            << a.toStdString() << " / " << b.toStdString();
    }
}

TEST(Dice, BlanksCutPairs)
{
    quint32 keys[8];
    const char16_t text[] = u"A B\tC\rD\nE";
    EXPECT_EQ(extractBigrams(9, text, keys), 0);
    const char16_t pair[] = u"AB";
    ASSERT_EQ(extractBigrams(2, pair, keys), 1);
    EXPECT_EQ(keys[0], 0x00420041u);
}

TEST(Dice, BlockGrowsOnlyForLongerStrings)
{
    DiceWorkspace ws;
    EXPECT_EQ(diceCoefficient(ws, u"ABCDEFGH", u"ABCD"), 6.0 / 10.0);
    const quint32 *block = ws.block.get();
    EXPECT_EQ(ws.capacity, 8);
    EXPECT_EQ(diceCoefficient(ws, u"ABC", u"ABD"), 0.5);
    EXPECT_EQ(ws.block.get(), block);
    EXPECT_EQ(ws.capacity, 8);
    EXPECT_EQ(diceCoefficient(ws, u"ABCDEFGHIJ", u"ABCD"), 6.0 / 12.0);
    EXPECT_EQ(ws.capacity, 10);
}

TEST(Dice, NoScoreWhenTheBlockCannotGrow)
{
    DiceWorkspace ws;
    ASSERT_TRUE(reserveDiceWorkspace(ws, 4));
    const quint32 *block = ws.block.get();
    const FailingAllocation noMemory;
    EXPECT_EQ(diceCoefficient(ws, u"ABCDE", u"ABCDF"), std::nullopt);
    EXPECT_EQ(ws.block.get(), block);
    EXPECT_EQ(ws.capacity, 4);
    EXPECT_EQ(diceCoefficient(ws, u"ABCD", u"ABCE"), 2.0 / 3.0);
    EXPECT_EQ(diceCoefficient(ws, u"ABCDE", u"ABCDE"), 1.0); // equal strings need no block
}

} // namespace
