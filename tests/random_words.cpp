/*
 * Builds seeded random name tables: randomWordsTable() draws words and counts, and oneTypo()
 * passes a random place, kind and letter to withOneEdit().
 */
#include "random_words.h"

#include <algorithm>

namespace {
int pick(std::mt19937 &rng, int lo, int hi)
{
    return std::uniform_int_distribution<int>(lo, hi)(rng);
}
} // namespace

QString oneTypo(QString name, std::mt19937 &rng)
{
    // The name must not be empty, as that would leave the range 0 to -1.
    const int at = pick(rng, 0, int(name.size()) - 1);
    const QChar letter(QLatin1Char(char('A' + pick(rng, 0, 25))));
    return withOneEdit(name, pick(rng, 0, 3), at, [letter] { return letter; });
}

QVector<ModalityGroup *> randomWordsTable(int rows, unsigned seed)
{
    std::mt19937 rng(seed);
    QVector<ModalityGroup *> groups;
    groups.reserve(rows);
    // Only whole clusters are made: 25 rows give 20 groups.
    for (int w = 0; w < rows / 10; ++w) {
        QString word;
        for (int k = pick(rng, 6, 12); k > 0; --k)
            word += QLatin1Char(char('A' + pick(rng, 0, 25)));
        groups << new ModalityGroup(word, pick(rng, 200, 50000));
        for (int t = 0; t < 9; ++t) {
            const QString typo = oneTypo(word, rng);
            groups << new ModalityGroup(typo, pick(rng, 1, 20));
        }
    }
    std::shuffle(groups.begin(), groups.end(), rng);
    return groups;
}
