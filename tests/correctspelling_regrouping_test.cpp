#include "correctspelling/Regrouping.h"
#include "failing_allocation.h"
#include "plain_regrouping.h"
#include "random_words.h"

#include <gtest/gtest.h>

#include <QSet>

#include <cstring>
#include <limits>
#include <memory>
#include <random>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE

namespace {

struct Workspaces
{
    DamerauLevenWorkspace damerauLeven;
    JaroWinklerWorkspace jaroWinkler;
    DiceWorkspace dice;
    SimilarityWorkspaces refs() { return {damerauLeven, jaroWinkler, dice}; }
};

class RecordingMonitor : public RegroupingMonitor
{
public:
    bool stopRequested() override { return ++asked == stopAt; }
    void heartbeat() override { ++heartbeats; }
    void progress(const QString &message) override { messages << message; }
    void countHeld() override { ++held; }

    int stopAt = -1;
    int asked = 0;
    int heartbeats = 0;
    int held = 0;
    QStringList messages;
};

struct Table
{
    QVector<ModalityGroup *> groups;
    Table() = default;
    Table(const Table &other)
    {
        for (const ModalityGroup *g : other.groups)
            groups << new ModalityGroup(*g);
    }
    Table &operator=(const Table &) = delete;
    ~Table() { qDeleteAll(groups); }
    void add(const QString &name, int count) { groups << new ModalityGroup(name, count); }
};

struct Run
{
    explicit Run(const Table &input) : table(input) {}
    Table table;
    RecordingMonitor monitor;
    RegroupOutcome outcome = RegroupOutcome::Finished;
};

// Runs the fast regrouping on `table` and returns what it left.
std::unique_ptr<Run> regroup(const Table &table, const RegroupSettings &settings,
                             bool plain = false, int stopAt = -1)
{
    auto run = std::make_unique<Run>(table);
    run->monitor.stopAt = stopAt;
    Workspaces ws;
    run->outcome =
        plain ? plainRegroupModalities(run->table.groups, settings, ws.refs(), run->monitor)
              : regroupModalities(run->table.groups, settings, ws.refs(), run->monitor);
    return run;
}

std::uint64_t bitsOf(double value)
{
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

void expectSameGroups(const Table &expected, const Table &actual)
{
    ASSERT_EQ(expected.groups.size(), actual.groups.size());
    for (int k = 0; k < expected.groups.size(); ++k) {
        const ModalityGroup &e = *expected.groups[k];
        const ModalityGroup &a = *actual.groups[k];
        ASSERT_EQ(e.names, a.names) << "group " << k;
        ASSERT_EQ(e.count, a.count) << "group " << k;
        ASSERT_EQ(bitsOf(e.similarity), bitsOf(a.similarity))
            << "group " << k << ": " << e.similarity << " vs " << a.similarity;
    }
}

// The fast regrouping leaves what the plain one leaves.
void expectAgreement(const Table &table, const RegroupSettings &settings)
{
    const auto plain = regroup(table, settings, true);
    const auto fast = regroup(table, settings);
    EXPECT_EQ(plain->outcome, fast->outcome);
    EXPECT_EQ(plain->monitor.messages, fast->monitor.messages);
    expectSameGroups(plain->table, fast->table);
}

// Random spellings: a few stems and typos of them, over alphabets from two letters to non-Latin
// text, with blanks, a NUL unit and the lengths where bounds and measures change path.
class SpellingMaker
{
public:
    explicit SpellingMaker(unsigned seed) : rng(seed) {}

    // `alphabet` picks one of the alphabets below, -1 a random one.
    Table table(int stems, int typos, int alphabetIndex = -1)
    {
        static const QString alphabets[] = {
            QStringLiteral("AB"),
            QStringLiteral("ABCD"),
            QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ"),
            QStringLiteral("ABCDEFGHIJ KLMNOPQRST"),
            QString::fromUtf8("АБВГДЕЖЗИЙКЛ"),
            QString::fromUtf8("中文字典詞語") + QChar(0xFFFF) + QChar(0x8000) + QChar(0),
        };
        alphabet = alphabets[alphabetIndex < 0 ? pick(0, 5) : alphabetIndex];
        Table t;
        QStringList stemNames;
        for (int k = 0; k < stems; ++k) {
            stemNames << word(length());
            t.add(stemNames.last(), count());
        }
        for (int k = 0; k < typos; ++k)
            t.add(typo(stemNames[pick(0, stems - 1)]), count());
        return t;
    }

private:
    int pick(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }

    int length()
    {
        static const int special[] = {0, 1, 2, 63, 64, 65, 255, 256};
        return pick(0, 9) == 0 ? special[pick(0, 7)] : pick(3, 12);
    }

    int count()
    {
        static const int counts[] = {1, 2, 3, 3, 150, 200, 200, 201, 1000};
        return counts[pick(0, 8)];
    }

    QChar unit() { return alphabet[pick(0, int(alphabet.size()) - 1)]; }

    QString word(int n)
    {
        QString w;
        for (int k = 0; k < n; ++k)
            w += unit();
        return w;
    }

    QString typo(QString w)
    {
        const int edits = pick(0, 2);
        for (int e = 0; e < edits; ++e) {
            const int at = w.isEmpty() ? 0 : pick(0, int(w.size()) - 1);
            w = withOneEdit(w, pick(0, 3), at, [this] { return unit(); });
        }
        return w.left(256);
    }

    std::mt19937 rng;
    QString alphabet;
};

TEST(RegroupingAgreement, FastMatchesPlainOnSeededRandomTables)
{
    static const double thresholds[] = {-0.5, 0.0, 0.3, 0.6, 0.75, 0.8, 0.93, 1.0};
    static const int lowCounts[] = {1, 3, 200, 1000};
    std::mt19937 choose(20240613);
    for (unsigned seed = 1; seed <= 240; ++seed) {
        SpellingMaker maker(seed);
        const Table table = maker.table(int(choose() % 30) + 1, int(choose() % 90));
        RegroupSettings settings;
        settings.similarityType = int(choose() % 4 == 3 ? 3 : choose() % 3);
        settings.similarityTreshold = thresholds[choose() % 8];
        settings.lowCount = lowCounts[choose() % 4];
        settings.maxIter = int(choose() % 4);
        settings.minRegroup = int(choose() % 3);
        settings.matchAgainstMostRepresentedModality = choose() % 2;
        settings.regroupWithHeavyOnly = choose() % 2;
        SCOPED_TRACE(testing::Message()
                     << "seed " << seed << " type " << settings.similarityType << " threshold "
                     << settings.similarityTreshold << " low " << settings.lowCount
                     << " reference only " << settings.matchAgainstMostRepresentedModality
                     << " heavy only " << settings.regroupWithHeavyOnly);
        const auto plain = regroup(table, settings, true);
        const auto fast = regroup(table, settings);
        EXPECT_EQ(plain->outcome, fast->outcome);
        EXPECT_EQ(plain->monitor.messages, fast->monitor.messages);
        expectSameGroups(plain->table, fast->table);
    }
}

Table tableOf(std::initializer_list<std::pair<const char *, int>> rows)
{
    Table t;
    for (const auto &[name, count] : rows)
        t.add(QString::fromUtf8(name), count);
    return t;
}

RegroupSettings damerau(double threshold)
{
    RegroupSettings settings;
    settings.similarityType = 1;
    settings.similarityTreshold = threshold;
    return settings;
}

// Counts 900, 500, 150, 120, 3 with lowCount 200: the last three are light. Each of them is one
// edit (similarity 0.75) from the next heavier one.
const Table fiveGroups = tableOf(
    {{"ABCDEFGH", 900}, {"IJKLMNOP", 500}, {"QRSTUVWX", 150}, {"QRSTUVWY", 120}, {"QRSTUVWZ", 3}});

TEST(Regrouping, LightGroupsJoinTheirBestCandidateAndCarryTheirNames)
{
    const auto run = regroup(fiveGroups, damerau(0.75));
    ASSERT_EQ(run->outcome, RegroupOutcome::Finished);
    const QVector<ModalityGroup *> &g = run->table.groups;
    ASSERT_EQ(g.size(), 3);
    // The group of 3 ties between 150 and 120 and goes to the later one; the grown group of 123
    // is still light and, at exactly the threshold, joins 150 with both its names.
    EXPECT_EQ(g[2]->names, QStringList({"QRSTUVWX", "QRSTUVWY", "QRSTUVWZ"}));
    EXPECT_EQ(g[2]->count, 273);
    EXPECT_EQ(g[2]->similarity, 0.75);
    EXPECT_EQ(g[0]->similarity, -1.0);
}

TEST(Regrouping, ThresholdAndHeavyOnlyLimitTheCandidates)
{
    EXPECT_EQ(regroup(fiveGroups, damerau(0.7500001))->table.groups.size(), 5);

    RegroupSettings heavyOnly = damerau(0.75);
    heavyOnly.regroupWithHeavyOnly = true;
    EXPECT_EQ(regroup(fiveGroups, heavyOnly)->table.groups.size(), 5);

    // A count equal to lowCount is both light and, with heavy-only, a target.
    const auto run = regroup(tableOf({{"ABCDE", 200}, {"ABCDF", 5}}), heavyOnly);
    ASSERT_EQ(run->table.groups.size(), 1);
    EXPECT_EQ(run->table.groups[0]->count, 205);
}

TEST(Regrouping, ReferenceOnlyComparesWithTheFirstNameOfEachCandidate)
{
    // "ABCDX" is one edit from the reference "ABCDE" but two from the merged "ABCFG": the mean
    // over all names misses 0.75, the reference alone reaches it.
    Table t = tableOf({{"ABCDE", 500}, {"ABCDX", 2}});
    t.groups[0]->names << "ABCFG";
    EXPECT_EQ(regroup(t, damerau(0.75))->table.groups.size(), 2);
    RegroupSettings settings = damerau(0.75);
    settings.matchAgainstMostRepresentedModality = true;
    EXPECT_EQ(regroup(t, settings)->table.groups.size(), 1);
}

TEST(Regrouping, PassesEndByMaxIterOrByTooFewMerges)
{
    const auto passes = [](int maxIter, int minRegroup) {
        RegroupSettings settings = damerau(0.75);
        settings.maxIter = maxIter;
        settings.minRegroup = minRegroup;
        return regroup(fiveGroups, settings)
            ->monitor.messages.filter("CorrectSpelling: Pass")
            .size();
    };
    EXPECT_EQ(passes(0, 0), 1);
    EXPECT_EQ(passes(1, 0), 1);
    EXPECT_EQ(passes(3, 0), 2); // the second pass merges nothing
    EXPECT_EQ(passes(3, 2), 2);
    EXPECT_EQ(passes(5, 200), 1);
}

TEST(Regrouping, APassWithoutMergesEndsThePasses)
{
    // Only the reference name of a candidate counts: G with its typo T stays out of L in the
    // first pass, G outgrows L, and L joins G in the second; the third merges nothing.
    const Table table =
        tableOf({{"ABCDEFGH", 900}, {"QRSTUVWY", 60}, {"QRSTUVWX", 50}, {"QRSTUVAX", 20}});
    const auto regroupWith = [&](int maxIter) {
        RegroupSettings settings = damerau(0.75);
        settings.matchAgainstMostRepresentedModality = true;
        settings.maxIter = maxIter;
        settings.minRegroup = 0;
        return regroup(table, settings);
    };
    const auto two = regroupWith(2);
    ASSERT_EQ(two->table.groups.size(), 2);
    EXPECT_EQ(two->table.groups[1]->names, QStringList({"QRSTUVWX", "QRSTUVAX", "QRSTUVWY"}));
    for (const int maxIter : {1000, std::numeric_limits<int>::max()}) {
        SCOPED_TRACE(maxIter);
        const auto run = regroupWith(maxIter);
        ASSERT_EQ(run->outcome, RegroupOutcome::Finished);
        const QStringList summaries = run->monitor.messages.filter("CorrectSpelling: Pass");
        ASSERT_EQ(summaries.size(), 3);
        EXPECT_TRUE(summaries[1].endsWith("re-groupments on last pass:1\n"));
        EXPECT_TRUE(summaries[2].endsWith("re-groupments on last pass:0\n"));
        EXPECT_EQ(run->monitor.messages.first(),
                  QStringLiteral("Pass 1/%1: 133.33 %").arg(maxIter));
        expectSameGroups(two->table, run->table);
    }
}

TEST(Regrouping, ReportsProgressAndEachPass)
{
    const auto single = regroup(tableOf({{"A", 1}}), damerau(0.75));
    EXPECT_EQ(single->monitor.messages,
              QStringList({"Pass 1/1: 200.00 %",
                           "CorrectSpelling: Pass 1:\n"
                           "    Original number of different modalities:1\n"
                           "    Number of different modalities after aggregation:1 (100 %)\n"
                           "    Number of re-groupments on last pass:0\n"}));

    Table many;
    for (int k = 0; k < 401; ++k)
        many.add(QString::number(k * 7919), 1000);
    const auto run = regroup(many, damerau(0.75));
    EXPECT_EQ(run->monitor.messages.mid(0, 3),
              QStringList({"Pass 1/1:  0.50 %", "Pass 1/1: 50.37 %", "Pass 1/1: 100.25 %"}));
    EXPECT_TRUE(run->monitor.messages.last().contains("after aggregation:401 (100 %)"));
    EXPECT_EQ(run->monitor.heartbeats, 41);
}

TEST(Regrouping, StopsAtOnceKeepingTheMergesSoFar)
{
    const auto run = regroup(fiveGroups, damerau(0.75), false, 3);
    EXPECT_EQ(run->outcome, RegroupOutcome::Stopped);
    EXPECT_EQ(run->table.groups.size(), 3); // the groups of 3 and 120 were merged first
    EXPECT_TRUE(run->monitor.messages.filter("CorrectSpelling: Pass").isEmpty());
}

TEST(Regrouping, AnUnknownMeasureScoresZero)
{
    RegroupSettings settings = damerau(0.5);
    settings.similarityType = 3;
    EXPECT_EQ(regroup(fiveGroups, settings)->table.groups.size(), 5);

    // At a threshold of 0 every candidate scores it and the last one wins.
    settings.similarityTreshold = 0.0;
    const auto run = regroup(tableOf({{"X", 900}, {"Y", 500}, {"Z", 300}}), settings);
    ASSERT_EQ(run->table.groups.size(), 3);
    settings.lowCount = 400;
    const auto merged = regroup(tableOf({{"X", 900}, {"Y", 500}, {"Z", 300}}), settings);
    ASSERT_EQ(merged->table.groups.size(), 2);
    EXPECT_EQ(merged->table.groups[1]->names, QStringList({"Y", "Z"}));
    EXPECT_EQ(merged->table.groups[1]->similarity, 0.0);
}

TEST(Regrouping, SumsOfCountsAreHeldAt32Bits)
{
    RegroupSettings settings = damerau(0.75);
    settings.lowCount = kCountLimit;
    const auto high = regroup(tableOf({{"ABCD", 2000000000}, {"ABCE", 2000000000}}), settings);
    ASSERT_EQ(high->table.groups.size(), 1);
    EXPECT_EQ(high->table.groups[0]->count, kCountLimit);
    EXPECT_EQ(high->monitor.held, 1);

    const auto low = regroup(tableOf({{"ABCD", -2000000000}, {"ABCE", -2000000000}}), settings);
    ASSERT_EQ(low->table.groups.size(), 1);
    EXPECT_EQ(low->table.groups[0]->count, -kCountLimit);
}

TEST(Regrouping, FailsWhenTheDiceMeasureCannotGetItsMemory)
{
    RegroupSettings settings;
    settings.similarityType = 2;
    settings.similarityTreshold = 0.5;
    const Table t = tableOf({{"NIGHT", 500}, {"NIGHTS", 3}});
    FailingAllocation failing;
    EXPECT_EQ(regroup(t, settings)->outcome, RegroupOutcome::OutOfMemory);
    EXPECT_EQ(regroup(t, settings, true)->outcome, RegroupOutcome::OutOfMemory);
}

// Names that no bound covers: longer than 256 units (which two of the measures compare by their
// first 256 only), and 256 units in a single histogram bucket.
TEST(RegroupingAgreement, FastMatchesPlainOnNamesBeyondTheBounds)
{
    const QString a256(256, QLatin1Char('A'));
    Table table;
    table.add(a256, 900);
    table.add(QString(128, QLatin1Char('A')) + QString(140, QLatin1Char('B')), 150);
    table.add(QString(300, QLatin1Char('C')), 5);
    table.add(QString(200, QLatin1Char('A')) + QString(100, QLatin1Char('C')), 3);
    table.add(QString(255, QLatin1Char('A')) + QLatin1Char('a'), 2); // 'a' shares A's bucket
    table.add(QStringLiteral("AAAB"), 1);
    for (int type = 0; type < 3; ++type) {
        for (double threshold : {0.5, 0.9, 0.99, 1.0}) {
            RegroupSettings settings;
            settings.similarityType = type;
            settings.similarityTreshold = threshold;
            SCOPED_TRACE(testing::Message() << "type " << type << " threshold " << threshold);
            const auto plain = regroup(table, settings, true);
            const auto fast = regroup(table, settings);
            expectSameGroups(plain->table, fast->table);
        }
    }
}

// Many one-edit typos of Latin words at the thresholds users pick: the light names often lack the
// stem's rarest letter, the case that the filter's letter index must still find.
TEST(RegroupingAgreement, FastMatchesPlainOnTyposAtUsualThresholds)
{
    static const double thresholds[] = {0.93, 0.75, 0.8};
    for (unsigned seed = 1; seed <= 6; ++seed) {
        SpellingMaker maker(seed);
        const Table table = maker.table(150, 450, 2);
        for (int type = 0; type < 3; ++type) {
            RegroupSettings settings;
            settings.similarityType = type;
            settings.similarityTreshold = thresholds[type];
            settings.maxIter = 2;
            settings.minRegroup = 0;
            SCOPED_TRACE(testing::Message() << "seed " << seed << " type " << type);
            const auto plain = regroup(table, settings, true);
            const auto fast = regroup(table, settings);
            expectSameGroups(plain->table, fast->table);
        }
    }
}

// Random words of 26 letters with nine typos each, where most pairs are far apart and the filter
// finds candidates by the multisets of units (or pairs) that close names share.
TEST(RegroupingAgreement, FastMatchesPlainOnRandomWords)
{
    static const double thresholds[] = {0.93, 0.75, 0.8};
    Table table;
    table.groups = randomWordsTable(1500, 7);
    for (int type = 0; type < 3; ++type) {
        for (int mode = 0; mode < 4; ++mode) {
            RegroupSettings settings;
            settings.similarityType = type;
            settings.similarityTreshold = thresholds[type];
            settings.matchAgainstMostRepresentedModality = mode & 1;
            settings.regroupWithHeavyOnly = mode & 2;
            settings.maxIter = 2;
            settings.minRegroup = 0;
            SCOPED_TRACE(testing::Message() << "type " << type << " mode " << mode);
            expectAgreement(table, settings);
        }
    }
}

int pickIn(std::mt19937 &rng, int lo, int hi)
{
    return std::uniform_int_distribution<int>(lo, hi)(rng);
}

// `count` distinct names of `length()` units that `unit()` picks, a tenth of them heavy.
template <class Length, class Unit>
Table distinctNames(std::mt19937 &rng, int count, Length length, Unit unit)
{
    Table table;
    QSet<QString> seen;
    while (table.groups.size() < count) {
        QString name;
        for (int k = length(); k > 0; --k)
            name += unit();
        if (!seen.contains(name)) {
            seen.insert(name);
            table.add(name, pickIn(rng, 0, 9) == 0 ? pickIn(rng, 150, 900) : pickIn(rng, 1, 20));
        }
    }
    return table;
}

// The agreement at the threshold, scoring against every name of a candidate and against its
// reference name alone.
void expectAgreementInBothModes(const Table &table, SimilarityType type, double threshold)
{
    for (int mode = 0; mode < 2; ++mode) {
        RegroupSettings settings;
        settings.similarityType = int(type);
        settings.similarityTreshold = threshold;
        settings.matchAgainstMostRepresentedModality = mode;
        SCOPED_TRACE(testing::Message() << "mode " << mode);
        expectAgreement(table, settings);
    }
}

// Dice over two letters: every name of 12 letters holds the same few pairs, so that the triples of
// its rarest pairs are filed under crowded buckets and the names are read through instead.
TEST(RegroupingAgreement, FastMatchesPlainOnNamesOfTwoLetters)
{
    std::mt19937 rng(2);
    const Table table = distinctNames(
        rng, 1500, [] { return 12; },
        [&rng] { return QLatin1Char(pickIn(rng, 0, 1) ? 'A' : 'B'); });
    expectAgreementInBothModes(table, SimilarityType::Dice, 0.8);
}

// Stems at the lengths where the keys change: where taking out one or two units leaves more
// multisets than a name is filed under (14, 15 and 16 units), where a name has as many units as a
// word of positions (63 to 65) and beyond any bound (300); with variants that keep or change
// their first units and grow or shrink by up to four units, over alphabets of two letters (many
// repeated units), of 26, and of units outside the Basic Multilingual Plane (surrogate pairs).
Table nearNamesTable(unsigned seed)
{
    static const int lengths[] = {1, 2, 3, 4, 5, 7, 9, 11, 13, 14, 15, 16, 24, 63, 64, 65, 300};
    static const QString alphabets[] = {
        QStringLiteral("AB"),
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ"),
        QString::fromUtf8("\U0001F600\U0001F601\U0001F602\U0001F603"),
    };
    std::mt19937 rng(seed);
    const auto pick = [&rng](int lo, int hi) {
        return std::uniform_int_distribution<int>(lo, hi)(rng);
    };
    const QString &alphabet = alphabets[seed % 3];
    const auto unit = [&] { return alphabet[pick(0, int(alphabet.size()) - 1)]; };
    Table t;
    for (int stem = 0; stem < 12; ++stem) {
        QString word;
        for (int k = lengths[pick(0, 16)]; k > 0; --k)
            word += unit();
        t.add(word, pick(150, 900));
        for (int v = pick(2, 8); v > 0; --v) {
            QString variant = word;
            switch (pick(0, 4)) {
            case 0: // a unit among the first four changed
                if (variant.size() > 1)
                    variant[pick(1, std::min(3, int(variant.size()) - 1))] = unit();
                Q_FALLTHROUGH();
            case 1: // grown or cut at its end
                if (pick(0, 1))
                    variant.chop(pick(1, 4));
                else
                    for (int k = pick(1, 4); k > 0; --k)
                        variant += unit();
                break;
            case 2: // a new first unit
                if (!variant.isEmpty())
                    variant[0] = unit();
                break;
            default: // up to three units changed anywhere
                for (int k = pick(1, 3); k > 0 && !variant.isEmpty(); --k)
                    variant[pick(0, int(variant.size()) - 1)] = unit();
            }
            t.add(variant, pick(1, 200));
        }
    }
    return t;
}

TEST(RegroupingAgreement, FastMatchesPlainWhereTheKeysChangePath)
{
    static const double thresholds[] = {0.5, 0.7, 0.8, 0.85, 0.9, 0.93, 0.96, 0.99, 1.5};
    for (unsigned seed = 1; seed <= 48; ++seed) {
        const Table table = nearNamesTable(seed);
        RegroupSettings settings;
        settings.similarityType = int(seed % 3 == 0 ? (seed / 3) % 3 : seed % 3);
        settings.similarityTreshold = thresholds[(seed * 5) % 9];
        settings.matchAgainstMostRepresentedModality = (seed / 2) % 2;
        settings.regroupWithHeavyOnly = (seed / 4) % 2;
        settings.maxIter = 2;
        settings.minRegroup = 0;
        SCOPED_TRACE(testing::Message() << "seed " << seed << " type " << settings.similarityType
                                        << " threshold " << settings.similarityTreshold);
        expectAgreement(table, settings);
    }
}

// Jaro-Winkler finds names that share their first units by those units alone where sharing
// fewer would need too many units in common: light names that keep two or three first units of a
// heavy one and change the next, at lengths up to four units apart.
TEST(RegroupingAgreement, FastMatchesPlainOnNamesSharingTheirFirstUnits)
{
    std::mt19937 rng(31);
    const auto pick = [&rng](int lo, int hi) {
        return std::uniform_int_distribution<int>(lo, hi)(rng);
    };
    const auto letter = [&] { return QLatin1Char(char('A' + pick(0, 25))); };
    Table table;
    for (int stem = 0; stem < 40; ++stem) {
        QString word;
        for (int k = pick(6, 14); k > 0; --k)
            word += letter();
        table.add(word, 1000);
        for (int v = 0; v < 6; ++v) {
            QString variant = word;
            variant[pick(2, 3)] = letter();
            if (pick(0, 1))
                variant.chop(pick(1, 4));
            else
                variant.insert(pick(4, int(variant.size())), QString(pick(1, 4), letter()));
            table.add(variant, pick(1, 100));
        }
    }
    for (int percent = 80; percent <= 97; ++percent) {
        RegroupSettings settings;
        settings.similarityTreshold = percent / 100.0;
        SCOPED_TRACE(settings.similarityTreshold);
        expectAgreement(table, settings);
    }
}

// Words of 5 and 7 letters at Jaro-Winkler 0.85: without a common prefix a pair of them reaches the
// threshold only if the longer word holds all of the shorter one's letters, so the longer words
// look the shorter ones up before the pass. Over 26 letters they find a few; over 6 they find so
// many that the words are searched in the pass instead; over letters of their own they find none.
TEST(RegroupingAgreement, FastMatchesPlainWhereLongerWordsLookUpShorterOnes)
{
    struct Letters
    {
        int count; // from A for the shorter words, from A + shift for the longer ones
        int shift;
    };
    for (const Letters letters : {Letters{26, 0}, Letters{6, 0}, Letters{13, 13}}) {
        SCOPED_TRACE(testing::Message() << letters.count << " letters, shifted " << letters.shift);
        std::mt19937 rng(3);
        int length = 0;
        const Table table = distinctNames(
            rng, 3000, [&rng, &length] { return length = pickIn(rng, 0, 1) ? 5 : 7; },
            [&rng, &letters, &length] {
                const int shift = length == 7 ? letters.shift : 0;
                return QLatin1Char(char('A' + shift + pickIn(rng, 0, letters.count - 1)));
            });
        expectAgreementInBothModes(table, SimilarityType::JaroWinkler, 0.85);
    }
}

// Dice at 0.8 over four letters: words of 7 letters (6 pairs) reach those of 10 (9 pairs) only if
// all their pairs are among the longer word's, which holds three more. Every word holds many of
// the few pairs there are, so reading the longer words through for each shorter one would cost
// more than filing them under the triples of one more rarest pair. Words of 9 letters have the
// longer ones filed under some of those already.
TEST(RegroupingAgreement, FastMatchesPlainWhereLongerWordsHoldThreePairsMore)
{
    std::mt19937 rng(4);
    const Table table = distinctNames(
        rng, 4000,
        [&rng] {
            const int pick = pickIn(rng, 0, 9);
            return pick < 7 ? 7 : pick < 8 ? 9 : 10;
        },
        [&rng] { return QLatin1Char(char('A' + pickIn(rng, 0, 3))); });
    expectAgreementInBothModes(table, SimilarityType::Dice, 0.8);
}

// Damerau-Levenshtein at 0.75 lets names of fewer than 16 units be one edit apart at most. Words of
// 6 letters over eight letters, with typos of them, fill each length with more names than a light
// name's look-ups cost, so that the names are filed under what is left of them after taking a
// unit out; many words are one edit from other words as well.
TEST(RegroupingAgreement, FastMatchesPlainOnNamesWithinOneEdit)
{
    std::mt19937 rng(5);
    Table table;
    QSet<QString> seen;
    const auto addNew = [&](const QString &name, int count) {
        if (!seen.contains(name)) {
            seen.insert(name);
            table.add(name, count);
        }
    };
    while (table.groups.size() < 3000) {
        QString word;
        for (int k = 0; k < 6; ++k)
            word += QLatin1Char(char('A' + pickIn(rng, 0, 7)));
        addNew(word, pickIn(rng, 150, 900));
        for (int t = 0; t < 4; ++t)
            addNew(oneTypo(word, rng), pickIn(rng, 1, 20));
    }
    expectAgreementInBothModes(table, SimilarityType::DamerauLevenshtein, 0.75);
}

} // namespace
