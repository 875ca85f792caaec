#include "DamerauLevenshtein.h"
#include "JaroWinkler.h"
#include "naive_similarity.h"
#include "one_edit.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <random>
#include <vector>

namespace {

// Random pairs of strings at the lengths where the fast measures change their path (empty, one
// word of positions or several, cut to 256 units, the hashed units above U+00FF), each pair either
// unrelated or the second a few random edits away from the first, over alphabets from two
// letters to mixed scripts.
class RandomPairs
{
public:
    explicit RandomPairs(unsigned seed) : random(seed) {}

    QString text(int length, const std::vector<char16_t> &alphabet)
    {
        QString s;
        for (int i = 0; i < length; ++i)
            s += QChar(alphabet[pick(alphabet.size())]);
        return s;
    }

    QString edited(QString s, const std::vector<char16_t> &alphabet)
    {
        for (int edits = pick(6); edits > 0; --edits) {
            const int at = pick(s.size() + 1);
            const QChar unit(alphabet[pick(alphabet.size())]);
            s = withOneEdit(s, pick(4), at, [unit] { return unit; });
        }
        return s;
    }

    int length()
    {
        static const int lengths[] = {0,   1,   2,   3,   63,  64,  65, 127,
                                      128, 129, 200, 255, 256, 257, 300};
        return pick(2) ? lengths[pick(std::size(lengths))] : pick(301);
    }

    int pick(int n) { return int(std::uniform_int_distribution<>(0, std::max(n - 1, 0))(random)); }

    std::mt19937 random;
};

std::vector<std::vector<char16_t>> alphabets()
{
    std::vector<char16_t> latin1;
    for (char16_t u = 0; u < 256; ++u)
        latin1.push_back(u);
    std::vector<char16_t> wide; // enough units above U+00FF to crowd the hashed ones
    for (char16_t u = 0x3000; u < 0x3400; ++u)
        wide.push_back(u);
    return {
        {u'A', u'B'},
        {u'A', u'B', u'C', u'D'},
        {u'A', u'E', u'I', u'N', u'R', u'S', u'T', u' '},
        latin1,
        wide,
        {u'\u0416', u'\u0418', u'\u4E00', u'\u4E01', u'\uFF21', char16_t(0xD800), char16_t(0xDC00),
         u'A'},
    };
}

template <typename Check> void forRandomPairs(unsigned seed, int pairs, Check check)
{
    RandomPairs random(seed);
    const auto sets = alphabets();
    for (int n = 0; n < pairs; ++n) {
        const auto &alphabet = sets[n % sets.size()];
        const QString a = random.text(random.length(), alphabet);
        const QString b =
            random.pick(2) ? random.text(random.length(), alphabet) : random.edited(a, alphabet);
        if (random.pick(2))
            check(a, b, random);
        else
            check(b, a, random);
    }
}

TEST(FastMeasures, DamerauLevenshteinAgreesWithTheFullTable)
{
    auto ws = std::make_unique<DamerauLevenWorkspace>();
    forRandomPairs(20261230, 6000, [&](const QString &a, const QString &b, RandomPairs &random) {
        // No cut-off, a small one, or one next to the difference of the compared lengths, where
        // the cut-off begins to decide.
        const int gap = std::abs(std::min(int(a.size()), 256) - std::min(int(b.size()), 256));
        const int kind = random.pick(3);
        const int max = kind == 0   ? 1000
                        : kind == 1 ? random.pick(20) - 2
                                    : gap + random.pick(3) - 1;
        ASSERT_EQ(damerauLevenshteinDistance(*ws, a, b, max),
                  naive::damerauLevenshteinDistance(a, b, max))
            << a.toStdString() << " / " << b.toStdString() << " max " << max;
        ASSERT_EQ(damerauLevenshteinSimilarity(*ws, a, b),
                  naive::damerauLevenshteinSimilarity(a, b))
            << a.toStdString() << " / " << b.toStdString();
    });
}

TEST(FastMeasures, JaroWinklerAgreesWithTheScan)
{
    auto ws = std::make_unique<JaroWinklerWorkspace>();
    forRandomPairs(4242, 6000, [&](const QString &a, const QString &b, RandomPairs &) {
        ASSERT_EQ(jaroWinklerSimilarity(*ws, a, b), naive::jaroWinklerSimilarity(a, b))
            << a.toStdString() << " / " << b.toStdString();
    });
}

} // namespace
